#pragma once

#include <functional>
#include <memory>
#include <string>

#include "market/cache_records.h"
#include "market/stkptr.h"
#include "platform/win_types.h"
#include <QPointer>
#include <QString>

#include "tradepanel/order_check.h"
#include "tradepanel/modify_order_dlg.h"
#include "tradepanel/trade_settings.h"
#include "trading/trade_view.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QTreeWidget;
class QWidget;
class TLoginPage;
class QToolButton;
class TOrderEntry;
class TOrderScriptRunner;
class TOrderTaskPage;
class TPanelFloater;
class TOrderListModel;
class TPositionListModel;
class TQueryPage;
class TQuickOrderStrip;
class TSecretStore;
class TTradeEngine;
class TTradeListModel;
class TTradeOptionDlg;
namespace tradepanel {
enum class QuickAction;
}

// The trading panel inside the main window (Panel7): the page tree, the log-in and settlement
// pages, the order page (order entry, orders over positions), the trade list and the queries.
// It is the engine's view: replies arrive as the ITradeView calls on the GUI thread.
class TTradePanel final : public ITradeView {
public:
    // Page states (Panel11's Tag).
    enum PageState { kLogin = 0, kSettlement = 1, kLoginMessage = 2, kTerms = 7, kNotice = 8, kOrderPage = 12,
                     kOrdersPage = 13, kTradesPage = 14, kPositionsPage = 15, kQueryPage = 16,
                     kTaskPage = 20 };

    explicit TTradePanel(QWidget* panel, TSecretStore* store = nullptr);
    ~TTradePanel() override;
    TTradePanel(const TTradePanel&) = delete;
    TTradePanel& operator=(const TTradePanel&) = delete;

    // The main window: its handle (message 2567) and what closing the panel does to its button.
    void SetWindow(HWND window) { m_window = window; }
    void SetClosedHandler(std::function<void()> closed) { m_closed = std::move(closed); }
    // Shows a system-message file with a title (the main window's message window).
    using SystemMessage = std::function<void(const std::string& file, const std::string& titleUtf8)>;
    void SetSystemMessageHandler(SystemMessage show) { m_systemMessage = std::move(show); }
    // Opens the panel as the tool bar's trading button does (an order from the quick-order strip).
    void SetOpenHandler(std::function<void()> open) { m_openPanel = std::move(open); }
    // The quick-order strip under the main tool bar, shown while the panel floats with QuickDeal on.
    QWidget* CreateQuickDealStrip(QWidget* parent);
    // The user folder whose Consign.ini keeps the log-in settings (default: the program's).
    void SetUserFolder(std::string folder) { m_userFolder = std::move(folder); }
    // The program's ..\cfg folder (brokernote.txt, the default Consign.ini); default: next to the program.
    void SetCfgFolder(std::string folder);
    // The engine the panel shows (the program's one unless a test gives its own).
    void SetEngine(TTradeEngine* engine);
    // The order tasks the quick actions queue and the task page shows (the program's unless a test
    // gives its own).
    void SetScripts(TOrderScriptRunner* scripts);
    TOrderTaskPage* TaskPage() const { return m_taskPage.get(); }

    // Mode 0: the logged-out log-in page; mode 1: the account's settings after a log-in.
    void LoadTradeSettings(int mode);
    // The header controls of the lists are Qt's own: nothing to hook.
    void HookHeaderControls() {}
    // The trading button (ToolButton17): opens or closes the panel by its state.
    void ToolButton17Click(bool down);
    // The entries of the trading menu (tags 1 to 4): the order, orders, trades and positions pages.
    void MenuItem142Click(int tag);
    // Message 2567: a log-in control lost the focus.
    void OwnerDrawPanel1Exit();
    // A quote of the order instrument.
    void RefreshOrderPrice(const REALREC* quote);
    // "退出", "关闭": asks while logged in, then leaves trading and closes the panel.
    void OnTradeCloseClick(bool byUser = true);

    STKPTR CurrentInstrument() const;
    bool FollowsCurrentPriceOnly() const;
    std::string PriceBoxText() const;
    bool IsOpen() const { return m_open; }
    int PageState() const { return m_state; }
    const TTradeSettings& Settings() const { return m_settings; }

    // Handlers of the lists and the text page.
    void XPButton19Click();
    // The disclaimer link: the broker's text (usersetting.ini TradeAD) or the program's disclaimer.
    void Label27Click();
    void OnOrderCancelClick();
    void OnOrderCancelAllClick();
    void XPButton30Click();
    void OnPositionCloseClick();
    void OnPositionReverseClick();
    void OnPositionLockClick();
    // "快捷平仓", "快捷反手", "快捷锁仓" of the order list: on the selected filled opening orders.
    void XPButton40Click();
    void XPButton26Click();
    void XPButton41Click();
    void OnOrderRadioClick();
    void OnTradeRadioClick();
    void XPButton4Click();
    void TradeTimerTick();
    // "F8 参数设置": the options dialog; OK writes the changed [Script] keys and applies them.
    void OpenOptions();
    void ApplyOptions(const TTradeSettings& edited);
    // "浮动" (SpeedButton3): floats a docked panel or docks a floating one.
    void OnTradeFloatClick(bool byUser = true);
    // "隐藏" (SpeedButton2): hides the panel as the tool bar's trading button does.
    void OnTradeMinimizeClick();
    bool Floating() const;
    // The docked panel's least height.
    static constexpr int kDockMin = 150;

    // The widgets, by their form names.
    QTreeWidget* XPTreeView1 = nullptr;
    QStackedWidget* Pages = nullptr;
    TLoginPage* Login = nullptr;
    QPlainTextEdit* XPMemo1 = nullptr;
    QPushButton* XPButton19 = nullptr;
    QPushButton* XPButton18 = nullptr;
    TOrderEntry* Entry = nullptr;
    QPushButton* XPButton48 = nullptr;
    QTableView* XPListView1 = nullptr;
    QTableView* XPListView2 = nullptr;
    QTableView* XPListView3 = nullptr;
    TOrderListModel* Orders = nullptr;
    TTradeListModel* Trades = nullptr;
    TPositionListModel* Positions = nullptr;
    QRadioButton* XPRadioButton1 = nullptr;
    QRadioButton* XPRadioButton2 = nullptr;
    QRadioButton* XPRadioButton3 = nullptr;
    QRadioButton* XPRadioButton4 = nullptr;
    QRadioButton* XPRadioButton5 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* LinkLabel = nullptr;
    QWidget* Panel20 = nullptr;  // 关闭 浮动 隐藏
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QWidget* OrderButtons = nullptr;
    QWidget* PositionButtons = nullptr;
    QWidget* OrderBox = nullptr;
    QWidget* PositionBox = nullptr;
    TQueryPage* Query = nullptr;
    TQuickOrderStrip* PanelQuickDeal = nullptr;
    QPointer<TModifyOrderDlg> ModifyDlg;  // open while an order is being modified
    QPointer<TTradeOptionDlg> OptionDlg;  // open while the trading options are edited

    // ITradeView
    void LoginText(const std::string& text) override;
    void Hint(List list, const std::string& text, bool red) override;
    void LoginStateChanged(int state) override;
    void LoginStep(int state, const std::string& textGbk) override;
    void LinkStateChanged(int state) override;
    void SettlementShown(const std::string& textGbk) override;
    void ContractsChanged() override;
    void OrdersChanged() override;
    void TradesChanged() override;
    void PositionsChanged() override;
    void FundsShown(const std::string& textGbk, double available, double withdrawable) override;
    void MaxVolumeShown(const trader_api::MaxVolumeReply& volumes) override;
    void NoticeShown(const std::string& textGbk) override;
    void Filled(const Trade_Lite& trade) override;

private:
    void Build();
    QWidget* BuildListsPage();
    QWidget* BuildTradesPage();
    void SetState(int state);
    void LayOut();
    std::string CfgFile(const char* name) const;
    std::string TradeAdText() const;
    std::string UserConsignIni() const;
    static QString LinkText(int state);
    // The main window, also while the panel floats as a window of its own.
    QWidget* MainWindow() const;
    // The text page with its two captions.
    void ShowTextPage(int state, const QString& text, const char* ok, const char* quit);
    void ApplyEntrySettings();
    // The strip is shown exactly while the panel floats and QuickDeal is on.
    void ShowQuickDeal();
    // The main window's title (the panel's top-level window).
    void SetApplicationTitle(const std::string& title);
    TTradeEngine* Engine();
    std::vector<int> SelectedRecords(const QTableView* view) const;
public:
    void XPListView1DblClick(int row);
    void XPListView3DblClick(int row);

private:
    void ModifyAccepted(const std::string& orderRef);
    void SendPendingModify();

    // A modify waiting for the broker's cancel of the old order.
    struct PendingModify {
        std::string orderRef;
        tradepanel::OrderRequest request;
    };

    void QuickOrderAction(tradepanel::QuickAction action, const char* verb);
    // The text page's font size in points: the statement is read larger than the other texts.
    static constexpr int kTextSize = 11;
    static constexpr int kStatementTextSize = 12;
    void SetTextSize(int points);
    // Queues the steps as order tasks and runs them; false when none was queued.
    bool QueueTasks(const std::vector<OrderScript>& steps);
    void ShowTaskPage(bool show);

    QWidget* m_panel;
    TSecretStore* m_store;
    std::unique_ptr<TOrderTaskPage> m_taskPage;
    int m_taskReturn = kOrderPage;  // the page the task page returns to
    TTradeEngine* m_engine = nullptr;
    bool m_ownEngine = false;
    bool m_programEngine = false;  // the engine (and task runner) are the program's
    HWND m_window = 0;
    std::function<void()> m_closed;
    SystemMessage m_systemMessage;
    std::function<void()> m_openPanel;
    QTimer* m_timer = nullptr;
    TPanelFloater* m_floater = nullptr;
    int m_linkState = 0;
    TTradeSettings m_settings;
    int m_state = kLogin;
    bool m_open = false;
    bool m_loginFilled = false;
    int m_ticks = 0;
    bool m_refreshing = false;
    bool m_positionsStale = false;  // a fill came: the positions are asked again on the next third tick
    std::string m_userFolder;
    std::string m_cfgFolder;
    PendingModify m_pendingModify;
};
