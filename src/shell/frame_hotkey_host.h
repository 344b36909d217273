#pragma once

#include <QObject>

#include "market/stkptr.h"
#include "shell/hotkey_commands.h"

class TMFrame;

// The main window's side of the numbered hot-key commands: the actions on the page host and its panes
// that the built views can carry out; the chart, ranking and trading actions wait for their views.
// As an event filter on the application it is the command hook: a key press that matches a hot key
// runs its command before normal dispatch (not while an edit field of another window has the focus).
class TFrameHotkeyHost final : public QObject, public hotkeys::IHotkeyHost {
public:
    explicit TFrameHotkeyHost(TMFrame& frame) : m_frame(frame) {}

    // The command of a key press (virtual-key code, kHotKeyCtrl/Shift/Alt bits), 0 when none.
    static int CommandOfKey(uint32_t keyCode, uint32_t modifiers);

    int ActivePaneKind() const override;
    bool ActiveTrendTickMode() const override;
    int ActiveKLinePeriod() const override;
    int MarketCount() const override;
    int GroupsOfMarket0() const override;
    const TCycleOrderData& CycleOrder() const override;

    void SwitchPeriod(int code) override;
    void ShowBlockInQuoteTable(int blockId) override;
    void SortQuoteTable(int) override {}
    void ChartCommand(int) override {}
    void ShowIndexTrend(int market, const char* code) override;
    void ToggleChart() override {}
    void ShowUserBlock() override;
    void PressTabWindow() override {}
    void ShowKind(int kind, int mode) override;
    void NewsBack() override {}
    void Trading() override;
    void PaneCommand(int) override {}
    void ShowRanking(int) override {}
    void FrameCommand(int) override {}
    void ClosePane() override;
    void QuoteTableCommand(int) override {}
    void ChartTool(int) override {}
    void TickToMinute() override {}
    void AskCycleOrder() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenInActivePane(int kind, STKPTR stock, int periodCode);

    TMFrame& m_frame;
};
