/*
 * Loads the configured markets into stores that the registry owns, then answers instrument lookups
 * and history reads from them. LoadMarkets reads the market records first and builds stores from
 * them by position, so a market number indexes the records, m_stores and the program-wide slots
 * alike. Lookups by key or code give nothing while m_loading is set, and the readers pass through
 * the same check. Readers take local files into a buffer the caller owns and, when asked, also
 * send a request to the server; what they return is what the local files held at that moment.
 */
#include "market/data_io.h"

#include <algorithm>
#include <new>

#include "core/mem_alloc.h"
#include "core/util_data.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_requests.h"
#include "market/market_slots.h"
#include "market/market_time.h"
#include "market/period_bars.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paths.h"

namespace {

constexpr char kNoMemory[] = "内存不足，初始化失败。  ";
constexpr char kCaptionError[] = "错误";
// Largest tick / trade file a reader takes whole (records).
constexpr int64_t kMaxTickRecords = int64_t(1) << 20;
// Leaves 4096 bytes beyond a full table, so a file with a small tail is still read whole; a larger
// one takes the prefix path in LoadMarketInfo.
constexpr size_t kMaxMarketInfoBytes = market::mkinfo::kRecordSize * market::kMaxMarkets + 4096;

}  // namespace

// A failed load shows only in m_status (-1); stores built before the failure stay owned here until
// the destructor.
TDataIO::TDataIO(HWND notifyWindow, ZonePublish zones) : m_zonePublish(zones)
{
    if (!LoadMarkets(1, notifyWindow))
        m_status = -1;
}

TDataIO::~TDataIO() { DestroyStores(); }

// Does nothing when the load found no readable zone file, so the program's table is never replaced
// by an empty one. A registry not built with ZonePublish::Now needs this call before its zones
// take effect.
void TDataIO::PublishTimeZones() const
{
    if (m_zones)
        TimeZones() = *m_zones;
}

// A slot may already show another registry's store, so outside a load it is cleared only if it
// still points at this one. The slot is emptied before the delete so that it never holds a
// dangling pointer.
void TDataIO::DestroyStore(int m)
{
    if (!m_stores[m])
        return;
    if (market::StoreAt(m) == m_stores[m] || market::RegistryLoading())
        market::SetStoreAt(m, nullptr);
    delete m_stores[m];
    m_stores[m] = nullptr;
}

void TDataIO::DestroyStores()
{
    for (int m = 0; m < market::kMaxMarkets; ++m)
        DestroyStore(m);
}

TMarketData* TDataIO::Store(int market) const
{
    return market >= 0 && market < market::kMaxMarkets ? m_stores[market] : nullptr;
}

const TMarketInfo* TDataIO::MarketRecord(int market) const
{
    return market >= 0 && size_t(market) < m_records.size() ? &m_records[size_t(market)] : nullptr;
}

void TDataIO::Post(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) const
{
    if (window)
        PostMessage(window, msg, wParam, lParam);
}

// Returns 1 with m_records and m_marketCount set together, or 0 with both empty, so the count
// never exceeds the records that can be indexed.
int TDataIO::LoadMarketInfo()
{
    std::string bytes;
    const std::string path = SystemPath(market::ConfigFolder() + "mkinfo.cfg");
    // An oversized file still yields its first 48 records.
    if (!ReadWholeFile(path, kMaxMarketInfoBytes, bytes)) {
        const int fd = FileOpen(path, kFileRead, FileDisposition::OpenExisting);
        if (fd < 0) {
            m_records.clear();
            m_marketCount = 0;
            return 0;
        }
        // Exactly the full table is read, from offset 0; PreadExact must fill all of it, otherwise
        // the load counts as failed.
        bytes.assign(market::mkinfo::kRecordSize * market::kMaxMarkets, '\0');
        const bool ok = PreadExact(fd, bytes.data(), bytes.size(), 0);
        FileClose(fd);
        if (!ok) {
            m_records.clear();
            m_marketCount = 0;
            return 0;
        }
    }
    m_records = market::DecodeMarketInfoFile(bytes);
    m_marketCount = int(m_records.size());
    return 1;
}

// Returns 1 when every usable record got a loaded store and 0 at the first failure. Every exit
// after the flags are set must go through finish, or lookups would stay switched off.
int TDataIO::LoadMarkets(int reset, HWND notifyWindow)
{
    m_loading = 1;
    market::SetRegistryLoading(true);
    // Whatever happens, the slots end up showing what was built and the flag is cleared.
    auto finish = [&](int result) {
        // The slots are filled before the flags drop, so whoever waits for the end of the load
        // finds them complete. After a failure they show the stores built so far.
        for (int m = 0; m < market::kMaxMarkets; ++m)
            market::SetStoreAt(m, m_stores[m]);
        m_loading = 0;
        market::SetRegistryLoading(false);
        return result;
    };
    // With reset, all old stores go before anything is read; without it, each one lives until the
    // loop below reaches its place.
    if (reset)
        DestroyStores();
    // Read into a table of the registry's own: a registry built on a worker never writes the table
    // the GUI thread reads; without a readable systime.dat the program's table stays as it is.
    auto zones = std::make_unique<TTimeZoneTable>();
    m_zones.reset();
    if (LoadTimeZones(*zones, market::ConfigFolder() + "systime.dat", market::UserFolder() + "SETTING.INI"))
        m_zones = std::move(zones);
    if (m_zonePublish == ZonePublish::Now)
        PublishTimeZones();
    if (!LoadMarketInfo())
        return finish(0);

    for (int i = 0; i < market::kMaxMarkets; ++i) {
        // This runs before the count check, so places past the end of a shorter market table lose
        // their old store too.
        DestroyStore(i);
        if (i >= m_marketCount)
            continue;
        const TMarketInfo& info = m_records[size_t(i)];
        // An unused record, or one whose names would leave the market folder.
        if (info.folder.empty() || !IsSafePathPart(info.folder) || !IsSafePathPart(info.extension))
            continue;
        // Both a failed allocation and a constructor that reports an error end here; deleting a
        // null pointer is harmless.
        TMarketData* store = new (std::nothrow) TMarketData(i, info);
        if (!store || store->Error()) {
            delete store;
            Post(notifyWindow, kMsgMarketLoadFailed, 0, 0);
            MessageBox(0, kNoMemory, kCaptionError, MB_OK | MB_ICONERROR | MB_TOPMOST);
            return finish(0);
        }
        // Ownership passes to m_stores before Load runs, so a store whose Load fails is still
        // freed by DestroyStore.
        m_stores[i] = store;
        // The client that downloads the names finds the store in its slot (only this thread
        // sees it until the load ends).
        market::SetStoreAt(i, store);
        // The market's folder name travels with the message: the window's thread does not see the
        // store until the load ends.
        if (notifyWindow)
            PostMessage(notifyWindow, kMsgMarketLoadProgress, WPARAM(m_marketCount), LPARAM(i),
                        std::vector<uint8_t>(info.folder.begin(), info.folder.end()));
        if (!store->Load(1)) {
            Post(notifyWindow, kMsgMarketLoadFailed, 0, 0);
            return finish(0);
        }
    }
    Post(notifyWindow, kMsgMarketLoadDone, 0, 0);
    return finish(1);
}

// ---- lookups ----

const NAMETBL* TDataIO::GetInstrument(uint32_t packedKey) const
{
    const int m = int(packedKey & 0xFF);
    const int index = int(packedKey >> 16);
    if (m_loading || m >= m_marketCount || !m_stores[m])
        return nullptr;
    return m_stores[m]->Name(index);
}

const CODE2* TDataIO::GetInstrumentCode(uint32_t packedKey) const
{
    if (!GetInstrument(packedKey))
        return nullptr;
    // GetInstrument has already proved that the store exists and the index has a name, so neither
    // is checked again; the code table is indexed like the names.
    const TMarketData* store = m_stores[packedKey & 0xFF];
    return store->Codes2() ? &store->Codes2()[packedKey >> 16] : nullptr;
}

// Here market is both start and result: the search runs upward from it (a negative value counts as
// 0) and stores where the code was found. On a miss it keeps its value. Passing the found market
// plus 1 continues the search.
const NAMETBL* TDataIO::FindInstrumentByCodeAll(std::string_view code, int& market) const
{
    if (m_loading)
        return nullptr;
    for (int m = std::max(market, 0); m < m_marketCount; ++m) {
        if (const NAMETBL* rec = FindInstrumentInMarketByCode(code, m_stores[m])) {
            market = m;
            return rec;
        }
    }
    return nullptr;
}

const NAMETBL* TDataIO::FindInstrumentInMarket(std::string_view code, int market) const
{
    if (m_loading || market < 0 || market >= m_marketCount)
        return nullptr;
    return FindInstrumentInMarketByCode(code, m_stores[market]);
}

// The given market wins over all others; only with anyMarket are the rest tried, from 0 up, so the
// lowest number wins when several list the code. The market argument changes only on a hit
// elsewhere.
const NAMETBL* TDataIO::ParseInstrument(std::string_view code, int& market, bool anyMarket) const
{
    if (const NAMETBL* rec = FindInstrumentInMarket(code, market))
        return rec;
    if (!anyMarket)
        return nullptr;
    for (int m = 0; m < m_marketCount; ++m) {
        if (m == market)
            continue;
        if (const NAMETBL* rec = FindInstrumentInMarket(code, m)) {
            market = m;
            return rec;
        }
    }
    return nullptr;
}

const NAMETBL* TDataIO::FindInstrumentForPosition(std::string_view contractCode, int market) const
{
    if (m_loading || market < 0 || market >= m_marketCount || !m_stores[market])
        return nullptr;
    const TMarketData* store = m_stores[market];
    const CODE2* codes = store->Codes2();
    if (!codes)
        return nullptr;
    contractCode = market::FieldText(contractCode.data(), contractCode.size());
    for (int i = 0; i < store->Count(); ++i) {
        const std::string_view code2 = market::FieldText(codes[i].code, sizeof(codes[i].code));
        if (code2.empty())
            continue;
        if (code2 == contractCode)
            return store->Name(i);
        // In class 2 a five-character contract may lack the third character of the stored code:
        // "AB409" matches "AB2409", since "AB" equals "AB" and "409" equals "409". The first match
        // in table order is returned, so another code differing only in that character is not
        // reached.
        if (store->ClassOf(i) == 2 && code2.size() == 6 && contractCode.size() == 5 &&
            code2.substr(0, 2) == contractCode.substr(0, 2) && code2.substr(3) == contractCode.substr(2))
            return store->Name(i);
    }
    return nullptr;
}

TMarketData* TDataIO::FindMarketByName(std::string_view folder) const
{
    folder = market::FieldText(folder.data(), folder.size());
    if (m_loading || folder.empty())
        return nullptr;
    for (int m = 0; m < m_marketCount; ++m)
        if (m_stores[m] && GbkCompareNoCase(m_stores[m]->Folder(), folder) == 0)
            return m_stores[m];
    return nullptr;
}

const NAMETBL* TDataIO::FindInstrumentInMarketByCode(std::string_view code, const TMarketData* store)
{
    code = market::FieldText(code.data(), code.size());
    if (!store || code.empty())
        return nullptr;
    return store->Name(store->FindCode(code));
}

// ---- history readers ----

const TMarketData* TDataIO::KeyStore(STKPTR key) const
{
    return GetInstrument(key.Packed()) ? m_stores[key.market] : nullptr;
}

int TDataIO::TickCountOf(STKPTR key) const
{
    const TMarketData* store = KeyStore(key);
    return store ? store->TickCount(key.index) : 0;
}

// Shared body of the three tick readers: kind 0 is .tik, 1 is .nnt, anything else .trd. Returns 1
// with count 0 for an instrument with no records, leaving holder untouched. The holder belongs to
// the caller, may be replaced here, and must come from the same allocator.
int TDataIO::ReadTickKind(void*& holder, STKPTR key, int& count, uint32_t requestFlag, int kind,
                          uint32_t header[4]) const
{
    const TMarketData* store = KeyStore(key);
    if (!store)
        return 0;
    const int index = key.index;
    const int n = kind == 0 ? store->TickCount(index) : kind == 1 ? store->NnTCount(index) : store->TradeCount(index);
    count = n;
    // A requestFlag of 0 leaves client null, which turns ask into a no-op.
    IMarketRequests* client = requestFlag ? market::MarketRequests() : nullptr;
    // The whole file is asked for again only when the local copy may lack what the server has.
    auto ask = [&] {
        if (!client || (n > 0 && store->TickFileCurrent(index, kind == 0 ? ".tik" : kind == 1 ? ".nnt" : ".trd")))
            return;
        if (kind == 0)
            client->RequestTicks(key.market, index, requestFlag);
        else if (kind == 1)
            client->RequestTickDetail(key.market, index, 30, requestFlag);
        else
            client->RequestTrades(key.market, index, requestFlag);
    };
    if (n == 0) {
        ask();
        return 1;
    }
    const size_t recordSize = kind == 2 ? sizeof(TRADE28) : sizeof(TICK20);
    const int take = int(std::min<int64_t>(n, kMaxTickRecords));
    // A big enough holder is reused; a smaller one is freed without copying, as its contents are
    // about to be overwritten. It is set to null at once so that the caller is not left with a
    // freed pointer if the allocation fails.
    if (holder && MemSize(holder) < recordSize * size_t(take)) {
        MemFree(holder);
        holder = nullptr;
    }
    if (!holder)
        holder = core::MemAllocArray(take, int64_t(recordSize));
    if (!holder) {
        count = 0;
        return 0;
    }
    int got = take;
    const int result = kind == 0   ? store->ReadTickFile(holder, index, got)
                       : kind == 1 ? store->ReadNnTFile(holder, index, got)
                                   : store->ReadTradeFile(holder, index, got, header);
    // The reader may deliver fewer records than were asked for, so count becomes what it reports.
    count = got;
    ask();
    return result;
}

int TDataIO::ReadTicks(void*& holder, STKPTR key, int& count, uint32_t requestFlag) const
{
    // Cleared here because ReadTickKind returns without touching count when the key has no store.
    count = 0;
    return ReadTickKind(holder, key, count, requestFlag, 0, nullptr);
}

int TDataIO::ReadTickDetail(void*& holder, STKPTR key, int& count, uint32_t requestFlag) const
{
    count = 0;
    return ReadTickKind(holder, key, count, requestFlag, 1, nullptr);
}

int TDataIO::ReadTrades(void*& holder, STKPTR key, int& count, uint32_t header[4], uint32_t requestFlag) const
{
    count = 0;
    // Zeroed up front, since the file reader that fills the header is not reached for an unknown
    // key or an empty file.
    if (header)
        std::fill(header, header + 4, 0u);
    return ReadTickKind(holder, key, count, requestFlag, 2, header);
}

int TDataIO::ReadTrendRecords(STKPTR key, uint32_t date, TRENDREC* buffer, int capacity, int& count,
                              bool request) const
{
    count = 0;
    const TMarketData* store = KeyStore(key);
    if (!store)
        return 0;
    const int result = store->ReadTrendDay(key.index, date, buffer, capacity, count);
    // The server is asked only when the local day could not be read. The call still returns 0, so
    // the caller has to read again once the day has arrived.
    if (!result && request)
        if (IMarketRequests* client = market::MarketRequests())
            client->RequestTrendDay(key.market, key.index, date);
    return result;
}

bool TDataIO::MergeTrendDay(STKPTR key, uint32_t date) const
{
    const TMarketData* store = KeyStore(key);
    // KeyStore serves as the check and yields a const pointer; the merge goes through m_stores
    // because it needs a store it may change.
    return store && m_stores[key.market]->MergeTrendDay(key.index, date);
}

int TDataIO::ReadDayFile(int market, std::string_view code, uint32_t date, BAR32 out[2]) const
{
    code = market::FieldText(code.data(), code.size());
    if (!out || code.empty() || m_loading || market < 0 || market >= m_marketCount || !m_stores[market])
        return 0;
    return m_stores[market]->ReadDayPair(code, date, out);
}

// Returns 1 even when no bars were found: count is then 0, lastComplete 1 and holder as it was
// passed in. A return of 0 means a bad market or code, an unsupported period or no memory, and
// then no request is sent.
int TDataIO::ReadHistory(void*& holder, int market, std::string_view code, int& count, int periodCode, int n,
                         int wanted, int requestKind, uint32_t requestFlag, int& lastComplete) const
{
    count = 0;
    lastComplete = 1;
    code = market::FieldText(code.data(), code.size());
    if (code.empty() || m_loading || market < 0 || market >= m_marketCount || !m_stores[market])
        return 0;
    const TMarketData* store = m_stores[market];

    BAR32* scratch = nullptr;
    int scratchBars = 0;
    if (TUtilData* util = UtilData()) {
        scratch = static_cast<BAR32*>(util->GetRecordScratchBuffer());
        scratchBars = int(util->RecordScratchBufferSize() / sizeof(BAR32));
    } else {
        // Without the shared buffer the registry keeps its own, which only grows. Either way the
        // source bars last only until the next user of that buffer.
        const size_t bars = size_t(market::MaxDataRecords()) + 4;
        if (m_scratch.size() < bars)
            m_scratch.resize(bars);
        scratch = m_scratch.data();
        scratchBars = int(m_scratch.size());
    }
    if (!scratch)
        return 0;
    // Never more source bars than the record limit, so that the built bars fit the holder.
    scratchBars = std::min(scratchBars, market::MaxDataRecords());

    const int kind = market::PeriodSourceKind(periodCode, n);
    const int mdm = store->MaxDayMinutes();
    int w = 0;
    switch (kind) {
    // Each source kind takes its own allowance off wanted. With wanted 1000 and a 240-minute day:
    // kind 8 gives 999, kind 4 gives 1000 - 48 - 1 = 951, kind 7 gives 1000 - 4 - 1 = 995 and kind
    // 1 gives 760.
    case 8: w = wanted - 1; break;
    case 4: w = wanted - mdm / 5 - 1; break;
    case 7: w = wanted - mdm / 60 - 1; break;
    case 1: w = wanted - mdm; break;
    default: return 0;
    }
    const int read = store->ReadBarsInto(scratch, scratchBars, code, kind, w);
    if (read > 0) {
        // Room for the record limit plus 16 bars; as the source is capped at that limit, the
        // holder can be sized before the bars are built.
        const int64_t need = int64_t(market::MaxDataRecords()) + 16;
        if (holder && MemSize(holder) / sizeof(BAR32) < uint64_t(need)) {
            MemFree(holder);
            holder = nullptr;
        }
        if (!holder)
            holder = core::MemAllocArray(need, sizeof(BAR32));
        if (!holder)
            return 0;
        market::BuildPeriodBars(periodCode, n, scratch, read, static_cast<BAR32*>(holder),
                                int(MemSize(holder) / sizeof(BAR32)), count, store->Kind(), lastComplete);
    }
    // Unlike the tick readers, this asks whenever a flag is given, whether or not local bars were
    // found.
    if (requestFlag)
        if (IMarketRequests* client = market::MarketRequests())
            client->RequestHistory(market, store->FindCode(code), 0, periodCode, n, requestKind, int(requestFlag));
    return 1;
}
