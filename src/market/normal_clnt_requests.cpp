// The queued requests of TNormalClnt: each fills a request record and hands it to the queue.
#include "market/normal_clnt.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "core/mem_alloc.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/news_index.h"
#include "market/wire_request.h"

namespace {

// The store of the market when index is one of its instruments, else null.
TMarketData* InstrumentStore(int marketNumber, int index)
{
    // The market number is checked before StoreAt is asked, so a negative or too large one gives
    // null here.
    TMarketData* store = marketNumber >= 0 && marketNumber < market::kMaxMarkets ? market::StoreAt(marketNumber) : nullptr;
    return store && index >= 0 && index < store->Count() ? store : nullptr;
}

REQUEST NewRequest(uint8_t type)
{
    // Zeroing leaves keys null for requests without a list, which matters because Queue and
    // Enqueue free keys when they refuse. Index 0 is a real instrument, so "none" needs the
    // separate value 0xFFFF.
    REQUEST r{};
    r.type = type;
    r.index = 0xFFFF;
    return r;
}

// The copy belongs to the request, so the caller may reuse its own buffer at once. Null means no
// keys, a count of 0 or less, or a failed allocation. A longer list is cut to kMaxListKeys; 50
// keys take 150 bytes.
uint8_t* CopyKeys(const uint8_t* keys, int count)
{
    if (!keys || count <= 0)
        return nullptr;
    if (count > wire::kMaxListKeys)
        count = wire::kMaxListKeys;
    auto* copy = static_cast<uint8_t*>(MemAlloc(count * 3));
    if (copy)
        std::memcpy(copy, keys, size_t(count) * 3);
    return copy;
}

// The bar file kind of a chart period code (1 one-minute, 4 five-minute, 7 hour, 8 day).
uint8_t FileKindOfPeriod(int period, int length)
{
    switch (period) {
    case 1: case 2: return 1;
    case 4: case 5: case 6: return 4;
    case 7: case 13: case 14: return 7;
    case 8: case 9: case 10: case 11: case 12: return 8;
    case 3:
        // Picks the coarsest file whose bars divide the length: 120 gives 7, 15 gives 4 and 7
        // gives 1. A length of 0 or less also gives 1.
        if (length > 0 && length % 60 == 0)
            return 7;
        return length > 0 && length % 5 == 0 ? 4 : 1;
    default: return 0;
    }
}

}  // namespace

// Takes over r.keys whatever the result: the list is freed here when the client is not
// asynchronous or not open, otherwise Enqueue keeps or frees it. Callers must not free it after
// this call.
bool TNormalClnt::Queue(REQUEST& r)
{
    if (!m_async || !IsOpen()) {
        MemFree(r.keys);
        return false;
    }
    return m_queue.Enqueue(r);
}

// Returns false with the record unchanged when the instrument is unknown. The code is copied
// without a terminator, so the record must come zeroed from NewRequest.
bool TNormalClnt::FillInstrument(REQUEST& r, int marketNumber, int index) const
{
    TMarketData* store = InstrumentStore(marketNumber, index);
    if (!store)
        return false;
    r.market = uint16_t(marketNumber);
    r.index = uint16_t(index);
    const std::string_view code = market::FieldText(store->Names()[index].code, sizeof store->Names()[index].code);
    std::memcpy(r.code, code.data(), code.size());
    return true;
}

bool TNormalClnt::HasRights(int marketNumber, int index) const
{
    // Without a rights callback even an unknown instrument passes, so the callers still need
    // FillInstrument to refuse it.
    if (!m_rights)
        return true;
    const TMarketData* store = InstrumentStore(marketNumber, index);
    return store && m_rights(marketNumber, store->ClassOf(index));
}

bool TNormalClnt::RequestMarket(int marketNumber)
{
    REQUEST r = NewRequest(3);
    r.market = uint16_t(marketNumber);
    return Queue(r);
}

// Type 6: option = file kind, arg1 = time of the newest local bar (0 = none), arg2 = the caller's tag.
bool TNormalClnt::RequestBars(int marketNumber, int index, uint8_t fileKind, uint32_t tag)
{
    REQUEST r = NewRequest(6);
    if (!HasRights(marketNumber, index) || !FillInstrument(r, marketNumber, index))
        return false;
    r.option = fileKind;
    r.tag = tag;
    // The tag is stored twice: r.tag stays with the record and comes back through OnCompleted,
    // while arg2 is the request's own argument.
    r.arg2 = tag;
    // Must follow FillInstrument, because r.code is the key of the lookup. Without a local bar
    // arg1 keeps its 0.
    if (TMarketData* store = market::StoreAt(marketNumber)) {
        market::BAR32 last[1];
        if (store->ReadBarsInto(last, 1, r.code, fileKind, 0) == 1)
            r.arg1 = last[0].time;
    }
    return Queue(r);
}

// The .tik file comes with reply 20, the answer to type 14; the .trd file with reply 10 (type 10).
bool TNormalClnt::RequestTicksFile(int marketNumber, int index, uint32_t tag)
{
    REQUEST r = NewRequest(14);
    if (!HasRights(marketNumber, index) || !FillInstrument(r, marketNumber, index))
        return false;
    r.tag = tag;
    return Queue(r);
}

bool TNormalClnt::RequestTradesFile(int marketNumber, int index, uint32_t tag)
{
    REQUEST r = NewRequest(10);
    if (!HasRights(marketNumber, index) || !FillInstrument(r, marketNumber, index))
        return false;
    r.tag = tag;
    return Queue(r);
}

bool TNormalClnt::RequestTickDetailFile(int marketNumber, int index, uint32_t a, uint32_t b, uint32_t tag)
{
    REQUEST r = NewRequest(11);
    if (!FillInstrument(r, marketNumber, index))
        return false;
    r.arg1 = a;
    r.arg2 = b;
    r.tag = tag;
    return Queue(r);
}

bool TNormalClnt::RequestTrend(int marketNumber, int index, uint32_t date, uint32_t tag)
{
    REQUEST r = NewRequest(33);
    if (!HasRights(marketNumber, index) || !FillInstrument(r, marketNumber, index))
        return false;
    r.arg1 = date;
    r.tag = tag;
    return Queue(r);
}

// Type 9, option 0: market byte = older flag, arg1 = the reference item (0 = none), arg2 = column.
bool TNormalClnt::RequestNewsIndex(int older, uint32_t column)
{
    REQUEST r = NewRequest(9);
    r.market = uint16_t(older ? 1 : 0);
    r.arg2 = column;
    // A negative id stands for "no item", also when there is no news index, and becomes 0. The
    // 64-bit type keeps large ids apart from that: 3000000000 stays positive and is passed on
    // unchanged.
    const int64_t ref = m_news ? m_news->NewestId(older != 0, column) : -1;
    r.arg1 = ref < 0 ? 0 : uint32_t(ref);
    return Queue(r);
}

bool TNormalClnt::RequestNews(int marketNumber, uint32_t id)
{
    REQUEST r = NewRequest(9);
    r.option = 2;
    r.market = uint16_t(marketNumber);
    // Matches compares arg1 with the item number a reply carries, so the text of another item does
    // not finish this request.
    r.arg1 = id;
    return Queue(r);
}

bool TNormalClnt::RequestNotes(int32_t number)
{
    REQUEST r = NewRequest(26);
    // Negative numbers keep their bit pattern: -1 becomes 0xFFFFFFFF.
    r.arg1 = uint32_t(number);
    return Queue(r);
}

bool TNormalClnt::RequestNoteText(int marketNumber, const char* name, uint16_t option)
{
    REQUEST r = NewRequest(27);
    r.market = uint16_t(marketNumber);
    r.option = option;
    // Takes at most 16 bytes of the name plus the terminator; a null name leaves the text empty.
    if (name)
        std::snprintf(r.text, 17, "%s", name);
    return Queue(r);
}

bool TNormalClnt::RequestWeight(int marketNumber, int index, uint32_t tag)
{
    REQUEST r = NewRequest(13);
    if (!HasRights(marketNumber, index) || !FillInstrument(r, marketNumber, index))
        return false;
    r.tag = tag;
    r.arg1 = tag;  // bytes 1-4 of the request
    return Queue(r);
}

bool TNormalClnt::RequestType16(int marketNumber, int index)
{
    REQUEST r = NewRequest(16);
    if (!FillInstrument(r, marketNumber, index))
        return false;
    return Queue(r);
}

bool TNormalClnt::RequestF10Index(int marketNumber, int index, uint8_t kind, uint32_t tag)
{
    REQUEST r = NewRequest(35);
    if (!FillInstrument(r, marketNumber, index))
        return false;
    // The kind goes into arg3 here but into option for RequestF10Text. Matches looks at option
    // when a reply names a kind, so the two fields are not interchangeable.
    r.arg3 = kind;
    r.arg2 = tag;
    r.tag = tag;
    return Queue(r);
}

bool TNormalClnt::RequestF10Text(int marketNumber, int index, uint8_t kind, const char* name, uint32_t a,
                                 uint32_t b)
{
    REQUEST r = NewRequest(36);
    if (!FillInstrument(r, marketNumber, index))
        return false;
    r.option = kind;
    if (name)
        std::snprintf(r.text, sizeof r.text, "%s", name);
    r.arg1 = a;
    r.arg2 = b;
    return Queue(r);
}

bool TNormalClnt::RequestAdvice(int marketNumber, int index, uint32_t a, uint32_t b)
{
    REQUEST r = NewRequest(32);
    if (!FillInstrument(r, marketNumber, index))
        return false;
    r.arg1 = a;
    r.arg2 = b;
    return Queue(r);
}

bool TNormalClnt::RequestSort(int kind, const uint8_t* keys, int count, HWND target, uint32_t sequence)
{
    if (wire::RankingKindByte(kind) < 0)
        return false;  // an unknown ranking kind is refused before it is queued
    REQUEST r = NewRequest(25);
    r.option = uint32_t(kind);
    r.replyTarget = target;
    r.tag = sequence;
    r.keys = CopyKeys(keys, count);
    // Clamped as in CopyKeys, so that the count never exceeds the keys copied.
    r.keyCount = r.keys ? uint16_t(std::min(count, wire::kMaxListKeys)) : 0;
    // A request without keys is valid and goes out with count 0. Only a list that was given but
    // could not be allocated is refused, and then there is nothing to free.
    if (keys && count > 0 && !r.keys)
        return false;
    return Queue(r);
}

bool TNormalClnt::RequestSystemMessages()
{
    REQUEST r = NewRequest(22);
    return Queue(r);
}

bool TNormalClnt::RequestRealTimeMessages(uint32_t arg)
{
    REQUEST r = NewRequest(23);
    r.arg1 = arg;
    return Queue(r);
}

bool TNormalClnt::RequestStockList(const uint8_t* keys, int count)
{
    REQUEST r = NewRequest(28);
    r.keys = CopyKeys(keys, count);
    // Unlike RequestSort, this request needs a list, so an empty one is refused as well as a
    // failed copy.
    if (!r.keys)
        return false;
    r.keyCount = uint16_t(std::min(count, wire::kMaxListKeys));
    return Queue(r);
}

bool TNormalClnt::RequestChangePassword(const char* newPassword)
{
    REQUEST r = NewRequest(29);
    if (newPassword)
        std::snprintf(r.text, 12, "%s", newPassword);
    return Queue(r);
}

// The result is dropped here and in the void methods below, so their callers get no sign of a
// refusal.
void TNormalClnt::RequestTicks(int marketNumber, int index, uint32_t tag)
{
    RequestTicksFile(marketNumber, index, tag);
}

void TNormalClnt::RequestTickDetail(int marketNumber, int index, int count, uint32_t tag)
{
    RequestTickDetailFile(marketNumber, index, uint32_t(count), 0, tag);
}

void TNormalClnt::RequestTrades(int marketNumber, int index, uint32_t tag)
{
    RequestTradesFile(marketNumber, index, tag);
}

void TNormalClnt::RequestTrendDay(int marketNumber, int index, uint32_t date)
{
    RequestTrend(marketNumber, index, date, 0);
}

void TNormalClnt::RequestHistory(int marketNumber, int index, int, int periodCode, int periodLength, int,
                                 int flag)
{
    // Asks for the stored bars from which the chart period is built: period code 10 gives kind 8,
    // the day file. An unknown period gives 0 and nothing is queued. The flag travels as the
    // request's tag.
    const uint8_t kind = FileKindOfPeriod(periodCode, periodLength);
    if (kind)
        RequestBars(marketNumber, index, kind, uint32_t(flag));
}
