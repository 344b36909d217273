#pragma once

#include <functional>
#include <memory>

#include "chart/snapshot_gate.h"
#include "views/child_view.h"

class QAction;
class QMenu;

// The chart view base (K-line and intraday charts): the chart's pop-up menu with the view
// switching, block, alarm and print commands, the agents of the info window and the view
// operations the charts fill in.
class TDrawView : public TChildView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDrawView)

public:
    TDrawView(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TDrawView() override;

    int Notify(int code, STKPTR stock, int param, const void* data) override;
    void Print() override;
    void UpdateMenuHotkeys() override;
    // The shown instrument, once, when the user may see its market (the push subscription's list).
    void CollectVisibleStocks(EArray<STKMS>* list) override;

    virtual void ShowPopupMenu(int screenX, int screenY);
    // After the connection to the market-data server was made.
    virtual void RebuildData() {}
    virtual void InfoPanelToggled() {}
    // Fetch the shown instrument's data afresh.
    virtual int ReloadData() { return 0; }
    // 28/29 the bar or detail table, 30/31 the distribution, 77-80 the previous / next indicator.
    virtual void ShowSubView(int code) { (void)code; }
    // Recomputes the data and indicators and redraws (message 2628).
    virtual void RecalcAndRedraw() {}
    // Repaints the chart area (reply 102).
    virtual void RepaintChartArea();

    QMenu* PopupMenu1 = nullptr;
    QAction* Back = nullptr;
    QMenu* Changeform = nullptr;
    QAction* Repfm = nullptr;
    QAction* Tickfm = nullptr;
    QAction* Minfm = nullptr;
    QAction* Keckfm = nullptr;
    QAction* Newsfm = nullptr;
    QAction* Detailfm = nullptr;
    QAction* Barfm = nullptr;
    QAction* AddBk = nullptr;
    QAction* A2 = nullptr;
    QMenu* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QAction* N10 = nullptr;
    QAction* N5 = nullptr;
    QAction* NSync = nullptr;
    QAction* prt = nullptr;
    // Separator before the derived views' own items.
    QAction* N4 = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The broker-queue request of a quote notice on a market with broker queues; at most one
    // outstanding.
    void RequestBrokerQueue();

    int32_t TickAgentId = -1;
    int32_t TradeAgentId = -1;
    int32_t MinuteAgentId = -1;
    // 0x1 painting for the printer, 0x2 the next presentation repaints first.
    static constexpr uint32_t kPrinting = 0x1;
    static constexpr uint32_t kRepaintPending = 0x2;
    uint32_t PrintState = 0;
    TSnapshotGate BrokerQueueGate;

private:
    void BuildPopupMenu();
    void PopupMenu1Popup();
};

namespace chart {
// The request of an instrument's broker queue (request type 16); the main window installs it.
using BrokerQueueRequester = std::function<void(STKPTR key)>;
void SetBrokerQueueRequester(BrokerQueueRequester requester);
}  // namespace chart
