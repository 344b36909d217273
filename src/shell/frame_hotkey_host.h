#pragma once

#include <functional>

#include <QObject>

#include "market/stkptr.h"
#include "shell/full_screen.h"
#include "shell/hotkey_commands.h"

class QWidget;
class TMFrame;
class TMultiViewChild;
class TReport;
struct VIEW_ATTR_12;

// The main window's side of the numbered hot-key commands: the actions on the page host and its panes
// that the built views can carry out; the chart, trading-panel and companion-program actions wait for
// their windows. As an event filter on the application it is the command hook: a key press that
// matches a hot key runs its command before normal dispatch (not while an edit field has the focus).
class TFrameHotkeyHost final : public QObject, public hotkeys::IHotkeyHost {
public:
    explicit TFrameHotkeyHost(TMFrame& frame) : m_frame(frame) {}

    // The command of a key press (virtual-key code, kHotKeyCtrl/Shift/Alt bits), 0 when none.
    static int CommandOfKey(uint32_t keyCode, uint32_t modifiers);
    // A widget that takes typed text itself: hot keys and the smart keyboard leave its keys alone.
    static bool IsEditField(const QWidget* w);

    // The property that ties a menu item or tool button to its hot-key command (an int).
    static constexpr const char* kCommandProperty = "hotkeyCommand";
    // UpdateHotkeyCaptions: every action under root tagged with a command of the caption table gets
    // its caption ("text\tkey" for menu items) or, for tool buttons (checkable or not, in a tool
    // bar), its hint ("text key") with the configured key text.
    static void UpdateHotkeyCaptions(QObject& root);

    // Full screen of the main window (command 59 and "全屏显示"); the new state.
    bool ToggleFullScreen();
    bool IsFullScreen() const { return m_fullScreen.IsOn(); }
    // Called with the new state after every toggle (the menu items and the button follow it).
    void SetFullScreenChanged(std::function<void(bool)> changed) { m_fullScreenChanged = std::move(changed); }
    // A block as a tab of the page's quote table (sector menu: fromHotkey false, the 65th tab is
    // refused with the message; hot key: the last tab makes room). A block id that does not exist
    // is refused. False when nothing was shown.
    bool ShowBlock(int blockId, bool fromHotkey);

    int ActivePaneKind() const override;
    bool ActiveTrendTickMode() const override;
    int ActiveKLinePeriod() const override;
    int MarketCount() const override;
    int GroupsOfMarket0() const override;
    const TCycleOrderData& CycleOrder() const override;

    void SwitchPeriod(int code) override;
    void ShowBlockInQuoteTable(int blockId) override { ShowBlock(blockId, true); }
    int ClassBlockId(int partNumber) const override;
    void SortQuoteTable(int column) override;
    void ChartCommand(int) override {}  // the K-line chart's command operation is not built
    void ShowIndexTrend(int market, const char* code) override;
    void ToggleChart() override;
    void ShowUserBlock() override;
    void PressTabWindow() override;
    void ShowKind(int kind, int mode) override;
    void NewsBack() override;
    void Trading() override;
    void PaneCommand(int code) override;
    void ShowRanking(int blockId) override;
    void FrameCommand(int command) override;
    void ClosePane() override;
    // 63 add a block tab, 64 close the tab, 65 "加入自选板块" (AddToUserBlock).
    void QuoteTableCommand(int command) override;
    // The active quote table's row or chart's instrument joins the user block chosen in
    // "加入自选板块" (the block list editable).
    void AddToUserBlock();
    void ChartTool(int command) override;  // 69 the drawing-tool palette, 70 / 71 ex-rights; the others are not built
    void TickToMinute() override;
    void AskCycleOrder() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMultiViewChild* ActivePane() const;
    TReport* QuoteTable() const;
    // Shows a view kind: a pane of that kind is activated (and brought out from under a zoomed
    // pane) and gets the record's instrument; else the record opens in the active pane.
    void ShowKindRecord(const VIEW_ATTR_12& record);
    void OpenInActivePane(const VIEW_ATTR_12& record);

    TMFrame& m_frame;
    TFullScreen m_fullScreen;
    std::function<void(bool)> m_fullScreenChanged;
};
