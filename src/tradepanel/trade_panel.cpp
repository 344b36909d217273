#include "tradepanel/trade_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/util_data.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tradepanel/login_page.h"
#include "tradepanel/order_entry.h"
#include "tradepanel/order_list_model.h"
#include "tradepanel/position_list_model.h"
#include "tradepanel/query_page.h"
#include "tradepanel/trade_list_model.h"
#include "trading/trade_engine.h"
#include "trading/trader_dll.h"
#include "trading/trading_engine.h"
#include "views/report_fields.h"

namespace {

constexpr const char* kPageNames[] = {"F1 交易", "F2 当日委托", "F3 当日成交", "F4 持仓", "F5 条件单", "F6 查询",
                                      "F7 事件日志", "F8 参数设置", "F9 帮助及说明", "￥ 银期转帐", "退出"};
// Tree index -> page state; -1: not a page of this build.
constexpr int kTreeStates[] = {TTradePanel::kOrderPage, TTradePanel::kOrdersPage, TTradePanel::kTradesPage,
                               TTradePanel::kPositionsPage, -1, TTradePanel::kQueryPage, -1, -1, -1, -1, -1};
constexpr int kExitNode = 10;

std::string UserFolder()
{
    const TUtilData* util = UtilData();
    return util ? util->UserPath() : UserDataFolder();
}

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

TTradePanel::TTradePanel(QWidget* panel, TSecretStore* store) : m_panel(panel), m_store(store) {}

TTradePanel::~TTradePanel()
{
    if (m_engine)
        m_engine->SetView(nullptr);
}

TTradeEngine* TTradePanel::Engine()
{
    if (!m_engine && trading::ProgramEngine())
        SetEngine(trading::ProgramEngine());
    return m_engine;
}

void TTradePanel::SetEngine(TTradeEngine* engine)
{
    if (m_engine)
        m_engine->SetView(nullptr);
    m_engine = engine;
    Build();
    if (m_engine)
        m_engine->SetView(this);
    Entry->SetEngine(m_engine);
    Query->SetEngine(m_engine);
    Login->SetLoginCall(m_engine ? TLoginPage::LoginCall([this](int server, const char* account, const char* pw) {
        m_confirmSent = false;
        return m_engine->Login(server, account, pw);
    })
                                 : TLoginPage::LoginCall());
    const TTradeEngine* e = m_engine;
    Positions->SetPricing(LastPriceOf, [e](const InvestorPosition_Lite& p) {
        if (!e)
            return 0;
        for (const CContractInfo& c : e->Contracts())
            if (c.stock.market == p.stock.market && c.stock.index == p.stock.index)
                return int(c.multiple);
        return 0;
    });
    Orders->SetSource(m_engine ? &m_engine->Orders() : nullptr);
    Trades->SetTrades(m_engine ? &m_engine->Trades() : nullptr);
    Positions->SetSource(m_engine ? &m_engine->Positions() : nullptr);
}

void TTradePanel::Build()
{
    if (XPTreeView1 || !m_panel)
        return;
    auto* outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    LinkLabel = new QLabel(m_panel);
    LinkLabel->setStyleSheet(QStringLiteral("color: red"));
    LinkLabel->hide();
    outer->addWidget(LinkLabel);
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
        if (kTreeStates[i] < 0 && i != kExitNode)
            item->setDisabled(true);
    }
    row->addWidget(XPTreeView1);
    Pages = new QStackedWidget(m_panel);
    row->addWidget(Pages, 1);

    Login = new TLoginPage(Pages, m_store);
    Login->SetWindow(m_window);
    Pages->addWidget(Login);
    QObject::connect(Login, &TLoginPage::CloseClicked, m_panel, [this] { OnTradeCloseClick(); });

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

    Pages->addWidget(BuildListsPage());
    Pages->addWidget(BuildTradesPage());
    Query = new TQueryPage(Pages);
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
        if (index >= 0 && kTreeStates[index] >= 0 && m_state >= kOrderPage)
            SetState(kTreeStates[index]);
    });
    m_timer = new QTimer(m_panel);
    m_timer->setInterval(kTradeTimerMs);
    QObject::connect(m_timer, &QTimer::timeout, m_panel, [this] { TradeTimerTick(); });
    m_timer->start();
    SetState(kLogin);
}

void TTradePanel::SetState(int state)
{
    m_state = state;
    LayOut();
}

void TTradePanel::LayOut()
{
    if (!Pages)
        return;
    switch (m_state) {
    case kSettlement: Pages->setCurrentIndex(1); break;
    case kOrderPage:
    case kOrdersPage:
    case kPositionsPage: Pages->setCurrentIndex(2); break;
    case kTradesPage: Pages->setCurrentIndex(3); break;
    case kQueryPage: Pages->setCurrentIndex(4); break;
    default: Pages->setCurrentIndex(0); break;
    }
    const bool orderPage = m_state == kOrderPage;
    const bool entryShown = orderPage && !XPButton48->property("hidden").toBool();
    Entry->setVisible(entryShown);
    XPButton48->setVisible(orderPage);
    XPButton48->setText(entryShown ? QStringLiteral("<") : QStringLiteral(">"));
    XPButton48->setToolTip(entryShown ? QStringLiteral("隐藏") : QStringLiteral("显示"));
    OrderBox->setVisible(m_state == kOrderPage || m_state == kOrdersPage);
    PositionBox->setVisible(m_state == kOrderPage || m_state == kPositionsPage);
    OrderButtons->setVisible(m_state != kOrderPage);
    PositionButtons->setVisible(m_state != kOrderPage);
    XPTreeView1->clearSelection();
    for (int i = 0; i < int(std::size(kTreeStates)); ++i)
        if (kTreeStates[i] == m_state)
            XPTreeView1->setCurrentItem(XPTreeView1->topLevelItem(i));
}

void TTradePanel::SetApplicationTitle(const std::string& title)
{
    if (QWidget* top = m_panel ? m_panel->window() : nullptr)
        top->setWindowTitle(QString::fromStdString(title));
}

void TTradePanel::LoadTradeSettings(int mode)
{
    Build();
    if (mode == 0) {
        if (LinkLabel)
            LinkLabel->hide();
        SetApplicationTitle("Vemo");
        const TTraderDll& dll = m_engine ? m_engine->Dll() : trading::TraderDll();
        Login->Fill(dll, (m_userFolder.empty() ? UserFolder() : m_userFolder) + "Consign.ini");
        m_loginFilled = dll.Loaded();
        m_confirmSent = false;
        m_pendingModify = {};
        m_pendingOpens = {};
        Entry->Reset();
        // The engine emptied its arrays: no row may keep an index into them.
        Orders->Rebuild();
        Trades->SetGrouping(Trades->CurrentGrouping());
        Positions->Rebuild();
        SetState(kLogin);
        return;
    }
    if (!m_engine)
        return;
    m_settings = TTradeSettings::Read(m_engine->AccountFolder() + "Consign.ini",
                                      SystemPath(ProgramFolder() + "../cfg/Consign.ini"));
    XPButton48->setProperty("hidden", m_settings.hideTradePanel);
    Entry->SetManualOffset(m_settings.manualOffset);
    Entry->SetBook(BookOf);
    Entry->Reset();
    Entry->FillContracts();
    Entry->CheckBox1001->setChecked(m_settings.expressOrder);
    Entry->CheckBox1004->setChecked(m_settings.venture == 0);
    XPMemo1->clear();
    const bool workingOnly = (m_settings.orderTag / 10) % 10 == 1;
    (workingOnly ? XPRadioButton2 : XPRadioButton1)->setChecked(true);
    Orders->SetWorkingOnly(workingOnly);
    XPRadioButton3->setChecked(true);
    Trades->SetGrouping(TTradeListModel::kDetail);
    Positions->Rebuild();
    Hint(kOrders, "提示: 双击未完成的委托即可撤单", false);
    Hint(kPositions, "提示: 双击持仓合约即可平仓", false);
}

void TTradePanel::ToolButton17Click(bool down)
{
    m_open = down;
    Build();
    if (!down)
        return;
    Engine();
    if (m_state == kLogin && !m_loginFilled)
        LoadTradeSettings(0);
    if (m_state == kLogin && !trading::TraderDll().Loaded() && !m_engine)
        Login->ShowText("登录失败，请重新安装本软件。");
}

void TTradePanel::MenuItem142Click(int tag)
{
    static constexpr int kStates[] = {kOrderPage, kOrdersPage, kTradesPage, kPositionsPage};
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

STKPTR TTradePanel::CurrentInstrument() const { return Entry ? Entry->Instrument() : STKPTR::None(); }

bool TTradePanel::FollowsCurrentPriceOnly() const { return true; }

std::string TTradePanel::PriceBoxText() const { return Entry ? Entry->PriceText() : std::string(); }

void TTradePanel::OnTradeCloseClick(bool byUser)
{
    if (byUser && m_engine && m_engine->LoginState() >= 11 &&
        MessageBox(0, "关闭交易系统？  ", "确认", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (m_engine && m_engine->LoggedIn() && !m_engine->AccountFolder().empty())
        WritePrivateProfileString("UI", "OrderTag", std::to_string(m_settings.orderTag).c_str(),
                                  m_engine->AccountFolder() + "Consign.ini");
    if (m_engine)
        m_engine->LeaveTrading();
    LoadTradeSettings(0);
    if (byUser) {
        m_open = false;
        if (m_closed)
            m_closed();
    }
}

void TTradePanel::XPButton19Click()
{
    if (m_state != kSettlement || !m_engine || m_confirmSent)
        return;
    // One confirmation per statement: a second press while the answer is on its way sends nothing.
    m_confirmSent = true;
    XPButton19->setEnabled(false);
    XPMemo1->clear();
    const int rc = m_engine->ConfirmSettlement();
    if (rc != 0) {
        m_engine->LeaveTrading("确认结算单失败 (" + std::to_string(rc) + ") ");
        LoadTradeSettings(0);
        Login->ShowText("确认结算单失败 (" + std::to_string(rc) + ") ");
        return;
    }
    Login->ShowText("确认结算单...");
    SetState(kLogin);
}

void TTradePanel::TradeTimerTick()
{
    if (!m_engine || !m_engine->LoggedIn())
        return;
    // Every third tick: the positions after fills, and the floating results at the latest prices.
    if (++m_ticks % 3 != 0)
        return;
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
        // every page is reset before the statement and the lists arrive.
        SetApplicationTitle("Vemo " + (m_engine ? m_engine->InvestorName() : std::string()));
        LoadTradeSettings(1);
        SetState(kLogin);
        break;
    case TTradeEngine::kSettlementShown:
        XPButton19->setEnabled(true);
        SetState(kSettlement);
        break;
    case TTradeEngine::kSettlementWait:
        // The session ended (a refusal, a log-out): the log-in page again; the reason follows.
        LoadTradeSettings(0);
        break;
    default: SetState(kLogin); break;
    }
}

void TTradePanel::LinkStateChanged(int state)
{
    if (!LinkLabel)
        return;
    LinkLabel->setVisible(state < 0);
    LinkLabel->setText(QString::fromUtf8(state == -1   ? "交易服务器已断开。正在自动重连，请等待..."
                                         : state == -2 ? "由于其他同名用户登录，您已被交易服务器断开。"
                                                       : "重新登录时出现错误。"));
}

void TTradePanel::SettlementShown(const std::string& textGbk)
{
    if (!XPMemo1)
        return;
    if (m_state == kQueryPage) {
        Query->ShowResult(GbkToUtf8(textGbk));
        return;
    }
    XPMemo1->setPlainText(QString::fromStdString(GbkToUtf8(textGbk)));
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
    Positions->Sync();
    SendPendingModify();
    SendPendingOpens();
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

void TTradePanel::FundsShown(const std::string& textGbk, double, double)
{
    if (Query)
        Query->ShowResult(GbkToUtf8(textGbk));
}

void TTradePanel::MaxVolumeShown(const trader_api::MaxVolumeReply& v)
{
    if (Entry)
        Entry->ShowMaxVolume(v.open, v.closeToday, v.close);
}

void TTradePanel::Filled(const Trade_Lite&) { m_positionsStale = true; }

void TTradePanel::NoticeShown(const std::string& textGbk)
{
    if (Query)
        Query->ShowResult(GbkToUtf8(textGbk));
}

void TTradePanel::Hint(List list, const std::string& text, bool red)
{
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
