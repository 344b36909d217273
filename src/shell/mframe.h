#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "alarms/ui/alarm_host.h"
#include "core/earray.h"
#include "market/cache_records.h"
#include "market/stkptr.h"
#include "market/connect_host.h"
#include "market/login_worker.h"
#include "market/registry_builder.h"
#include "platform/messages.h"
#include "shell/frame_router.h"
#include "shell/trading_day_watch.h"
#include "shell/user_rights.h"
#include "trading/trading_records.h"

class TTechForm;
class QAction;
class QPoint;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QWidget;
class EMenuBar;
class TAlarm;
class TAlarmUi;
class TFrameReportHost;
class TFrameHotkeyHost;
class TFrameSmartKbSource;
class TFrameSmartKb;
class TFrameHintTip;
class TSmartKB;
class TBlockGroup;
class TDataIO;
class TMultiViewChild;
class TMultiViewMain;
class TNormalClnt;
class TQQMsgDlg;
class TSysMsgDlg;
class TInfoRequestLink;
class TQuoteStrip;
class TRealDataClnt;
class TTradePanel;
struct TBlock;
struct VIEW_ATTR_12;
namespace blocks {
class IMarketDirectory;
}
namespace market {
class RegistryAgentSource;
}
namespace sector {
struct MenuEntry;
}

// What FormCreate connects to; the program takes the defaults, tests switch the network off.
struct TMFrameOptions {
    bool connect = true;     // the login step (connect to the quote server)
    bool startPage = true;   // open the page host after the login step
    // Typed text opens the smart keyboard: -1 with the login step (the program), 0 off, 1 on.
    int smartKeyboard = -1;
};

// The program's one main window (caption "Vemo"): the menus, tool bar, status panels and the page
// host, and the post office of the program: every numbered message of the clients, views and engines
// arrives at WindowProc, which TFrameRouter turns into the calls below.
class TMFrame final : public QMainWindow, public IMessageTarget, public IConnectHost, private IFrameRoutes,
                     private TAlarmHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMFrame)

public:
    explicit TMFrame(QWidget* parent = nullptr, const TMFrameOptions& options = TMFrameOptions());
    ~TMFrame() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    HWND Handle() const { return m_hwnd; }

    // Start-up, in its fixed order (run by the constructor).
    void FormCreate();

    // Every placed pane that holds a view gets Notify, last pane first; code 10 refills a waiting strip.
    void NotifyAllViews(int code, STKPTR stock, int param, const void* data) override;

    // Menus.
    void BuildUserBlockMenu();
    void BuildTradingMenu();
    void BuildSectorMenu();
    void BuildWebMenu();
    void BuildThemeMenu();
    void BuildTimeZoneMenu();

    // The dialogs of the menus.
    void OpenQuoteOptions();   // "参数设置"
    // "属性(&O)" of a quote table: the options dialog on its quote page only; the scroll mode in and out.
    bool QuoteOptionsOfTable(int& scrollMode);
    void OpenCycleOrder();     // "周期循环次序"
    void N35Click();           // "热键定义(&H)": the hot-key settings
    void OpenHotkeyHelp();     // "快捷键说明"
    void OpenPageManager();    // "页面管理(&M)"
    void ShowUserInfo();       // "用户信息"
    void ShowAboutBox();       // "关于"
    void ChangePassword();     // "更改登录密码": request 29 to the quote server
    void ShowRanking(int blockId);  // the ranking view of a market's class block
    // The class blocks the ranking view can rank (ids), in id order.
    std::vector<int> RankableBlocks() const;

    // A block as a tab of a quote table (a table of the page, else a new one in the active pane).
    void ShowBlockInQuoteTable(int blockId);
    // The user-block editor (mframe_blocks.cpp). "板块设置": the user blocks edited.
    void BlockSettings();
    // The block chooser, "选择板块" ("新建" and "修改" hidden) or, addTo, "加入自选板块"; the
    // chosen block id, or -1.
    int ChooseUserBlock(bool addTo);
    // The sector menu's "板块设置" item (before the user-block submenu).
    void AddBlockSettingsItem();
    // After the editor changed blocks: tabs of deleted blocks close, the views re-read the
    // changed ones (Notify 10), the quote strip and the user-block menu follow.
    void BlocksEdited(const std::vector<int>& changedIds, const std::vector<int>& removedIds);
    // The trading button's state flipped, then its click.
    void ToggleTradingPanel();

    // The chart tools follow the active pane: mode 0 the drawing-tool button and the "分析" menu, 2 the
    // fourteen period buttons, 3 the sector menu.
    static constexpr int kPeriodButtons = 14;
    void SetToolState(int mode, bool on);
    // The page host's active pane changed (wasActive false) or was clicked again (true).
    void PaneActivated(TMultiViewChild* pane, bool wasActive);
    // The drawing-tool button: down over a technical chart opens the palette for it, up closes it.
    void LineBtnClick();
    // Alt+F12 and the "画线工具" menu item: the button pressed or released.
    void ToggleLineTool();
    void LineToolClosed();
    // The active pane when it is a technical chart.
    TTechForm* ActiveTechChart() const;
    // "循环报价" (58): the active quote table turns a page every PageTime seconds; "页面循环" (61, 75):
    // the saved pages open in turn; "数据刷新" (62): the subscription and snapshots again. The steps
    // answer whether they moved anything.
    void N55Click();
    bool QuoteCycleStep();
    void ToolButton23Click();
    bool PageCycleStep();
    void ToolButton9Click();
    bool QuoteCycleOn() const;
    bool PageCycleOn() const;

    // The quote strip's pop-up: the user blocks, the one chosen shown in the strip.
    void StripMenu(const QPoint& at);
    void ShowBlockInStrip(int blockId);
    int StripBlockId() const { return m_stripBlockId; }

    // A numbered hot-key command, as its key would run it.
    void RunHotkeyCommand(int command);

    // Rights of the login.
    bool HasMarketRight(int market, int kind) const { return m_rights.HasMarketRight(market, kind); }
    bool HasFeatureRight(int feature) const { return m_rights.HasFeatureRight(feature); }

    // Trading engine seams.
    void OnTradeReply(WPARAM kind, LPARAM block);
    void CheckStopOrders(STKPTR stock, const REALREC* quote);
    void SetOrderContract(STKPTR stock);

    // The connect command: the connect dialog; at start-up with VEMO_QUOTE_USER set (demos and
    // scripts) the saved server and the environment's log-in without asking. A session that browsed
    // offline gets its markets from the server as a start-up log-in does. False when the user quit
    // in the start-up dialog.
    bool ConnectCommand();
    // The two steps the connect dialog drives. ConnectMainServer: 0 connected; 1 no connection to this
    // server; 2 data-server connection failed; 3 other failures (shown); kLoginRefused the server
    // refused the name or password (its text shown).
    static constexpr int kLoginRefused = 4;
    int ConnectMainServer(HWND dialog, bool skipInit, bool downloadMarketInfo, bool useCachedRecord,
                          const std::string& userGbk, const std::string& passwordGbk) override;
    void FinishConnect(HWND dialog, bool skipInit, std::function<void(bool)> done) override;
    // The same finishing work with the registry built on the GUI thread (the log-in without the
    // dialog and the quiet reconnect). False when it failed (shown).
    bool StartRealData(HWND dialog, bool skipInit);

    // Rebuilds the push subscription (2626); onlyNew sends only the keys not yet subscribed.
    void UpdatePushList(bool onlyNew);

    // State the tests and the status bar read.
    TMultiViewMain* PageHost() const { return m_pageHost; }
    TNormalClnt* RequestClient() const { return m_requestClient.get(); }
    TRealDataClnt* PushClient() const { return m_pushClient.get(); }
    // The timer's reconnect log-in runs (or its result waits to be taken).
    bool ReconnectRunning() const { return m_reconnectLogin.Running(); }
    TDataIO* Registry() const { return m_registry.get(); }
    TBlockGroup* Blocks() const { return m_blocks.get(); }
    TAlarm* Alarms() const { return m_alarm.get(); }
    TAlarmUi* AlarmWindows() const { return m_alarmUi.get(); }
    // "预警设置(&S)" (hot key 81) and "预警列表(&L)": asks to switch alarms on when they are off, then
    // opens the alarm list / the triggered-alarm window.
    void S1Click();
    void L1Click();
    // "加入预警(&A)" of the views.
    bool AddAlarmFor(STKPTR stock);
    const TFrameRouter& Router() const { return m_router; }
    QMenu* SectorMenu() const { return N2; }
    QMenu* WebMenu() const { return N25; }
    QMenu* TradingMenu() const { return MenuItem142; }
    QMenu* ThemeMenu() const { return N33; }
    QMenu* TimeZoneMenu() const { return N49; }
    QString NetworkHint() const;
    QString ClockText() const;
    const COLORREF* SkinColors() const { return m_skin; }
    bool TrendFirst() const;
    bool TickFirst() const;
    bool GridLines() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // No toolkit menu of tool bars on a right click (the menus' 工具栏 item shows and hides it).
    QMenu* createPopupMenu() override { return nullptr; }

private:
    struct Notice {
        int width = 0;
        std::string textGbk;
    };
    struct IndexSnapshot {
        int index = -1;
        uint32_t values[3] = {};
    };

    // The program's own settings file; the user's (in the user folder while UtilData is not up).
    static constexpr const char* kProgramSetting = "..\\CFG\\SETTING.INI";
    static std::string UserSettingFile();

    void OnTimer1();
    // Timer1's reconnect duty: after a lost connection, log in again quietly with this session's
    // login; once the server refuses it, no more tries (the connection panel's hint says so).
    void Reconnect();
    void ReconnectLoggedIn();  // the worker's log-in ended (GUI thread)
    // Closes and deletes the push client once its waiting quotes went through the quote chain.
    void DropPushClient();
    // A request client for this window with the log-in (the old one and a pending password change
    // dropped); null when out of memory (shown).
    std::unique_ptr<TNormalClnt> NewRequestClient(const std::string& userGbk, const std::string& passwordGbk);
    // ConnectMainServer after the client's ConnectQuoteServer gave result.
    int FinishMainServer(std::unique_ptr<TNormalClnt> client, int result, HWND dialog, bool skipInit,
                         bool downloadMarketInfo, const std::string& userGbk, const std::string& passwordGbk);
    void ShowClock(uint32_t minutes);
    void BuildForm();
    void BuildMainMenu();
    void BuildToolBar();
    void BuildAnalysisMenu();
    void BuildChartButtons();
    QAction* CommandAction(QObject* parent, const QString& caption, int command);
    void BuildStatusBar();
    void ReadSkinColors();
    void ReadViewOptions();
    void ReadQuoteStripOptions();
    // The strip's block: the QuoteBlock setting of file, looked up by name.
    void TakeStripBlock(const std::string& file);
    // A strip that waited for its quotes fills again and the push list follows.
    void RefillStrip();
    void ReadMenuBarCaption();
    void LookUpIndexInstruments();
    void RestoreWindowPosition();
    void OpenStartPage();
    void OpenUserWeb();
    void StartPushClient();
    // Drops the request client, detached from the market requests and the push client first;
    // close: it is closed before it goes.
    void DropRequestClient(bool close);
    void ResetRealRecords();
    // Classes whose new trading day began at this clock: their quotes and chart data are cleared and
    // the whole subscription is sent again, which brings the current records.
    void CheckTradingDays(uint32_t serverMinutes);
    void RegistryBuilt();
    // Finishing a connect builds the registry: a start-up, or a running session that browsed the cache.
    bool NeedsRegistry(bool skipInit) const;
    // A registry built for the connect becomes the window's; false when it failed (shown).
    bool AdoptRegistry(std::unique_ptr<TDataIO> registry, bool skipInit);
    // A new push client and the request client's asynchronous mode.
    bool StartClients();
    // The environment's log-in; refusal gets the server's text when it refused the log-in (no box
    // then: the connect dialog shows it).
    bool ConnectWithoutAsking(bool running, std::string* refusal = nullptr);
    // Offline browsing at start-up: the registry from the cache; says so when there is nothing to browse.
    void BuildOfflineRegistry();
    // A confirmed password change (reply 30) becomes this session's log-in.
    void AdoptChangedPassword();
    void FillMenu(QMenu* menu, const std::vector<sector::MenuEntry>& entries);
    void NClick(int tag);
    void WebClick(int tag);
    void ColorClick(int theme);
    void ReferZoneClick(int zone);
    void SaveSettings();
    void SaveViewOption(const char* key, bool on);
    void BuildRankingMenu(QMenu* menu);
    void SetNetworkHint(const QString& text);
    void ShowSystemMessage(const std::string& file, const char* titleUtf8);
    const REALREC* QuoteRecord(STKPTR stock) const;
    std::vector<TMultiViewChild*> PanesLastFirst() const;

    // TAlarmHost
    bool PickInstrument(QWidget* owner, STKPTR& chosen) override;
    void SetModalDialog(bool) override {}  // a modal dialog already keeps the keys from this window
    void PushListChanged() override;
    void ShowIntraday(STKPTR stock) override;
    void OpenAlarmSettings() override { S1Click(); }

    // IFrameRoutes
    RECT WorkArea() override;
    void ShowViewRecord(const VIEW_ATTR_12& record) override;
    void SetServerClock(uint32_t minutes) override;
    void ResetAlarmTriggers() override;
    void CheckStopOrders(const QuoteUpdate& update) override;
    void RefreshOrderPrice(const QuoteUpdate& update) override;
    void CheckAlarms(const QuoteUpdate& update) override;
    void AgentsTakeUpdate(const QuoteUpdate& update) override;
    void UpdateIndexSnapshot(const QuoteUpdate& update) override;
    void UpdateStripCell(const QuoteUpdate& update) override;
    void DrainQuoteBatch(TFrameRouter& router) override;
    void RebuildPushList() override;
    void ForwardToKLinePanes(UINT msg, WPARAM w, LPARAM l) override;
    void ReloadTheme() override;
    void ApplyZoomLevel() override;
    void RecolourKLinePanes() override;
    void TradingButtonClick() override;
    void SendNextRequest() override;
    void ShowOfflineHint() override;
    bool AskReconnect() override;
    void Connect() override;
    void ClientClosed(int which) override;
    void ShowTriggeredAlarms() override;
    void MessengerToFront() override;
    void ShowServerText() override;
    void ShowNewsNotice(uint32_t id, uint32_t stamp, std::string_view textGbk) override;
    void NotifyLinkedCharts(LPARAM senderPane) override;
    void TradeReply(WPARAM kind, LPARAM block) override;
    void FocusLeft(LPARAM control) override;
    void StripReply(uint16_t requestId) override;
    void RefreshKLinePanes() override;
    void MarketTablesLoaded() override;
    void NotifyInstrument(int code, STKPTR stock, uint16_t id) override;
    void AgentsTakeReply(int code, STKPTR stock, uint16_t id) override;
    void ReloadNewsPanes() override;
    void ReloadNotesPanes() override;
    void ReloadF10Panes(STKPTR stock) override;
    void ReloadInfoLinks(int code) override;
    void RepaintChartPanes(STKPTR stock) override;
    void VersionNotice() override;
    void PopupMessage(std::string_view textGbk) override;

    TMFrameOptions m_options;
    HWND m_hwnd = 0;
    TFrameRouter m_router{*this};

    // Built in the constructor; freed in the destructor in reverse: presets, conditional orders,
    // scripts, then the menu bar (the trading engine owns orders, trades and positions).
    std::unique_ptr<EMenuBar> m_menuBar;
    EArray<OrderScript> m_scripts{32};
    EArray<ConditionOrder> m_conditionOrders{16};
    EArray<ConditionOrderPreset> m_presets{16};

    STKPTR m_current;  // the current instrument (none until a view chooses one)
    TUserRights m_rights;
    COLORREF m_skin[4] = {16777215, 13041111, 12566463, 0};  // Background, HotBackground, Border, CtrlBorder
    const TBlock* m_stripBlock = nullptr;
    int m_stripBlockId = -1;
    HWND m_messenger = 0;  // stays 0: 2564 is not answered
    std::vector<Notice> m_notices;
    IndexSnapshot m_indexSnapshot[2];
    uint32_t m_serverMinutes = 0;
    TTradingDayWatch m_tradingDays;  // resets a class's quotes when its new trading day begins
    uint32_t m_serverClockTick = 0;  // GetTickCount() when the server clock last came
    uint32_t m_timerTicks = 0;

    std::unique_ptr<TNormalClnt> m_requestClient;
    std::unique_ptr<TRealDataClnt> m_pushClient;
    std::unique_ptr<TDataIO> m_registry;
    std::unique_ptr<blocks::IMarketDirectory> m_directory;
    std::unique_ptr<TBlockGroup> m_blocks;
    std::unique_ptr<TAlarm> m_alarm;
    std::unique_ptr<TAlarmUi> m_alarmUi;
    std::unique_ptr<TTradePanel> m_tradePanel;
    std::unique_ptr<TQQMsgDlg> m_popup;
    std::unique_ptr<TSysMsgDlg> m_sysMsg;
    std::unique_ptr<TSysMsgDlg> m_serverText;  // the server's texts (2533), one window reused
    std::unique_ptr<TInfoRequestLink> m_infoRequests;
    std::unique_ptr<TFrameReportHost> m_reportHost;
    std::unique_ptr<TFrameHotkeyHost> m_hotkeyHost;
    std::unique_ptr<TFrameSmartKbSource> m_smartKbSource;
    std::unique_ptr<TSmartKB> m_smartKb;
    std::unique_ptr<TFrameSmartKb> m_smartKbGlue;
    std::unique_ptr<TFrameHintTip> m_hintTip;  // the hint display of the window's widgets
    std::unique_ptr<market::RegistryAgentSource> m_agentSource;
    TMultiViewMain* m_pageHost = nullptr;
    int m_subscribeStep = 0;
    bool m_loggedIn = false;
    // FormCreate ran through the view options (step 14): only then does the shut-down write them back.
    bool m_viewOptionsRead = false;
    bool m_quitting = false;  // the shut-down ran: a later close asks nothing
    // The quote-service login of this session, for the user box and the password change; kept in
    // memory only and wiped with the window.
    std::string m_loginUserGbk;
    std::string m_loginPasswordGbk;
    // A password change sent (request 29) and not yet confirmed, and the client's count of
    // confirmations when it was sent.
    std::string m_pendingPasswordGbk;
    uint32_t m_passwordChangesSent = 0;
    // The registry holds the server's tables of this session (false while browsing the cache).
    bool m_marketsOnline = false;
    bool m_marketsReloaded = false;  // a running session's connect rebuilt the registry
    bool m_quietConnect = false;     // Timer1's reconnect: a failure shows no box
    std::string* m_refusalOut = nullptr;  // a refused log-in's text goes here instead of a box
    bool m_reconnectRefused = false; // the server refused the quiet reconnect: it is not tried again
    std::string m_lastConnectError;  // the request client's text of the last failed log-in (UTF-8)
    TLoginWorker m_reconnectLogin;   // the timer's reconnect log-in; joined before the clients go

    // Form controls (names as the form gives them).
    QWidget* Panel9 = nullptr;    // holds the menu bar
    QWidget* Panel7 = nullptr;    // the trading panel
    QWidget* Client = nullptr;    // the page host's parent
    TQuoteStrip* DrawGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QLabel* Panel2 = nullptr;     // index snapshots
    QLabel* Panel3 = nullptr;     // status
    QLabel* Panel5 = nullptr;     // network hint
    QLabel* Panel6 = nullptr;     // server clock
    QMenu* N2 = nullptr;          // sector menu
    QMenu* N25 = nullptr;         // web menu
    QMenu* N33 = nullptr;         // "显示风格(&S)"
    QMenu* N49 = nullptr;         // "时区设定(&Z)"
    QMenu* MenuItem142 = nullptr; // trading menu
    QAction* MenuItem94 = nullptr;   // "走势图优先(&M)"
    QAction* T1 = nullptr;           // "闪电图优先(&T)"
    QAction* N51 = nullptr;          // table grid lines
    QAction* MenuItem100 = nullptr;  // tool bar
    QAction* MenuItem103 = nullptr;  // status bar
    QAction* N17 = nullptr;          // "自动保存页面(&A)"
    QAction* N37 = nullptr;          // direct order by the sell price
    QAction* N50 = nullptr;          // "手机行情"
    QAction* Q1 = nullptr;           // quote strip
    QAction* AlarmSwitch = nullptr;  // "预警开关(&O)"
    QAction* ToolButton17 = nullptr; // the trading button
    QAction* ToolButton21 = nullptr; // the quote-strip button
    QAction* ConnectItem = nullptr;
    QAction* ChangePasswordItem = nullptr;
    QMenu* PageMenu = nullptr;
    QMenu* AnalysisMenu = nullptr;   // "分析(&A)": the chart commands and periods
    QAction* MenuItem128 = nullptr;  // "画线工具"
    QAction* LineBtn = nullptr;      // the drawing-tool button
    QAction* ToolButton22 = nullptr; // "信息窗口"
    QAction* m_periodButtons[kPeriodButtons] = {};
    QAction* N55 = nullptr;          // "循环报价"
    QAction* ToolButton23 = nullptr; // "页面循环"
    QAction* ToolButton9 = nullptr;  // "数据刷新"
    QTimer* m_quoteCycle = nullptr;
    QTimer* m_pageCycle = nullptr;
    int m_pageMenuFixed = 0;  // the page menu's own items before the saved pages
    // The connect dialog's registry build; joined first when the window goes.
    TRegistryBuilder m_registryBuilder;
};

// The global form variable of the main window; null before it is created and after it is gone.
extern TMFrame* MFrame;
