#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/earray.h"
#include "market/stkptr.h"

struct TBlock;

// One row of the quote table, laid out as a block entry (12 bytes):
//   0 market u8   1 class u8   2 index u16   4 sequence u16 (place in the block)
//   6 flashStamp u16 (flash clock when changeBits was set)   8 changeBits u32
#pragma pack(push, 1)
struct REPORT_ROW {
    uint8_t market;
    uint8_t cls;
    uint16_t index;
    uint16_t sequence;
    uint16_t flashStamp;
    uint32_t changeBits;

    STKPTR Key() const { return STKPTR(market, int(index)); }
};
#pragma pack(pop)
static_assert(sizeof(REPORT_ROW) == 12);

namespace report {

constexpr int kMaxRows = 7168;
constexpr int kMaxTabs = 64;
constexpr int kMaxRequestKeys = 256;
constexpr uint16_t kFlashClockLimit = 64999;  // the clock wraps from here to 0
constexpr int kFlashTicks = 16;               // a flash lasts 16 ticks of 100 ms

// The flash clock after one tick.
constexpr uint16_t NextFlashClock(uint16_t clock) { return clock >= kFlashClockLimit ? 0 : uint16_t(clock + 1); }
// The flash is on while (clock - stamp) modulo 65000 is below 16.
bool FlashOn(uint16_t clock, uint16_t stamp);

// The rows of a quote table: 7168 entries and as many sort values, allocated once, with a
// key -> row map rebuilt whenever the rows are rebuilt or reordered.
class TReportRows {
public:
    TReportRows();
    ~TReportRows();
    TReportRows(const TReportRows&) = delete;
    TReportRows& operator=(const TReportRows&) = delete;

    bool Ok() const { return m_rows && m_values && m_map; }
    int Count() const { return m_count; }
    REPORT_ROW* Rows() { return m_rows; }
    const REPORT_ROW* Rows() const { return m_rows; }
    double* Values() { return m_values; }
    const REPORT_ROW& Row(int i) const { return m_rows[i]; }

    // The block's entries, at most 7168, flash state cleared.
    void Load(const TBlock& block);
    void Clear();
    // Removes, from the last row to the first, every row whose code is a whole item of the
    // comma-separated list. The number removed.
    int RemoveHidden(std::string_view list, const std::function<std::string_view(STKPTR)>& codeOf);
    void RemoveAt(int row);
    // The row of an instrument (first match), -1 when absent. O(1).
    int Find(uint8_t market, uint16_t index) const;
    // A quote changed: sets the row's change bits and stamp; the row or -1.
    int MarkChanged(uint8_t market, uint16_t index, uint32_t bits, uint16_t clock);

    // Sorts: by place in the block (stable), by instrument order (market, then code text), and
    // rows with their values (shell sort with halving gaps, then a shaker pass).
    void SortBySequence(bool descending);
    void SortByCode(const std::function<std::string_view(STKPTR)>& codeOf);
    void SortByValue(bool descending);

private:
    void RebuildMap();

    REPORT_ROW* m_rows = nullptr;
    double* m_values = nullptr;
    uint64_t* m_map = nullptr;  // open addressing: (key + 1) << 16 | row; 0 = empty
    int m_count = 0;
};

// What applying sort data needs of the market tables.
struct SortDataContext {
    bool descending = true;
    // Price divisor of an instrument (0 when unknown).
    std::function<double(uint8_t market, uint16_t index)> divisor;
    // The two minute counts of the instrument's class (k first, then m); false when unknown.
    std::function<bool(uint8_t market, uint16_t index, double& k, double& m)> minutes;
    // (last - reference) * 100 / reference of the market's first quote record; false when its
    // reference is 0. 0 when its last price is 0.
    std::function<bool(uint8_t market, double& change)> marketChange;
    // Code 21: the quick-change value of an instrument named by a record.
    std::function<void(uint8_t market, uint16_t index, double value)> quickChange;
    // Whether (market, index) names an existing instrument.
    std::function<bool(uint8_t market, uint16_t index)> exists;
};

// Sort columns that the server does not compute: the natural order, code and name, and the
// columns that are never sorted.
bool IsLocalSort(int sortColumn);
bool IsUnsortedColumn(int sortColumn);

// Fills the rows' values from a sort reply for sort column s and sorts rows and values. Every
// record names its instrument (market, index); a record whose key is not an existing instrument
// of the table is skipped, rows without a record keep the missing value. False (rows untouched)
// for a column whose sort is not the server's.
bool ApplySortData(int sortColumn, const uint8_t* data, size_t length, TReportRows& rows, const SortDataContext& ctx);

// Appends the keys of rows [first, last] (0-based, clamped) to list, while it holds fewer than
// 256, skipping those the filter refuses and keys already listed (searched from the end).
void CollectRowKeys(const TReportRows& rows, int first, int last, EArray<STKMS>* list,
                    const std::function<bool(const REPORT_ROW&)>& admit);

}  // namespace report
