#include "shell/mframe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "alarms/alarm.h"
#include "alarms/ui/alarm_ui.h"
#include "alarms/ui/sound_effect_player.h"
#include "chart/agent_formula_market.h"
#include "chart/chart_views.h"
#include "trend/rend_form.h"
#include "chart/draw_view.h"
#include "controls/menu_bar.h"
#include "core/util_data.h"
#include "formula/vm_index.h"
#include "formula/vm_index_manager.h"
#include "info/qq_msg_dlg.h"
#include "market/block_group.h"
#include "market/data_agent.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"
#include "market/market_time.h"
#include "market/news_index.h"
#include "market/normal_clnt.h"
#include "market/real_data_clnt.h"
#include "shell/trend_view_dialogs.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "shell/quote_strip.h"
#include "shell/frame_close.h"
#include "shell/frame_hotkey_host.h"
#include "shell/frame_report_host.h"
#include "shell/frame_shutdown.h"
#include "shell/frame_hint_tip.h"
#include "shell/frame_smart_kb.h"
#include "shell/frame_smart_kb_source.h"
#include "shell/refresh_times.h"
#include "shell/registry_directory.h"
#include "shell/smart_kb.h"
#include "shell/web_links.h"
#include "shell/window_placement.h"
#include "market/ui/secret_store.h"
#include "tradepanel/order_entry.h"
#include "tradepanel/trade_panel.h"
#include "trading/trading_engine.h"
#include "views/child_view.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/page_index.h"
#include "views/page_mngr.h"
#include "views/table_def.h"
#include "views/view_attr.h"
#include "views/report.h"
#include "info/info_services.h"
#include "info/info_views.h"
#include "info/qq_msg_dlg.h"
#include "info/sys_msg_dlg.h"
#include "shell/info_request_link.h"
#include "shell/web_links.h"

TMFrame* MFrame = nullptr;

namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Ms = 1000;
constexpr size_t kTempPathSize = 240;
constexpr int kDefaultSplitter2Min = 150;

std::string g_tempPath;

std::string UserFile(const char* name)
{
    return UtilData() ? UtilData()->UserFile(name) : market::UserFolder() + name;
}

bool ReadFlag(const char* section, const char* key, int def, const std::string& file)
{
    return GetPrivateProfileInt(section, key, def, file) != 0;
}

}  // namespace

std::string TMFrame::UserSettingFile()
{
    return UtilData() ? UtilData()->SettingFile() : market::UserFolder() + "SETTING.INI";
}

// The system's temporary folder, or empty when its path does not fit 240 characters.
const std::string& TempFolder() { return g_tempPath; }

TMFrame::TMFrame(QWidget* parent, const TMFrameOptions& options)
    : QMainWindow(parent), m_options(options)
{
    // The global is the form's own from the start: FormCreate and the views reach the window by it.
    MFrame = this;
    setWindowTitle(QStringLiteral("Vemo"));
    setObjectName(QStringLiteral("MFrame"));
    m_hwnd = RegisterMessageTarget(this);
    m_menuBar = std::make_unique<EMenuBar>(menuBar());
    m_infoRequests = std::make_unique<TInfoRequestLink>(*this);
    info::SetInfoRequests(m_infoRequests.get());
    info::SetUrlOpener([](std::string_view address) { return web::OpenWebAddress(address); });
    ReadSkinColors();
    BuildForm();
    FormCreate();
}

TMFrame::~TMFrame()
{
    m_registryBuilder.Take();  // a build still running uses the request client
    KillTimer(m_hwnd, kTimer1);
    trading::SetOrderContractHandler(nullptr);
    m_tradePanel.reset();  // it lets go of the program's engine, which must still exist
    trading::CloseTrading();
    UnregisterMessageTarget(m_hwnd);
    std::fill(m_loginPasswordGbk.begin(), m_loginPasswordGbk.end(), '\0');
    std::fill(m_pendingPasswordGbk.begin(), m_pendingPasswordGbk.end(), '\0');
    if (m_smartKbGlue)
        qApp->removeEventFilter(m_smartKbGlue.get());
    m_smartKbGlue.reset();
    if (m_hintTip)
        qApp->removeEventFilter(m_hintTip.get());
    m_hintTip.reset();
    if (m_hotkeyHost)
        qApp->removeEventFilter(m_hotkeyHost.get());
    m_hotkeyHost.reset();
    m_popup.reset();
    m_sysMsg.reset();
    m_serverText.reset();
    if (info::InfoRequests() == m_infoRequests.get())
        info::SetInfoRequests(nullptr);
    m_alarmUi.reset();
    m_smartKb.reset();
    if (m_pushClient)
        m_pushClient->Close();
    if (m_requestClient) {
        market::SetMarketRequests(nullptr);
        m_requestClient->Close();
    }
    delete m_pageHost;
    m_pageHost = nullptr;
    if (report::ReportHost() == m_reportHost.get())
        report::SetReportHost(nullptr);
    views::SetNotifyAllViews(nullptr);
    chart::SetBrokerQueueRequester(nullptr);
    views::SetIndicatorKindLookup(nullptr);
    SetBlockGroup(nullptr);
    m_blocks.reset();
    m_pushClient.reset();
    m_requestClient.reset();
    if (blocks::MarketDirectory() == m_directory.get())
        blocks::SetMarketDirectory(nullptr);
    m_directory.reset();
    CDataAgent::Clear();
    CDataAgent::SetSource(nullptr);
    m_agentSource.reset();
    m_registry.reset();
    if (MFrame == this)
        MFrame = nullptr;
}

void TMFrame::ReadSkinColors()
{
    const std::string skin = ".\\skin\\default\\skin.ini";
    m_skin[0] = GetPrivateProfileInt("Color", "Background", 16777215, skin);
    m_skin[1] = GetPrivateProfileInt("Color", "HotBackground", 13041111, skin);
    m_skin[2] = GetPrivateProfileInt("Color", "Border", 12566463, skin);
    m_skin[3] = GetPrivateProfileInt("Color", "CtrlBorder", 0, skin);
}

void TMFrame::BuildForm()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel9 = new QWidget(central);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->setFixedHeight(0);
    DrawGrid1 = new TQuoteStrip(central);
    DrawGrid1->hide();
    DrawGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DrawGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { StripMenu(at); });
    Client = new QWidget(central);
    Client->setObjectName(QStringLiteral("Client"));
    auto* clientLayout = new QVBoxLayout(Client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    Panel7 = new QWidget(central);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->hide();
    layout->addWidget(Panel9);
    layout->addWidget(DrawGrid1);
    layout->addWidget(Client, 1);
    layout->addWidget(Panel7);
    setCentralWidget(central);
    // The broker log-in keeps a saved password in the desktop's secret store.
    m_tradePanel = std::make_unique<TTradePanel>(Panel7, new TSecretStore(QStringLiteral("vemo"), this));
    m_tradePanel->SetWindow(m_hwnd);
    m_tradePanel->SetClosedHandler([this] {
        ToolButton17->setChecked(false);
        Panel7->hide();
    });
    m_tradePanel->SetSystemMessageHandler(
        [this](const std::string& file, const std::string& title) { ShowSystemMessage(file, title.c_str()); });
    m_tradePanel->SetOpenHandler([this] {
        ToolButton17->setChecked(true);
        TradingButtonClick();
    });
    layout->insertWidget(0, m_tradePanel->CreateQuickDealStrip(central));
    // Quote tables, charts and the position list choose the order entry's contract.
    trading::SetOrderContractHandler([this](const CContractInfo& contract) {
        if (m_tradePanel && m_tradePanel->Entry)
            m_tradePanel->Entry->SelectContract(contract);
    });

    BuildMainMenu();
    BuildToolBar();
    BuildStatusBar();
    m_hintTip = std::make_unique<TFrameHintTip>(*this);
    qApp->installEventFilter(m_hintTip.get());
}

void TMFrame::BuildStatusBar()
{
    auto panel = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setContentsMargins(6, 0, 6, 0);
        return label;
    };
    Panel2 = panel("Panel2", QString());
    Panel3 = panel("Panel3", QString());
    Panel5 = panel("Panel5", QStringLiteral("未联机"));
    Panel6 = panel("Panel6", QString());
    statusBar()->addWidget(Panel2, 1);
    statusBar()->addWidget(Panel3, 1);
    statusBar()->addPermanentWidget(Panel5);
    statusBar()->addPermanentWidget(Panel6);
}

void TMFrame::BuildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->addAction(ConnectItem);
    ToolBar1->addSeparator();
    ToolBar1->addAction(MenuItem94);
    ToolBar1->addAction(T1);
    ToolBar1->addSeparator();
    ToolButton21 = ToolBar1->addAction(QStringLiteral("报价牌"));
    ToolButton21->setCheckable(true);
    connect(ToolButton21, &QAction::toggled, this, [this](bool on) {
        Q1->setChecked(on);
    });
    ToolButton17 = ToolBar1->addAction(QStringLiteral("交易"));
    ToolButton17->setObjectName(QStringLiteral("ToolButton17"));
    ToolButton17->setCheckable(true);
    ToolButton17->setProperty(TFrameHotkeyHost::kCommandProperty, 48);
    connect(ToolButton17, &QAction::triggered, this, [this](bool) { TradingButtonClick(); });
    BuildChartButtons();
}

void TMFrame::FormCreate()
{
    // 1-3: the trading lists' header hooks, the formula library, the page index, the news index, the
    // trading panel.
    m_tradePanel->HookHeaderControls();
    if (CVmIndexManager* library = VmIndexManager()) {
        library->Load();
        // New panes take only indicator names the library has, of the kind their place needs.
        views::SetIndicatorKindLookup([](const char* name) {
            const CVmIndexManager* lib = VmIndexManager();
            const CVmIndex* index = lib && name ? lib->FindIndex(name) : nullptr;
            return index ? int(index->flags & 3) : -1;
        });
    }
    LoadPageIndex();
    if (TNewsIndex* news = NewsIndex())
        news->Load();
    const int panelHeight = int(GetPrivateProfileInt("UI", "WndHeight", kDefaultSplitter2Min, UserFile("Consign.ini")));
    Panel7->setFixedHeight(std::max(panelHeight, kDefaultSplitter2Min));
    m_tradePanel->LoadTradeSettings(0);
    trading::LoadTradingOptions(m_hwnd);

    // 4: the temporary folder.
    const std::string temp = QDir::tempPath().toStdString();
    g_tempPath = temp.size() < kTempPathSize ? temp : std::string();

    // 5.
    MenuItem94->setChecked(true);
    // Without a window manager a maximised state alone leaves the size as it was.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    ReadRefreshTimes();
    if (!m_smartKb) {
        m_smartKbSource = std::make_unique<TFrameSmartKbSource>();
        m_smartKb = std::make_unique<TSmartKB>(*m_smartKbSource, UserSettingFile(), this);
    }

    // 6: the login. Without a connection the program browses offline from its cache.
    if (m_options.connect && !ConnectCommand()) {
        // The user quit in the connect dialog: FormCreate ends here and the program with it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (!m_registry) {
        m_registry = std::make_unique<TDataIO>(m_hwnd);
        RegistryBuilt();
    }
    // Formula cross references read other instruments' bars through the agents.
    chart::InstallAgentFormulaMarket();
    chart::SetBrokerQueueRequester([this](STKPTR key) {
        if (m_requestClient)
            m_requestClient->RequestType16(key.market, key.index);
    });
    m_reportHost = std::make_unique<TFrameReportHost>(*this);
    report::SetReportHost(m_reportHost.get());
    views::SetNotifyAllViews([this](int code, STKPTR stock, int param) { NotifyAllViews(code, stock, param, nullptr); });

    // 7-9: user blocks, the trading and sector menus. The page opens once the blocks exist: its quote
    // tables name their tabs from them.
    m_blocks = std::make_unique<TBlockGroup>();
    SetBlockGroup(m_blocks.get());
    BuildTradingMenu();
    BuildSectorMenu();
    if (m_options.startPage)
        OpenStartPage();

    // 10: the command hook (hot keys run their commands before normal dispatch), Timer1. The hint
    // handler comes with the status bar.
    m_hotkeyHost = std::make_unique<TFrameHotkeyHost>(*this);
    qApp->installEventFilter(m_hotkeyHost.get());
    // The "全屏显示" item follows full screen whichever way it was toggled (menu, Ctrl+P).
    m_hotkeyHost->SetFullScreenChanged([this](bool on) {
        if (QAction* item = findChild<QAction*>(QStringLiteral("MenuItem95")))
            item->setChecked(on);
    });
    // Typed text opens the smart keyboard; installed after the hot keys, so it runs first and
    // defers to them.
    if (m_options.smartKeyboard > 0 || (m_options.smartKeyboard < 0 && m_options.connect)) {
        m_smartKbGlue = std::make_unique<TFrameSmartKb>(*this, *m_smartKb, *m_hotkeyHost);
        qApp->installEventFilter(m_smartKbGlue.get());
    }
    SetTimer(m_hwnd, kTimer1, kTimer1Ms);

    // 11: the push client.
    StartPushClient();

    // 12-17: theme and time-zone menus, view options, the quote strip, the caption, the web menu.
    BuildThemeMenu();
    BuildTimeZoneMenu();
    ReadViewOptions();
    PostMessage(m_hwnd, frame::kMsgTradingButton, 0, 0);
    ReadQuoteStripOptions();
    m_viewOptionsRead = true;
    ReadMenuBarCaption();
    BuildWebMenu();

    // 18-20: the menu bar's window, the alarm engine, the index instruments.
    m_menuBar->CreateWindow(Panel9);
    m_menuBar->Layout();
    if (!m_alarm) {
        m_alarm = std::make_unique<TAlarm>(UserFile("ALARM.SET"), m_hwnd, std::make_unique<TSoundEffectPlayer>());
        m_alarmUi = std::make_unique<TAlarmUi>(m_alarm.get(), static_cast<TAlarmHost*>(this));
    }
    LookUpIndexInstruments();

    // 21: the messenger program is not part of this build (a failed start is ignored).

    // 22: the request client's first requests.
    if (m_requestClient && m_requestClient->IsAsync()) {
        if (TNewsIndex* news = NewsIndex())
            news->SetUpdatePending(true);
        m_requestClient->RequestNewsIndex(0, 0);
        m_requestClient->RequestSystemMessages();
    }

    // 23-24: the start-up web page and the saved window position.
    OpenUserWeb();
    RestoreWindowPosition();
    UpdatePushList(false);
    TFrameHotkeyHost::UpdateHotkeyCaptions(*this);
}

void TMFrame::OpenStartPage()
{
    if (m_pageHost)
        return;
    static bool viewsRegistered = false;
    if (!viewsRegistered) {
        report::RegisterReportView();
        chart::RegisterChartViews();
        trend::RegisterTrendViews();
        shell::InstallTrendViewDialogs();
        info::RegisterInfoViews();
        viewsRegistered = true;
    }
    m_pageHost = new TMultiViewMain(Client, TMultiViewMain::kPageKindFile, std::string(), m_hwnd);
    Client->layout()->addWidget(m_pageHost);
    m_pageHost->SetAutoSave(N17 && N17->isChecked());
    m_pageHost->SetPaneActivated([this](TMultiViewChild* pane, bool wasActive) { PaneActivated(pane, wasActive); });
    PaneActivated(m_pageHost->ActivePane(), false);
    // Save-as asks for the name in the page manager's save use.
    m_pageHost->SetPageChooser([this](CPageData& chosen, int& index) {
        return TPageMngr::ChooseForSave(this, chosen, index);
    });
}

void TMFrame::StartPushClient()
{
    if (!m_pushClient)
        return;
    if (!m_pushClient->ConnectAndLogin()) {
        MessageBox(m_hwnd, "连接服务器失败，无法取得即时数据。  ", "网络错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        m_pushClient.reset();
        return;
    }
    m_subscribeStep = 12;
    ResetRealRecords();
}

void TMFrame::ResetRealRecords()
{
    for (int m = 0; m < market::kMaxMarkets; ++m)
        if (TMarketData* store = market::StoreAt(m))
            for (int cls = 0; cls < store->ClassCount(); ++cls)
                store->ResetClass(cls);
}

void TMFrame::ReadViewOptions()
{
    const std::string file = UserSettingFile();
    // "TrendFirst": Enter opens the intraday chart; "TickFirst": that chart opens as the tick chart.
    const bool trendFirst = ReadFlag("Parameter", "TrendFirst", 1, file);
    const bool tickFirst = ReadFlag("Parameter", "TickFirst", 1, file);
    MenuItem94->setChecked(trendFirst && !tickFirst);
    T1->setChecked(trendFirst && tickFirst);
    N51->setChecked(ReadFlag("Parameter", "ReportGridding", 0, file));
    MenuItem100->setChecked(ReadFlag("Parameter", "ToolBar", 1, file));
    ToolBar1->setVisible(MenuItem100->isChecked());
    MenuItem103->setChecked(ReadFlag("Parameter", "StatusBar", 1, file));
    statusBar()->setVisible(MenuItem103->isChecked());
    N17->setChecked(ReadFlag("Parameter", "AutoSavePage", 1, file));
    if (m_pageHost)
        m_pageHost->SetAutoSave(N17->isChecked());
    N37->setChecked(GetPrivateProfileInt("PARAMETER", "Directbysell", 1, file) == 0);
    ToolButton17->setChecked(!N37->isChecked());
}

void TMFrame::ReadQuoteStripOptions()
{
    const std::string file = UserSettingFile();
    const bool shown = ReadFlag("Parameter", "QuoteBoard", 0, file);
    Q1->setChecked(shown);
    ToolButton21->setChecked(shown);
    DrawGrid1->SetColumns(std::max(1, int(GetPrivateProfileInt("Parameter", "QuoteCol", 2, file))));
    DrawGrid1->SetBackground(m_skin[0]);
    DrawGrid1->setVisible(shown);
    TakeStripBlock(file);
    DrawGrid1->Layout();
    DrawGrid1->Fill(m_stripBlock);
}

void TMFrame::TakeStripBlock(const std::string& file)
{
    const std::string blockName = ReadProfileString("Parameter", "QuoteBlock", "", file, 15);
    m_stripBlock = m_blocks && !blockName.empty() ? m_blocks->FindBlockByName(blockName) : nullptr;
    m_stripBlockId = m_stripBlock ? m_stripBlock->id : -1;
}

void TMFrame::ReadMenuBarCaption()
{
    const std::string caption = ReadProfileString("PARAMETER", "Caption", "", kProgramSetting, 128);
    if (!caption.empty())
        m_menuBar->SetTitle(GbkToUtf8(caption));
    if (ReadProfileString("Web", "Wap", "", "..\\cfg\\setting.ini").empty())
        N50->setVisible(false);
}

void TMFrame::LookUpIndexInstruments()
{
    static const char* const kCodes[2] = {"000001", "399001"};
    for (int i = 0; i < 2; ++i) {
        m_indexSnapshot[i] = IndexSnapshot();
        if (TMarketData* store = market::StoreAt(i))
            m_indexSnapshot[i].index = store->FindCode(kCodes[i]);
    }
}

void TMFrame::OpenUserWeb()
{
    const std::string address = ReadProfileString("UserInfo", "UserWeb", "", "..\\cfg\\usersetting.ini", 1024);
    if (!address.empty())
        web::OpenWebAddress(address);
}

void TMFrame::RestoreWindowPosition()
{
    const std::string text = ReadProfileString("Parameter", "WndPos", "", UserSettingFile(), 64);
    const auto saved = placement::ParseWndPos(text);
    if (!saved)
        return;
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    setWindowState(Qt::WindowNoState);
    setGeometry(placement::BringOnScreen(saved->rect, screens, frame::kRestoredMinWidth, frame::kRestoredMinHeight));
}

void TMFrame::SaveSettings()
{
    // The shut-down's [Parameter] keys; the tool bar, status bar, grid-line and auto-save options are
    // written when the user changes them.
    frame_shutdown::Parameters p;
    p.tickFirst = TickFirst();
    p.trendFirst = TrendFirst();
    p.directBySell = ToolButton17->isChecked();  // read back as "the button is down when Directbysell is not 0"
    p.lastTheme = UtilData() ? UtilData()->LastTheme() : 0;
    p.quoteBoard = Q1->isChecked();
    p.quoteColumns = DrawGrid1->Columns();
    if (m_stripBlock)
        p.quoteBlockGbk.assign(m_stripBlock->name, strnlen(m_stripBlock->name, sizeof m_stripBlock->name));
    const bool fullScreen = isFullScreen() || (m_hotkeyHost && m_hotkeyHost->IsFullScreen());
    p.windowPosition = frame_close::FormatWindowPosition(fullScreen, isMaximized(), normalGeometry());
    frame_shutdown::SaveParameters(UserSettingFile(), p);
    // Columns moved in the quote tables live in the table definitions until here.
    report::SaveTableDefs();
}

void TMFrame::closeEvent(QCloseEvent* event)
{
    if (m_quitting || !m_viewOptionsRead) {
        // FormCreate stopped before the settings were read (a quit in the connect dialog): nothing
        // of them is written back.
        event->accept();
        QCoreApplication::quit();
        return;
    }
    if (m_pageHost) {
        bool anyEmptyPane = false;
        for (const TMultiViewChild* pane : m_pageHost->Panes())
            anyEmptyPane = anyEmptyPane || pane->Kind() == kViewEmpty;
        const frame_close::CloseDecision decision = frame_close::DecideClose(
            m_pageHost->PageName(), m_pageHost->PageName(), anyEmptyPane,  // the page host's name is its path
            [this](const std::string& text, const std::string& caption, UINT flags) {
                return MessageBox(m_hwnd, text, caption, flags);
            });
        if (decision == frame_close::CloseDecision::Refuse) {
            event->ignore();
            return;
        }
        if (decision == frame_close::CloseDecision::SaveAsThenClose)
            m_pageHost->SavePage(1);
        else if (N17->isChecked())
            m_pageHost->SavePage(2);
        frame_shutdown::SaveLastPage(m_pageHost->PageName());
    }
    SaveSettings();
    m_quitting = true;
    event->accept();
    // The main window's close ends the program, whatever other top-level window is still open
    // (without a running event loop, as in tests, this does nothing).
    QCoreApplication::quit();
}

void TMFrame::changeEvent(QEvent* event)
{
    // 274 SC_RESTORE: once restored, the window may shrink to 250 x 275.
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMaximized) && !(windowState() & Qt::WindowMaximized))
            m_router.Dispatch(frame::kMsgSysCommand, frame::kScRestore, 0, nullptr);
        setMinimumSize(m_router.RestoredOnce() ? QSize(frame::kRestoredMinWidth, frame::kRestoredMinHeight)
                                               : QSize(frame::kMinTrackWidth, frame::kMinTrackHeight));
    }
    QMainWindow::changeEvent(event);
}

void TMFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_menuBar)
        m_menuBar->Resize(width());
}

QString TMFrame::NetworkHint() const { return Panel5->text(); }

QString TMFrame::ClockText() const { return Panel6->text(); }

bool TMFrame::TrendFirst() const { return (MenuItem94 && MenuItem94->isChecked()) || TickFirst(); }

bool TMFrame::TickFirst() const { return T1 && T1->isChecked(); }

bool TMFrame::GridLines() const
{
    // The start page is built before the view options are read: its tables take the setting itself.
    if (!m_viewOptionsRead)
        return ReadFlag("Parameter", "ReportGridding", 0, UserSettingFile());
    return N51 && N51->isChecked();
}

void TMFrame::SetNetworkHint(const QString& text)
{
    Panel5->setText(text);
    Panel5->update();
}
