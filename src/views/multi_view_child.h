#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "core/earray.h"
#include "market/stkptr.h"
#include "platform/messages.h"
#include "views/mvc_data.h"
#include "views/view_attr.h"

class QMenu;
class QAction;
class TMultiViewMain;
class TMVCmdBox;
struct SplitNode;

using TViewHistory = EArray<VIEW_ATTR_12>;

// Page messages: posted to the host by the panes' menus and boxes (lParam = the pane).
constexpr UINT kMsgZoomPane = 2534;
constexpr UINT kMsgRestorePane = 2535;
constexpr UINT kMsgSplitHorizontal = 2536;
constexpr UINT kMsgSplitVertical = 2537;
constexpr UINT kMsgClosePane = 2538;
constexpr UINT kMsgShowReport = 2539;
constexpr UINT kMsgShowTick = 2540;
constexpr UINT kMsgShowMinute = 2541;
constexpr UINT kMsgShowKLine = 2542;
constexpr UINT kMsgShowF10 = 2543;
constexpr UINT kMsgShowNews = 2544;
constexpr UINT kMsgGoBack = 2545;
constexpr UINT kMsgPanePlaced = 2546;  // posted to a pane after its first placement
constexpr UINT kMsgStepLeft = 2548;
constexpr UINT kMsgStepRight = 2549;
constexpr UINT kMsgRebuildPushList = 2626;  // to the main window

// One pane of a page and the base of every view. A bare TMultiViewChild is the empty pane: it
// shows a hint and offers the pane menu. The view history and layout record are shared by the
// views that replace each other in one pane.
class TMultiViewChild : public QWidget, public IMessageTarget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMultiViewChild)

public:
    static constexpr int kHistoryCapacity = 20;

    TMultiViewChild(TMultiViewMain* host, std::shared_ptr<MVCDATA_12> layout, std::shared_ptr<TViewHistory> history,
                    SplitNode* node);
    ~TMultiViewChild() override;

    // The view operations, in slot order.
    virtual int Notify(int code, STKPTR stock, int param, const void* data);
    virtual void Print();
    virtual void AfterCreate();
    virtual void ApplyColors();
    virtual void CollectVisibleStocks(EArray<STKMS>* list);
    virtual void OnPaneActivate();
    virtual void OnPaneDeactivate();
    virtual void UpdateMenuHotkeys();
    // A view brings the fields it owns of the layout record up to date (before a save and before
    // the pane changes its view).
    virtual void CollectOwnData(MVCDATA_12* data);
    // A trend view switches between minute and tick chart (the tick-mode bit of the record).
    virtual void ToggleTickMode();
    // Shift+Left (37) / Shift+Right (39) sent by the host to a chart (2548, 2549).
    virtual void StepKey(int virtualKey);
    // A trend view shows the minute chart of that day (2541 with a packed date in wParam, sent by
    // the K-line chart's Enter on a day bar).
    virtual void AddHistoryDay(uint32_t packedDate);
    // The tab block names (GBK) a page stored for this pane's quote table; others ignore them.
    virtual void SetPageTabNames(std::vector<std::string> namesGbk);

    void Activate();
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    HWND Handle() const { return m_hwnd; }
    int32_t PaneId() const { return m_paneId; }
    void SetPaneId(int32_t id) { m_paneId = id; }
    int16_t Kind() const { return m_attr.kind; }
    bool IsActive() const { return m_active; }
    bool IsZoomed() const { return m_zoomed; }
    bool IsPlaced() const { return m_placed; }
    bool IsLinked() const { return m_linked; }
    void SetLinked(bool on) { m_linked = on; }
    SplitNode* Node() const { return m_node; }
    void SetNode(SplitNode* node) { m_node = node; }
    TMultiViewMain* Host() const { return m_host; }
    TMVCmdBox* CmdBox() const { return m_cmdBox; }
    VIEW_ATTR_12& Attr() { return m_attr; }
    const VIEW_ATTR_12& Attr() const { return m_attr; }
    const std::shared_ptr<TViewHistory>& History() const { return m_history; }
    const std::shared_ptr<MVCDATA_12>& Layout() const { return m_layout; }
    const TViewHandOver& HandOver() const { return m_handOver; }
    void SetHandOver(const TViewHandOver& h) { m_handOver = h; }
    QMenu* PaneMenu() const { return m_menu; }
    int AfterCreateCount() const { return m_afterCreateCount; }

    // The host's side of the pane state.
    void SetActiveFlag(bool on) { m_active = on; }
    void SetZoomedFlag(bool on);
    // The host lets go of a pane it is about to destroy.
    void DetachHost() { m_host = nullptr; }

    // The empty pane's hint rectangle for a client width (text from (15, 15)).
    static int HintRight(int clientWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    void PostToHost(UINT msg);
    // The pop-up menu the pane shows on a right click (null: none). The empty pane's is MVCPM1.
    void SetPaneMenu(QMenu* menu) { m_menu = menu; }
    void MoveCmdBox();
    void DestroyCmdBox();

    VIEW_ATTR_12 m_attr;

private:
    void BuildMenu();
    void MenuPopup();

    HWND m_hwnd = 0;
    int32_t m_paneId = 0;
    bool m_active = false;
    bool m_zoomed = false;
    SplitNode* m_node = nullptr;
    TMultiViewMain* m_host = nullptr;
    TMVCmdBox* m_cmdBox = nullptr;
    bool m_linked = false;
    std::shared_ptr<TViewHistory> m_history;
    std::shared_ptr<MVCDATA_12> m_layout;
    TViewHandOver m_handOver;
    bool m_placed = false;
    int m_afterCreateCount = 0;
    QMenu* m_menu = nullptr;
    QAction* m_zoomAction = nullptr;
};

namespace views {
// The next pane id: 1, 17, 33, ...
int32_t NextPaneId();
}  // namespace views
