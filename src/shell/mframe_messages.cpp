/*
 * Carries the main frame's run-time work: window messages go to a router, whose quote chain and
 * replies come back to handlers here, while a timer drives the connection state, clock,
 * heartbeats, reconnecting and periodic notices. Pushed quotes are drained in batches, and
 * handlers look up the stored record through QuoteRecord before passing it to stops, alarms, data
 * agents and the strip. Replies end as reloads or notices to the panes of the current page,
 * usually walked last to first. The request and push clients may be null at many points, so
 * handlers test them before use. Reconnecting is split in two: the log-in runs on a worker, and
 * the rest is finished back in the frame.
 */
#include "shell/mframe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

#include "alarms/alarm.h"
#include "alarms/ui/alarm_ui.h"
#include "chart/draw_view.h"
#include "chart/tech_form.h"
#include "core/packed_time.h"
#include "core/util_data.h"
#include "info/info_link_dlg.h"
#include "info/msg_form.h"
#include "info/qq_msg_dlg.h"
#include "info/sys_msg_dlg.h"
#include "info/text_form.h"
#include "info/zq_note.h"
#include "market/block_group.h"
#include "shell/sel_stock_dlg.h"
#include "market/data_agent.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"
#include "market/normal_clnt.h"
#include "market/real_data_clnt.h"
#include "market/reply_handler_quotes.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/tick.h"
#include "platform/system_time.h"
#include "platform/text.h"
#include "shell/frame_close.h"
#include "shell/notify_panes.h"
#include "shell/quote_strip.h"
#include "shell/refresh_times.h"
#include "shell/version_notice.h"
#include "tradepanel/trade_panel.h"
#include "trading/trading_engine.h"
#include "trend/rend_form.h"
#include "views/child_view.h"
#include "views/multi_view_main.h"
#include "views/report.h"

namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr int kNotifyPeriodic = 8;  // Notify code of the timer's periodic notices
constexpr int kNotifyDeferredPass = 3;  // its value for the charts' deferred indicator pass
constexpr int kNoticeFontPixels = 15;

// Null when the pane is of another type, so callers use the result both as the type test and as
// the typed pointer.
template <class View>
View* ViewOf(TMultiViewChild* pane)
{
    return dynamic_cast<View*>(pane);
}

}  // namespace

namespace frame {
// A news notice of column id reaches a news pane whose filter is 0 or id / 2.
bool NoticeReachesFilter(uint32_t filter, uint32_t id) { return filter == 0 || filter == id / 2; }
}  // namespace frame

// Timer messages end here, whatever their id, and do not reach the router. The router gives an
// empty result for a message it does not handle, and that also becomes 0.
LRESULT TMFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER) {
        if (wParam == kTimer1)
            OnTimer1();
        return 0;
    }
    if (const auto result = m_router.Dispatch(msg, wParam, lParam, CurrentMessagePayload()))
        return *result;
    return 0;  // the inherited window procedure: nothing more to do here
}

void TMFrame::OnTimer1()
{
    // The counter is raised before use, so the first tick is number 1. The duties of a tick follow
    // from this count, not from elapsed time.
    const frame_close::TimerDuties duties = frame_close::DutiesOfTick(++m_timerTicks);
    if (duties.status) {
        const DWORD now = GetTickCount();
        // Without a push client the last quote counts as now, so the silence passed on below is 0
        // ms and only the missing client decides the state.
        const DWORD last = m_pushClient ? m_pushClient->LastQuote() : now;
        // Closed when the markets are known and none of them trades now.
        bool anyMarket = false, anyTrading = false;
        // Stops at the first market that trades, since one is enough. Stores that are missing or
        // empty do not count as known markets.
        for (int m = 0; m < market::kMaxMarkets && !anyTrading; ++m) {
            const TMarketData* store = market::StoreAt(m);
            if (store && store->Count() > 0) {
                anyMarket = true;
                anyTrading = store->IsTradingNow();
            }
        }
        // The last argument is true when something trades or when no market is loaded yet. Before
        // the tables arrive the hours are unknown, and that must not read as closed.
        const auto state = frame_close::WithMarketHours(
            frame_close::ConnectionState(m_requestClient != nullptr, m_pushClient != nullptr, uint32_t(now - last),
                                         m_pushClient && m_pushClient->SubscribedCount() > 0),
            anyTrading || !anyMarket);
        const QString text = QString::fromUtf8(frame_close::NetStateText(state));
        if (Panel5->text() != text)
            SetNetworkHint(text);
    }
    // Zero means no server time has been set yet, so the clock stays as it is. Otherwise whole
    // minutes of local ticks are added: 150000 ms after the last server time, 150000 / 60000 gives
    // 2, and the clock shows two minutes more.
    if (duties.status && m_serverMinutes != 0) {
        // Without fresh server time (offline, or a quiet stream) the clock runs on from the last one.
        ShowClock(m_serverMinutes + (GetTickCount() - m_serverClockTick) / 60000u);
    }
    if (duties.heartbeat) {
        if (m_requestClient && m_requestClient->IsAsync())
            m_requestClient->SendHeartbeat();
        if (m_pushClient && m_pushClient->IsOpen())
            m_pushClient->SendHeartbeat();
    }
    // Reconnect checks its own conditions and returns at once when there is nothing to do, so it
    // needs no guard here.
    if (duties.reconnect)
        Reconnect();
    // The views' periodic notices (Notify 8): 1 restarts the rankings and re-sorts the tables
    // sorted by the server, 2 refreshes the quick-change column.
    if (PeriodDue(m_timerTicks, RefreshTimes().sortTime))
        NotifyAllViews(kNotifyPeriodic, STKPTR::None(), 1, nullptr);
    if (PeriodDue(m_timerTicks, RefreshTimes().refreshTime))
        NotifyAllViews(kNotifyPeriodic, STKPTR::None(), 2, nullptr);
    // 3: the charts' deferred indicator pass, once a second.
    NotifyAllViews(kNotifyPeriodic, STKPTR::None(), kNotifyDeferredPass, nullptr);
}

void TMFrame::Reconnect()
{
    // Only a session that was logged in and lost its request client; never while a box or dialog
    // (the reconnect question of 2527, the connect dialog) is open, and no more once the server
    // refused this log-in (the connect command asks for another one). The log-in runs on a worker
    // thread: the window keeps painting however slowly the server answers.
    if (!m_loggedIn || m_requestClient || m_loginUserGbk.empty() || m_reconnectRefused ||
        m_reconnectLogin.Running() || QApplication::activeModalWidget())
        return;
    std::unique_ptr<TNormalClnt> client = NewRequestClient(m_loginUserGbk, m_loginPasswordGbk);
    // The new client stays inside m_reconnectLogin until ReconnectLoggedIn takes it.
    // m_requestClient is still null during that time, so the Running() test above is what keeps a
    // second log-in from starting.
    if (client)
        m_reconnectLogin.Start(std::move(client), this, [this] { ReconnectLoggedIn(); });
}

// Second half of Reconnect, run when the worker's log-in has ended. Conditions are tested again
// because the connection and the log-in state may have changed while the worker ran.
void TMFrame::ReconnectLoggedIn()
{
    // Starts as a failure; only 0 means logged in.
    int result = 1;
    std::unique_ptr<TNormalClnt> client = m_reconnectLogin.Take(result);
    // The connect dialog may have connected meanwhile: its connection stays.
    if (!client || m_requestClient || !m_loggedIn)
        return;
    if (result == 0)
        reply::ClearQuoteFresh();
    // Working copies: the password copy is overwritten below, while the members keep the log-in
    // for a later attempt by Reconnect.
    std::string user = m_loginUserGbk;
    std::string password = m_loginPasswordGbk;
    // Raised just around the two connect steps. A return added between here and the reset below
    // would leave later connects quiet as well.
    m_quietConnect = true;
    result = FinishMainServer(std::move(client), result, m_hwnd, true, false, user, password);
    // StartRealData runs only if the log-in succeeded; both must succeed for the session to count
    // as connected.
    const bool connected = result == 0 && StartRealData(m_hwnd, true);
    m_quietConnect = false;
    std::fill(password.begin(), password.end(), '\0');
    // Handled before the return for a failed connect, because a refusal is one of those failures.
    // The flag makes Reconnect return early from now on, and the tool tip tells the user why.
    if (result == kLoginRefused) {
        m_reconnectRefused = true;
        Panel5->setToolTip(QStringLiteral("服务器拒绝了重新登录，已停止自动重连。请点击“连接服务器”。"));
    }
    if (!connected)
        return;
    SetNetworkHint(QStringLiteral("已联机"));
    StartPushClient();
    if (m_requestClient)
        m_requestClient->RequestNewsIndex(0, 0);
    UpdatePushList(false);
}

void TMFrame::NotifyAllViews(int code, STKPTR stock, int param, const void* data)
{
    // The quote strip is no pane of the page, so its reply is matched here by request id. This
    // stands before the page test so that the strip refills even when there is no page.
    if (code == 10 && DrawGrid1->isVisible() && DrawGrid1->WaitId() == param)
        RefillStrip();
    if (!m_pageHost)
        return;
    frame::NotifyPanes(m_pageHost->Panes(), code, stock, param, data);
}

// Returns a copy of the pane list in reverse order, empty without a page. Loops over it are not
// disturbed when the page's own list changes, but a loop body must not delete a pane that is still
// to be visited.
std::vector<TMultiViewChild*> TMFrame::PanesLastFirst() const
{
    std::vector<TMultiViewChild*> panes;
    if (m_pageHost)
        panes.assign(m_pageHost->Panes().rbegin(), m_pageHost->Panes().rend());
    return panes;
}

// Gives a pointer into the store's record array, not a copy, so it should not be kept once the
// tables can be reloaded. Null means the market has no store or records, or the index is outside
// the count: with 100 records, 0 to 99 are accepted.
const REALREC* TMFrame::QuoteRecord(STKPTR stock) const
{
    TMarketData* store = market::StoreAt(stock.market);
    if (!store || !store->Real() || stock.index >= uint16_t(store->Count()))
        return nullptr;
    return store->Real() + stock.index;
}

// ---- IFrameRoutes ----

RECT TMFrame::WorkArea()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect r = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // QRect's right() and bottom() name the last pixel inside, while RECT's edges lie one past it.
    // For the fallback of 1280 by 800 they are 1279 and 799, so adding 1 gives 1280 and 800.
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void TMFrame::ShowViewRecord(const VIEW_ATTR_12& record)
{
    if (!m_pageHost || m_pageHost->ShowInstrument(&record, true))
        return;  // no page, or a linked chart of the page took the record
    TMultiViewChild* active = m_pageHost->ActivePane();
    if (!active)
        return;
    // No linked chart took the record, so a view for it is created at the active pane's node.
    TMultiViewChild* view = m_pageHost->CreateView(active->Node(), &record, true);
    // Only intraday views go on to the tick mode setting. A TRendForm reports its mode directly
    // and another class shows it in its view flags; in both cases the switch is thrown only when
    // the mode differs from TickFirst(), as throwing it regardless would undo a correct mode.
    if (!view || record.kind != kViewTrend)
        return;
    // The new intraday chart follows "闪电图优先(&T)".
    if (auto* trend = ViewOf<TRendForm>(view); trend && trend->TickMode() != TickFirst())
        trend->N16Click(nullptr);
    else if (!trend && ((view->Attr().viewFlags & kViewFlagTickMode) != 0) != TickFirst())
        view->ToggleTickMode();
}

// The server minutes and the local tick are stored as a pair: OnTimer1 runs the clock on from
// them, so one must not be changed without the other.
void TMFrame::SetServerClock(uint32_t minutes)
{
    m_serverMinutes = minutes;
    m_serverClockTick = GetTickCount();
    ShowClock(minutes);
    CheckTradingDays(minutes);
}

// Looks for classes whose trading day has moved on and clears their old data. The store's class
// and the agents of that market and class are reset together, so charts do not keep series of the
// day before.
void TMFrame::CheckTradingDays(uint32_t serverMinutes)
{
    bool began = false;
    for (int m = 0; m < market::kMaxMarkets; ++m) {
        TMarketData* store = market::StoreAt(m);
        if (!store)
            continue;
        // The store's clock is brought up to date before its classes are tested.
        store->UpdateClock();
        for (int cls = 0; cls < store->ClassCount(); ++cls)
            if (m_tradingDays.Advance(serverMinutes, m, cls, store->Info().hourOffset, store->Info().classes[cls])) {
                store->ResetClass(cls);
                CDataAgent::ResetMarket(uint8_t(m), uint8_t(cls));
                began = true;
            }
    }
    // The push list is updated once after the loops, however many classes began a new day.
    if (began)
        UpdatePushList(false);
}

void TMFrame::ShowClock(uint32_t minutes)
{
    // The minutes count from the Unix epoch in UTC and are shown at a fixed offset of eight hours,
    // whatever time zone the computer uses. A value of 90 is 01:30 UTC and shows as 09:30.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(minutes) * 60, Qt::OffsetFromUTC, 8 * 3600);
    const QString text = t.toString(QStringLiteral("hh:mm"));
    // The timer calls this far more often than the minute changes; comparing first avoids needless
    // repaints.
    if (Panel6->text() != text) {
        Panel6->setText(text);
        Panel6->update();
    }
}

void TMFrame::ResetAlarmTriggers()
{
    if (m_alarm)
        m_alarm->ClearTriggered();
}

// Looks up the stored record for the overload that does the check. The quote passed on is null
// when the store does not hold the instrument.
void TMFrame::CheckStopOrders(const QuoteUpdate& update) { CheckStopOrders(update.stock, QuoteRecord(update.stock)); }

// Runs the waiting quotes through the router's quote chain. One call need not empty the queue,
// which is why DropPushClient repeats it.
void TMFrame::DrainQuoteBatch(TFrameRouter& router)
{
    if (!m_pushClient)
        return;
    m_pushClient->DrainQuotes([&router](const uint8_t* record) {
        QuoteUpdate update;
        // The record arrives as plain bytes with no promise of alignment, so it is copied into a
        // real QuoteUpdate instead of being cast.
        std::memcpy(&update, record, sizeof update);
        router.RunQuoteChain(update);
    });
}

void TMFrame::RefreshOrderPrice(const QuoteUpdate& update)
{
    if (!m_tradePanel || !(m_tradePanel->CurrentInstrument() == update.stock))
        return;
    // rfind with position 0 can match only at the start, so this is a prefix test. In this mode a
    // price box that does not begin with 当前价 is left as it is, and a price the user typed is not
    // overwritten.
    if (m_tradePanel->FollowsCurrentPriceOnly() && m_tradePanel->PriceBoxText().rfind("当前价", 0) != 0)
        return;
    m_tradePanel->RefreshOrderPrice(QuoteRecord(update.stock));
}

void TMFrame::CheckAlarms(const QuoteUpdate& update)
{
    if (AlarmSwitch->isChecked() && m_alarm)
        m_alarm->CheckQuote(update.stock, QuoteRecord(update.stock));
}

void TMFrame::AgentsTakeUpdate(const QuoteUpdate& update)
{
    // Quotes without a stored record are skipped. An update whose own time is 0 is stamped with
    // the server clock instead.
    if (const REALREC* real = QuoteRecord(update.stock))
        CDataAgent::DispatchQuote(update.stock, *real, update.Time() ? update.Time() : market::ServerClock());
}

void TMFrame::UpdateIndexSnapshot(const QuoteUpdate& update)
{
    for (int i = 0; i < 2; ++i) {
        IndexSnapshot& s = m_indexSnapshot[i];
        // Slot 0 belongs to market 0 and slot 1 to market 1. The sign test must come before the
        // cast: an unset index of -1 would turn into 65535 and could match a real instrument
        // index.
        if (update.stock.market != i || s.index < 0 || update.stock.index != uint16_t(s.index))
            continue;
        const REALREC* real = QuoteRecord(update.stock);
        if (!real)
            return;
        s.values[0] = real->last;
        s.values[1] = real->reference;
        s.values[2] = uint32_t(real->amountOrInterest);
        Panel2->update();
        return;
    }
}

void TMFrame::UpdateStripCell(const QuoteUpdate& update)
{
    if (DrawGrid1->isVisible())
        DrawGrid1->UpdateCell(update.stock);
}

void TMFrame::RebuildPushList() { UpdatePushList(true); }

void TMFrame::ForwardToKLinePanes(UINT msg, WPARAM w, LPARAM l)
{
    // SendMessage returns only after the pane has handled the message, so the panes are done when
    // this method returns.
    for (TMultiViewChild* pane : PanesLastFirst())
        if (pane->Kind() == kViewKLine)
            SendMessage(pane->Handle(), msg, w, l);
}

void TMFrame::ReloadTheme()
{
    // Colours and fonts are read first, then the shared view fonts are rebuilt, and only then do
    // the panes apply them. In another order the panes would draw with the old theme.
    if (TUtilData* data = UtilData()) {
        data->ReadColors(data->LastTheme());
        data->ReadFonts(data->LastTheme());
    }
    TChildView::RebuildViewFonts();
    for (TMultiViewChild* pane : PanesLastFirst())
        pane->ApplyColors();
    if (TInfoLinkDlg* links = InfoLinkDialog())
        links->ApplyColours();
    Panel3->update();
    if (m_pageHost)
        m_pageHost->update();
    DrawGrid1->SetBackground(m_skin[0]);
    DrawGrid1->Layout();
    // Filling the strip again may change what it shows, so the push list is rebuilt after it.
    DrawGrid1->Fill(m_stripBlock);
    RebuildPushList();
}

void TMFrame::ApplyZoomLevel()
{
    // A setting file without the key gives level 16.
    const int level = int(GetPrivateProfileInt("PARAMETER", "ZoomLevel", 16, UserSettingFile()));
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* chart = ViewOf<TTechForm>(pane))
            chart->SetZoomLevel(level);
}

void TMFrame::RecolourKLinePanes()
{
    for (TMultiViewChild* pane : PanesLastFirst())
        if (pane->Kind() == kViewKLine)
            pane->ApplyColors();
}

void TMFrame::TradingButtonClick()
{
    m_tradePanel->ToolButton17Click(ToolButton17->isChecked());
    // Visibility follows what the panel reports after the click, not the button's state, so the
    // two stay in step if the panel did not open.
    Panel7->setVisible(m_tradePanel->IsOpen());
}

void TMFrame::SendNextRequest()
{
    if (m_requestClient)
        m_requestClient->Queue().Pump();
}

void TMFrame::ShowOfflineHint() { SetNetworkHint(QStringLiteral("未联机")); }

bool TMFrame::AskReconnect()
{
    return MessageBox(m_hwnd, "网络故障，与服务器的连接已断开。是否重新连接？  ", "错误",
                      MB_YESNO | MB_ICONERROR | MB_TOPMOST) == IDYES;
}

void TMFrame::Connect() { ConnectCommand(); }

// 0 stands for the request client and 1 for the push client. The IsOpen test ignores a late notice
// about an old connection when an open client has already taken its place.
void TMFrame::ClientClosed(int which)
{
    if (which == 0 && m_requestClient && !m_requestClient->IsOpen()) {
        DropRequestClient(false);
        ShowOfflineHint();
    } else if (which == 1 && m_pushClient && !m_pushClient->IsOpen()) {
        DropPushClient();
    }
}

void TMFrame::DropPushClient()
{
    if (!m_pushClient)
        return;
    // Closed before draining: the loop below ends only when no quotes wait, so it relies on the
    // closed client adding no more.
    m_pushClient->Close();
    // Quotes already in the store still go through the quote chain (stops, alarms) before it goes.
    while (m_pushClient->QuotesWaiting() > 0)
        DrainQuoteBatch(m_router);
    m_pushClient.reset();
}

void TMFrame::ShowTriggeredAlarms()
{
    if (m_alarmUi)
        m_alarmUi->ShowTriggered();
}

void TMFrame::MessengerToFront()
{
    // The messenger program is not part of this build: no window handle is ever kept (see 2564).
}

void TMFrame::ShowServerText()
{
    // Runs before the client test, so a changed password is adopted even if the connection has
    // gone.
    AdoptChangedPassword();
    if (!m_requestClient)
        return;
    const std::string textGbk = Utf8ToGbk(m_requestClient->NoticeText());
    // One dialog serves later texts too: it gets the new text and is shown again.
    if (m_serverText)
        m_serverText->SetText(textGbk);
    else
        m_serverText.reset(TSysMsgDlg::FromText(this, textGbk, "提示"));
    m_serverText->Show();
}

void TMFrame::ShowNewsNotice(uint32_t id, uint32_t stamp, std::string_view textGbk)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kNoticeFontPixels);
    // The width is measured once in the notice font and stored beside the text. A change of font
    // or size where notices are drawn has to be made here too.
    const int width = QFontMetrics(font).horizontalAdvance(GbkToQString(textGbk));
    m_notices.push_back(Notice{width, std::string(textGbk)});
    char head[40];
    // Month and hour are padded with blanks, day and minute with zeros, so the lines align in the
    // list: 3 May, 9:05 gives "   5/03  9:05 ".
    std::snprintf(head, sizeof head, "  %2u/%02u %2u:%02u ", PackedMonth(stamp), PackedDay(stamp), PackedHour(stamp),
                  PackedMinute(stamp));
    const std::string line = std::string(head) + std::string(textGbk);
    // Halving the id drops the remainder, so a pane with filter 3 gets ids 6 and 7, and one with
    // filter 0 gets them all.
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* news = ViewOf<TMsgForm>(pane); news && frame::NoticeReachesFilter(news->NewsFilter(), id))
            news->AddNoticeLine(line);
}

void TMFrame::NotifyLinkedCharts(LPARAM senderPane)
{
    // The pointer came through a message and its pane may have been destroyed since. It may only
    // be compared until HasPane has found it on the page.
    auto* sender = reinterpret_cast<TMultiViewChild*>(senderPane);
    if (!m_pageHost || !m_pageHost->HasPane(sender))
        return;  // not a pane of this page (or gone)
    const STKPTR stock = sender->Attr().Key();
    const int block = int(sender->Attr().blockId);
    // The sender is left out because it already shows the instrument. Only linked intraday and
    // K-line panes follow it.
    for (TMultiViewChild* pane : PanesLastFirst())
        if (pane != sender && pane->IsLinked() && (pane->Kind() == kViewTrend || pane->Kind() == kViewKLine))
            pane->Notify(1, stock, block, nullptr);
}

void TMFrame::TradeReply(WPARAM kind, LPARAM block) { OnTradeReply(kind, block); }

void TMFrame::FocusLeft(LPARAM)
{
    // The log-in key pad hides once the focus left the password box and the pad.
    m_tradePanel->OwnerDrawPanel1Exit();
}

void TMFrame::RefillStrip()
{
    // No reply matches -1, because StripReply compares with a 16-bit id widened to int, which lies
    // between 0 and 65535. A repeated reply therefore does not refill the strip again.
    DrawGrid1->SetWaitId(-1);
    DrawGrid1->Fill(m_stripBlock);
    RebuildPushList();
}

void TMFrame::StripReply(uint16_t requestId)
{
    if (DrawGrid1->WaitId() == int(requestId))
        RefillStrip();
    // Posted, not sent: the report panes handle the reply after this method has returned. They are
    // told even when the strip was not waiting for this id.
    for (TMultiViewChild* pane : PanesLastFirst())
        if (pane->Kind() == kViewReport)
            PostMessage(pane->Handle(), frame::kMsgStripReply, requestId, 0);
}

void TMFrame::RefreshKLinePanes()
{
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* chart = ViewOf<TTechForm>(pane))
            chart->RecalcAndRedraw();
}

// Brings everything that depends on the market tables up to date after they were loaded. The order
// matters: records and blocks first, then the panes that look things up in them, and last the
// strip, the sector menu and the push list.
void TMFrame::MarketTablesLoaded()
{
    const std::string file = UserSettingFile();
    // The strip's block is saved by name before the blocks are reloaded, because the pointer held
    // in m_stripBlock may not outlive the reload. TakeStripBlock gets the same file further down.
    if (DrawGrid1->isVisible() && m_stripBlock)
        WritePrivateProfileString("Parameter", "QuoteBlock", m_stripBlock->name, file);
    if (m_alarm)
        m_alarm->Reload();
    ResetRealRecords();
    if (m_blocks)
        m_blocks->Reload();
    // An open instrument picker lists the blocks just rebuilt (it held the old ones).
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* picker = qobject_cast<TSelStockDlg*>(window))
            picker->FillLists(picker->ListBox2->currentRow());
    LookUpIndexInstruments();
    // Writing a pane's own key back is not idle: SetKey runs again, now with the new tables in
    // place.
    for (TMultiViewChild* pane : PanesLastFirst())
        pane->Attr().SetKey(pane->Attr().Key());
    // Quote tables opened before the markets their page names existed take those tabs now.
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* table = ViewOf<TReport>(pane))
            table->MarketBlocksArrived();
    // Intraday charts opened before the connection ask for the day's trades now.
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* trend = ViewOf<TRendForm>(pane))
            trend->RebuildData();
    // Must come after the blocks were reloaded and before Fill, which would otherwise be given the
    // old block.
    TakeStripBlock(file);
    DrawGrid1->Fill(m_stripBlock);
    BuildSectorMenu();
    RebuildPushList();
}

void TMFrame::NotifyInstrument(int code, STKPTR stock, uint16_t id)
{
    for (TMultiViewChild* pane : PanesLastFirst())
        if (pane->Attr().Key() == stock)
            pane->Notify(code, stock, id, nullptr);
}

void TMFrame::AgentsTakeReply(int code, STKPTR stock, uint16_t)
{
    // The reply has been merged into the cache: the agents of its series rebuild and tell their charts.
    switch (code) {
    case 10:
        CDataAgent::DispatchUpdate(stock, CDataAgent::kTrades, 0, CDataAgent::kRebuilt);
        break;
    case 11:
        CDataAgent::DispatchUpdate(stock, CDataAgent::kTickDetails, 0, CDataAgent::kRebuilt);
        break;
    case 20:
        CDataAgent::DispatchUpdate(stock, CDataAgent::kTicks, 0, CDataAgent::kRebuilt);
        break;
    case 12:
        // The message does not name the bar file: every bar series of the instrument rebuilds.
        CDataAgent::DispatchUpdate(stock, CDataAgent::kDayBars, 0, CDataAgent::kRebuilt);
        // The third argument is the bar length in minutes, used by minute bars alone; the other
        // series pass 0. One reply of code 12 thus leads to four dispatches: day bars and the 1, 5
        // and 60 minute bars.
        for (const uint32_t n : {1u, 5u, 60u})
            CDataAgent::DispatchUpdate(stock, CDataAgent::kMinuteBars, n, CDataAgent::kRebuilt);
        break;
    default:
        break;
    }
}

void TMFrame::ReloadNewsPanes()
{
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* news = ViewOf<TMsgForm>(pane)) {
            // The list is loaded first, since the selection needs an item to act on.
            news->ShowInfoFile();
            news->SelectCurrentItem();
        }
}

void TMFrame::ReloadNotesPanes()
{
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* notes = ViewOf<TZQNote>(pane))
            notes->LoadNoteList();
}

void TMFrame::ReloadF10Panes(STKPTR stock)
{
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* text = ViewOf<TTextForm>(pane); text && text->Attr().Key() == stock)
            text->LoadSection();
}

void TMFrame::ReloadInfoLinks(int code)
{
    TInfoLinkDlg* links = InfoLinkDialog();
    // Code 41 redraws only the text, which keeps the user's place in the list. Other codes fill
    // the list anew.
    if (links && code == 41)
        links->ReshowText();  // a text arrived: the list stays as it is
    else if (links)
        links->FillList();
}

void TMFrame::RepaintChartPanes(STKPTR stock)
{
    for (TMultiViewChild* pane : PanesLastFirst())
        if (auto* chart = ViewOf<TDrawView>(pane); chart && chart->Attr().Key() == stock)
            chart->RepaintChartArea();
}

void TMFrame::VersionNotice()
{
    SYSTEMTIME today {};
    GetLocalTime(&today);
    std::string error;
    // RunVersionNotice leaves the name of a file it could not write in error. The failure is
    // reported, yet the notice found is still shown afterwards.
    const version::Notice notice =
        version::RunVersionNotice("..\\cfg\\Version.ini", ".\\update.txt", version::kProgramVersion, today, &error);
    if (!error.empty())
        MessageBox(m_hwnd, "无法写入文件 " + error + "。  ", "错误", MB_OK | MB_ICONERROR);
    // Without a notice the file name is empty, and ShowSystemMessage then only closes the message
    // shown earlier.
    ShowSystemMessage(notice == version::Notice::None ? std::string() : ".\\update.txt",
                      notice == version::Notice::None ? "" : version::NoticeTitle(notice));
}

void TMFrame::ShowSystemMessage(const std::string& file, const char* titleUtf8)
{
    // The old dialog goes before the file name is tested, so an empty name works as a plain close.
    m_sysMsg.reset();
    if (file.empty())
        return;
    m_sysMsg = std::make_unique<TSysMsgDlg>(this, file, titleUtf8);
    m_sysMsg->Show();
}

void TMFrame::PopupMessage(std::string_view textGbk)
{
    // A dialog on show is not replaced; it queues the text. One that exists but is hidden has been
    // closed, so it is dropped and a new one made.
    if (m_popup && m_popup->isVisible()) {
        m_popup->Enqueue(std::string(textGbk));  // shown when the one on show is closed
        return;
    }
    m_popup.reset();
    m_popup = std::make_unique<TQQMsgDlg>(this, std::string(textGbk));
    m_popup->SetState(0);
    m_popup->Show();
}

// ---- trading engine seams ----

void TMFrame::OnTradeReply(WPARAM kind, LPARAM block) { trading::OnTradeReply(kind, block); }

// Both the quote chain's overload and direct callers end here, and the trading engine does the
// check. The quote can be null when it comes from QuoteRecord.
void TMFrame::CheckStopOrders(STKPTR stock, const REALREC* quote) { trading::CheckStopOrders(stock, quote); }

void TMFrame::SetOrderContract(STKPTR stock) { trading::SetOrderContract(stock); }
