/*
 * Keeps the report's rows, a parallel array of sort values and a hash map from instrument to row
 * number. Load fills the rows from a block, and whatever changes their order or count rebuilds the
 * map, as Find and MarkChanged depend on it. ApplySortData decodes a reply into one value per row
 * and then sorts by it. CollectRowKeys picks the instruments of a row range for a request.
 */
#include "views/report_rows.h"

#include <algorithm>
#include <cstring>

#include "core/mem_alloc.h"
#include "market/block_group.h"
#include "views/hide_code.h"

namespace report {

namespace {

constexpr int kMapSlots = 16384;  // a power of two above twice the row limit
// The power of two lets probing wrap with a mask. At most half the slots are ever used, so a
// search always meets an empty one and ends. It also keeps row numbers within the 16 bits a slot
// has for them.
static_assert(kMapSlots >= 2 * kMaxRows && (kMapSlots & (kMapSlots - 1)) == 0);

constexpr uint32_t KeyOf(uint8_t market, uint16_t index) { return uint32_t(market) << 16 | index; }

// The shift keeps the top 14 bits of the product, a number from 0 to 16383, which matches
// kMapSlots.
uint32_t SlotOf(uint32_t key) { return (key * 2654435761u) >> (32 - 14); }

float LoadF32(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

}  // namespace

bool FlashOn(uint16_t clock, uint16_t stamp)
{
    // The clock wraps at 65000, so a stamp above it comes from before the wrap: clock 5 and stamp
    // 64990 are 5 + 65000 - 64990 = 15 ticks apart.
    const int diff = stamp > clock ? int(clock) + 65000 - int(stamp) : int(clock) - int(stamp);
    return diff < kFlashTicks;
}

TReportRows::TReportRows()
{
    m_rows = static_cast<REPORT_ROW*>(MemAlloc(kMaxRows * sizeof(REPORT_ROW)));
    m_values = static_cast<double*>(MemAlloc(kMaxRows * sizeof(double)));
    m_map = static_cast<uint64_t*>(MemAlloc(kMapSlots * sizeof(uint64_t)));
}

TReportRows::~TReportRows()
{
    MemFree(m_rows);
    MemFree(m_values);
    MemFree(m_map);
}

void TReportRows::Clear()
{
    m_count = 0;
    RebuildMap();
}

void TReportRows::Load(const TBlock& block)
{
    if (!Ok())
        return;
    // Items beyond kMaxRows are dropped, as the arrays have no room for them.
    const int n = std::min<int>(int(block.items.size()), kMaxRows);
    for (int i = 0; i < n; ++i) {
        const TBlockItem& it = block.items[size_t(i)];
        m_rows[i] = REPORT_ROW{it.market, it.cls, it.index, it.position, 0, 0};
    }
    m_count = n;
    RebuildMap();
}

int TReportRows::RemoveHidden(std::string_view list, const std::function<std::string_view(STKPTR)>& codeOf)
{
    if (list.empty() || !Ok())
        return 0;
    int removed = 0;
    // Going backwards, a removal shifts only rows that were already checked. The values move with
    // their rows, and the map is rebuilt once at the end.
    for (int i = m_count - 1; i >= 0; --i) {
        if (hide_code::ContainsWholeItem(list, codeOf(m_rows[i].Key()))) {
            std::memmove(m_rows + i, m_rows + i + 1, size_t(m_count - i - 1) * sizeof(REPORT_ROW));
            std::memmove(m_values + i, m_values + i + 1, size_t(m_count - i - 1) * sizeof(double));
            --m_count;
            ++removed;
        }
    }
    if (removed)
        RebuildMap();
    return removed;
}

void TReportRows::RemoveAt(int row)
{
    if (row < 0 || row >= m_count)
        return;
    std::memmove(m_rows + row, m_rows + row + 1, size_t(m_count - row - 1) * sizeof(REPORT_ROW));
    std::memmove(m_values + row, m_values + row + 1, size_t(m_count - row - 1) * sizeof(double));
    --m_count;
    RebuildMap();
}

void TReportRows::RebuildMap()
{
    if (!m_map)
        return;
    std::memset(m_map, 0, kMapSlots * sizeof(uint64_t));
    for (int i = 0; i < m_count; ++i) {
        const uint32_t key = KeyOf(m_rows[i].market, m_rows[i].index);
        // A slot holds the key plus one above the row number's 16 bits. The plus one keeps market
        // 0, index 0 from looking like an empty slot.
        const uint64_t tag = uint64_t(key + 1) << 16;
        uint32_t s = SlotOf(key);
        for (;;) {
            if (m_map[s] == 0) {
                m_map[s] = tag | uint64_t(i);
                break;
            }
            if ((m_map[s] & ~uint64_t(0xFFFF)) == tag)
                break;  // the first row of an instrument listed twice
            s = (s + 1) & (kMapSlots - 1);
        }
    }
}

int TReportRows::Find(uint8_t market, uint16_t index) const
{
    if (!m_map)
        return -1;
    const uint32_t key = KeyOf(market, index);
    const uint64_t tag = uint64_t(key + 1) << 16;
    for (uint32_t s = SlotOf(key);; s = (s + 1) & (kMapSlots - 1)) {
        const uint64_t v = m_map[s];
        if (v == 0)
            return -1;
        if ((v & ~uint64_t(0xFFFF)) == tag)
            return int(v & 0xFFFF);
    }
}

int TReportRows::MarkChanged(uint8_t market, uint16_t index, uint32_t bits, uint16_t clock)
{
    const int row = Find(market, index);
    // Zero bits leave the earlier flash running, but the row is still returned. New bits replace
    // the old ones.
    if (row >= 0 && bits) {
        m_rows[row].changeBits = bits;
        m_rows[row].flashStamp = clock;
    }
    return row;
}

void TReportRows::SortBySequence(bool descending)
{
    // Only m_rows is reordered here and in SortByCode. The values must be filled again before the
    // next SortByValue, as ApplySortData does.
    std::stable_sort(m_rows, m_rows + m_count, [descending](const REPORT_ROW& a, const REPORT_ROW& b) {
        return descending ? a.sequence > b.sequence : a.sequence < b.sequence;
    });
    RebuildMap();
}

void TReportRows::SortByCode(const std::function<std::string_view(STKPTR)>& codeOf)
{
    std::stable_sort(m_rows, m_rows + m_count, [&codeOf](const REPORT_ROW& a, const REPORT_ROW& b) {
        if (a.market != b.market)
            return a.market < b.market;
        return codeOf(a.Key()) < codeOf(b.Key());
    });
    RebuildMap();
}

void TReportRows::SortByValue(bool descending)
{
    const int n = m_count;
    auto before = [descending](double a, double b) { return descending ? a > b : a < b; };
    // A row and its value always swap together, otherwise later comparisons would use another
    // instrument's value.
    auto swapRows = [this](int i, int j) {
        std::swap(m_rows[i], m_rows[j]);
        std::swap(m_values[i], m_values[j]);
    };
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            for (int j = i; j >= gap && before(m_values[j], m_values[j - gap]); j -= gap)
                swapRows(j, j - gap);
        }
    }
    // The shaker pass: a no-op after a complete shell sort, kept as the order's last word.
    for (int lo = 0, hi = n - 1; lo < hi;) {
        bool moved = false;
        for (int i = lo; i < hi; ++i)
            if (before(m_values[i + 1], m_values[i])) {
                swapRows(i, i + 1);
                moved = true;
            }
        --hi;
        for (int i = hi; i > lo; --i)
            if (before(m_values[i], m_values[i - 1])) {
                swapRows(i, i - 1);
                moved = true;
            }
        ++lo;
        if (!moved)
            break;
    }
    RebuildMap();
}

bool IsLocalSort(int s) { return s == 0 || s == 1 || s == 9; }

bool IsUnsortedColumn(int s) { return s == 22 || s == 23 || s == 30 || s == 31 || s == 32 || s == 33; }

// Returns false without touching the rows for orders that need no reply or can't be sorted.
// Otherwise each row starts at the missing value and the records overwrite it where they can. The
// callbacks in ctx are optional: without a divisor, for instance, the columns that need it keep
// the missing value.
bool ApplySortData(int s, const uint8_t* data, size_t length, TReportRows& rows, const SortDataContext& ctx)
{
    if (IsLocalSort(s) || IsUnsortedColumn(s) || !rows.Ok())
        return false;
    // In ascending order 1e15 puts rows without a value last. Some columns below choose a neutral
    // value instead, such as 1.0 for the ratio of column 13.
    const double farValue = ctx.descending ? 0.0 : 1e15;
    double missing = farValue;
    size_t recordSize = 8;
    size_t skip = 0;
    switch (s) {
    case 10: case 11: recordSize = 11; break;
    case 12: recordSize = 15; missing = 0; break;
    case 13: recordSize = 11; missing = 1.0; break;
    // The first 11 bytes of this reply are passed over, so 33 bytes hold two records.
    case 14: recordSize = 11; skip = 11; break;
    case 20: case 21: recordSize = 11; missing = 0; break;
    default: break;
    }
    double* values = rows.Values();
    for (int i = 0; i < rows.Count(); ++i)
        values[i] = missing;
    if (!data)
        length = 0;
    double marketChange = 0;
    bool haveMarketChange = false;
    // The market's change is taken once, from the first row's market, and subtracted for each
    // record.
    if (s == 14 && rows.Count() > 0 && ctx.marketChange)
        haveMarketChange = ctx.marketChange(rows.Row(0).market, marketChange);

    // Whole records only: 30 bytes at 8 each give three, and the rest is ignored.
    const size_t records = length > skip ? (length - skip) / recordSize : 0;
    for (size_t r = 0; r < records; ++r) {
        const uint8_t* p = data + skip + r * recordSize;
        const uint8_t market = p[0];
        const uint16_t index = uint16_t(p[1] | p[2] << 8);
        // Every key from the server is checked before a value is written for it.
        if (ctx.exists && !ctx.exists(market, index))
            continue;
        const float a = LoadF32(p + 3);
        const float b = recordSize >= 11 ? LoadF32(p + 7) : 0.0f;
        const float c = recordSize >= 15 ? LoadF32(p + 11) : 0.0f;
        double v = missing;
        bool have = false;
        // a is the last price for the change columns: before the first trade there is no change.
        const bool traded = a != 0.0f;
        switch (s) {
        case 10: {
            const double d = ctx.divisor ? ctx.divisor(market, index) : 0;
            if (d != 0 && traded) {
                v = (double(a) - b) / d;
                have = true;
            }
            break;
        }
        case 11:
        case 21:
            // The cast drops the fraction, so a base between -1 and 1 counts as none. With a =
            // 1100 and b = 1000 the result is 10 percent.
            if (int64_t(b) != 0 && traded) {
                v = (double(a) - b) * 100.0 / b;
                have = true;
            }
            // This runs before the row lookup, so it also reports instruments that aren't in the
            // table.
            if (s == 21 && have && ctx.quickChange)
                ctx.quickChange(market, index, v);
            break;
        case 12:
            if (int64_t(c) != 0) {
                v = (double(a) - b) * 100.0 / c;
                have = true;
            }
            break;
        case 13: {
            double k = 0;
            double m = 0;
            if (b > 0.01f && b < 1e8f && ctx.minutes && ctx.minutes(market, index, k, m)) {
                // With m = 240, a = 500, b = 1000 and k = 119 this is 240 * 500 / 1000 / 120 =
                // 1.0.
                v = m * a / b / (k + 1);
                have = true;
            }
            break;
        }
        case 14:
            if (b != 0 && haveMarketChange && traded) {
                v = (double(a) - b) * 100.0 / b - marketChange;
                have = true;
            }
            break;
        case 20:
            if (double(a) + b > 0) {
                // The difference as a share of the sum: 300 against 100 gives 50.
                v = (double(a) - b) * 100.0 / (double(a) + b);
                have = true;
            }
            break;
        default: {
            const double d = ctx.divisor ? ctx.divisor(market, index) : 0;
            if (d != 0) {
                v = a / d;
                have = true;
            }
            break;
        }
        }
        if (!have)
            continue;
        const int row = rows.Find(market, index);
        if (row >= 0)
            values[row] = v;
    }
    rows.SortByValue(ctx.descending);
    return true;
}

void CollectRowKeys(const TReportRows& rows, int first, int last, EArray<STKMS>* list,
                    const std::function<bool(const REPORT_ROW&)>& admit)
{
    if (!list)
        return;
    // The range is cut to the existing rows, so callers may pass one that reaches past either end:
    // -3 to 500 over 100 rows becomes 0 to 99.
    first = std::max(first, 0);
    last = std::min(last, rows.Count() - 1);
    for (int i = first; i <= last && list->Count() < kMaxRequestKeys; ++i) {
        const REPORT_ROW& row = rows.Row(i);
        if (admit && !admit(row))
            continue;
        const STKMS key{row.market, row.index};
        bool listed = false;
        // Keys already in the list when the call starts also count, both as duplicates and towards
        // kMaxRequestKeys.
        for (int j = list->Count() - 1; j >= 0 && !listed; --j)
            listed = (*list)[j] == key;
        if (!listed)
            list->Add(key);
    }
}

}  // namespace report
