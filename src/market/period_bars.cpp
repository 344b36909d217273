#include "market/period_bars.h"

#include <algorithm>
#include <cstring>

#include "core/packed_time.h"
#include "market/market_info.h"

namespace market {
namespace {

// Days since 1970-01-01 of a valid packed date (civil-from-days inverse).
int64_t DayNumber(uint32_t t)
{
    int64_t y = PackedYear(t);
    const int64_t m = PackedMonth(t);
    const int64_t d = PackedDay(t);
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool PlainDate(uint32_t t)
{
    const uint32_t m = PackedMonth(t);
    const uint32_t d = PackedDay(t);
    return m >= 1 && m <= 12 && d >= 1 && int(d) <= MonthLength(PackedYear(t), m);
}

// Week key: weeks run Sunday to Saturday (1970-01-01 was a Thursday), as WeekEndDate.
int64_t WeekKey(uint32_t t)
{
    const int64_t days = DayNumber(t) + 4;
    return days >= 0 ? days / 7 : (days - 6) / 7;
}

bool SameWeek(uint32_t a, uint32_t b)
{
    if (PlainDate(a) && PlainDate(b))
        return WeekKey(a) == WeekKey(b);
    return IsSameWeek(a, b);
}

inline bool SameDay(uint32_t a, uint32_t b) { return (a >> 11) == (b >> 11); }
inline bool SameMonth(uint32_t a, uint32_t b) { return (a >> 16) == (b >> 16); }
inline bool SameQuarter(uint32_t a, uint32_t b)
{
    return PackedYear(a) == PackedYear(b) && (PackedMonth(a) + 2) / 3 == (PackedMonth(b) + 2) / 3;
}

inline void StartGroup(BAR32& g, const BAR32& b) { g = b; }

inline void JoinBar(BAR32& g, const BAR32& b, bool sumField24)
{
    g.time = b.time;
    g.close = b.close;
    g.extra = b.extra;
    g.high = std::max(g.high, b.high);
    g.low = std::min(g.low, b.low);
    g.volume += b.volume;
    g.amountOrInterest = sumField24 ? g.amountOrInterest + b.amountOrInterest : b.amountOrInterest;
}

void CopyBars(const BAR32* source, int sourceCount, BAR32* dest, int destCapacity, int& count)
{
    count = std::clamp(sourceCount, 0, destCapacity);
    if (count > 0)
        std::memmove(dest, source, size_t(count) * sizeof(BAR32));
}

// Groups of at most k bars of one calendar day.
void JoinByDay(int k, const BAR32* source, int sourceCount, BAR32* dest, int destCapacity, int& count, bool sum)
{
    int out = -1;
    int inGroup = 0;
    for (int i = 0; i < sourceCount; ++i) {
        const BAR32& b = source[i];
        if (out >= 0 && inGroup < k && SameDay(dest[out].time, b.time)) {
            JoinBar(dest[out], b, sum);
            ++inGroup;
            continue;
        }
        if (out + 1 >= destCapacity)
            break;
        StartGroup(dest[++out], b);
        inGroup = 1;
    }
    count = out + 1;
}

template <class Same>
void JoinByCalendar(Same same, const BAR32* source, int sourceCount, BAR32* dest, int destCapacity, int& count,
                    bool sum)
{
    int out = -1;
    for (int i = 0; i < sourceCount; ++i) {
        const BAR32& b = source[i];
        if (out >= 0 && same(dest[out].time, b.time)) {
            JoinBar(dest[out], b, sum);
            continue;
        }
        if (out + 1 >= destCapacity)
            break;
        StartGroup(dest[++out], b);
    }
    count = out + 1;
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
            int out = -1;
            int inGroup = 0;
            for (int i = 0; i < sourceCount; ++i) {
                if (out >= 0 && inGroup < n) {
                    JoinBar(dest[out], source[i], sum);
                    ++inGroup;
                    continue;
                }
                if (out + 1 >= destCapacity)
                    break;
                StartGroup(dest[++out], source[i]);
                inGroup = 1;
            }
            count = out + 1;
            if (inGroup < n)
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
        JoinByDay(PeriodSourceBars(periodCode, n), source, sourceCount, dest, destCapacity, count, sum);
        return;
    case kPeriodWeek:
        JoinByCalendar(SameWeek, source, sourceCount, dest, destCapacity, count, sum);
        return;
    case kPeriodMonth:
        JoinByCalendar(SameMonth, source, sourceCount, dest, destCapacity, count, sum);
        return;
    case kPeriodQuarter:
        JoinByCalendar(SameQuarter, source, sourceCount, dest, destCapacity, count, sum);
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
    JoinByDay(k, source, sourceCount, dest, destCapacity, count, IsTurnoverKind(marketKind));
}

}  // namespace market
