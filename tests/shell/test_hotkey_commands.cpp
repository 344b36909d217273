/*
 * Feeds command numbers to ExecuteHotkeyCommand with a recording host and compares the host calls
 * that come out, in order, with the expected text. What a command does depends on the host's
 * answers about the active pane, its period and the cycle order, so the tests change those fields
 * between runs. The remaining tests call the tab, block-list, market-suffix and caption helpers
 * directly, mostly at their limits: a full list, a bare suffix, an empty key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gbk.h"
#include "shell/hotkey_commands.h"
#include "shell/sector_menu.h"

using namespace hotkeys;

namespace {

// Queries answer from fields a test can set or from fixed counts; each action appends one string
// to calls, so a single vector comparison checks which actions ran, their arguments and their
// order.
class MockHost : public IHotkeyHost {
public:
    int ActivePaneKind() const override { return kind; }
    bool ActiveTrendTickMode() const override { return tickMode; }
    int ActiveKLinePeriod() const override { return period; }
    int MarketCount() const override { return 4; }
    // With the 4 markets above, these 10 groups put the block of command 19 at 4 + 10 + 1 = 15.
    int GroupsOfMarket0() const override { return 10; }
    const TCycleOrderData& CycleOrder() const override { return order; }

    void SwitchPeriod(int code) override { calls.push_back("period " + std::to_string(code)); }
    void ShowBlockInQuoteTable(int id) override { calls.push_back("block " + std::to_string(id)); }
    void SortQuoteTable(int column) override { calls.push_back("sort " + std::to_string(column)); }
    void ChartCommand(int c) override { calls.push_back("chart " + std::to_string(c)); }
    // Market and code are joined without a separator: market 0 with code 000001 reads "index
    // 0000001".
    void ShowIndexTrend(int m, const char* code) override { calls.push_back("index " + std::to_string(m) + code); }
    void ToggleChart() override { calls.push_back("toggle"); }
    void ShowUserBlock() override { calls.push_back("user block"); }
    void PressTabWindow() override { calls.push_back("tab"); }
    void ShowKind(int k, int mode) override { calls.push_back("kind " + std::to_string(k) + "/" + std::to_string(mode)); }
    void NewsBack() override { calls.push_back("news back"); }
    void Trading() override { calls.push_back("trading"); }
    void PaneCommand(int code) override { calls.push_back("pane " + std::to_string(code)); }
    void ShowRanking(int id) override { calls.push_back("ranking " + std::to_string(id)); }
    void FrameCommand(int c) override { calls.push_back("frame " + std::to_string(c)); }
    void ClosePane() override { calls.push_back("close"); }
    void QuoteTableCommand(int c) override { calls.push_back("table " + std::to_string(c)); }
    void ChartTool(int c) override { calls.push_back("tool " + std::to_string(c)); }
    void TickToMinute() override { calls.push_back("tick to minute"); }
    void AskCycleOrder() override { calls.push_back("ask cycle"); }

    // Clearing first means the result holds the calls of this command alone. The pane fields are
    // not reset, so they carry over to the next run.
    std::vector<std::string> Run(int command)
    {
        calls.clear();
        ExecuteHotkeyCommand(*this, command);
        return calls;
    }

    int kind = kKindReport;
    bool tickMode = false;
    int period = 8;
    TCycleOrderData order = core::ParseCycleOrder(core::kDefaultCycleOrder);
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(HotkeyCommands, PeriodsAndBlocksOfTheNumberedCommands)
{
    // Indexed by command minus 1. The codes do not rise with the commands: command 10 gives
    // periods[9] = 8, command 14 gives periods[13] = 3.
    const int periods[15] = {0, 1, 2, 4, 5, 6, 7, 13, 14, 8, 9, 10, 11, 3, 12};
    for (int c = 1; c <= 15; ++c)
        EXPECT_EQ(PeriodOfCommand(c), periods[c - 1]) << c;
    // 16 is the first number after the period commands; it shows a block instead, as the run below
    // checks.
    EXPECT_EQ(PeriodOfCommand(16), -1);

    MockHost host;
    EXPECT_EQ(host.Run(16), (Calls{"block 5"}));
    EXPECT_EQ(host.Run(19), (Calls{"block 15"}));  // 4 markets + G + 1
    // The block must be shown before the sort; the same two calls in the other order would fail
    // the comparison.
    EXPECT_EQ(host.Run(22), (Calls{"block 5", "sort 11"}));
    EXPECT_EQ(host.Run(27), (Calls{"block 19", "sort 11"}));
    // Same ids as commands 22 and 27, 5 and 19, but as one ranking call instead of a block and a
    // sort.
    EXPECT_EQ(host.Run(52), (Calls{"ranking 5"}));
    EXPECT_EQ(host.Run(57), (Calls{"ranking 19"}));
    EXPECT_EQ(host.Run(0), Calls{});
    EXPECT_EQ(host.Run(83), Calls{});
}

TEST(HotkeyCommands, CommandsFollowTheActivePaneKind)
{
    MockHost host;
    // Each row is pane kind, command, expected calls. An empty list means the command is ignored
    // on that pane: 77 reaches the K-line chart but does nothing on the trend chart.
    const struct {
        int kind;
        int command;
        Calls calls;
    } cases[] = {
        {kKindReport, 28, {}},           {kKindTrend, 28, {"chart 28"}},   {kKindTrend, 77, {}},
        {kKindKLine, 77, {"chart 77"}},  {kKindReport, 46, {"kind 8196/0"}}, {0, 46, {}},
        {kKindRanking, 47, {"kind 8196/0"}}, {kKindReport, 63, {"table 63"}}, {kKindTrend, 63, {}},
        {kKindTrend, 65, {"table 65"}},  {kKindKLine, 67, {"tool 67"}},    {kKindTrend, 67, {}},
        {kKindTrend, 66, {"tool 66"}},   {0, 45, {"kind 8195/0", "news back"}}, {0, 51, {"kind 8197/2"}},
        {0, 32, {"index 0000001"}},      {0, 35, {"index 1399001"}},       {0, 60, {"close"}},
        {0, 59, {"frame 59"}},           {0, 76, {"frame 76"}},            {0, 82, {"tick to minute"}},
    };
    for (const auto& c : cases) {
        host.kind = c.kind;
        EXPECT_EQ(host.Run(c.command), c.calls) << c.command << " on " << c.kind;
    }
}

TEST(HotkeyCommands, PeriodCycle)
{
    MockHost host;
    host.kind = kKindKLine;
    // The default order may have periods switched on, so all flags are cleared to reach the case
    // with nothing to step to.
    std::fill(std::begin(host.order.enabled), std::end(host.order.enabled), 0);
    EXPECT_EQ(host.Run(42), (Calls{"ask cycle"}));  // none enabled

    // One enabled: 74 stays on it; a current code that is not enabled goes to it.
    const int day = 8;
    // The day period is found by its code, so the test does not depend on its place in the default
    // order.
    for (int i = 0; i < kCyclePeriodCount; ++i)
        if (host.order.codes[i] == day)
            host.order.enabled[i] = 1;
    host.period = day;
    EXPECT_EQ(host.Run(74), (Calls{"period 8"}));
    host.period = 1;
    EXPECT_EQ(host.Run(42), (Calls{"period 8"}));

    // Two enabled: forward and back wrap around the order.
    host.order = core::ParseCycleOrder("11,15,1D,0W");
    host.period = 8;
    EXPECT_EQ(host.Run(42), (Calls{"period 1"}));  // after D wraps to the first enabled, 1 minute
    // The mock records a switch without storing it, so the period is still 8 and stepping back
    // from D gives 4.
    EXPECT_EQ(host.Run(74), (Calls{"period 4"}));
    // An intraday chart in minute mode goes to the first enabled period; other panes do nothing.
    host.kind = kKindTrend;
    // tickMode is still false, which is the minute mode; the period of 8 left in the host plays no
    // part.
    EXPECT_EQ(host.Run(43), (Calls{"period 1"}));
    host.kind = kKindReport;
    EXPECT_EQ(host.Run(42), Calls{});
}

TEST(HotkeyCommands, TabsAndNewTableBlockLists)
{
    QuoteTabs tabs;
    for (int i = 0; i < QuoteTabs::kMaxTabs; ++i)
        ASSERT_EQ(ShowBlockTab(tabs, 100 + i, false), TabResult::Appended);
    // Block 105 already has a tab at index 5, so it is selected even though the list is full.
    EXPECT_EQ(ShowBlockTab(tabs, 105, false), TabResult::Selected);
    EXPECT_EQ(tabs.current, 5);
    // The 65th: refused from the sector menu, the last replaced from a hot key.
    EXPECT_EQ(ShowBlockTab(tabs, 999, false), TabResult::Refused);
    EXPECT_EQ(tabs.blockIds.size(), 64u);
    EXPECT_EQ(ShowBlockTab(tabs, 999, true), TabResult::ReplacedLast);
    EXPECT_EQ(tabs.blockIds.size(), 64u);
    EXPECT_EQ(tabs.blockIds.back(), 999);
    // Slot 62 keeps 100 + 62 = 162, so only slot 63, which held 163, was overwritten.
    EXPECT_EQ(tabs.blockIds[62], 162);

    std::vector<int> list;
    for (int i = 0; i < 16; ++i)
        list = NewTableBlockList(list, i);
    list = NewTableBlockList(list, 77);  // a full list drops its last
    EXPECT_EQ(list.size(), 16u);
    EXPECT_EQ(list[14], 14);
    EXPECT_EQ(list[15], 77);

    // The suffix is cut only when something is left before it; a name that is nothing but the
    // suffix stays whole.
    EXPECT_EQ(sector::CutMarketSuffix(Utf8ToGbk("上海期货市场")), Utf8ToGbk("上海期货"));
    EXPECT_EQ(sector::CutMarketSuffix(Utf8ToGbk("市场")), Utf8ToGbk("市场"));
    // The suffix takes four bytes in GBK. Here the first is replaced by "A", so only the last
    // three match and nothing may be cut.
    EXPECT_EQ(sector::CutMarketSuffix("A" + Utf8ToGbk("市场").substr(1)), "A" + Utf8ToGbk("市场").substr(1));
}

TEST(HotkeyCommands, CaptionsPutTheKeyAfterATab)
{
    const auto& formats = CaptionFormats();
    const auto full = std::find_if(formats.begin(), formats.end(), [](const CaptionFormat& f) { return f.command == 59; });
    ASSERT_NE(full, formats.end());
    EXPECT_EQ(Caption(*full, "CTRL+P"), "全屏显示\tCTRL+P");
    // Without a key the tab is left out too, not just the key text.
    EXPECT_EQ(Caption(*full, ""), "全屏显示");
    // Command 44 is looked up by its toolHint entry as well as its number; that form joins the key
    // with a space instead of a tab.
    const auto hint = std::find_if(formats.begin(), formats.end(),
                                   [](const CaptionFormat& f) { return f.command == 44 && f.toolHint; });
    EXPECT_EQ(Caption(*hint, "F6"), "新闻 F6");
}
