/*
 * Keeps one market's instruments in parallel tables, where a row number means the same instrument
 * in the names, day records and quotes, and reads that market's tick, trend and bar files. Load
 * fills the names from the server or the disk and then the saved day records; Load, SetCount and
 * NamesChanged rebuild the code index that FindCode relies on. UpdateClock sets the market time,
 * minute and class dates used by the session tests and CheckStaleFile, so these are as fresh as
 * its last call. Path builders return an empty string when there is no usable path, and callers
 * test for it.
 */
#include "market/market_data.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/mem_alloc.h"
#include "core/packed_time.h"
#include "market/market_env.h"
#include "market/market_requests.h"
#include "market/market_time.h"
#include "market/period_bars.h"
#include "market/trend_file.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace {

constexpr char kCaptionError[] = "错误";
constexpr char kNoOfflineData[] = "市场信息不存在，不能脱机浏览。请连接服务器查看。  ";
constexpr char kDownloadFailed[] = "网络故障，下载市场信息失败。  ";

// A count of 0 still asks for one element, so a null result means that memory ran out and not that
// the market is empty.
template <class T>
T* AllocTable(int count)
{
    return static_cast<T*>(core::MemAllocArray(std::max(count, 1), sizeof(T)));
}

// A fixed text field made NUL-terminated (cut on a character boundary when it filled the
// field) with its trailing blanks removed.
void TidyTextField(char* field, size_t size)
{
    size_t len = market::FieldText(field, size).size();
    // No NUL was found in the field. One byte must stay free for it, so an 8-byte field that is
    // full keeps at most 7 bytes, fewer if the cut would split a double-byte character.
    if (len == size)
        len = GbkCutLength(std::string_view(field, size), size - 1);
    while (len > 0 && field[len - 1] == ' ')
        --len;
    // Clears everything behind the text, not just one byte, so that no remains of an older, longer
    // text stay in the field.
    std::memset(field + len, 0, size - len);
}

// Fibonacci hashing: the top bits of the product, which every byte of the folded code
// reaches, pick the slot (the index shifts them down); the bits below give the tag.
inline uint64_t HashCode(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }
// Takes bits 16 to 47 of the product. A table of up to 65536 slots gets its slot number from bits
// 48 to 63, so there the tag adds information that the slot does not hold.
inline uint32_t HashTag(uint64_t hash) { return uint32_t(hash >> 16); }

// Last-write time of a file as a packed minute of the server clock (on which the market time
// runs); 0 when unknown.
uint32_t FileWritePacked(const std::string& path)
{
    std::error_code ec;
    const auto ft = std::filesystem::last_write_time(SystemPath(path), ec);
    // Callers read 0 as "unknown": CheckStaleFile then keeps the file, and TickFileCurrent reports
    // it as not current.
    if (ec)
        return 0;
    // The file clock may count from another epoch than the system clock, so it is converted before
    // the milliseconds are taken.
    const auto sys = std::chrono::file_clock::to_sys(ft);
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
    return market::ServerClockOfLocalInstant(ms);
}

}  // namespace

namespace market {

namespace {

// One 0x01 and one 0x80 per byte. Subtracting the ones turns a zero byte into 0xFF, which sets its
// high bit; "& ~v" drops bytes that had the high bit set before.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// The bytes of v before its first zero byte (v must hold one).
inline uint64_t BeforeFirstZero(uint64_t v)
{
    const uint64_t zeros = (v - kOnes) & ~v & kHigh;  // the lowest flag marks the first zero byte
    // The flag is bit 7 of its byte, and clearing the low three bits gives the byte's first bit.
    // For "AB" and a zero byte the flag is bit 23, bits becomes 16 and the mask 0xFFFF keeps the
    // two letters.
    const int bits = std::countr_zero(zeros) & ~7;
    // A first byte of zero has its own case because a shift by 64 is undefined.
    return bits == 0 ? 0 : v & (~uint64_t(0) >> (64 - bits));
}

// Folds up to 7 bytes that end at their first zero byte: ASCII letters upper-cased, except
// the trail byte of a double-byte character.
inline uint64_t FoldBytes(uint64_t v)
{
    if ((v & kHigh) == 0) {
        // ASCII only: a-z in all bytes at once (no byte carries into the next).
        const uint64_t fromA = v + (0x80 - 'a') * kOnes;
        // Adding 0x1F sets the high bit from 'a' (0x61) on, adding 5 sets it from '{' (0x7B) on.
        // Only a-z has the first without the second; that 0x80 shifted right by 2 is 0x20, the
        // distance from lower to upper case.
        const uint64_t pastZ = v + (0x80 - 'z' - 1) * kOnes;
        return v - ((fromA & ~pastZ & kHigh) >> 2);
    }
    uint8_t bytes[8];
    std::memcpy(bytes, &v, 8);
    for (size_t i = 0; i < 8 && bytes[i]; ++i) {
        const uint8_t b = bytes[i];
        // The trail byte of a double-byte character can have the value of a lower-case letter. It
        // is skipped, since folding it would make two different characters equal.
        if (IsGbkLeadByte(b) && i + 1 < 8 && bytes[i + 1])
            ++i;
        else if (b >= 'a' && b <= 'z')
            bytes[i] = uint8_t(b - 32);
    }
    std::memcpy(&v, bytes, 8);
    return v;
}

}  // namespace

// Packs a code into one integer, so that comparing two codes without regard to case is one
// comparison. Text behind an embedded NUL is ignored, and an empty code gives 0 and true. False
// means that the first eight bytes hold no NUL, as with a code of eight letters.
bool FoldCode(std::string_view code, uint64_t& out)
{
    uint64_t v = 0;
    if (code.size() >= 8) {
        std::memcpy(&v, code.data(), 8);
        if (((v - kOnes) & ~v & kHigh) == 0)
            return false;  // eight bytes without an end: longer than a code
        v = BeforeFirstZero(v);  // at most seven bytes
    } else {
        // The first character goes into the lowest byte, the same layout that memcpy gives on a
        // little-endian machine. Both branches and the overload for records must agree on it, or
        // equal codes would get different keys. With fewer than eight characters the top byte
        // stays zero, as BeforeFirstZero requires.
        for (size_t i = 0; i < code.size(); ++i)  // no call for a few bytes
            v |= uint64_t(uint8_t(code[i])) << (8 * i);
        v = BeforeFirstZero(v);
    }
    out = FoldBytes(v);
    return true;
}

// Gives the key of a stored name record in the same layout as the overload for text. The index and
// the scan in FindCode compare the two directly.
bool FoldCode(const NAMETBL& record, uint64_t& out)
{
    uint64_t v = 0;
    std::memcpy(&v, record.code, sizeof(record.code));
    out = FoldBytes(BeforeFirstZero(v));
    return true;
}

}  // namespace market

// An unknown market number becomes 0 and an empty user folder the default one. If a required table
// can't be allocated, m_error is set and the clock is left alone; Load and the class resets then
// do nothing. The destructor still frees the tables that were obtained.
TMarketData::TMarketData(int market, const TMarketInfo& info, const std::string& userFolder)
    : m_market(market >= 0 && market < market::kMaxMarkets ? market : 0),
      m_info(info),
      m_userFolder(userFolder.empty() ? market::UserFolder() : userFolder),
      m_capacity(info.capacity)
{
    if (!m_userFolder.empty() && m_userFolder.back() != '/')
        m_userFolder += '/';
    CreateDirectoryPath(m_userFolder + "data");

    m_names = AllocTable<NAMETBL>(m_capacity);
    // This table is optional: a failed allocation is not an error, and LoadNameTable tests the
    // pointer before using it.
    if (m_market == 3)
        m_codes2 = AllocTable<CODE2>(m_capacity);
    m_real = AllocTable<REALREC>(m_capacity);
    m_work60 = AllocTable<WORK60>(m_capacity);
    m_quote = AllocTable<QUOTE26>(m_capacity);
    m_work244 = AllocTable<WORK244>(m_capacity);
    if (!m_names || !m_real || !m_work60 || !m_quote || !m_work244) {
        m_error = kErrorNoMemory;
        return;
    }

    // The longest trading day of any class, which ReadBars uses to size the room left for bars of
    // the running day.
    for (int c = 0; c < m_info.classCount; ++c)
        m_maxDayMinutes = std::max(m_maxDayMinutes, m_info.classes[c].tradingMinutes);

    UpdateClock();
}

// The order counts: the time is shifted to the market's hour first, the minute comes from the
// shifted time, and TimeToSlot and SessionOver work from that minute.
void TMarketData::UpdateClock()
{
    m_marketTime = market::ServerClock();
    ShiftPackedHours(m_marketTime, m_info.hourOffset);
    m_nowMinute = uint16_t(PackedHour(m_marketTime) * 60 + PackedMinute(m_marketTime));
    for (int c = 0; c < m_info.classCount; ++c)
        m_currentSlot[c] = uint16_t(TimeToSlot(m_nowMinute, c));
    for (int c = 0; c < m_info.classCount; ++c) {
        m_classDate[c] = m_marketTime;
        // Until its session is over a class keeps a date stepped back from today. With dayEnd 900
        // the date becomes today's at minute 902.
        if (!SessionOver(c))
            StepPackedDateTimeBack(m_classDate[c]);
    }
}

TMarketData::~TMarketData()
{
    // A store that loaded nothing keeps the real file it found.
    if (m_error == 0 && m_count > 0)
        SaveReal(m_count);
    // The tables are freed only after SaveReal, which still reads m_real.
    MemFree(m_names);
    MemFree(m_codes2);
    MemFree(m_real);
    MemFree(m_work60);
    MemFree(m_quote);
    MemFree(m_work244);
}

uint32_t TMarketData::ClassDate(int cls) const
{
    return cls >= 0 && cls < market::kMaxClasses ? m_classDate[cls] : 0;
}

uint16_t TMarketData::CurrentSlot(int cls) const
{
    return cls >= 0 && cls < market::kMaxClasses ? m_currentSlot[cls] : 0;
}

uint16_t TMarketData::TradingMinutes(int cls) const
{
    return cls >= 0 && cls < market::kMaxClasses ? m_info.classes[cls].tradingMinutes : 0;
}

// The pointer leads into the store's own table: it ends with the store, and a reload of the names
// overwrites the record behind it. Null for an index outside 0 to Count() - 1, which other methods
// use as their index check.
const NAMETBL* TMarketData::Name(int index) const
{
    return m_names && index >= 0 && index < m_count ? &m_names[index] : nullptr;
}

// ---- paths ----

std::string TMarketData::MarketFolderPath() const
{
    if (m_userFolder.empty() || !IsSafePathPart(m_info.folder))
        return std::string();
    return m_userFolder + "data/" + m_info.folder + "/";
}

std::string TMarketData::TableFile(std::string_view base) const
{
    const std::string folder = MarketFolderPath();
    if (folder.empty() || !IsSafePathPart(m_info.extension))
        return std::string();
    return folder + std::string(base) + "." + m_info.extension;
}

// The code is checked alone and with its extension, as it comes from the name table or a caller.
// The sub-folder goes in unchecked and therefore has to be a fixed name or one from BarFolder.
std::string TMarketData::InstrumentFile(std::string_view sub, std::string_view code, std::string_view ext) const
{
    const std::string folder = MarketFolderPath();
    std::string name(code);
    name += ext;
    if (folder.empty() || !IsSafePathPart(code) || !IsSafePathPart(name))
        return std::string();
    return folder + std::string(sub) + "/" + name;
}

std::string TMarketData::TrendDayFile(std::string_view code, uint32_t date) const
{
    char digits[16];
    // The date's number is appended in decimal without a separator: code "X1" and date 123 give
    // "X1123.trn".
    std::snprintf(digits, sizeof(digits), "%u", date);
    return InstrumentFile("trend", std::string(code) + digits, ".trn");
}

std::string TMarketData::CodeOf(int index) const
{
    const NAMETBL* rec = Name(index);
    return rec ? std::string(market::FieldText(rec->code, sizeof(rec->code))) : std::string();
}

// ---- loading ----

int TMarketData::Load(int flag)
{
    if (m_error)
        return 0;
    if (flag) {
        if (!market::MarketRequests()) {
            const std::string names = TableFile("nametbl");
            if (names.empty() || !FileExists(names)) {
                MessageBox(0, kNoOfflineData, kCaptionError, MB_OK | MB_ICONERROR | MB_TOPMOST);
                return 0;
            }
            LoadNameTable();
        } else if (!DownloadNames()) {
            return 0;
        }
    }
    std::memset(m_real, 0, sizeof(REALREC) * size_t(m_capacity));
    if (const std::string path = TableFile("real"); !path.empty()) {
        FileHandle file(FileOpen(path, kFileRead, FileDisposition::OpenExisting));
        const int64_t size = file.fd() >= 0 ? FileSize(file.fd()) : -1;
        // A size that is no whole multiple of the record belongs to another layout or a damaged
        // file, so nothing is taken from it. Rows are matched to names by position alone, and
        // those past m_count are ignored.
        if (size > 0 && size % int64_t(sizeof(REALREC)) == 0) {
            const int n = int(std::min<int64_t>(size / int64_t(sizeof(REALREC)), m_count));
            if (n > 0 && !PreadExact(file.fd(), m_real, sizeof(REALREC) * size_t(n), 0))
                std::memset(m_real, 0, sizeof(REALREC) * size_t(m_capacity));
        }
    }
    std::memset(m_work60, 0, sizeof(WORK60) * size_t(m_capacity));
    std::memset(m_quote, 0, sizeof(QUOTE26) * size_t(m_count));
    return 1;
}

// If the file can't be opened, the old names and count stay. If it opens but reading fails, the
// table is emptied and the count becomes 0. An incomplete record at the end is dropped by the
// division.
void TMarketData::LoadNameTable()
{
    if (m_error)
        return;
    const std::string path = TableFile("nametbl");
    if (path.empty())
        return;
    FileHandle file(FileOpen(path, kFileRead, FileDisposition::OpenExisting));
    if (file.fd() < 0)
        return;
    const int64_t size = FileSize(file.fd());
    int n = int(std::min<int64_t>(std::max<int64_t>(size, 0) / int64_t(sizeof(NAMETBL)), m_capacity));
    std::memset(m_names, 0, sizeof(NAMETBL) * size_t(m_capacity));
    if (n > 0 && !PreadExact(file.fd(), m_names, sizeof(NAMETBL) * size_t(n), 0)) {
        std::memset(m_names, 0, sizeof(NAMETBL) * size_t(m_capacity));
        n = 0;
    }
    for (int i = 0; i < n; ++i) {
        NAMETBL& rec = m_names[i];
        // The record's number is set from its position, whatever the file says, so that both
        // agree.
        rec.index = int16_t(i);
        TidyTextField(rec.code, sizeof(rec.code));
        TidyTextField(rec.name, sizeof(rec.name));
    }
    m_count = n;
    if (m_market == 3 && m_codes2) {
        std::memset(m_codes2, 0, sizeof(CODE2) * size_t(m_capacity));
        const std::string path2 = TableFile("nametble");
        FileHandle file2(path2.empty() ? -1 : FileOpen(path2, kFileRead, FileDisposition::OpenExisting));
        if (file2.fd() >= 0) {
            // The second table has 7 bytes per record and runs parallel to the names, so no more
            // than n of its records are used.
            const int n2 = int(std::min<int64_t>(std::max<int64_t>(FileSize(file2.fd()), 0) / 7, n));
            if (n2 > 0 && !PreadExact(file2.fd(), m_codes2, sizeof(CODE2) * size_t(n2), 0))
                std::memset(m_codes2, 0, sizeof(CODE2) * size_t(m_capacity));
            for (int i = 0; i < n2; ++i)
                TidyTextField(m_codes2[i].code, sizeof(m_codes2[i].code));
        }
    }
    BuildCodeIndex();
}

int TMarketData::DownloadNames()
{
    IMarketRequests* client = market::MarketRequests();
    if (!client)
        return 0;
    if (client->DownloadNameTable(m_market) >= 0) {
        BuildCodeIndex();
        return 1;
    }
    // The client is unregistered before it is abandoned and before the message box opens. Code
    // that asks for MarketRequests() from then on finds none, and a later Load with the flag set
    // takes the offline way.
    market::SetMarketRequests(nullptr);
    client->Abandon();
    MessageBox(0, kDownloadFailed, kCaptionError, MB_OK | MB_ICONERROR | MB_TOPMOST);
    return 0;
}

// To be called once the records are in the table, since it tidies their text, numbers them and
// indexes their codes. A count outside 0 to the capacity is clamped.
void TMarketData::SetCount(int count)
{
    m_count = std::clamp(count, 0, m_capacity);
    for (int i = 0; i < m_count; ++i) {
        m_names[i].index = int16_t(i);
        TidyTextField(m_names[i].code, sizeof(m_names[i].code));
        TidyTextField(m_names[i].name, sizeof(m_names[i].name));
    }
    BuildCodeIndex();
}

// Needed after codes were changed in place: with an unchanged count FindCode trusts the index, and
// a new code that is not in it can be reported as absent.
void TMarketData::NamesChanged() { BuildCodeIndex(); }

// Writes the first records of the table by position, in the layout that Load reads back.
void TMarketData::SaveReal(int records) const
{
    const std::string path = TableFile("real");
    if (path.empty() || !m_real)
        return;
    CreateDirectoryPath(MarketFolderPath());
    WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(m_real),
                                           sizeof(REALREC) * size_t(std::clamp(records, 0, m_capacity))));
}

// ---- lookups ----

void TMarketData::BuildCodeIndex()
{
    // The size is a power of two, so that a mask wraps the probing and a shift selects the slot.
    // For 1000 names it is 2048, with mask 2047 and shift 53. There are always more slots than
    // names, and the empty ones end every probe.
    size_t size = 16;
    while (size < size_t(std::max(m_count, 0)) * 3 / 2)  // at most two thirds full
        size <<= 1;
    m_index.assign(size, IndexEntry{-1, 0});
    m_indexMask = size - 1;
    m_indexShift = 64 - std::countr_zero(size);
    for (int i = 0; i < m_count; ++i) {
        uint64_t key;
        if (!market::FoldCode(m_names[i], key))
            continue;
        const uint64_t hash = HashCode(key);
        for (uint64_t h = hash >> m_indexShift;; h = (h + 1) & m_indexMask) {
            IndexEntry& e = m_index[h];
            if (e.index < 0) {
                e = IndexEntry{i, HashTag(hash)};
                break;
            }
            uint64_t other;
            // The tag is compared first because it needs no access to the name record; equal tags
            // can still belong to different codes, so the keys decide. Keeping the first duplicate
            // gives the same answer as the scan in FindCode, which runs upwards.
            if (e.tag == HashTag(hash) && market::FoldCode(m_names[e.index], other) && other == key)
                break;  // the first of equal codes wins
        }
    }
    // Notes the count for which the index was built; FindCode scans the names when it differs.
    m_indexCount = m_count;
}

// Returns the row of a code, or -1. The index is tried first, and each hit is checked against the
// record as it is now. The full scan follows only if the index is for another count or a tag
// matched a record with another code.
int TMarketData::FindCode(std::string_view code) const
{
    uint64_t key;
    if (!m_names || !market::FoldCode(code, key))
        return -1;
    if (m_indexCount == m_count) {
        const uint64_t hash = HashCode(key);
        const uint32_t tag = HashTag(hash);
        bool changed = false;
        for (uint64_t h = hash >> m_indexShift;; h = (h + 1) & m_indexMask) {
            const IndexEntry& e = m_index[h];
            // An entry would have been placed in the first free slot of its probe, so an empty
            // slot means that the index doesn't hold the code.
            if (e.index < 0)
                break;
            if (e.tag != tag)
                continue;
            uint64_t now;
            if (e.index < m_count && market::FoldCode(m_names[e.index], now)) {
                if (now == key)
                    return e.index;
                // The record holds another code: it changed since the index was built
                // (or two codes share the tag); only a scan knows the answer.
                changed = true;
            }
        }
        if (!changed)
            return -1;
    }
    for (int i = 0; i < m_count; ++i) {
        uint64_t k;
        if (market::FoldCode(m_names[i], k) && k == key)
            return i;
    }
    return -1;
}

// Turns an unknown index or a stored class of kMaxClasses or more into the last configured class:
// with four classes the result is 3. A smaller stored class is returned as it is, even if it isn't
// below classCount.
uint8_t TMarketData::ClassOf(int index) const
{
    const int last = std::max(m_info.classCount - 1, 0);
    if (!m_names || index < 0 || index >= m_count)
        return uint8_t(last);
    const uint8_t cls = m_names[index].cls;
    return cls < market::kMaxClasses ? cls : uint8_t(last);
}

// ---- class resets ----

int TMarketData::ClearReal(int cls)
{
    if (m_error)
        return 0;
    for (int i = 0; i < m_count; ++i) {
        if (ClassOf(i) != cls)
            continue;
        const float kept = m_real[i].amountOrInterest;
        std::memset(&m_real[i], 0, sizeof(REALREC));
        // For kind 2, where ReadTrendDay fills in open interest, this field outlives the reset;
        // for other kinds it starts at zero again.
        if (m_info.kind == 2)
            m_real[i].amountOrInterest = kept;
        std::memset(&m_work60[i], 0, sizeof(WORK60));
    }
    const std::string path = TableFile("real");
    if (path.empty())
        return 0;
    CreateDirectoryPath(MarketFolderPath());
    // The whole table is written, the other classes included. This makes the file longer than the
    // one from the destructor, which Load copes with by reading no more than m_count rows.
    return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(m_real),
                                                  sizeof(REALREC) * size_t(m_capacity)))
               ? 1
               : 0;
}

void TMarketData::ClearQuotes(int cls)
{
    if (m_error)
        return;
    for (int i = 0; i < m_count; ++i)
        if (ClassOf(i) == cls)
            std::memset(&m_quote[i], 0, sizeof(QUOTE26));
}

void TMarketData::ResetClass(int cls)
{
    ClearReal(cls);
    ClearQuotes(cls);
}

// ---- sessions ----

int TMarketData::TimeToSlot(int a, int cls) const
{
    if (cls < 0 || cls >= market::kMaxClasses)
        return 0;
    const TClassInfo& c = m_info.classes[cls];
    int sum = 0;
    for (int s = 0; s < c.sessionCount; ++s) {
        if (a <= c.start[s])
            break;
        if (a < c.end[s]) {
            sum += a - c.start[s];
            break;
        }
        // The first half of a break belongs to the last minute before it, the rest to the first
        // minute after it. Between 690 and 780 the middle is 735: minute 700 gives slot 119 and
        // minute 740 gives slot 120.
        if (s + 1 < c.sessionCount && a < uint16_t(c.end[s] + c.start[s + 1]) / 2) {
            sum += c.end[s] - c.start[s] - 1;
            break;
        }
        sum += c.end[s] - c.start[s];
    }
    return std::clamp(sum, 0, std::max(int(c.tradingMinutes) - 1, 0));
}

// The way back from a slot to the minute of the day: with sessions 570-690 and 780-900, slot 119
// is 689 and slot 120 is 780. Slots out of range are clamped, so 500 gives 899.
int TMarketData::MinuteIndex(int slot, int cls) const
{
    if (cls < 0 || cls >= market::kMaxClasses)
        return 0;
    const TClassInfo& c = m_info.classes[cls];
    if (c.sessionCount == 0)
        return 0;
    int s = std::clamp(slot, 0, std::max(int(c.tradingMinutes) - 1, 0));
    for (int i = 0; i < c.sessionCount; ++i) {
        const int len = c.end[i] - c.start[i];
        if (s < len)
            return c.start[i] + s;
        s -= len;
    }
    // Reached when tradingMinutes is larger than the sessions together; the last session minute
    // then stands for the surplus.
    return std::max(int(c.end[c.sessionCount - 1]) - 1, 0);
}

bool TMarketData::SessionOver(int cls) const { return IsAfterClose(cls, m_nowMinute); }

bool TMarketData::IsAfterClose(int cls, int minuteOfDay) const
{
    if (cls < 0 || cls >= market::kMaxClasses)
        return false;
    // The day counts as over two minutes after dayEnd: with 900, minute 901 is still inside and
    // 902 is after the close.
    return minuteOfDay >= int(m_info.classes[cls].dayEnd) + 2;
}

// Looks at the minute alone, each session including its start and excluding its end. The weekday
// is added by IsTradingNow.
bool TMarketData::IsTradingTime(int cls) const
{
    if (cls < 0 || cls >= market::kMaxClasses)
        return false;
    const TClassInfo& c = m_info.classes[cls];
    for (int s = 0; s < c.sessionCount; ++s)
        if (c.start[s] <= m_nowMinute && m_nowMinute < c.end[s])
            return true;
    return false;
}

bool TMarketData::IsTradingNow() const
{
    const int dow = DayOfWeek(m_marketTime);
    if (dow < 1 || dow > 5)
        return false;
    for (int c = 0; c < m_info.classCount; ++c)
        if (IsTradingTime(c))
            return true;
    return false;
}

// ---- tick files ----

void TMarketData::CheckStaleFile(int index, std::string_view ext) const
{
    const std::string path = InstrumentFile("tick", CodeOf(index), ext);
    if (path.empty() || !FileExists(path))
        return;
    uint32_t written = FileWritePacked(path);
    if (written == 0)
        return;
    // The write time gets the same hour offset as the market time; otherwise the two dates could
    // differ around midnight.
    ShiftPackedHours(written, m_info.hourOffset);
    if (PackedDate(written) != PackedDate(m_marketTime)) {
        DeleteFile(path);
        return;
    }
    const int dow = DayOfWeek(m_marketTime);
    const int cls = ClassOf(index);
    const int minute = int(PackedHour(written) * 60 + PackedMinute(written));
    // The class date equals today only after the close, so this condition protects the partial
    // file of a running session.
    if (dow >= 1 && dow <= 5 && PackedDate(m_classDate[cls]) == PackedDate(m_marketTime) &&
        minute < m_info.classes[cls].dayEnd)
        DeleteFile(path);
}

// Tells whether nothing can have been traded since the file was written. It asks the clock itself
// rather than using the time of the last UpdateClock. With sessions 570-690 and 780-900, a file
// from 690 is current until 779, while one from 689 is not, as that minute may have been
// incomplete.
bool TMarketData::TickFileCurrent(int index, std::string_view ext) const
{
    const std::string path = InstrumentFile("tick", CodeOf(index), ext);
    uint32_t written = path.empty() ? 0 : FileWritePacked(path);
    if (written == 0)
        return false;
    uint32_t now = market::ServerClock();
    ShiftPackedHours(written, m_info.hourOffset);
    ShiftPackedHours(now, m_info.hourOffset);
    if (PackedDate(written) != PackedDate(now))
        return false;
    const int dow = DayOfWeek(now);
    if (dow < 1 || dow > 5)
        return true;  // no trading on that day
    const int from = int(PackedHour(written) * 60 + PackedMinute(written));
    const int to = int(PackedHour(now) * 60 + PackedMinute(now));
    const TClassInfo& c = m_info.classes[ClassOf(index)];
    for (int s = 0; s < c.sessionCount; ++s)
        if (c.start[s] <= to && from < c.end[s])
            return false;  // a session minute lies in [from, to]
    return true;
}

void TMarketData::CheckTickFile(int index) const { CheckStaleFile(index, ".tik"); }
void TMarketData::CheckNnTFile(int index) const { CheckStaleFile(index, ".nnt"); }
void TMarketData::CheckTradeFile(int index) const { CheckStaleFile(index, ".trd"); }

int64_t TMarketData::InstrumentFileSize(int index, std::string_view ext) const
{
    const std::string path = InstrumentFile("tick", CodeOf(index), ext);
    if (path.empty())
        return 0;
    FileHandle file(FileOpen(path, kFileRead, FileDisposition::OpenExisting));
    return file.fd() >= 0 ? std::max<int64_t>(FileSize(file.fd()), 0) : 0;
}

// The stale check comes first, so a file that it deletes counts as 0 records. One record has 20
// bytes.
int TMarketData::TickCount(int index) const
{
    CheckTickFile(index);
    return int(std::min<int64_t>(InstrumentFileSize(index, ".tik") / 20, INT32_MAX));
}

int TMarketData::NnTCount(int index) const
{
    CheckNnTFile(index);
    return int(std::min<int64_t>(InstrumentFileSize(index, ".nnt") / 20, INT32_MAX));
}

int TMarketData::TradeCount(int index) const
{
    CheckTradeFile(index);
    const int64_t size = InstrumentFileSize(index, ".trd");
    // A trade file has a header of 16 bytes before its 28-byte records: 100 bytes hold (100 - 16)
    // / 28 = 3 of them.
    return size < int64_t(market::kTradeHeaderSize) ? 0 : int(std::min<int64_t>((size - 16) / 28, INT32_MAX));
}

// On entry count is the buffer's room in records, on return the number read. The result is 1 once
// the file opens, even with no record in it, and 0 if it can't be opened. A failed read gives
// count 0, and the buffer's content is then not to be used.
int TMarketData::ReadRecords(int index, std::string_view ext, int64_t offset, size_t recordSize, void* buffer,
                             int& count) const
{
    const std::string path = InstrumentFile("tick", CodeOf(index), ext);
    FileHandle file(path.empty() ? -1 : FileOpen(path, kFileRead, FileDisposition::OpenExisting));
    if (file.fd() < 0) {
        count = 0;
        return 0;
    }
    const int64_t size = FileSize(file.fd());
    const int64_t available = size > offset ? (size - offset) / int64_t(recordSize) : 0;
    const int n = int(std::clamp<int64_t>(available, 0, std::max(count, 0)));
    count = n > 0 && PreadExact(file.fd(), buffer, recordSize * size_t(n), offset) ? n : 0;
    return 1;
}

// A null buffer or unknown index returns 0 before count is touched.
int TMarketData::ReadTickFile(void* buffer, int index, int& count) const
{
    if (!buffer || !Name(index))
        return 0;
    CheckTickFile(index);
    return ReadRecords(index, ".tik", 0, 20, buffer, count);
}

int TMarketData::ReadNnTFile(void* buffer, int index, int& count) const
{
    if (!buffer || !Name(index))
        return 0;
    CheckNnTFile(index);
    return ReadRecords(index, ".nnt", 0, 20, buffer, count);
}

int TMarketData::ReadTradeFile(void* buffer, int index, int& count, uint32_t header[4]) const
{
    if (!buffer || !Name(index))
        return 0;
    CheckTradeFile(index);
    const std::string path = InstrumentFile("tick", CodeOf(index), ".trd");
    FileHandle file(path.empty() ? -1 : FileOpen(path, kFileRead, FileDisposition::OpenExisting));
    if (file.fd() < 0) {
        count = 0;
        return 0;
    }
    // A file shorter than its header is treated as one without records: the result is 1, count 0,
    // and the caller's header keeps its old values.
    if (FileSize(file.fd()) < int64_t(market::kTradeHeaderSize)) {
        count = 0;
        return 1;
    }
    uint8_t head[market::kTradeHeaderSize];
    if (header && PreadExact(file.fd(), head, sizeof(head), 0))
        for (int i = 0; i < 4; ++i)
            header[i] = market::LoadLE32(head + 4 * i);
    return ReadRecords(index, ".trd", int64_t(market::kTradeHeaderSize), 28, buffer, count);
}

// ---- trend files ----

uint32_t TMarketData::TrendSlots(int index) const { return uint32_t(TradingMinutes(ClassOf(index))) + 1; }

int TMarketData::ReadTrendDay(int index, uint32_t date, TRENDREC* buffer, int capacity, int& count) const
{
    count = 0;
    if (!buffer || !Name(index))
        return 0;
    const std::string path = InstrumentFile("trend", CodeOf(index), ".trn");
    if (path.empty())
        return 0;
    const int n = market::ReadTrendDayFile(path, TrendSlots(index), date, buffer, capacity);
    if (n <= 0)
        return 0;
    count = n;
    // Done after reading and only in the caller's buffer; the file stays as it is.
    if (m_info.kind == 2)
        market::BackfillOpenInterest(buffer, n);
    return 1;
}

bool TMarketData::MergeTrendDay(int index, uint32_t date)
{
    if (!Name(index))
        return false;
    const std::string code = CodeOf(index);
    const std::string trn = InstrumentFile("trend", code, ".trn");
    const std::string day = TrendDayFile(code, date);
    if (trn.empty() || day.empty())
        return false;
    return market::MergeTrendDayFile(trn, day, TrendSlots(index), date, market::IsTurnoverKind(m_info.kind));
}

// ---- bar files ----

namespace {

// The number wanted includes the spare room, which is subtracted here; 0 means all bars. With
// spare 256, a request for 1256 takes at most 1000 bars, and one for 256 or fewer takes none.
int TakenBars(int64_t n, int wanted, int spare)
{
    if (wanted == 0)
        return int(std::min<int64_t>(n, INT32_MAX));
    const int64_t b = int64_t(wanted) - spare;
    if (b <= 0)
        return 0;
    return int(std::min<int64_t>(b, n));
}

}  // namespace

int TMarketData::ReadBarsInto(BAR32* buffer, int capacity, std::string_view code, int kind, int wanted) const
{
    const char* ext = nullptr;
    const char* folder = market::BarFolder(kind, ext);
    if (!folder || !buffer || capacity <= 0)
        return 0;
    const std::string path = InstrumentFile(folder, code, ext);
    FileHandle file(path.empty() ? -1 : FileOpen(path, kFileRead, FileDisposition::OpenExisting));
    if (file.fd() < 0)
        return 0;
    const int64_t n = std::max<int64_t>(FileSize(file.fd()), 0) / 32;
    const int taken = std::min(TakenBars(n, wanted, m_maxDayMinutes + 16), capacity);
    // Reads the end of the file, so a limit drops the front bars. Of 5000 bars with 1000 taken,
    // reading starts at bar 4000, byte 128000.
    if (taken <= 0 || !PreadExact(file.fd(), buffer, size_t(taken) * 32, (n - taken) * 32))
        return 0;
    return taken;
}

// With a null table one is allocated, and it then belongs to the caller, who frees it with
// MemFree. A table passed in must come from the same allocator, as MemSize gives its capacity. The
// result 1 does not promise bars: without a file count is 0.
int TMarketData::ReadBars(void*& table, std::string_view code, int& count, int kind, int wanted) const
{
    count = 0;
    const char* ext = nullptr;
    const char* folder = market::BarFolder(kind, ext);
    if (!folder)
        return 0;
    const int spare = m_maxDayMinutes + 16;
    const std::string path = InstrumentFile(folder, code, ext);
    int64_t n = 0;
    if (!path.empty()) {
        FileHandle file(FileOpen(path, kFileRead, FileDisposition::OpenExisting));
        if (file.fd() >= 0)
            n = std::max<int64_t>(FileSize(file.fd()), 0) / 32;
    }
    const int taken = TakenBars(n, wanted, spare);
    if (!table) {
        // Room for a full day plus 16 bars is left behind those read, so that bars can be appended
        // without a new allocation.
        table = core::MemAllocArray(int64_t(taken) + spare, 32);
        if (!table)
            return 0;
    }
    const int capacity = int(MemSize(table) / 32);
    // ReadBarsInto opens the file again and measures it anew. The limit of taken keeps the spare
    // room free even if the file has grown meanwhile.
    count = ReadBarsInto(static_cast<BAR32*>(table), std::min(capacity, taken), code, kind, wanted);
    return 1;
}

// Finds the bar of a date by binary search and puts it in out[1], the bar before it in out[0]. The
// file must be sorted by ascending date, with the date in the first four bytes of each bar. Of
// 5000 bars at most 13 dates are read. A date that is not there gives 0.
int TMarketData::ReadDayPair(std::string_view code, uint32_t date, BAR32 out[2]) const
{
    if (!out)
        return 0;
    const std::string path = InstrumentFile("day", code, ".day");
    FileHandle file(path.empty() ? -1 : FileOpen(path, kFileRead, FileDisposition::OpenExisting));
    if (file.fd() < 0)
        return 0;
    const int64_t n = std::max<int64_t>(FileSize(file.fd()), 0) / 32;
    if (n <= 0)
        return 0;
    int64_t lo = 0;
    int64_t hi = n - 1;
    int64_t found = -1;
    while (lo <= hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        uint8_t b[4];
        if (!PreadExact(file.fd(), b, 4, mid * 32))
            return 0;
        const uint32_t t = market::LoadLE32(b);
        if (t == date) {
            found = mid;
            break;
        }
        if (t < date)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (found < 0 || !PreadExact(file.fd(), &out[1], 32, found * 32))
        return 0;
    if (found > 0) {
        if (!PreadExact(file.fd(), &out[0], 32, (found - 1) * 32))
            return 0;
    } else {
        // The first bar in the file has none before it, so out[0] is zeroed and gets its close
        // from the extra field of the bar found.
        out[0] = BAR32{};
        out[0].close = out[1].extra;
    }
    return 1;
}

// ---- neighbours ----

STKPTR NextInstrument(const TMarketData* store, STKPTR key)
{
    if (!store || key.market != store->Market() || store->Count() <= 0)
        return key;
    const int next = key.index + 1 >= store->Count() ? 0 : key.index + 1;
    return STKPTR(key.market, next);
}

STKPTR PrevInstrument(const TMarketData* store, STKPTR key)
{
    if (!store || key.market != store->Market() || store->Count() <= 0)
        return key;
    // Index 0 and an index past the end both lead to the last instrument: with 5 instruments, 0
    // and 9 give 4.
    const int prev = key.index == 0 || key.index >= store->Count() ? store->Count() - 1 : key.index - 1;
    return STKPTR(key.market, prev);
}
