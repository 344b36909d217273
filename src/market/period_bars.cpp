#include "market/period_bars.h"

#include <algorithm>
#include <cstring>

#include "core/packed_time.h"
#include "market/market_info.h"

namespace market {
namespace {

// A real calendar day: month 1-12, day 1 to the month's length.
inline bool PlainDate(uint32_t t)
{
    const int d = int(PackedDay(t));
    return d >= 1 && d <= MonthLength(PackedYear(t), PackedMonth(t));
}

// The month or quarter of a bar, as the range of packed dates it covers: a bar joins the
// group when its date lies in the range. Packed dates order as numbers, so the test is two
// compares; a range over more than one month also holds values that are no real day
// (31 February), which the day check keeps out. A bar whose date is not a real day
// starts a group of that date alone.
struct DateRange {
    uint32_t first;
    uint32_t last;
    bool months;  // the range crosses a month end
    bool Holds(uint32_t t) const
    {
        const uint32_t d = PackedDate(t);
        return d >= first && d <= last && (!months || PlainDate(d));
    }
};

inline DateRange SingleDay(uint32_t d) { return {d, d, false}; }

// Day numbers of packed dates, with one full computation per month met: bars in
// ascending order mostly add their day to the month's base. Any bits give a number (a day
// that is no real day counts on from the month's start), so weeks need no validity check.
class DayCounter {
public:
    int64_t operator()(uint32_t t)
    {
        if ((t >> 16) != m_monthBits) {
            m_monthBits = t >> 16;
            m_base = DayNumber(t) - int64_t(PackedDay(t));
        }
        return m_base + int64_t(PackedDay(t));
    }

private:
    uint32_t m_monthBits = ~0u;
    int64_t m_base = 0;
};

DateRange MonthOf(const BAR32& b)
{
    const uint32_t d = PackedDate(b.time);
    if (!PlainDate(d))
        return SingleDay(d);
    const uint32_t month = d & ~(uint32_t(0x1F) << 11);
    return {month | 1u << 11, month | uint32_t(MonthLength(PackedYear(d), PackedMonth(d))) << 11, false};
}

DateRange QuarterOf(const BAR32& b)
{
    const uint32_t d = PackedDate(b.time);
    if (!PlainDate(d))
        return SingleDay(d);
    const uint32_t firstMonth = (PackedMonth(d) - 1) / 3 * 3 + 1;
    return {PackDateTime(PackedYear(d), firstMonth, 1), PackDateTime(PackedYear(d), firstMonth + 2, 31), true};
}

void CopyBars(const BAR32* source, int sourceCount, BAR32* dest, int destCapacity, int& count)
{
    count = std::clamp(sourceCount, 0, destCapacity);
    if (count > 0)
        std::memmove(dest, source, size_t(count) * sizeof(BAR32));
}

// Joins runs of source bars into dest: a run starts at a bar (grouping.Start gives its
// group) and takes the following bars while grouping.Joins(group, bar, bars already in the
// run) holds. The joined bar has the time, close and field 28 of the run's last bar, the
// open of its first, the run's extremes and summed volume; field 24 is summed (Sum) or the
// last bar's. The run and the grouping's state are kept in locals so that the per-bar work
// is the test, the extremes and the sums. Stops when dest is full; the size of the last
// run goes to lastRun.
template <bool Sum, class Grouping>
int JoinRuns(const BAR32* source, int sourceCount, BAR32* dest, int destCapacity, Grouping grouping, int& lastRun)
{
    int out = 0;
    int i = 0;
    lastRun = 0;
    while (i < sourceCount && out < destCapacity) {
        const BAR32& first = source[i];
        const auto group = grouping.Start(first);
        const uint32_t open = first.open;  // dest may be the source itself
        uint32_t high = first.high;
        uint32_t low = first.low;
        float volume = first.volume;
        float field24 = first.amountOrInterest;
        int j = i + 1;
        for (; j < sourceCount && grouping.Joins(group, source[j], j - i); ++j) {
            const BAR32& b = source[j];
            high = std::max(high, b.high);
            low = std::min(low, b.low);
            volume += b.volume;
            if constexpr (Sum)
                field24 += b.amountOrInterest;
        }
        BAR32& g = dest[out++];
        g = source[j - 1];
        g.open = open;
        g.high = high;
        g.low = low;
        g.volume = volume;
        if constexpr (Sum)
            g.amountOrInterest = field24;
        lastRun = j - i;
        i = j;
    }
    return out;
}

template <class Grouping>
int JoinRunsOf(bool sum, const BAR32* source, int sourceCount, BAR32* dest, int destCapacity, Grouping grouping,
               int& lastRun)
{
    return sum ? JoinRuns<true>(source, sourceCount, dest, destCapacity, grouping, lastRun)
               : JoinRuns<false>(source, sourceCount, dest, destCapacity, grouping, lastRun);
}

// Runs of at most k bars of one calendar day.
struct ByDay {
    int k;
    uint32_t Start(const BAR32& b) const { return b.time >> 11; }
    bool Joins(uint32_t day, const BAR32& b, int inRun) const { return inRun < k && (b.time >> 11) == day; }
};

// Runs of n bars.
struct ByCount {
    int n;
    int Start(const BAR32&) const { return 0; }
    bool Joins(int, const BAR32&, int inRun) const { return inRun < n; }
};

// Months and quarters: the range of dates of the run's first bar.
template <DateRange (*RangeOf)(const BAR32&)>
struct ByRange {
    DateRange Start(const BAR32& b) const { return RangeOf(b); }
    bool Joins(const DateRange& range, const BAR32& b, int) const { return range.Holds(b.time); }
};

// Weeks run Sunday to Saturday, as WeekEndDate (1970-01-01, day 0, was a Thursday): a group
// is the day number of its Sunday, and a bar joins while it lies within six days after it.
struct ByWeek {
    DayCounter days;
    int64_t Start(const BAR32& b)
    {
        const int64_t n = days(b.time);
        return n - (n >= -4 ? int64_t(uint64_t(n + 4) % 7u) : ((n + 4) % 7 + 7) % 7);
    }
    bool Joins(int64_t sunday, const BAR32& b, int) { return uint64_t(days(b.time) - sunday) < 7; }
};

template <class Grouping>
int Join(Grouping grouping, const BAR32* source, int sourceCount, BAR32* dest, int destCapacity, bool sum)
{
    int lastRun = 0;
    return JoinRunsOf(sum, source, sourceCount, dest, destCapacity, grouping, lastRun);
}

}  // namespace

int PeriodSourceKind(int periodCode, int n)
{
    switch (periodCode) {
    case kPeriodMin1:
    case kPeriodMin3: return 1;
    case kPeriodMin5:
    case kPeriodMin15:
    case kPeriodMin30: return 4;
    case kPeriodMin60:
    case kPeriodMin120:
    case kPeriodMin240: return 7;
    case kPeriodDay:
    case kPeriodWeek:
    case kPeriodMonth:
    case kPeriodQuarter:
    case kPeriodDayN: return 8;
    case kPeriodMinN: return n % 60 == 0 ? 7 : n % 5 == 0 ? 4 : 1;
    default: return 0;
    }
}

int PeriodSourceBars(int periodCode, int n)
{
    switch (periodCode) {
    case kPeriodMin3: return 3;
    case kPeriodMin15: return 3;
    case kPeriodMin30: return 6;
    case kPeriodMin120: return 2;
    case kPeriodMin240: return 4;
    case kPeriodMinN: return std::max(n % 60 == 0 ? n / 60 : n % 5 == 0 ? n / 5 : n, 1);
    case kPeriodDayN: return std::max(n, 1);
    case kPeriodWeek:
    case kPeriodMonth:
    case kPeriodQuarter: return 0;
    default: return 1;
    }
}

void BuildPeriodBars(int periodCode, int n, const BAR32* source, int sourceCount, BAR32* dest, int destCapacity,
                     int& count, int marketKind, int& lastComplete)
{
    count = 0;
    lastComplete = 1;
    if (!source || !dest || sourceCount <= 0 || destCapacity <= 0)
        return;
    const bool sum = IsTurnoverKind(marketKind);
    switch (periodCode) {
    case kPeriodTick:
    case kPeriodMin1:
    case kPeriodMin5:
    case kPeriodMin60:
    case kPeriodDay:
        CopyBars(source, sourceCount, dest, destCapacity, count);
        return;
    case kPeriodDayN:
        if (n <= 1) {
            CopyBars(source, sourceCount, dest, destCapacity, count);
            return;
        }
        {
            int lastRun = 0;
            count = JoinRunsOf(sum, source, sourceCount, dest, destCapacity, ByCount{n}, lastRun);
            if (lastRun < n)
                lastComplete = 0;
        }
        return;
    case kPeriodMinN:
        if (n == 1 || n == 5 || n == 60) {
            CopyBars(source, sourceCount, dest, destCapacity, count);
            return;
        }
        [[fallthrough]];
    case kPeriodMin3:
    case kPeriodMin15:
    case kPeriodMin30:
    case kPeriodMin120:
    case kPeriodMin240:
        count = Join(ByDay{PeriodSourceBars(periodCode, n)}, source, sourceCount, dest, destCapacity, sum);
        return;
    case kPeriodWeek:
        count = Join(ByWeek{}, source, sourceCount, dest, destCapacity, sum);
        return;
    case kPeriodMonth:
        count = Join(ByRange<MonthOf>{}, source, sourceCount, dest, destCapacity, sum);
        return;
    case kPeriodQuarter:
        count = Join(ByRange<QuarterOf>{}, source, sourceCount, dest, destCapacity, sum);
        return;
    default:
        return;
    }
}

void BuildMinuteBars(int periodCode, int n, const BAR32* source, int sourceCount, BAR32* dest, int destCapacity,
                     int& count, int marketKind)
{
    count = 0;
    if (!source || !dest || sourceCount <= 0 || destCapacity <= 0)
        return;
    if (periodCode == kPeriodMin1 || (periodCode == kPeriodMinN && n == 1)) {
        CopyBars(source, sourceCount, dest, destCapacity, count);
        return;
    }
    int k = 1;
    switch (periodCode) {
    case kPeriodMin3: k = 3; break;
    case kPeriodMinN: k = std::max(n, 1); break;
    case kPeriodMin5: k = 5; break;
    case kPeriodMin15: k = 15; break;
    case kPeriodMin30: k = 30; break;
    case kPeriodMin60: k = 60; break;
    case kPeriodMin120: k = 120; break;
    case kPeriodMin240: k = 240; break;
    default: k = 1; break;
    }
    count = Join(ByDay{k}, source, sourceCount, dest, destCapacity, IsTurnoverKind(marketKind));
}


const char* BarFolder(int kind, const char*& ext)
{
    switch (kind) {
    case 1: ext = ".m1"; return "min1";
    case 4: ext = ".min"; return "min";
    case 7: ext = ".hr"; return "hour";
    case 8: ext = ".day"; return "day";
    default: ext = nullptr; return nullptr;
    }
}

}  // namespace market
