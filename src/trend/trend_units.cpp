/*
 * Maps clock minutes to the slots of a day's sessions and back, and steps packed dates over
 * weekends. ClockOfSlot uses up session lengths until the slot fits, while SlotOf adds them up
 * until the minute is reached.
 */
#include "trend/trend_units.h"

#include <algorithm>

#include "core/packed_time.h"

namespace trend {

uint32_t DisplayStep(uint32_t divisor, int decimals)
{
    int digits = 0;
    // A divisor of 0 counts as 1. Divisor 1000 with 2 decimals has 4 digits, so one round of the
    // next loop gives step 10.
    for (uint32_t d = std::max(divisor, 1u); d > 0; d /= 10)
        ++digits;
    uint32_t step = 1;
    for (int e = digits - decimals - 1; e > 0 && step < 1000000000u; --e)
        step *= 10;
    return step;
}

int TrendSessions::TradingMinutes() const
{
    int sum = 0;
    for (int s = 0; s < count && s < kMaxSessions; ++s)
        sum += std::max(int(end[s]) - int(start[s]), 0);
    return std::clamp(sum, 1, kMaxMinutes - 1);
}

int TrendSessions::Slots() const { return TradingMinutes() + 1; }

int TrendSessions::ClockOfSlot(int slot) const
{
    if (count <= 0)
        return 0;
    if (slot <= 0)
        return start[0];
    // With sessions 570-690 and 780-900, slot 120 is minute 690; slot 121 leaves s = 0 for the
    // second session and gives 781.
    int s = slot - 1;
    for (int i = 0; i < count && i < kMaxSessions; ++i) {
        const int len = std::max(int(end[i]) - int(start[i]), 0);
        if (s < len)
            return start[i] + s + 1;
        s -= len;
    }
    return end[std::min(count, kMaxSessions) - 1];
}

int TrendSessions::SlotOf(int a) const
{
    int sum = 0;
    for (int s = 0; s < count && s < kMaxSessions; ++s) {
        if (a <= start[s])
            break;
        if (a < end[s]) {
            sum += a - start[s];
            break;
        }
        sum += std::max(int(end[s]) - int(start[s]), 0);
        // Trades after a session's end and before the middle of the break belong to its last slot.
        if (s + 1 < count && a < (int(end[s]) + int(start[s + 1])) / 2)
            break;
    }
    return std::clamp(sum, 0, Slots() - 1);
}

int Weekday(uint32_t t) { return DayOfWeek(PackedDate(t)); }

uint32_t WeekdayOnOrBefore(uint32_t t)
{
    t = PackedDate(t);
    // Seven rounds bound the loop whatever the date holds.
    for (int i = 0; i < 7 && (Weekday(t) == 0 || Weekday(t) == 6); ++i)
        StepPackedDateTimeBack(t);
    return t;
}

uint32_t WeekdayBefore(uint32_t t)
{
    t = PackedDate(t);
    // Stepping first keeps a weekday from returning itself.
    StepPackedDateTimeBack(t);
    return WeekdayOnOrBefore(t);
}

uint32_t WeekdayAfter(uint32_t t)
{
    t = PackedDate(t);
    for (int i = 0; i < 7; ++i) {
        StepPackedDateTime(t);
        if (Weekday(t) != 0 && Weekday(t) != 6)
            break;
    }
    return t;
}

}  // namespace trend
