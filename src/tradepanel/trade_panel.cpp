/*
 * Runs the trading panel as one state machine: m_state names the current log-in step or page,
 * SetState changes it, and LayOut derives the visible widgets from it. Build creates the widgets
 * once, on first need, and SetEngine connects them to an engine that reports back through the view
 * callbacks at the end. LoadTradeSettings resets the panel for the log-in page or loads an
 * account's settings. Floating, the options dialog and the quick order strip all work on the
 * shared m_settings.
 */
#include "tradepanel/trade_panel.h"

#include <cstdio>

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/util_data.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tradepanel/login_page.h"
#include "tradepanel/order_entry.h"
#include "tradepanel/order_task_page.h"
#include "tradepanel/order_list_model.h"
#include "tradepanel/panel_floater.h"
#include "tradepanel/position_list_model.h"
#include "tradepanel/query_page.h"
#include "tradepanel/quick_order_strip.h"
#include "tradepanel/trade_list_model.h"
#include "tradepanel/trade_option_dlg.h"
#include "trading/trade_engine.h"
#include "trading/trader_dll.h"
#include "trading/trading_engine.h"
#include "views/report_fields.h"

namespace {

// The position of a name is its tree index, so kTreeStates, kOptionsNode and kExitNode must follow
// every change of order here.
constexpr const char* kPageNames[] = {"F1 交易", "F2 当日委托", "F3 当日成交", "F4 持仓", "F5 条件单", "F6 查询",
                                      "F7 事件日志", "F8 参数设置", "F9 帮助及说明", "￥ 银期转帐", "退出"};
// Tree index -> page state; -1: not a page of this build.
constexpr int kTreeStates[] = {TTradePanel::kOrderPage, TTradePanel::kOrdersPage, TTradePanel::kTradesPage,
                               TTradePanel::kPositionsPage, -1, TTradePanel::kQueryPage, -1, -1, -1, -1, -1};
// The options and exit nodes have no page state, but Build keeps them enabled and the click
// handler treats them by index.
constexpr int kOptionsNode = 7;
constexpr int kExitNode = 10;

std::string UserFolder()
{
    const TUtilData* util = UtilData();
    return util ? util->UserPath() : UserDataFolder();
}

// Scales the raw quotes by the instrument's divisor: a bid of 35120 with divisor 10 becomes 3512.
// An unknown instrument or a divisor that is not positive gives a default BookPrices.
tradepanel::BookPrices BookOf(STKPTR key)
{
    const report::InstrumentFacts f = report::FactsOf(key);
    tradepanel::BookPrices b;
    if (!f.exists || !(f.divisor > 0))
        return b;
    b.bid = f.bid / f.divisor;
    b.ask = f.ask / f.divisor;
    b.decimals = f.decimals;
    return b;
}

// Before the first trade, when the last price is not above 0, the reference price stands in. 0
// means that no price is known.
double LastPriceOf(const InvestorPosition_Lite& p)
{
    if (p.stock.index == 0xFFFF)
        return 0;
    const report::InstrumentFacts f = report::FactsOf(tradepanel::KeyOf(p.stock));
    if (!f.exists || !(f.divisor > 0))
        return 0;
    return (f.last > 0 ? f.last : f.reference) / f.divisor;
}

}  // namespace

// No widget is made here. The members that need widgets call Build first or test their pointers.
TTradePanel::TTradePanel(QWidget* panel, TSecretStore* store) : m_panel(panel), m_store(store) {}

TTradePanel::~TTradePanel()
{
    // The engine and the task runner outlive the panel (the main window destroys it before it closes
    // trading).
    if (m_engine)
        m_engine->SetView(nullptr);
    if (TOrderScriptRunner* runner = m_taskPage ? m_taskPage->Runner() : nullptr)
        runner->SetView(nullptr);
}

void TTradePanel::SetScripts(TOrderScriptRunner* scripts)
{
    Build();
    // The old runner lets go of the task page before the new one is attached, so two runners do
    // not report to the same page.
    if (m_taskPage->Runner())
        m_taskPage->Runner()->SetView(nullptr);
    m_taskPage->SetRunner(scripts);
    if (scripts)
        scripts->SetView(m_taskPage.get());
}

void TTradePanel::ShowTaskPage(bool show)
{
    if (show) {
        // The return page is noted only on entry, so a repeated call does not overwrite it with
        // the task page itself. Coming from the positions leads back there; any other page, such
        // as kOrdersPage, leads back to kOrderPage.
        if (m_state != kTaskPage)
            m_taskReturn = m_state == kPositionsPage ? kPositionsPage : kOrderPage;
        SetState(kTaskPage);
    } else if (m_state == kTaskPage) {
        SetState(m_taskReturn);
    }
}

// Picks up the program's engine on first use, so the panel may be created before that engine
// exists. An engine set earlier is kept.
TTradeEngine* TTradePanel::Engine()
{
    if (!m_engine && trading::ProgramEngine())
        SetEngine(trading::ProgramEngine());
    return m_engine;
}

// Moves the panel from one engine to another, or to none with nullptr. Build has to run before the
// pages are used, and the old engine loses its view first so that it stops reporting here.
void TTradePanel::SetEngine(TTradeEngine* engine)
{
    if (m_engine)
        m_engine->SetView(nullptr);
    m_engine = engine;
    m_programEngine = engine && engine == trading::ProgramEngine();
    Build();
    if (m_programEngine)
        SetScripts(trading::ProgramScripts());
    if (m_engine)
        m_engine->SetView(this);
    Entry->SetEngine(m_engine);
    Query->SetEngine(m_engine);
    if (m_engine)
        m_engine->SetTermsFile(CfgFile("brokernote.txt"));
    Login->SetLoginCall(m_engine ? TLoginPage::LoginCall([this](int server, const char* account, const char* pw) {
        return m_engine->Login(server, account, pw);
    })
                                 : TLoginPage::LoginCall());
    // The pricing callback keeps this engine pointer, so SetEngine must run again whenever the
    // engine changes. A contract that is not found gives a multiplier of 0.
    const TTradeEngine* e = m_engine;
    Positions->SetPricing(LastPriceOf, [e](const InvestorPosition_Lite& p) {
        if (!e)
            return 0;
        for (const CContractInfo& c : e->Contracts())
            if (c.stock.market == p.stock.market && c.stock.index == p.stock.index)
                return int(c.multiple);
        return 0;
    });
    // The lists read the engine's own arrays instead of copies. They must be pointed elsewhere
    // before the engine goes away, which SetEngine(nullptr) does.
    Orders->SetSource(m_engine ? &m_engine->Orders() : nullptr);
    Trades->SetTrades(m_engine ? &m_engine->Trades() : nullptr);
    Positions->SetSource(m_engine ? &m_engine->Positions() : nullptr);
}

// Creates the widget tree once; the tree view pointer serves as the mark that it is done. The
// order of the addWidget calls on Pages is fixed by the indexes in LayOut: 0 log-in, 1 text, 2
// lists, 3 trades, 4 query.
void TTradePanel::Build()
{
    if (XPTreeView1 || !m_panel)
        return;
    auto* outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    LinkLabel = new QLabel(m_panel);
    LinkLabel->setStyleSheet(QStringLiteral("color: red"));
    LinkLabel->hide();
    top->addWidget(LinkLabel, 1);
    Panel20 = new QWidget(m_panel);
    auto* strip = new QHBoxLayout(Panel20);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(1);
    const auto speedButton = [this, strip](const char* text, const char* hint) {
        auto* b = new QToolButton(Panel20);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        b->setFixedSize(18, 16);
        strip->addWidget(b);
        return b;
    };
    SpeedButton2 = speedButton("_", "隐藏");
    SpeedButton3 = speedButton("□", "浮动");
    SpeedButton1 = speedButton("×", "关闭");
    QObject::connect(SpeedButton1, &QToolButton::clicked, m_panel, [this] { OnTradeCloseClick(); });
    QObject::connect(SpeedButton3, &QToolButton::clicked, m_panel, [this] { OnTradeFloatClick(); });
    QObject::connect(SpeedButton2, &QToolButton::clicked, m_panel, [this] { OnTradeMinimizeClick(); });
    Panel20->hide();
    top->addWidget(Panel20, 0, Qt::AlignRight);
    outer->addLayout(top);
    // Supplies the floating caption on request: the link message with true while the link is down,
    // otherwise the main window's title cut to 63 characters with false.
    m_floater = new TPanelFloater(m_panel, [this] {
        if (m_linkState < 0)
            return std::pair<QString, bool>(LinkText(m_linkState), true);
        const QString title = MainWindow() ? MainWindow()->windowTitle() : QString();
        return std::pair<QString, bool>(title.left(63), false);
    });
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    outer->addLayout(row, 1);
    XPTreeView1 = new QTreeWidget(m_panel);
    XPTreeView1->setObjectName(QStringLiteral("XPTreeView1"));
    XPTreeView1->setHeaderHidden(true);
    XPTreeView1->setFixedWidth(124);
    XPTreeView1->setRootIsDecorated(false);
    for (int i = 0; i < int(std::size(kPageNames)); ++i) {
        auto* item = new QTreeWidgetItem(XPTreeView1, {QString::fromUtf8(kPageNames[i])});
        // Entries without a page are greyed out, except the two that act on a click.
        if (kTreeStates[i] < 0 && i != kExitNode && i != kOptionsNode)
            item->setDisabled(true);
    }
    row->addWidget(XPTreeView1);
    Pages = new QStackedWidget(m_panel);
    row->addWidget(Pages, 1);

    Login = new TLoginPage(Pages, m_store);
    Login->SetWindow(m_window);
    Pages->addWidget(Login);
    QObject::connect(Login, &TLoginPage::CloseClicked, m_panel, [this] { OnTradeCloseClick(); });
    QObject::connect(Login, &TLoginPage::DisclaimerClicked, m_panel, [this] { Label27Click(); });

    auto* text = new QWidget(Pages);
    auto* textLayout = new QVBoxLayout(text);
    XPMemo1 = new QPlainTextEdit(text);
    XPMemo1->setReadOnly(true);
    textLayout->addWidget(XPMemo1, 1);
    auto* buttons = new QHBoxLayout;
    XPButton19 = new QPushButton(QStringLiteral("确认"), text);
    XPButton18 = new QPushButton(QStringLiteral("退出"), text);
    buttons->addStretch();
    buttons->addWidget(XPButton19);
    buttons->addWidget(XPButton18);
    buttons->addStretch();
    textLayout->addLayout(buttons);
    Pages->addWidget(text);
    QObject::connect(XPButton19, &QPushButton::clicked, m_panel, [this] { XPButton19Click(); });
    QObject::connect(XPButton18, &QPushButton::clicked, m_panel, [this] { OnTradeCloseClick(); });
    // The task page has no widgets of its own in the stack. It borrows the memo and the confirm
    // button of the text page, which is why kTaskPage shows index 1 as well.
    m_taskPage = std::make_unique<TOrderTaskPage>(XPMemo1, XPButton19, [this](bool show) { ShowTaskPage(show); });

    Pages->addWidget(BuildListsPage());
    Pages->addWidget(BuildTradesPage());
    Query = new TQueryPage(Pages);
    // Without a futures store the market counts as open, so the query page is told true rather
    // than false.
    Query->SetMarketOpen([] {
        const TMarketData* futures = market::StoreAt(TTradeEngine::kFuturesMarket);
        return !futures || futures->IsTradingNow();
    });
    Pages->addWidget(Query);

    QObject::connect(XPTreeView1, &QTreeWidget::itemClicked, m_panel, [this](QTreeWidgetItem* item, int) {
        const int index = XPTreeView1->indexOfTopLevelItem(item);
        if (index == kExitNode) {
            OnTradeCloseClick();
            return;
        }
        if (index == kOptionsNode) {
            OpenOptions();
            LayOut();  // the tree keeps showing the page
            return;
        }
        // Below kOrderPage the panel is still in the log-in chain, where a tree click must not
        // skip a step.
        if (index >= 0 && kTreeStates[index] >= 0 && m_state >= kOrderPage)
            SetState(kTreeStates[index]);
    });
    // The timer runs from the first Build on; TradeTimerTick returns at once until a log-in is
    // complete.
    m_timer = new QTimer(m_panel);
    m_timer->setInterval(kTradeTimerMs);
    QObject::connect(m_timer, &QTimer::timeout, m_panel, [this] { TradeTimerTick(); });
    m_timer->start();
    // This comes last because LayOut reaches into several pages, whose widgets must exist by then.
    SetState(kLogin);
}

// The strip is updated last because its visibility depends on the new m_state.
void TTradePanel::SetState(int state)
{
    m_state = state;
    LayOut();
    ShowQuickDeal();
}

// Derives everything visible from m_state, so it can be called again at any time to restore the
// display, as after a click on the options node. Before Build it does nothing.
void TTradePanel::LayOut()
{
    if (!Pages)
        return;
    switch (m_state) {
    case kSettlement:
    case kLoginMessage:
    case kTerms:
    case kNotice:
    case kTaskPage: Pages->setCurrentIndex(1); break;
    case kOrderPage:
    case kOrdersPage:
    case kPositionsPage: Pages->setCurrentIndex(2); break;
    case kTradesPage: Pages->setCurrentIndex(3); break;
    case kQueryPage: Pages->setCurrentIndex(4); break;
    default: Pages->setCurrentIndex(0); break;
    }
    XPButton18->setVisible(m_state != kTaskPage);
    const bool orderPage = m_state == kOrderPage;
    // The "hidden" property of XPButton48 holds whether the order entry is folded away;
    // LoadTradeSettings sets it from the settings. The button itself stays visible on the order
    // page so that the entry can be brought back.
    const bool entryShown = orderPage && !XPButton48->property("hidden").toBool();
    Entry->setVisible(entryShown);
    XPButton48->setVisible(orderPage);
    XPButton48->setText(entryShown ? QStringLiteral("<") : QStringLiteral(">"));
    XPButton48->setToolTip(entryShown ? QStringLiteral("隐藏") : QStringLiteral("显示"));
    // The order page shows the orders and positions together, while kOrdersPage and kPositionsPage
    // each show one of them with its own buttons.
    OrderBox->setVisible(m_state == kOrderPage || m_state == kOrdersPage);
    PositionBox->setVisible(m_state == kOrderPage || m_state == kPositionsPage);
    OrderButtons->setVisible(m_state != kOrderPage);
    PositionButtons->setVisible(m_state != kOrderPage);
    // Cleared first, because a state without a tree entry, such as the task page, must not leave
    // the previous page highlighted.
    XPTreeView1->clearSelection();
    for (int i = 0; i < int(std::size(kTreeStates)); ++i)
        if (kTreeStates[i] == m_state)
            XPTreeView1->setCurrentItem(XPTreeView1->topLevelItem(i));
}

// The name is appended directly, so a folder given to SetCfgFolder must end with its separator.
std::string TTradePanel::CfgFile(const char* name) const
{
    return m_cfgFolder.empty() ? SystemPath(ProgramFolder() + "../cfg/" + name) : m_cfgFolder + name;
}

std::string TTradePanel::TradeAdText() const
{
    return GbkToUtf8(ReadProfileString("UserInfo", "TradeAD", "", CfgFile("usersetting.ini"), 32));
}

// An empty TradeAD entry selects the standard notice. Otherwise the entry itself becomes the
// window title and tradead.txt the text.
void TTradePanel::Label27Click()
{
    if (!m_systemMessage)
        return;
    const std::string tradeAd = TradeAdText();
    if (tradeAd.empty())
        m_systemMessage(".\\notice.txt", "免责条款");
    else
        m_systemMessage(".\\tradead.txt", tradeAd);
}

// The log-in steps and the task page share these widgets, so captions and the enabled flag are set
// anew each time and nothing is carried over from the previous use.
void TTradePanel::ShowTextPage(int state, const QString& text, const char* ok, const char* quit)
{
    XPButton19->setText(QString::fromUtf8(ok));
    XPButton18->setText(QString::fromUtf8(quit));
    XPButton19->setEnabled(true);
    XPMemo1->setPlainText(text);
    SetState(state);
}

void TTradePanel::SetTextSize(int points)
{
    QFont font = XPMemo1->font();
    font.setPointSize(points);
    XPMemo1->setFont(font);
}

void TTradePanel::SetCfgFolder(std::string folder)
{
    m_cfgFolder = std::move(folder);
    // The engine was given a full path earlier, so it has to receive the new one when the folder
    // changes.
    if (m_engine)
        m_engine->SetTermsFile(CfgFile("brokernote.txt"));
}

void TTradePanel::SetApplicationTitle(const std::string& title)
{
    if (QWidget* top = MainWindow())
        top->setWindowTitle(QString::fromStdString(title));
    if (m_panel)
        m_panel->update();
}

// Mode 0 returns the panel to the log-in page and drops what belonged to the session. Any other
// mode loads the settings of the account now known to the engine, and does nothing without an
// engine. The second path leaves m_state alone; its caller chooses the page.
void TTradePanel::LoadTradeSettings(int mode)
{
    Build();
    if (mode == 0) {
        if (LinkLabel)
            LinkLabel->hide();
        // Reset before docking, since OnTradeFloatClick would show the link label again for a
        // negative state.
        m_linkState = 0;
        if (Floating())
            OnTradeFloatClick(false);
        Panel20->hide();
        SetApplicationTitle("Vemo");
        const TTraderDll& dll = m_engine ? m_engine->Dll() : trading::TraderDll();
        Login->Fill(dll, (m_userFolder.empty() ? UserFolder() : m_userFolder) + "Consign.ini");
        const std::string tradeAd = TradeAdText();
        Login->SetDisclaimerCaption(tradeAd.empty() ? QStringLiteral("免责条款") : QString::fromStdString(tradeAd));
        // If the library was not loaded, the flag stays false and the next opening of the panel
        // fills the page again.
        m_loginFilled = dll.Loaded();
        m_pendingModify = {};
        Entry->Reset();
        // The engine emptied its arrays: no row may keep an index into them.
        Orders->Rebuild();
        // Setting the same grouping again looks redundant, but it rebuilds the summed copy from
        // the emptied array.
        Trades->SetGrouping(Trades->CurrentGrouping());
        Positions->Rebuild();
        SetState(kLogin);
        return;
    }
    if (!m_engine)
        return;
    m_settings = TTradeSettings::Read(m_engine->AccountFolder() + "Consign.ini",
                                      CfgFile("Consign.ini"));
    XPButton48->setProperty("hidden", m_settings.hideTradePanel);
    ApplyEntrySettings();
    Panel20->show();
    // OnTradeFloatClick toggles, so calling it while the panel already floats would dock it. This
    // matters because the settings are loaded twice during a log-in.
    if (m_settings.floatUI && !m_floater->Floating())
        OnTradeFloatClick(false);
    Entry->SetBook(BookOf);
    Entry->Reset();
    Entry->FillContracts();
    Entry->CheckBox1001->setChecked(m_settings.expressOrder);
    Entry->CheckBox1004->setChecked(m_settings.venture == 0);
    XPMemo1->clear();
    // The tens digit of orderTag selects the filter: 215 gives 21 and then 1, so only working
    // orders are shown, while 120 gives 12 and then 2 and shows them all.
    const bool workingOnly = (m_settings.orderTag / 10) % 10 == 1;
    (workingOnly ? XPRadioButton2 : XPRadioButton1)->setChecked(true);
    Orders->SetWorkingOnly(workingOnly);
    XPRadioButton3->setChecked(true);
    Trades->SetGrouping(TTradeListModel::kDetail);
    Positions->Rebuild();
    Hint(kOrders, "提示: 双击未完成的委托即可撤单", false);
    Hint(kPositions, "提示: 双击持仓合约即可平仓", false);
}

void TTradePanel::ApplyEntrySettings()
{
    Entry->SetManualOffset(m_settings.manualOffset);
    Entry->SetResetOptions(m_settings.resetToOpen, m_settings.resetToNow);
    Entry->SetSimpleLayout(m_settings.simpleUI);
    Entry->SetKeyboardOrders(m_settings.keyboardOp);
}

void TTradePanel::OpenOptions()
{
    // The options belong to an account's file, so there is nothing to edit before the log-in is
    // complete.
    if (!m_engine || !m_engine->LoggedIn())
        return;
    if (OptionDlg && OptionDlg->isVisible()) {
        OptionDlg->raise();
        return;
    }
    OptionDlg = new TTradeOptionDlg(m_panel, m_settings);
    OptionDlg->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(OptionDlg, &QDialog::accepted, m_panel, [this] {
        if (OptionDlg)
            ApplyOptions(OptionDlg->Edited());
    });
    // open() returns at once, and the values arrive later through the accepted signal. The session
    // may have ended by then, so ApplyOptions tests the log-in again.
    OptionDlg->open();
}

void TTradePanel::ApplyOptions(const TTradeSettings& edited)
{
    if (!m_engine || !m_engine->LoggedIn())
        return;
    const std::string ini = m_engine->AccountFolder() + "Consign.ini";
    // The previous settings are passed along for comparison. If the file cannot be written the
    // user is told, and the new values still apply to the running session.
    if (!edited.WriteScriptChanges(m_settings, ini))
        MessageBox(0, "无法写入文件 " + ini + "。  ", "错误", MB_OK | MB_ICONERROR);
    const TTradeSettings before = m_settings;
    m_settings = edited;
    ApplyEntrySettings();
    // The warning appears only when keyboard orders are being switched on, not each time the
    // dialog is accepted with both options set.
    if (m_settings.keyboardOp && !before.keyboardOp && !m_settings.simpleUI && Entry->CheckBox1001->isChecked())
        MessageBox(0,
                   "您已同时启用“键盘下单”和“一键下单”。当下单区域激活时，按下“1”至“6”中任一按键委托将立即发出。  ",
                   "警告", MB_OK | MB_ICONWARNING);
    // The call toggles the floater, so it is made only when the option really changed.
    if (m_settings.floatUI != before.floatUI)
        OnTradeFloatClick(false);
    LayOut();
    ShowQuickDeal();
}

// The strip is made once, so the parent of the first call is the one that counts. It shares the
// panel's Entry, and an order sent from it opens a closed panel.
QWidget* TTradePanel::CreateQuickDealStrip(QWidget* parent)
{
    Build();
    if (!PanelQuickDeal) {
        PanelQuickDeal = new TQuickOrderStrip(parent, Entry);
        PanelQuickDeal->hide();
        QObject::connect(PanelQuickDeal, &TQuickOrderStrip::OrderSent, m_panel, [this] {
            if (!m_open && m_openPanel)
                m_openPanel();
        });
    }
    return PanelQuickDeal;
}

void TTradePanel::ShowQuickDeal()
{
    if (PanelQuickDeal)
        PanelQuickDeal->setVisible(Floating() && m_settings.quickDeal && m_state >= kOrderPage);
}

std::string TTradePanel::UserConsignIni() const
{
    return (m_userFolder.empty() ? UserFolder() : m_userFolder) + "Consign.ini";
}

// Toggles between docked and floating and stores the geometry on the way. The account's file is
// used when its folder is known, otherwise the user's. byUser matters when docking: false docks
// the panel without changing the stored wish to float, so the next log-in can float it again.
void TTradePanel::OnTradeFloatClick(bool byUser)
{
    const std::string account = m_engine && !m_engine->AccountFolder().empty()
                                    ? m_engine->AccountFolder() + "Consign.ini"
                                    : std::string();
    const std::string settings = account.empty() ? UserConsignIni() : account;
    if (m_floater->Floating()) {
        if (byUser) {
            m_settings.floatUI = false;
            WritePrivateProfileString("Script", "FloatUI", "0", settings);
        }
        // The position is read while the panel still floats, because docking changes its geometry.
        // It is stored as left, top, width and height, for example "100,80,640,300".
        const QRect r = m_floater->Place();
        char place[64];
        std::snprintf(place, sizeof(place), "%i,%i,%i,%i", r.left(), r.top(), r.width(), r.height());
        WritePrivateProfileString("UI", "FloatPos", place, settings);
        const int height = int(GetPrivateProfileInt("UI", "WndHeight", kDockMin, settings));
        m_floater->Dock(std::max(height, kDockMin));
        LinkLabel->setVisible(m_linkState < 0);
        SpeedButton3->setToolTip(QStringLiteral("浮动"));
        ShowQuickDeal();
        return;
    }
    m_settings.floatUI = true;
    WritePrivateProfileString("Script", "FloatUI", "1", settings);
    // The docked height is saved before Float gives the panel another size.
    const std::string height = std::to_string(std::max(m_panel->height(), kDockMin));
    WritePrivateProfileString("UI", "WndHeight", height.c_str(), settings);
    // The panel can also be docked when no account folder is set, and the height is then read from
    // the user's file, so that file needs a copy.
    if (settings != UserConsignIni())
        WritePrivateProfileString("UI", "WndHeight", height.c_str(), UserConsignIni());
    // Taken before Float, while window() still means the main window. After it the panel is a
    // window of its own.
    const QWidget* main = m_panel->window();
    const QRect place = tradepanel::FloatPlace(ReadProfileString("UI", "FloatPos", "0,0,0,0", settings, 64),
                                               main ? main->rect() : QRect(0, 0, 1024, 768), kDockMin);
    m_floater->Float(place);
    LinkLabel->hide();
    SpeedButton3->setToolTip(QStringLiteral("停靠"));
    m_panel->update();
    ShowQuickDeal();
}

// Only hides the panel through the owner's callback; the session and the engine are left running.
void TTradePanel::OnTradeMinimizeClick()
{
    m_open = false;
    if (m_closed)
        m_closed();
}

QWidget* TTradePanel::MainWindow() const
{
    if (!m_panel)
        return nullptr;
    // A floating panel is its own top-level window, so the main window is found through its
    // parent.
    return Floating() && m_panel->parentWidget() ? m_panel->parentWidget()->window() : m_panel->window();
}

bool TTradePanel::Floating() const { return m_floater && m_floater->Floating(); }

void TTradePanel::ToolButton17Click(bool down)
{
    m_open = down;
    Build();
    if (!down)
        return;
    // The engine is fetched first so that the log-in page is filled from its library and the
    // failure text below appears only when there is no engine at all.
    Engine();
    if (m_state == kLogin && !m_loginFilled)
        LoadTradeSettings(0);
    if (m_state == kLogin && !trading::TraderDll().Loaded() && !m_engine)
        Login->ShowText("登录失败，请重新安装本软件。");
}

void TTradePanel::MenuItem142Click(int tag)
{
    static constexpr int kStates[] = {kOrderPage, kOrdersPage, kTradesPage, kPositionsPage};
    // Tags count from 1, so tag 3 opens kTradesPage. Other tags, and all of them during the log-in
    // chain, are ignored.
    if (tag >= 1 && tag <= 4 && m_state >= kOrderPage)
        SetState(kStates[tag - 1]);
}

void TTradePanel::OwnerDrawPanel1Exit()
{
    if (Login)
        Login->PasswordFocusLeft();
}

void TTradePanel::RefreshOrderPrice(const REALREC*)
{
    if (Entry)
        Entry->RefreshOrderPrice();
}

// This may be called before the first Build, when there is no order entry yet, hence the empty
// answer.
STKPTR TTradePanel::CurrentInstrument() const { return Entry ? Entry->Instrument() : STKPTR::None(); }

bool TTradePanel::FollowsCurrentPriceOnly() const { return true; }

std::string TTradePanel::PriceBoxText() const { return Entry ? Entry->PriceText() : std::string(); }

// Ends the session and returns to the log-in page. With byUser false there is no question and the
// panel stays open.
void TTradePanel::OnTradeCloseClick(bool byUser)
{
    if (byUser && m_engine && m_engine->LoginState() >= 11 &&
        MessageBox(0, "关闭交易系统？  ", "确认", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The order tag and the floating position go into the account's file, so both are saved while
    // the engine still knows the account folder, before LeaveTrading.
    if (m_engine && m_engine->LoggedIn() && !m_engine->AccountFolder().empty())
        WritePrivateProfileString("UI", "OrderTag", std::to_string(m_settings.orderTag).c_str(),
                                  m_engine->AccountFolder() + "Consign.ini");
    if (Floating())
        OnTradeFloatClick(false);
    if (m_engine)
        m_engine->LeaveTrading();
    LoadTradeSettings(0);
    if (byUser) {
        m_open = false;
        if (m_closed)
            m_closed();
    }
}

// "确认"/"认可" on the text page: the engine takes the log-in chain's next step.
void TTradePanel::XPButton19Click()
{
    // On the log-in texts the button only tells the engine to go on; the next page comes back
    // through LoginStep or LoginStateChanged.
    switch (m_state) {
    case kSettlement:
        // The statement read: the page goes back to its usual size for the texts that follow.
        XPMemo1->clear();
        SetTextSize(kTextSize);
        [[fallthrough]];
    case kLoginMessage:
    case kTerms:
    case kNotice:
        if (m_engine)
            m_engine->ConfirmLoginStep();
        return;
    case kTaskPage: m_taskPage->ButtonClicked(); return;
    default: return;
    }
}

void TTradePanel::TradeTimerTick()
{
    if (!m_engine || !m_engine->LoggedIn())
        return;
    // The stop column follows the stop desk, which marks the positions after the list changed.
    Positions->Sync();
    // Every third tick: the positions after fills, and the floating results at the latest prices.
    if (++m_ticks % 3 != 0)
        return;
    // The flag is cleared only when the query call returns 0. A refused call leaves it set and is
    // tried again three ticks later.
    if (m_positionsStale && m_engine->Dll().QueryInvestorPosition && m_engine->Dll().QueryInvestorPosition() == 0)
        m_positionsStale = false;
    Positions->RefreshProfits();
}

// ---- the engine's view ----

void TTradePanel::LoginText(const std::string& text)
{
    if (Login)
        Login->ShowText(text);
}

// Translates the engine's session states into panel resets and pages. The settings are loaded when
// the investor is known and again when the log-in is complete, so LoadTradeSettings(1) must bear
// repetition.
void TTradePanel::LoginStateChanged(int state)
{
    Build();
    switch (state) {
    case TTradeEngine::kLoggedIn:
        LoadTradeSettings(1);
        SetState(kOrderPage);
        break;
    case TTradeEngine::kInvestorKnown:
        // The log-in was accepted: the title names the investor, the account's settings are read and
        // every page is reset before the log-in steps and the lists arrive.
        SetApplicationTitle("Vemo " + (m_engine ? m_engine->InvestorName() : std::string()));
        LoadTradeSettings(1);
        break;
    case TTradeEngine::kSettlementWait:
        // The session ended (a refusal, a log-out): the log-in page again; the reason follows.
        LoadTradeSettings(0);
        break;
    default: SetState(kLogin); break;
    }
}

void TTradePanel::LoginStep(int state, const std::string& textGbk)
{
    Build();
    const QString text = QString::fromStdString(GbkToUtf8(textGbk));
    switch (state) {
    case kLoginMessage:
    case kNotice: ShowTextPage(state, text, "确认", "退出"); break;
    case kSettlement:
        // The larger or smaller statement size stays on the memo until XPButton19Click sets the
        // usual one back.
        SetTextSize(kStatementTextSize);
        ShowTextPage(state, text, "确认", "退出");
        break;
    case kTerms: ShowTextPage(state, text, "认可", "不认可"); break;
    // An unknown step drops the text and falls back to the log-in page without moving the focus to
    // the memo.
    default:
        XPMemo1->clear();
        SetState(kLogin);
        return;
    }
    XPMemo1->setFocus();
}

QString TTradePanel::LinkText(int state)
{
    return QString::fromUtf8(state == -1   ? "交易服务器已断开。正在自动重连，请等待..."
                             : state == -2 ? "由于其他同名用户登录，您已被交易服务器断开。"
                                           : "重新登录时出现错误。");
}

void TTradePanel::LinkStateChanged(int state)
{
    // Stored before the label is tested, because the floating caption and the docking code read it
    // later.
    m_linkState = state;
    if (!LinkLabel)
        return;
    // Floating, the caption shows the link state.
    LinkLabel->setVisible(state < 0 && !m_floater->Floating());
    LinkLabel->setText(LinkText(state));
    m_panel->update();
}

void TTradePanel::SettlementShown(const std::string& textGbk)
{
    if (Query)
        Query->ShowResult(GbkToUtf8(textGbk));
}

void TTradePanel::ContractsChanged()
{
    if (Entry)
        Entry->FillContracts();
}

void TTradePanel::OrdersChanged()
{
    if (!Orders)
        return;
    m_refreshing = false;
    Orders->Sync();
    // The positions are synced as well, since an order change can alter what their rows show. The
    // pending modification goes last, after the lists have caught up.
    Positions->Sync();
    SendPendingModify();
}

void TTradePanel::TradesChanged()
{
    if (Trades)
        Trades->Refresh();
}

void TTradePanel::PositionsChanged()
{
    if (!Positions)
        return;
    Positions->Rebuild();
    Entry->ShowClosableVolume();
}

void TTradePanel::FundsShown(const std::string& textGbk, double available, double)
{
    if (Entry)
        Entry->ShowFunds(available);
    if (Query)
        Query->ShowResult(GbkToUtf8(textGbk));
}

void TTradePanel::MaxVolumeShown(const trader_api::MaxVolumeReply& v)
{
    if (Entry)
        Entry->ShowMaxVolume(v.open, v.closeToday, v.close);
}

// A fill only marks the positions as stale. The timer sends the query, so several fills between
// two queries cost one request.
void TTradePanel::Filled(const Trade_Lite&) { m_positionsStale = true; }

void TTradePanel::NoticeShown(const std::string& textGbk)
{
    if (Query)
        Query->ShowResult(GbkToUtf8(textGbk));
}

void TTradePanel::Hint(List list, const std::string& text, bool red)
{
    // Each list has its own label. The query page draws its hint itself, and a list without a
    // label drops the text.
    QLabel* label = list == kOrders ? Label13 : list == kTrades ? Label15 : list == kPositions ? Label14 : nullptr;
    if (list == kQuery && Query) {
        Query->Hint(text, red);
        return;
    }
    if (!label)
        return;
    label->setStyleSheet(red ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
    label->setText(QString::fromStdString(text));
}
