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
struct ClockRoutes final : IFrameRoutes {
    int resets = 0, rebuilds = 0;
    uint32_t clock = 0;
    RECT WorkArea() override { return {}; }
    void ShowViewRecord(const VIEW_ATTR_12&) override {}
    void SetServerClock(uint32_t m) override { clock = m; }
    void ResetAlarmTriggers() override { ++resets; }
    void NotifyAllViews(int, STKPTR, int, const void*) override {}
    void CheckStopOrders(const QuoteUpdate&) override {}
    void RefreshOrderPrice(const QuoteUpdate&) override {}
    void CheckAlarms(const QuoteUpdate&) override {}
    void AgentsTakeUpdate(const QuoteUpdate&) override {}
    void UpdateIndexSnapshot(const QuoteUpdate&) override {}
    void UpdateStripCell(const QuoteUpdate&) override {}
    void RebuildPushList() override { ++rebuilds; }
    void ForwardToKLinePanes(UINT, WPARAM, LPARAM) override {}
    void ReloadTheme() override {}
    void ApplyZoomLevel() override {}
    void RecolourKLinePanes() override {}
    void TradingButtonClick() override {}
    void SendNextRequest() override {}
    void ShowOfflineHint() override {}
    bool AskReconnect() override { return false; }
    void Connect() override {}
    void ClientClosed(int) override {}
    void ShowTriggeredAlarms() override {}
    void MessengerToFront() override {}
    void ShowServerText() override {}
    void ShowNewsNotice(uint32_t, uint32_t, std::string_view) override {}
    void NotifyLinkedCharts(LPARAM) override {}
    void TradeReply(WPARAM, LPARAM) override {}
    void FocusLeft(LPARAM) override {}
    void StripReply(uint16_t) override {}
    void RefreshKLinePanes() override {}
    void MarketTablesLoaded() override {}
    void NotifyInstrument(int, STKPTR, uint16_t) override {}
    void AgentsTakeReply(int, STKPTR, uint16_t) override {}
    void ReloadNewsPanes() override {}
    void ReloadNotesPanes() override {}
    void ReloadF10Panes(STKPTR) override {}
    void ReloadInfoLinks(int) override {}
    void RepaintChartPanes(STKPTR) override {}
    void VersionNotice() override {}
    void PopupMessage(std::string_view) override {}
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
