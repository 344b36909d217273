// The daily reset of the alarms' triggered state on the server clock (minutes since 1970 UTC, days in UTC+8).
#include "shell/midnight_reset.h"

#include <vector>

#include <gtest/gtest.h>

#include "shell/frame_router.h"

namespace {

// Minutes since 1970-01-01 00:00 UTC of a day number (days since 1970-01-01 in UTC+8) and a time there.
uint32_t Beijing(uint32_t day, uint32_t hour, uint32_t minute)
{
    return day * 1440 + hour * 60 + minute - 480;
}

constexpr uint32_t kDay = 20000;  // 2024-10-04

struct Sequence {
    const char* name;
    std::vector<uint32_t> clock;
    std::vector<bool> resets;  // per clock value
};

}  // namespace

TEST(MidnightReset, ResetsOncePerCalendarDay)
{
    const std::vector<Sequence> cases = {
        {"23:59 to 0:00", {Beijing(kDay, 23, 58), Beijing(kDay, 23, 59), Beijing(kDay + 1, 0, 0), Beijing(kDay + 1, 0, 1)},
         {false, false, true, false}},
        {"offline at midnight: 23:10 then 1:30", {Beijing(kDay, 23, 10), Beijing(kDay + 1, 1, 30)}, {false, true}},
        {"offline for two days", {Beijing(kDay, 12, 0), Beijing(kDay + 2, 9, 0)}, {false, true}},
        {"the first clock only sets the day", {Beijing(kDay, 0, 0)}, {false}},
        {"the same minute again", {Beijing(kDay, 8, 0), Beijing(kDay, 8, 0)}, {false, false}},
        {"UTC midnight is not the day's end", {Beijing(kDay, 7, 59), Beijing(kDay, 8, 0), Beijing(kDay, 8, 1)},
         {false, false, false}},
        {"16:00 UTC is", {kDay * 1440 + 15 * 60 + 59, kDay * 1440 + 16 * 60}, {false, true}},
        {"the clock set back a day", {Beijing(kDay + 1, 9, 0), Beijing(kDay, 9, 0)}, {false, true}},
    };
    for (const Sequence& s : cases) {
        TMidnightReset reset;
        for (size_t i = 0; i < s.clock.size(); ++i)
            EXPECT_EQ(reset.Advance(s.clock[i]), bool(s.resets[i])) << s.name << " at " << i;
    }
}

namespace {
struct ClockRoutes final : TNullFrameRoutes {
    int resets = 0, rebuilds = 0;
    uint32_t clock = 0;
    void SetServerClock(uint32_t m) override { clock = m; }
    void ResetAlarmTriggers() override { ++resets; }
    void RebuildPushList() override { ++rebuilds; }
};
}  // namespace

// 2026 (0, 2) over a night: the clock is kept every minute, the alarms reset and the subscription is
// rebuilt once, at the first minute of the new day.
TEST(MidnightReset, ServerClockMessagesResetTheAlarmsOnce)
{
    ClockRoutes routes;
    TFrameRouter router(routes);
    for (uint32_t m = Beijing(kDay, 23, 0); m <= Beijing(kDay + 1, 1, 0); m += 5) {
        router.Dispatch(2026, 2, LPARAM(m), nullptr);
        EXPECT_EQ(routes.clock, m);
    }
    EXPECT_EQ(routes.resets, 1);
    EXPECT_EQ(routes.rebuilds, 1);
    EXPECT_EQ(router.ServerClockMinutes(), Beijing(kDay + 1, 1, 0));
}
