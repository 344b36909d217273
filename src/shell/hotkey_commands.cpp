/*
 * Maps a command number to one call, or a few, on the host. ExecuteHotkeyCommand tries the period
 * commands first, then the block commands, and leaves the rest to a switch whose cases often
 * depend on the kind of the active pane. The other functions work without the host: they pick the
 * next period, edit lists of tabs and blocks, and build captions from a fixed table.
 */
#include "shell/hotkey_commands.h"

#include <algorithm>


namespace hotkeys {

int PeriodOfCommand(int command)
{
    // Indexed by command - 1. The codes do not follow the command order: command 8 gives 13 and
    // command 14 gives 3.
    static constexpr int kCodes[15] = {0, 1, 2, 4, 5, 6, 7, 13, 14, 8, 9, 10, 11, 3, 12};
    return command >= 1 && command <= 15 ? kCodes[command - 1] : -1;
}

int BlockOfCommand(int command, int markets, int g)
{
    int i;
    // Commands 16-21 and 22-27 name the same six blocks, so 17 and 23 both give i = 1; the caller
    // tells them apart by sorting.
    if (command >= 16 && command <= 27)
        i = (command - 16) % 6;
    else if (command >= 52 && command <= 57)
        i = command - 52;
    else
        return -1;
    // With 4 markets and g = 10, command 19 has i = 3 and gives 4 + 11 = 15.
    const int offsets[6] = {1, 2, 5, g + 1, g + 2, g + 5};
    return markets + offsets[i];
}

int NextCyclePeriod(const TCycleOrderData& order, int currentCode, bool trendMinuteMode, bool forward)
{
    int first = -1;
    for (int i = 0; i < kCyclePeriodCount && first < 0; ++i) {
        if (order.enabled[i])
            first = i;
    }
    if (first < 0)
        return -1;
    if (trendMinuteMode)
        return order.codes[first];
    int at = -1;
    for (int i = 0; i < kCyclePeriodCount && at < 0; ++i) {
        if (order.codes[i] == currentCode)
            at = i;
    }
    // Placed so that the first step lands on an end of the order: entry 0 going forward, the last
    // entry going back.
    if (at < 0)
        at = forward ? kCyclePeriodCount - 1 : 0;
    // The last step comes back to the starting entry, so a sole enabled period yields itself.
    for (int step = 1; step <= kCyclePeriodCount; ++step) {
        // The remainder of a negative number is negative in C++; adding the count before the
        // second % turns -1 into the last index.
        const int i = ((forward ? at + step : at - step) % kCyclePeriodCount + kCyclePeriodCount) % kCyclePeriodCount;
        if (order.enabled[i])
            return order.codes[i];
    }
    return order.codes[first];
}

TabResult ShowBlockTab(QuoteTabs& tabs, int blockId, bool fromHotkey)
{
    for (size_t i = 0; i < tabs.blockIds.size(); ++i) {
        if (tabs.blockIds[i] == blockId) {
            tabs.current = int(i);
            return TabResult::Selected;
        }
    }
    TabResult result = TabResult::Appended;
    if (int(tabs.blockIds.size()) >= QuoteTabs::kMaxTabs) {
        if (!fromHotkey)
            return TabResult::Refused;
        // Cut to 63 entries, so the append below brings the list back to 64 and the new tab
        // becomes current at index 63.
        tabs.blockIds.resize(QuoteTabs::kMaxTabs - 1);
        tabs.current = 0;
        result = TabResult::ReplacedLast;
    }
    tabs.blockIds.push_back(blockId);
    tabs.current = int(tabs.blockIds.size()) - 1;
    return result;
}

std::vector<int> NewTableBlockList(std::vector<int> blocks, int blockId)
{
    // A block already listed leaves the order and length alone, even in a full list.
    if (std::find(blocks.begin(), blocks.end(), blockId) != blocks.end())
        return blocks;
    if (blocks.size() >= 16)
        blocks.resize(15);
    blocks.push_back(blockId);
    return blocks;
}

void ExecuteHotkeyCommand(IHotkeyHost& host, int command)
{
    if (command <= 0 || command > kHotKeyCount)
        return;
    const int kind = host.ActivePaneKind();
    const bool chart = kind == kKindTrend || kind == kKindKLine;
    // Compared with 0 rather than tested for truth, because code 0 is a valid period.
    if (const int period = PeriodOfCommand(command); period >= 0) {
        host.SwitchPeriod(period);
        return;
    }
    if (int block = BlockOfCommand(command, host.MarketCount(), host.GroupsOfMarket0()); block >= 0) {
        // A host may have no block for this number; the command then ends here without reaching
        // the switch.
        block = host.ClassBlockId(block);
        if (block < 0)
            return;
        if (command >= 52) {
            host.ShowRanking(block);
            return;
        }
        host.ShowBlockInQuoteTable(block);
        // Ranking commands have returned above, so this is 22-27: the same blocks as 16-21, but
        // sorted.
        if (command >= 22)
            host.SortQuoteTable(11);
        return;
    }
    switch (command) {
    case 28: case 29: case 30: case 31:
        if (chart)
            host.ChartCommand(command);
        return;
    case 77: case 78: case 79: case 80:
        if (kind == kKindKLine)
            host.ChartCommand(command);
        return;
    case 32: case 33: host.ShowIndexTrend(0, "000001"); return;
    case 34: case 35: host.ShowIndexTrend(1, "399001"); return;
    case 36: case 37: host.ToggleChart(); return;
    case 38: case 39: host.ShowUserBlock(); return;
    case 40: case 41: host.PressTabWindow(); return;
    case 44: host.ShowKind(kKindNews, 0); return;
    case 45:
        host.ShowKind(kKindNews, 0);
        host.NewsBack();
        return;
    case 46: case 47:
        if (chart || kind == kKindReport || kind == kKindRanking)
            host.ShowKind(kKindF10, 0);
        return;
    case 48: host.Trading(); return;
    case 49: host.PaneCommand(20); return;
    case 50: host.ShowKind(kKindNotes, 0); return;
    case 51: host.ShowKind(kKindNotes, 2); return;
    case 60: host.ClosePane(); return;
    case 63: case 64:
        if (kind == kKindReport)
            host.QuoteTableCommand(command);
        return;
    case 65:
        if (kind == kKindReport || chart)
            host.QuoteTableCommand(command);
        return;
    case 66:
        if (chart)
            host.ChartTool(command);
        return;
    case 67: case 68: case 69: case 70: case 71: case 72: case 73:
        if (kind == kKindKLine)
            host.ChartTool(command);
        return;
    case 82: host.TickToMinute(); return;
    case 42: case 43: case 74: {
        if (kind != kKindTrend && kind != kKindKLine)
            return;
        // A trend chart counts as period 0. In minute mode NextCyclePeriod ignores the current
        // code and returns the first enabled one; command 74 alone cycles backwards.
        const int current = kind == kKindTrend ? 0 : host.ActiveKLinePeriod();
        const bool minuteMode = kind == kKindTrend && !host.ActiveTrendTickMode();
        const int next = NextCyclePeriod(host.CycleOrder(), current, minuteMode, command != 74);
        if (next < 0)
            host.AskCycleOrder();
        else
            host.SwitchPeriod(next);
        return;
    }
    default: host.FrameCommand(command); return;  // 58, 59, 61, 62, 75, 76, 81
    }
}

const std::vector<CaptionFormat>& CaptionFormats()
{
    // Some commands, such as 44, have both a menu and a hint entry, so a lookup needs toolHint as
    // well as the number.
    static const std::vector<CaptionFormat> kFormats = {
        {59, "全屏显示      %s", false},   {76, "退出系统      %s", false},  {60, "关闭窗口      %s", false},
        {67, "商品叠加      %s", false},   {68, "套利分析      %s", false},  {73, "启用          %s", false},
        {10, "日线      %s", false},       {11, "周线      %s", false},      {12, "月线      %s", false},
        {13, "季线      %s", false},       {15, "任意天    %s", false},      {2, "1分钟     %s", false},
        {3, "3分钟     %s", false},        {4, "5分钟     %s", false},       {5, "15分钟    %s", false},
        {6, "30分钟    %s", false},        {7, "60分钟    %s", false},       {8, "120分钟   %s", false},
        {9, "240分钟   %s", false},        {14, "任意分    %s", false},      {70, "前复权      %s", false},
        {71, "后复权      %s", false},     {69, "画线工具      %s", false},  {72, "指标管理      %s", false},
        {44, "即时新闻      %s", false},   {46, "背景资料      %s", false},  {49, "信息地雷      %s", false},
        {50, "上证信息      %s", false},   {51, "深证信息      %s", false},  {48, "Vemo交易  %s", false},
        {58, "循环报价      %s", false},   {62, "数据刷新      %s", false},  {44, "新闻 %s", true},
        {46, "背景资料 %s", true},         {62, "数据刷新 %s", true},        {61, "页面循环 %s", true},
        {66, "信息窗口 %s", true},         {69, "画线工具 %s", true},        {48, "交易 %s", true},
        {81, "预警设置 %s", true},
    };
    return kFormats;
}

std::string Caption(const CaptionFormat& format, const std::string& keyText)
{
    std::string text = format.format;
    const size_t mark = text.find("%s");
    std::string head = text.substr(0, mark);
    // The blanks only pad the format: with key text F5, the menu format of command 10 becomes
    // "日线", a tab and F5.
    while (!head.empty() && head.back() == ' ')
        head.pop_back();
    if (format.toolHint)
        return keyText.empty() ? head : head + " " + keyText;
    return keyText.empty() ? head : head + "\t" + keyText;
}

}  // namespace hotkeys
