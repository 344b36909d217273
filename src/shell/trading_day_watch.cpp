/*
 * Reports once when a class's trading day begins. DayStartMinute derives the start from the
 * sessions, and Advance compares the market's local clock with it and remembers the last start per
 * market and class.
 */
#include "shell/trading_day_watch.h"

namespace {

constexpr int64_t kMinutesPerDay = 1440;
constexpr int64_t kServerZoneMinutes = 8 * 60;

}  // namespace

// With starts at 540, 780 and 1260 and a day end of 900, the result is 1260; without the night
// session it is 540.
int TTradingDayWatch::DayStartMinute(const TClassInfo& cls)
{
    int first = -1;      // the earliest session start
    int afterEnd = -1;   // the earliest start after the day end
    for (int s = 0; s < cls.sessionCount && s < market::kMaxSessions; ++s) {
        const int start = cls.start[s];
        if (first < 0 || start < first)
            first = start;
        if (start > cls.dayEnd && (afterEnd < 0 || start < afterEnd))
            afterEnd = start;
    }
    return afterEnd >= 0 ? afterEnd : first;
}

bool TTradingDayWatch::Advance(uint32_t serverMinutes, int market, int cls, int hourOffset, const TClassInfo& info)
{
    if (market < 0 || market >= market::kMaxMarkets || cls < 0 || cls >= market::kMaxClasses)
        return false;
    const int start = DayStartMinute(info);
    if (start < 0)
        return false;
    const int64_t local = int64_t(serverMinutes) + kServerZoneMinutes + int64_t(hourOffset) * 60;
    if (local < 0)
        return false;
    const uint32_t day = uint32_t(local / kMinutesPerDay);
    const bool begun = local % kMinutesPerDay >= start;
    uint32_t& seen = m_begun[market][cls];
    if (seen == 0) {
        seen = begun ? day + 1 : day;  // before today's start: yesterday's was the last
        return false;
    }
    const int weekday = int((day + 4) % 7);  // 1970-01-01 was a Thursday; 0 = Sunday
    // A weekend leaves seen untouched, so Monday's start still reports. Days missed in between
    // give one report, and a clock set back gives none.
    if (!begun || weekday == 0 || weekday == 6 || seen >= day + 1)
        return false;
    seen = day + 1;
    return true;
}
