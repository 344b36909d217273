#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cycle_order.h"
#include "core/hot_keys.h"
#include "views/report_rows.h"
#include "views/view_attr.h"

// The numbered hot-key commands 1-82 as actions on the page: what each command does is decided
// here; the main window carries the action out (IHotkeyHost), so that the decisions are tested
// on a mock host.
namespace hotkeys {

// View kinds the commands name.
constexpr int kKindTrend = kViewTrend;
constexpr int kKindKLine = kViewKLine;
constexpr int kKindRanking = kViewRanking;
constexpr int kKindReport = kViewReport;
constexpr int kKindNews = kViewNews;
constexpr int kKindF10 = kViewF10;
constexpr int kKindNotes = kViewNotes;

// The period code of commands 1-15 (0 tick chart, 1 one minute, ...); -1 for other commands.
int PeriodOfCommand(int command);
// The block of commands 16-27 and 52-57: markets + g, g from 1, 2, 5, G+1, G+2, G+5 (G the number
// of instrument groups of market 0); -1 for other commands.
int BlockOfCommand(int command, int marketCount, int groupsOfMarket0);

// The period after (forward) or before the current one in the cycle order, over the enabled
// entries, wrapping. trendMinuteMode: an intraday chart in minute mode goes to the first enabled
// code. -1 when no entry is enabled. A current code that is not in the order starts the search
// from the order's start.
int NextCyclePeriod(const TCycleOrderData& order, int currentCode, bool trendMinuteMode, bool forward);

// The tabs of a quote table: block ids, at most 64.
struct QuoteTabs {
    static constexpr int kMaxTabs = report::kMaxTabs;
    std::vector<int> blockIds;
    int current = -1;
};
enum class TabResult { Selected, Appended, ReplacedLast, Refused };
// Selects the tab of the block or appends one. fromHotkey: with 64 tabs the last is dropped and
// tab 0 selected before the append; from the sector menu the 65th tab is refused.
TabResult ShowBlockTab(QuoteTabs& tabs, int blockId, bool fromHotkey);
// A new quote table's block list: id first... at most 16 entries, a full list drops its last.
std::vector<int> NewTableBlockList(std::vector<int> blocks, int blockId);

// What the main window does for a command.
class IHotkeyHost {
public:
    virtual ~IHotkeyHost() = default;
    virtual int ActivePaneKind() const = 0;  // 0: none
    virtual bool ActiveTrendTickMode() const = 0;
    virtual int ActiveKLinePeriod() const = 0;
    virtual int MarketCount() const = 0;
    virtual int GroupsOfMarket0() const = 0;
    virtual const TCycleOrderData& CycleOrder() const = 0;
    // The block of the Part's number "markets + g" (BlockOfCommand). The default is that number;
    // a host whose block ids are slots maps it to the class block it means, -1 when none.
    virtual int ClassBlockId(int partNumber) const { return partNumber; }

    virtual void SwitchPeriod(int code) = 0;
    virtual void ShowBlockInQuoteTable(int blockId) = 0;
    virtual void SortQuoteTable(int column) = 0;                  // 2532
    virtual void ChartCommand(int command) = 0;                   // 28-31, 77-80
    virtual void ShowIndexTrend(int market, const char* code) = 0;  // 32-35
    virtual void ToggleChart() = 0;                               // 36, 37
    virtual void ShowUserBlock() = 0;                             // 38, 39
    virtual void PressTabWindow() = 0;                            // 40, 41
    virtual void ShowKind(int kind, int mode) = 0;                // news, F10, notes
    virtual void NewsBack() = 0;                                  // 45
    virtual void Trading() = 0;                                   // 48
    virtual void PaneCommand(int code) = 0;                       // 49
    virtual void ShowRanking(int blockId) = 0;                    // 52-57
    virtual void FrameCommand(int command) = 0;                   // 58, 59, 61, 62, 75, 76, 81
    virtual void ClosePane() = 0;                                 // 60
    virtual void QuoteTableCommand(int command) = 0;              // 63-65
    virtual void ChartTool(int command) = 0;                      // 66-73
    virtual void TickToMinute() = 0;                              // 82
    virtual void AskCycleOrder() = 0;  // no period is enabled: the message, then the settings
};

// ExecuteHotkeyCommand: 0 and numbers above 82 do nothing.
void ExecuteHotkeyCommand(IHotkeyHost& host, int command);

// A menu caption for a command: the text before its run of blanks, a tab and the key text (so
// that the key stands right-aligned in the menu). The formats of the captions by command.
struct CaptionFormat {
    int command;
    const char* format;  // UTF-8, "%s" for the key text
    bool toolHint;       // a tool-button hint rather than a menu item
};
const std::vector<CaptionFormat>& CaptionFormats();
// "text\tkey" for menus, "text key" for tool hints; the key text as FormatHotkeyText gives it.
std::string Caption(const CaptionFormat& format, const std::string& keyText);

}  // namespace hotkeys
