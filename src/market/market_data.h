#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "market/cache_records.h"
#include "market/market_info.h"
#include "market/stkptr.h"

// TMarketData: what the terminal keeps in memory about one market: its decoded
// mkinfo.cfg record (classes and sessions), the instrument table, the per-instrument
// real-time tables, the market's date and minute, and its cache files under
// <user folder>data/<market folder>/.
class TMarketData {
public:
    static constexpr int kErrorNoMemory = 3001;

    // market >= 48 becomes 0. userFolder empty: market::UserFolder().
    TMarketData(int market, const TMarketInfo& info, const std::string& userFolder = std::string());
    // Saves `real` (count records) to real.<ext>.
    ~TMarketData();
    TMarketData(const TMarketData&) = delete;
    TMarketData& operator=(const TMarketData&) = delete;

    int Error() const { return m_error; }
    int Market() const { return m_market; }
    const TMarketInfo& Info() const { return m_info; }
    const std::string& Folder() const { return m_info.folder; }
    int Kind() const { return m_info.kind; }
    int Capacity() const { return m_capacity; }
    int Count() const { return m_count; }
    int ClassCount() const { return m_info.classCount; }
    uint32_t MarketTime() const { return m_marketTime; }
    uint16_t NowMinute() const { return m_nowMinute; }
    uint16_t MaxDayMinutes() const { return m_maxDayMinutes; }
    uint32_t ClassDate(int cls) const;
    // Takes the market's date, minute, current slots and class dates from the server clock again (the
    // constructor does; the main window on every new server minute).
    void UpdateClock();
    uint16_t CurrentSlot(int cls) const;
    uint16_t TradingMinutes(int cls) const;

    NAMETBL* Names() { return m_names; }
    const NAMETBL* Names() const { return m_names; }
    const NAMETBL* Name(int index) const;
    CODE2* Codes2() { return m_codes2; }
    const CODE2* Codes2() const { return m_codes2; }
    REALREC* Real() { return m_real; }
    const REALREC* Real() const { return m_real; }
    WORK60* Work60() { return m_work60; }
    QUOTE26* Quotes() { return m_quote; }
    WORK244* Work244() { return m_work244; }
    const WORK244* Work244() const { return m_work244; }

    // Fills the instrument table (downloaded when a client is connected, else from
    // nametbl) and the real records. 1 = ready, 0 = not (the user has been told).
    int Load(int flag);
    void LoadNameTable();
    int DownloadNames();
    // Sets the instrument count after the client filled the table, and rebuilds the
    // code index. Whoever writes codes into Names() calls NamesChanged() after.
    void SetCount(int count);
    void NamesChanged();

    // Index of the instrument with that code (case-insensitive, first in table order), -1.
    int FindCode(std::string_view code) const;
    // The class of an instrument: its name record's class byte; the last class when the
    // index is outside the table or the byte is 15 or more (no class record has it).
    uint8_t ClassOf(int index) const;

    int ClearReal(int cls);
    void ClearQuotes(int cls);
    void ResetClass(int cls);

    int TimeToSlot(int minuteOfDay, int cls) const;
    int MinuteIndex(int slot, int cls) const;
    bool SessionOver(int cls) const;
    bool IsAfterClose(int cls, int minuteOfDay) const;
    bool IsTradingTime(int cls) const;
    bool IsTradingNow() const;

    // Stale tick files: deleted when written on another day, or during the session of a
    // class whose day is over.
    void CheckTickFile(int index) const;
    void CheckNnTFile(int index) const;
    void CheckTradeFile(int index) const;
    int TickCount(int index) const;
    int NnTCount(int index) const;
    int TradeCount(int index) const;
    // The local .tik / .nnt / .trd (ext) is current: written today, and no minute of the class's
    // sessions has passed between its last write and now (both on the server clock); the server
    // has nothing newer to send.
    bool TickFileCurrent(int index, std::string_view ext) const;
    // Up to count records (count := records read); 1 = file opened.
    int ReadTickFile(void* buffer, int index, int& count) const;
    int ReadNnTFile(void* buffer, int index, int& count) const;
    int ReadTradeFile(void* buffer, int index, int& count, uint32_t header[4]) const;

    // One day's minute records: count := N (slots + 1) records in buffer (capacity
    // records). 1 = found.
    int ReadTrendDay(int index, uint32_t date, TRENDREC* buffer, int capacity, int& count) const;
    bool MergeTrendDay(int index, uint32_t date);
    // Trend slots + 1 of an instrument's class.
    uint32_t TrendSlots(int index) const;

    // The newest records of a bar file (kind 1 .m1, 4 .min, 7 .hr, 8 .day). A null table
    // is allocated (MemAlloc) with room for the taken records + maxDayMinutes + 16; a held
    // table is filled up to its MemSize. 1 = done (count may be 0), 0 for other kinds.
    int ReadBars(void*& table, std::string_view code, int& count, int kind, int wanted) const;
    // Reads into a caller's buffer of capacity records; the bars read.
    int ReadBarsInto(BAR32* buffer, int capacity, std::string_view code, int kind, int wanted) const;
    // The day bar of date and the bar before it (out[0]); 1 = found.
    int ReadDayPair(std::string_view code, uint32_t date, BAR32 out[2]) const;

    // Cache file paths; empty when the code is not a safe file-name part.
    std::string MarketFolderPath() const;
    std::string TableFile(std::string_view base) const;  // nametbl / nametble / real
    std::string InstrumentFile(std::string_view sub, std::string_view code, std::string_view ext) const;
    std::string TrendDayFile(std::string_view code, uint32_t date) const;

private:
    std::string CodeOf(int index) const;
    void CheckStaleFile(int index, std::string_view ext) const;
    int64_t InstrumentFileSize(int index, std::string_view ext) const;
    int ReadRecords(int index, std::string_view ext, int64_t offset, size_t recordSize, void* buffer, int& count) const;
    void BuildCodeIndex();
    void SaveReal(int records) const;

    int m_market = 0;
    TMarketInfo m_info;
    std::string m_userFolder;
    int m_capacity = 0;
    int m_error = 0;
    int m_count = 0;
    uint32_t m_marketTime = 0;
    uint32_t m_classDate[market::kMaxClasses] = {};
    uint16_t m_currentSlot[market::kMaxClasses] = {};
    uint16_t m_nowMinute = 0;
    uint16_t m_maxDayMinutes = 0;

    NAMETBL* m_names = nullptr;
    CODE2* m_codes2 = nullptr;
    REALREC* m_real = nullptr;
    WORK60* m_work60 = nullptr;
    QUOTE26* m_quote = nullptr;
    WORK244* m_work244 = nullptr;

    // Open-addressing index beside the table: folded code -> first index. An entry keeps a
    // tag of the code's hash; a hit is confirmed against the record itself, so a record
    // changed since the index was built is found by a scan.
    struct IndexEntry {
        int32_t index;
        uint32_t tag;
    };
    std::vector<IndexEntry> m_index;
    uint64_t m_indexMask = 0;
    int m_indexShift = 63;
    int m_indexCount = -1;
};

// The next / previous instrument of the key's market, wrapping; a key of another market,
// or an empty market, comes back unchanged.
STKPTR NextInstrument(const TMarketData* store, STKPTR key);
STKPTR PrevInstrument(const TMarketData* store, STKPTR key);

namespace market {
// A code folded to 8 bytes (ASCII upper-cased outside double-byte characters, up to its
// NUL, at most 7 bytes); false when the code is longer than 7 bytes.
bool FoldCode(std::string_view code, uint64_t& out);
// The same for the code of a name record.
bool FoldCode(const NAMETBL& record, uint64_t& out);
}  // namespace market
