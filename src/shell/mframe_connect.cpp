#include "shell/mframe.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <QLabel>

#include "alarms/alarm.h"
#include "core/util_data.h"
#include "market/block_group.h"
#include "market/data_agent.h"
#include "market/data_io.h"
#include "trading/trading_engine.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_requests.h"
#include "market/market_slots.h"
#include "market/news_index.h"
#include "market/normal_clnt.h"
#include "market/real_data_clnt.h"
#include "market/ui/client_right.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "shell/push_list.h"
#include "shell/quote_strip.h"
#include "shell/registry_directory.h"
#include "views/multi_view_main.h"
#include "views/report.h"

namespace {

constexpr size_t kRightsOffset = 2;  // bytes 2-113 of the server record: market rights, then features
constexpr char kLoginRefusedText[] = "服务器拒绝了登录。";
constexpr char kNoOfflineData[] = "市场信息不存在，不能脱机浏览。请连接服务器查看。  ";

// The start-up log-in of demos and scripts: the user name from the environment or the user's
// SERVER.INI, the password from the environment only (never written or shown). Both go out in GBK,
// as the dialog sends what is typed there; the environment holds UTF-8.
void ReadLogin(std::string& user, std::string& password)
{
    const char* envUser = std::getenv("VEMO_QUOTE_USER");
    const char* envPassword = std::getenv("VEMO_QUOTE_PASSWORD");
    user = envUser ? Utf8ToGbk(envUser) : std::string();
    if (user.empty() && UtilData())
        user = ReadProfileString("Server", "UserName", "", UtilData()->UserFile("SERVER.INI"), 32);
    password = envPassword ? Utf8ToGbk(envPassword) : std::string();
}

}  // namespace

bool TMFrame::ConnectCommand()
{
    // Past start-up the registry exists, built from the server or, browsing offline, from the cache.
    const bool running = m_registry != nullptr;
    const bool firstLogin = !m_loggedIn;
    // Browsing without any market information: the page's views found nothing to show.
    const bool browsedNothing = running && !m_marketsOnline && m_registry->MarketCount() == 0;
    // The tables of a session that browsed offline came from the server: what start-up builds from
    // them. The page opens again as at start-up when it had nothing to show: its quote tables take
    // their tabs from the blocks just built (an auto-saved page keeps what was changed offline).
    auto applyNewTables = [this, browsedNothing] {
        if (!m_marketsReloaded)
            return;
        m_marketsReloaded = false;
        MarketTablesLoaded();
        if (browsedNothing && m_pageHost)
            m_pageHost->OpenPage(m_pageHost->PageName(), m_pageHost->PageKind());
    };
    bool connected = false;
    std::string refusal;
    bool ask = running || !std::getenv("VEMO_QUOTE_USER");
    if (!ask) {
        connected = ConnectWithoutAsking(false, &refusal);
        // A log-in the server refused is asked for as a start without one asks, with its reason.
        ask = !connected && !refusal.empty();
    }
    if (ask) {
        // .\SERVER.INI is the current folder's (the program folder since start-up), as for the clients.
        TClientRight dialog(this, running, "./", this);
        // A running session offers its own log-in (after a password change, the new password).
        if (running && !m_loginUserGbk.empty()) {
            dialog.SetSessionLogin(m_loginUserGbk, m_loginPasswordGbk);
        } else if (!refusal.empty()) {
            std::string user, password;
            ReadLogin(user, password);
            password.assign(password.size(), '\0');
            dialog.SetSessionLogin(user, std::string());  // the refused password is not offered
            dialog.SetNotice(QString::fromUtf8(refusal.c_str()));
        }
        const int result = dialog.exec();
        if (result == TClientRight::mrCancel && !running)
            return false;  // quit
        connected = result == TClientRight::mrOk && m_requestClient && m_requestClient->IsAsync();
    }
    if (!connected) {
        // A client left behind by an unfinished connect (its registry or its start failed) is dropped;
        // a working connection stays as it is (Esc or offline browsing in a running session).
        if (m_requestClient && !m_requestClient->IsAsync())
            DropRequestClient(true);
        if (!running)
            BuildOfflineRegistry();
        applyNewTables();
        if (!m_requestClient)
            SetNetworkHint(QStringLiteral("未联机"));
        return true;  // offline browsing
    }
    m_loggedIn = true;
    m_reconnectRefused = false;
    Panel5->setToolTip(QString());
    SetNetworkHint(QStringLiteral("已联机"));
    if (running) {
        StartPushClient();
        applyNewTables();
        if (m_requestClient) {
            if (TNewsIndex* news = firstLogin ? NewsIndex() : nullptr)
                news->SetUpdatePending(true);
            m_requestClient->RequestNewsIndex(0, 0);
            if (firstLogin)
                m_requestClient->RequestSystemMessages();
        }
        UpdatePushList(false);
    }
    return true;
}

void TMFrame::DropRequestClient(bool close)
{
    market::SetMarketRequests(nullptr);
    if (m_pushClient)
        m_pushClient->SetRequestClient(nullptr);  // it asks the request client on slow-network notices
    if (close)
        m_requestClient->Close();
    m_requestClient.reset();
}

void TMFrame::BuildOfflineRegistry()
{
    if (m_registry)
        return;
    m_registry = std::make_unique<TDataIO>(m_hwnd);
    RegistryBuilt();
    // Without market information there is nothing to browse (a market without its code table has
    // said so while loading).
    // A failed log-in says first what went wrong.
    if (m_registry->MarketCount() == 0) {
        const std::string text =
            m_lastConnectError.empty() ? std::string(kNoOfflineData) : m_lastConnectError + "\n" + kNoOfflineData;
        MessageBox(m_hwnd, text.c_str(), "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    }
}

bool TMFrame::ConnectWithoutAsking(bool running, std::string* refusal)
{
    std::string user, password;
    ReadLogin(user, password);
    m_refusalOut = refusal;
    const int result = ConnectMainServer(m_hwnd, running, true, false, user, password);
    m_refusalOut = nullptr;
    password.assign(password.size(), '\0');
    return result == 0 && StartRealData(m_hwnd, running);
}

std::unique_ptr<TNormalClnt> TMFrame::NewRequestClient(const std::string& userGbk, const std::string& passwordGbk)
{
    // A password change still unconfirmed belongs to the connection that sent it.
    std::fill(m_pendingPasswordGbk.begin(), m_pendingPasswordGbk.end(), '\0');
    m_pendingPasswordGbk.clear();
    if (m_requestClient)
        DropRequestClient(true);
    std::unique_ptr<TNormalClnt> client(new (std::nothrow) TNormalClnt());
    if (!client) {
        MessageBox(m_hwnd, "内存不足，无法连接服务器。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return nullptr;
    }
    client->SetMainWindow(m_hwnd);
    client->SetNewsIndex(NewsIndex());
    client->SetLogin(userGbk.c_str(), passwordGbk.c_str());
    return client;
}

int TMFrame::ConnectMainServer(HWND dialog, bool skipInit, bool downloadMarketInfo, bool useCachedRecord,
                               const std::string& userGbk, const std::string& passwordGbk)
{
    std::unique_ptr<TNormalClnt> client = NewRequestClient(userGbk, passwordGbk);
    if (!client)
        return 3;
    const int result = client->ConnectQuoteServer(dialog, useCachedRecord);
    return FinishMainServer(std::move(client), result, dialog, skipInit, downloadMarketInfo, userGbk, passwordGbk);
}

int TMFrame::FinishMainServer(std::unique_ptr<TNormalClnt> client, int result, HWND dialog, bool skipInit,
                              bool downloadMarketInfo, const std::string& userGbk, const std::string& passwordGbk)
{
    const bool ownDialog = dialog == m_hwnd;
    if (result != 0) {
        if (!ownDialog)
            SendMessage(dialog, kMsgMarketLoadFailed, 0, result);
        if (result == kLoginRefused && m_refusalOut)
            *m_refusalOut = client->ErrorText()[0] ? client->ErrorText() : kLoginRefusedText;
        else if (result != 1 && result != 2 && !m_quietConnect)
            MessageBox(m_hwnd, client->ErrorText(), "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        m_lastConnectError = client->ErrorText();
        return result;
    }
    if (!skipInit)
        client->CheckVersion(dialog);
    // A session that browsed without any market information needs it now whatever the dialog says.
    const bool noMarkets = !m_marketsOnline && m_registry && m_registry->MarketCount() == 0;
    if ((downloadMarketInfo || noMarkets) && client->DownloadMarketInfo() != 0) {
        if (!m_quietConnect)
            MessageBox(m_hwnd, "网络故障，下载市场信息失败。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return 3;
    }
    m_lastConnectError.clear();
    const TDsInfo& record = client->ServerRecord();
    m_rights.Fill(record.bytes + kRightsOffset, TUserRights::kMarketBytes + TUserRights::kFeatureBytes);
    m_requestClient = std::move(client);
    market::SetMarketRequests(m_requestClient.get());
    std::string user = userGbk;
    std::string password = passwordGbk;  // the arguments may be the kept login itself
    std::fill(m_loginPasswordGbk.begin(), m_loginPasswordGbk.end(), '\0');
    m_loginUserGbk = std::move(user);
    m_loginPasswordGbk = std::move(password);
    return 0;
}

bool TMFrame::NeedsRegistry(bool skipInit) const { return !skipInit || (!m_marketsOnline && m_registry); }

void TMFrame::FinishConnect(HWND dialog, bool skipInit, std::function<void(bool)> done)
{
    if (!NeedsRegistry(skipInit) || !m_requestClient) {
        done(StartRealData(dialog, skipInit));
        return;
    }
    // The stores are built on a worker while the dialog shows its progress; the request client,
    // still blocking, downloads the code tables there and nothing here uses it meanwhile.
    const bool started = m_registryBuilder.Start(dialog, this, [this, skipInit, done] {
        const bool ok = AdoptRegistry(m_registryBuilder.Take(), skipInit) && StartClients();
        done(ok);
    });
    if (!started)
        done(false);
}

bool TMFrame::StartRealData(HWND dialog, bool skipInit)
{
    if (NeedsRegistry(skipInit)) {
        std::unique_ptr<TDataIO> registry(new (std::nothrow) TDataIO(dialog));
        if (!AdoptRegistry(std::move(registry), skipInit))
            return false;
    }
    return StartClients();
}

bool TMFrame::AdoptRegistry(std::unique_ptr<TDataIO> registry, bool skipInit)
{
    // A start-up's first registry, or, for a running session that browsed the cache, stores built
    // again from the server's market information and code tables (downloaded while the client is
    // still blocking) in place of the cache's.
    if (blocks::MarketDirectory() == m_directory.get())
        blocks::SetMarketDirectory(nullptr);
    m_directory.reset();
    CDataAgent::SetSource(nullptr);
    m_agentSource.reset();
    const bool built = registry != nullptr;
    if (built) {
        m_registry = std::move(registry);
        m_registry->PublishTimeZones();
    }
    if (m_registry)
        RegistryBuilt();
    if (!built || m_registry->Status() < 0 || !m_requestClient) {
        if (!skipInit || !m_quietConnect)
            MessageBox(m_hwnd, "初始化数据失败。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return false;
    }
    m_marketsOnline = true;
    if (skipInit)
        m_marketsReloaded = true;
    return true;
}

bool TMFrame::StartClients()
{
    if (!m_requestClient)
        return false;
    DropPushClient();
    m_pushClient.reset(new (std::nothrow) TRealDataClnt());
    if (!m_pushClient) {
        MessageBox(m_hwnd, "内存不足，无法取得即时数据。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
    } else {
        m_pushClient->SetMainWindow(m_hwnd);
        m_pushClient->SetRequestClient(m_requestClient.get());
    }
    return m_requestClient->StartAsync();
}

void TMFrame::RegistryBuilt()
{
    m_directory = std::make_unique<TRegistryDirectory>(m_registry.get());
    blocks::SetMarketDirectory(m_directory.get());
    m_agentSource = std::make_unique<market::RegistryAgentSource>(m_registry.get());
    CDataAgent::SetSource(m_agentSource.get());
}

void TMFrame::UpdatePushList(bool onlyNew)
{
    if (!m_pushClient || !m_pushClient->IsOpen())
        return;
    push_list::PushSources sources;
    if (const TTradeEngine* engine = trading::ProgramEngine())
        for (const InvestorPosition_Lite& p : engine->Positions())
            sources.positions.push_back(STKMS{p.stock.market, p.stock.index});
    for (const ConditionOrder& c : m_conditionOrders)
        sources.conditionalOrders.push_back(STKMS{c.market, c.index});
    sources.alarmEngine = m_alarm != nullptr;
    if (m_alarm)
        for (const AlarmData& a : m_alarm->Alarms())
            sources.alarms.push_back(push_list::AlarmSource{ToStkms(a.stock), a.triggerFlags});
    if (m_pageHost) {
        const std::vector<TMultiViewChild*>& panes = m_pageHost->Panes();
        for (auto it = panes.rbegin(); it != panes.rend(); ++it) {
            TMultiViewChild* pane = *it;
            push_list::PaneSource source;
            source.kind = pane->Kind();
            source.key = ToStkms(pane->Attr().Key());
            const REALREC* real = QuoteRecord(pane->Attr().Key());
            source.snapshotMissing = real && real->reference == 0 && real->last == 0;
            source.collectVisible = [pane](EArray<STKMS>* list) { pane->CollectVisibleStocks(list); };
            if (auto* report = dynamic_cast<TReport*>(pane))
                source.collectRows = [report](EArray<STKMS>* list) { report->CollectVisibleRows(list); };
            sources.panes.push_back(std::move(source));
        }
    }
    sources.marketIndex0 = m_indexSnapshot[0].index;
    sources.marketIndex1 = m_indexSnapshot[1].index;
    sources.stripVisible = DrawGrid1->isVisible();
    sources.stripCells = DrawGrid1->CellCount();
    sources.stripItems = DrawGrid1->VisibleItems();

    push_list::PushLists lists;
    push_list::BuildPushLists(sources, [this](const STKMS& key) {
        return HasMarketRight(key.market, FromStkms(key).Class());
    }, lists);
    const push_list::SubscribeOrder order =
        push_list::DiffSubscription(lists.push, m_pushClient->SubscribedKeys(), m_pushClient->SubscribedCount(),
                                    m_pushClient->HasSubscription(), onlyNew);
    if (order.send)
        m_pushClient->Subscribe(lists.push.GetData(), order.sendCount, 0, 1);
    if (m_requestClient && m_requestClient->IsAsync() && lists.snapshot.GetCount() > 0)
        m_requestClient->RequestStockList(reinterpret_cast<const uint8_t*>(lists.snapshot.GetData()),
                                          lists.snapshot.GetCount());
}
