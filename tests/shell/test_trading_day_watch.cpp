// A class's new trading day begins once at its day start: the morning open, or the night session
// that follows the day end; weekdays only, in the market's own time.
#include "shell/trading_day_watch.h"

#include <chrono>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

namespace {

// Server clock minutes of a UTC+8 wall time.
uint32_t At(int year, unsigned month, unsigned day, int hour, int minute)
{
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    // The clock counts minutes since 1970-01-01 in UTC, so the 480 minutes of UTC+8 come off: 8:00
    // gives midnight UTC of that date, and an earlier hour falls on the UTC day before.
    return uint32_t(date.time_since_epoch().count() * 1440 + hour * 60 + minute - 480);
}

// Starts, ends and dayEnd are minutes after midnight in the market's time, such as 570 for 9:30.
// The sessions keep the order of the list, which must fit the arrays of TClassInfo.
TClassInfo Sessions(std::initializer_list<std::pair<int, int>> sessions, int dayEnd)
{
    TClassInfo info;
    for (const auto& [start, end] : sessions) {
        info.start[info.sessionCount] = uint16_t(start);
        info.end[info.sessionCount] = uint16_t(end);
        ++info.sessionCount;
    }
    info.dayEnd = uint16_t(dayEnd);
    return info;
}

const TClassInfo kShares = Sessions({{570, 690}, {780, 900}}, 900);                              // 9:30, 13:00; ends 15:00
const TClassInfo kNight = Sessions({{540, 615}, {630, 690}, {810, 900}, {1260, 1380}}, 900);  // night session 21:00

struct Tick {
    uint32_t clock;
    bool begins;
};

// One watch lives through the whole list, so the order of the ticks matters: each expected value
// depends on the clocks before it, and the first tick only tells the watch where it starts.
void RunClock(const char* what, const TClassInfo& info, std::initializer_list<Tick> ticks, int hourOffset = 0)
{
    TTradingDayWatch watch;
    int n = 0;
    for (const Tick& t : ticks)
        EXPECT_EQ(watch.Advance(t.clock, 3, 2, hourOffset, info), t.begins) << what << ", clock " << n++;
}

}  // namespace

TEST(TradingDayWatch, DayStartIsTheSessionAfterTheDayEnd)
{
    // No session of kShares starts after its day end of 900, so the first one, 570, is the day
    // start. kNight has one at 1260, which wins over its morning open at 540. Without sessions the
    // result is -1.
    EXPECT_EQ(TTradingDayWatch::DayStartMinute(kShares), 570);
    EXPECT_EQ(TTradingDayWatch::DayStartMinute(kNight), 1260);
    EXPECT_EQ(TTradingDayWatch::DayStartMinute(TClassInfo{}), -1);
    TTradingDayWatch watch;
    EXPECT_FALSE(watch.Advance(At(2026, 12, 28, 8, 0), 0, 0, 0, TClassInfo{}));
    EXPECT_FALSE(watch.Advance(At(2026, 12, 29, 10, 0), 0, 0, 0, TClassInfo{}));  // no sessions: never
}

TEST(TradingDayWatch, BeginsOnceADayAtTheStart)
{
    // 2026-12-28 is a Monday, 2027-01-02 a Saturday.
    RunClock("started before the open", kShares,
        {{At(2026, 12, 28, 8, 0), false}, {At(2026, 12, 28, 9, 29), false}, {At(2026, 12, 28, 9, 30), true},
         {At(2026, 12, 28, 10, 0), false}, {At(2026, 12, 28, 23, 59), false}, {At(2026, 12, 29, 9, 30), true}});
    // The first tick is past 570 and begins nothing. The next day's start needs no tick at exactly
    // 9:30: 9:00 is too early, and 9:31 is the first clock past it.
    RunClock("started during the session: the day has begun already", kShares,
        {{At(2026, 12, 28, 10, 0), false}, {At(2026, 12, 28, 14, 0), false}, {At(2026, 12, 29, 9, 0), false},
         {At(2026, 12, 29, 9, 31), true}});
    RunClock("no day begins on Saturday or Sunday", kShares,
        {{At(2027, 1, 1, 8, 0), false}, {At(2027, 1, 1, 9, 30), true}, {At(2027, 1, 2, 9, 30), false},
         {At(2027, 1, 3, 10, 0), false}, {At(2027, 1, 4, 9, 30), true}});
    // The start of 29 December is never seen; the tick on the 30th begins one day, not two.
    RunClock("offline over a day: the first clock after it begins the day once", kShares,
        {{At(2026, 12, 28, 10, 0), false}, {At(2026, 12, 30, 11, 0), true}, {At(2026, 12, 30, 12, 0), false}});
    // After the step back to the 28th, the return to the 29th must not begin that day again.
    RunClock("a clock that goes back begins nothing", kShares,
        {{At(2026, 12, 29, 10, 0), false}, {At(2026, 12, 28, 10, 0), false}, {At(2026, 12, 29, 11, 0), false}});
}

TEST(TradingDayWatch, NightSessionBeginsTheNextDay)
{
    // 1 January 2027 is a Friday, so its 21:00 begins a day, the weekend's do not, and Monday's
    // does. The jump to 20:59 on that Friday passes the starts of 30 and 31 December yet begins
    // nothing: only the start on the clock's own date counts.
    RunClock("night session", kNight,
        {{At(2026, 12, 28, 20, 0), false}, {At(2026, 12, 28, 21, 0), true}, {At(2026, 12, 29, 9, 0), false},
         {At(2026, 12, 29, 15, 0), false}, {At(2026, 12, 29, 21, 0), true}, {At(2027, 1, 1, 20, 59), false},
         {At(2027, 1, 1, 21, 0), true}, {At(2027, 1, 2, 21, 0), false}, {At(2027, 1, 3, 21, 0), false},
         {At(2027, 1, 4, 21, 0), true}});
}

// The offset is added to the server's time: 10:30 with -1 and 7:30 with +2 both give the market's
// 9:30.
TEST(TradingDayWatch, MarketTimeFollowsTheHourOffset)
{
    // A market one hour behind the server: its 9:30 open is 10:30 on the server clock.
    RunClock("offset -1", kShares,
        {{At(2026, 12, 28, 8, 0), false}, {At(2026, 12, 28, 10, 29), false}, {At(2026, 12, 28, 10, 30), true}}, -1);
    // Two hours ahead: 9:30 there is 7:30 here.
    RunClock("offset +2", kShares, {{At(2026, 12, 28, 7, 0), false}, {At(2026, 12, 28, 7, 30), true}}, 2);
}
