// The intraday chart's state, agents, notices and display switching.
#include "trend/rend_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "chart/chart_style.h"
#include "trend/big_amount.h"
#include "trend/index_class.h"
#include "core/packed_time.h"
#include "market/data_agent.h"
#include "market/market_data.h"
#include "market/market_requests.h"
#include "platform/files.h"
#include "platform/tick.h"
#include "views/multi_view_main.h"
#include "views/mvc_data.h"
#include "views/report_fields.h"
#include "views/view_colors.h"

namespace {

constexpr int kNoticeSwitch = 1;
constexpr int kNoticePageDown = 8;
constexpr int kNoticeStep = 15;
constexpr int kNoticeQuote = 17;
constexpr int kNoticeHistoryDay = 19;
constexpr int kNoticeTrendDay = 31;

struct ReloadGuard {
    uint32_t packedKey = 0xFFFFFFFFu;
    uint32_t at = 0;
};
// The single static guard is shared by all chart views, so a reload in one view also holds back
// another view on the same instrument.
ReloadGuard& LastReload()
{
    static ReloadGuard guard;
    return guard;
}

}  // namespace

namespace trend {
// Restores the initial key, so a reload made just before no longer blocks the next one.
void ResetReloadGuard() { LastReload() = ReloadGuard {}; }
}  // namespace trend

TRendForm::TRendForm(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TDrawView(host, record, std::move(layout), std::move(history), node)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    chartstyle::ReadOnce();
    // Must come before the flag handling below, which depends on m_indexClass.
    ReadInstrument();
    // Pane count from the page: 1 price only, 2 (and a stored 0) price and volume.
    uint32_t panes = Layout() ? Layout()->trendWindows : m_attr.indicatorCount;
    if (panes == 0)
        panes = 2;
    // A stored 0 has become 2 by now; another unknown count, such as 3, falls back to the price
    // pane alone.
    if (panes != 1 && panes != 2)
        panes = 1;
    m_attr.indicatorCount = panes;
    m_trend.SetPriceShare(panes == 1 ? 1.0f : 0.7f);
    m_ticks.priceShare = panes == 1 ? 1.0f : 0.7f;
    // Display flags stored with the page may come from another kind of instrument; an index class
    // has no tick data to show for them.
    if (m_indexClass)
        m_attr.viewFlags &= ~0x1Fu;
    // A page stored with the tick chart comes up in the minute chart and switches after creation.
    if (m_attr.viewFlags & kShowTick)
        m_attr.viewFlags = (m_attr.viewFlags & ~kShowTick) | kTickAfterCreate;
    // The option bit is a negative one: set, it hides the average.
    m_ticks.showAverage = (m_attr.property & kOptionNoTickAverage) == 0;

    // The menu items of the intraday chart.
    N9->setVisible(false);
    N10->setVisible(false);
    N7->setChecked(panes == 1);
    N8->setChecked(panes == 2);
    connect(N7, &QAction::triggered, this, [this] { N7Click(1); });
    connect(N8, &QAction::triggered, this, [this] { N7Click(2); });
    auto* h1 = new QMenu(QStringLiteral("历史回忆(&H)"), PopupMenu1);
    h1->setObjectName(QStringLiteral("H1"));
    QAction* c1 = h1->addAction(QStringLiteral("当日走势(&1)"));
    c1->setObjectName(QStringLiteral("C1"));
    connect(c1, &QAction::triggered, this, [this] { HistoryRecall(1); });
    for (int n = 2; n <= 10; ++n) {
        // The shortcut digit is n % 10, so ten days get the key 0. Object names run from N21 for
        // two days to N101 for ten.
        QAction* a = h1->addAction(QStringLiteral("最近%1日(&%2)").arg(n).arg(n % 10));
        a->setObjectName(QStringLiteral("N%1").arg(n == 10 ? 101 : n * 10 + 1));
        connect(a, &QAction::triggered, this, [this, n] { HistoryRecall(n); });
    }
    QAction* d1 = h1->addAction(QStringLiteral("选择日期(&D)"));
    d1->setObjectName(QStringLiteral("D1"));
    connect(d1, &QAction::triggered, this, [this] { PickHistoryDay(); });
    PopupMenu1->insertMenu(N4, h1);
    QAction* bigOrder = new QAction(QStringLiteral("大单提取(&F)"), PopupMenu1);
    bigOrder->setObjectName(QStringLiteral("NBigAmount"));
    PopupMenu1->insertAction(N4, bigOrder);
    connect(bigOrder, &QAction::triggered, this, [this] { SetBigOrderThreshold(TBigAmount::Ask(this, m_bigOrder)); });
    QAction* property = PopupMenu1->addAction(QStringLiteral("属性(&O)"));
    property->setObjectName(QStringLiteral("NProperty"));
    connect(property, &QAction::triggered, this, [this] { NPropertyClick(); });
    // Tickfm / Minfm act on this view directly.
    Tickfm->disconnect(this);
    Minfm->disconnect(this);
    // Each action passes itself, because N16Click picks the display by comparing the sender with
    // Minfm.
    connect(Tickfm, &QAction::triggered, this, [this] { N16Click(Tickfm); });
    connect(Minfm, &QAction::triggered, this, [this] { N16Click(Minfm); });

    m_pendingTimer = new QTimer(this);
    m_pendingTimer->setSingleShot(true);
    // The timer fires once per start; ExpirePendingDays starts it again while a request is still
    // within its time. The repaint shows days that have just been given up as empty.
    connect(m_pendingTimer, &QTimer::timeout, this, [this] {
        ExpirePendingDays(GetTickCount());
        Refresh(false);
    });
    // m_created is still false here, so this sets up fonts, margins and pens, and the resize waits
    // for AfterCreate.
    ApplyColors();
}

TRendForm::~TRendForm() = default;

// Works from the key in m_attr, so it has to run again after a key change and before days are
// prepared or agents subscribed.
void TRendForm::ReadInstrument()
{
    const STKPTR key = m_attr.Key();
    const report::InstrumentFacts facts = report::FactsOf(key);
    m_divisor = facts.divisor >= 1 ? uint32_t(facts.divisor) : 1;
    m_decimals = std::clamp(facts.decimals, 0, 6);
    m_marketKind = facts.marketKind;
    // Cleared first, so that the trading hours of the previous instrument do not remain when the
    // new one has no class record.
    m_sessions = TrendSessions {};
    m_indexClass = false;
    // Market 255 stands for "no instrument" throughout this view and must not reach a store
    // lookup.
    if (const TMarketData* store = key.market != 255 ? report::StoreOf(key.market) : nullptr) {
        const TMarketInfo& info = store->Info();
        const int cls = store->ClassOf(key.index);
        m_indexClass = trend::IsIndexClass(info, cls);
        if (cls >= 0 && cls < info.classCount) {
            const TClassInfo& c = info.classes[cls];
            // The clamp keeps the loop inside the fixed session arrays, whatever count the class
            // record holds.
            m_sessions.count = std::clamp(c.sessionCount, 0, trend::kMaxSessions);
            for (int s = 0; s < m_sessions.count; ++s) {
                m_sessions.start[s] = c.start[s];
                m_sessions.end[s] = c.end[s];
            }
        }
        m_sessions.hourOffset = info.hourOffset;
    }
    if (m_sessions.count == 0) {
        // No class record: a day of one session 09:30-15:00.
        m_sessions.count = 1;
        m_sessions.start[0] = 9 * 60 + 30;
        // Sessions are held as minutes since midnight: 570 to 900 for this default.
        m_sessions.end[0] = 15 * 60;
    }
}

// A day needs this after it is created and after a switch of instrument, since it keeps divisor,
// decimals and sessions itself. Market kind 2 turns on the futures handling.
void TRendForm::PrepareDay(TTrendDay& day) const
{
    day.SetInstrument(m_divisor, m_decimals, m_sessions, m_marketKind == 2);
}

// Returns 0 when there is no store or the market time holds no valid date. Callers take 0 as "day
// unknown".
uint32_t TRendForm::CurrentTradingDay() const
{
    const STKPTR key = m_attr.Key();
    uint32_t d = 0;
    // The market's date; the store's class date is the last day a class finished, not today's.
    if (const TMarketData* store = key.market != 255 ? report::StoreOf(key.market) : nullptr)
        d = PackedDate(store->MarketTime());
    if (d == 0 || !IsValidPackedDateTime(d))
        return 0;
    return trend::WeekdayOnOrBefore(d);
}

TrendRangeFacts TRendForm::RangeFacts() const
{
    const report::InstrumentFacts f = report::FactsOf(m_attr.Key());
    TrendRangeFacts r;
    // Negative values are cut to 0 first, because converting a negative double to an unsigned
    // integer is undefined. A 0 then counts as "not known" in the layout.
    r.previousClose = uint32_t(std::max(f.reference, 0.0));
    r.high = uint32_t(std::max(f.high, 0.0));
    r.low = uint32_t(std::max(f.low, 0.0));
    r.centreOnMiddle = (m_attr.property & kOptionNotCentred) != 0;
    r.volumeInHands = m_marketKind == 1 || m_marketKind == 4 || m_indexClass;
    return r;
}

void TRendForm::ApplyColors()
{
    chartstyle::Reread();
    TDrawView::ApplyColors();
    for (int i = 0; i < 64; ++i)
        m_scheme[i] = views::ThemeColor(i + 1);
    m_axisFont = chartstyle::SchemeFont(6, 12);
    m_timeFont = chartstyle::SchemeFont(7, 12);
    m_titleFont = chartstyle::SchemeFont(16, 14);
    m_captionFont = m_titleFont;
    m_captionFont.setBold(false);
    m_texts.SetFont(kAxisText, m_axisFont);
    m_texts.SetFont(kTimeText, m_timeFont);
    m_texts.SetFont(kTitleText, m_titleFont);
    m_texts.SetFont(kCaptionText, m_captionFont);
    // The margins are measured from the widest sample texts, so the fonts must have been handed to
    // m_texts before this point.
    m_leftMargin = m_texts.Width(kAxisText, "88888.88");
    m_rightMargin = m_texts.Width(kAxisText, "-100.00%");
    m_timeLabelWidth = m_texts.Width(kTimeText, "88:88");
    m_pens.Build(m_scheme);
    m_titleKey = 0xFFFFFFFFu;
    // The margins may have changed with the fonts, so an existing view is laid out again.
    if (m_created)
        FormResize();
}

void TRendForm::AfterCreate()
{
    TDrawView::AfterCreate();
    SubscribeAgents(0);
    // Refresh returns at once until this is set, so it has to precede the first resize and paint.
    m_created = true;
    FormResize();
    Refresh(true);
    if (m_attr.viewFlags & kTickAfterCreate) {
        // Clearing the flag makes the switch happen once. The message is posted rather than sent,
        // so the host handles it after creation has returned.
        m_attr.viewFlags &= ~kTickAfterCreate;
        if (Host())
            PostMessage(Host()->Handle(), kMsgShowTick, 0, LPARAM(this));
    }
}

// Mode 1 keeps the subscriptions and has the agents rebuild their data. Other modes drop them,
// forget what was gathered for today and subscribe for the key now in m_attr, so the key must be
// set beforehand.
void TRendForm::SubscribeAgents(int mode)
{
    const uintptr_t me = uintptr_t(Handle());
    if (mode == 1) {
        for (int32_t id : {MinuteAgentId, TradeAgentId, TickAgentId})
            if (id >= 0)
                CDataAgent::Rebuild(id);
        RequestBrokerQueue();
        return;
    }
    for (int32_t* id : {&MinuteAgentId, &TradeAgentId, &TickAgentId}) {
        if (*id >= 0)
            CDataAgent::Unsubscribe(*id, me, 0);
        *id = -1;
    }
    m_today.Reset();
    m_todayTrendCount = 0;
    m_todayTrendRead = false;
    // A value no market time is expected to equal, so the next LoadToday tries the trend file
    // straight away.
    m_todayTrendTriedAt = 0xFFFFFFFFu;
    m_todayTrendLastTraded = -1;
    m_todayTrendAsked = false;
    const STKPTR key = m_attr.Key();
    if (key.market == 255)
        return;
    MinuteAgentId = CDataAgent::Subscribe(key, CDataAgent::kTrades, 0, me, 0);
    TradeAgentId = CDataAgent::Subscribe(key, CDataAgent::kTickDetails, 0, me, 0);
    // Tick data is fetched from the start only for displays that need it. ShowSubView, N16Click
    // and SetBigOrderThreshold subscribe later when the id is still -1.
    if (m_attr.viewFlags & (kShowDetail | kShowDistribution | kShowTick))
        TickAgentId = CDataAgent::Subscribe(key, CDataAgent::kTicks, 0, me, 0);
    m_ticks.FollowNewest();
    m_detailFirst = -1;
    RequestBrokerQueue();
}

// Builds today's minutes from two sources: the agent's trades, folded into slots, and the trend
// day for the slots before the first of those trades. The lowest slot that changed is tracked
// throughout and told to the day at the end.
void TRendForm::LoadToday()
{
    TTrendDay* day = m_trend.Today();
    if (!day)
        return;  // a single past day is shown
    PrepareDay(*day);
    int len = 0;
    const uint8_t* data = MinuteAgentId >= 0 ? CDataAgent::GetData(MinuteAgentId, len) : nullptr;
    const report::InstrumentFacts f = report::FactsOf(m_attr.Key());
    // No trade yet today (no last price): the day is laid out without records.
    if (f.last <= 0)
        len = 0;
    const uint32_t today = CurrentTradingDay();
    double interest = 0;
    // Open interest comes from the real-time record and is used for futures alone; other markets
    // pass 0.
    if (m_marketKind == 2) {
        const TMarketData* store = report::StoreOf(m_attr.keyMarket);
        if (const market::REALREC* real = report::RealOf(store, m_attr.keyIndex))
            interest = real->amountOrInterest;
    }
    trend::TrendMinute* minutes = day->MinutesForWriting();
    int n = m_today.Fold(data, len, m_sessions, 0, m_marketKind == 2, float(interest), minutes);
    int changed = m_today.ChangedFrom();
    // The minutes before the agent's first trade come from today's trend day (read once; its
    // arrival from the server reads it again).
    if (!m_todayTrendRead && MarketMinute() != m_todayTrendTriedAt)
        ReadTodayTrend(true);
    // A trend file kept from an earlier run of the day ends where that run stopped: the minutes up to
    // the agent's first trade come from the server.
    if (m_todayTrendCount > 0 && m_today.FirstSlot() > m_todayTrendLastTraded + 1 && !m_todayTrendAsked)
        AskTodayTrend();
    const int first = m_today.FirstSlot() < 0 ? n : m_today.FirstSlot();
    // The trend day may fill no slot that the agent covers. With 120 records, 240 slots and a
    // first trade in slot 90, slots 0 to 89 are filled.
    const int fill = std::min({m_todayTrendCount, m_sessions.Slots(), first < 0 ? m_todayTrendCount : std::max(first, 0)});
    const bool futures = m_marketKind == 2;
    for (int s = 0; s < fill; ++s) {
        const market::TRENDREC& r = m_todayTrend[size_t(s)];
        trend::TrendMinute& m = minutes[s];
        const float interestOf = futures ? r.amountOrInterest : 0;
        // Writing just the differing minutes keeps "changed" high, so minutes that stayed the same
        // are not reported as changed.
        if (m.price != r.price || m.volume != r.volume || m.interest != interestOf) {
            m.price = r.price;
            m.volume = r.volume;
            m.interest = interestOf;
            changed = std::min(changed, s);
        }
    }
    // Without trades from the agent, the filled minutes alone decide how long the day is.
    if (m_today.FirstSlot() < 0)
        n = std::max(n, fill);
    // The day sums price x volume itself, over both parts.
    for (int s = 0; s < n; ++s)
        if (minutes[s].amount != 0) {
            minutes[s].amount = 0;
            changed = std::min(changed, s);
        }
    day->RecordsChangedFrom(changed);
    day->SetMinuteCount(n);
    day->date = today;
    day->history = false;
}

// Returns the full market time or 0 without a store. LoadToday compares it with the last try to
// limit how often the file is read.
uint32_t TRendForm::MarketMinute() const
{
    const TMarketData* store = m_attr.keyMarket != 255 ? report::StoreOf(m_attr.keyMarket) : nullptr;
    return store ? store->MarketTime() : 0;
}

// On success the records stay in m_todayTrend for LoadToday to merge. On failure the server may be
// asked, unless mayAsk is false, as it is when a reply has just come in.
void TRendForm::ReadTodayTrend(bool mayAsk)
{
    const STKPTR key = m_attr.Key();
    const TMarketData* store = key.market != 255 ? report::StoreOf(key.market) : nullptr;
    const uint32_t today = CurrentTradingDay();
    if (!store || today == 0)
        return;
    // Tried at most once a market minute until the file holds the day or the server was asked.
    const uint32_t now = store->MarketTime();
    m_todayTrendTriedAt = now;
    m_todayTrend.resize(trend::kMaxMinutes);
    int count = 0;
    if (store->ReadTrendDay(key.index, today, m_todayTrend.data(), trend::kMaxMinutes, count) && count > 0) {
        m_todayTrendCount = std::min(count, trend::kMaxMinutes);
        m_todayTrendRead = true;
        m_todayTrendLastTraded = -1;
        // Searches backwards for the last minute with volume. LoadToday compares it with the
        // agent's first slot to find a gap between the two sources.
        for (int s = m_todayTrendCount - 1; s >= 0 && m_todayTrendLastTraded < 0; --s)
            if (m_todayTrend[size_t(s)].volume > 0)
                m_todayTrendLastTraded = s;
        return;
    }
    // Asked only once the session has run a minute: before, the server has no minutes of today
    // and answers with a notice box.
    const int minute = int(PackedHour(now) * 60 + PackedMinute(now));
    // For a session starting at 09:30 (570) the first minute that passes is 572, or 09:32. The
    // date test keeps a weekend or a stale clock from asking.
    if (mayAsk && !m_todayTrendAsked && PackedDate(now) == today && minute > m_sessions.start[0] + 1)
        AskTodayTrend();
}

void TRendForm::AskTodayTrend()
{
    const STKPTR key = m_attr.Key();
    if (IMarketRequests* client = key.market != 255 ? market::MarketRequests() : nullptr) {
        client->RequestTrendDay(key.market, key.index, CurrentTradingDay());
        m_todayTrendAsked = true;
        // Marked as read although nothing has arrived, which stops further tries from LoadToday.
        // The reply reaches Notify, which reads the file again.
        m_todayTrendRead = true;
    }
}

// Returns the number of records loaded, or -1 when there are none. In the second case the day's
// minuteCount tells more: -1 while a request is running, 0 when it is shown empty.
int TRendForm::LoadHistoryDay(TTrendDay& day, bool mayAsk)
{
    PrepareDay(day);
    const STKPTR key = m_attr.Key();
    TMarketData* store = key.market != 255 ? report::StoreOf(key.market) : nullptr;
    if (!store)
        return -1;
    std::vector<market::TRENDREC> buffer(trend::kMaxMinutes);
    int count = 0;
    const int ok = store->ReadTrendDay(key.index, day.date, buffer.data(), trend::kMaxMinutes, count);
    if (ok && count > 0) {
        day.LoadTrendRecords(buffer.data(), count);
        day.requestedAt = 0;
        // The day's range and its previous close from the day file, when it holds the day.
        BAR32 pair[2] = {};
        // pair[1] is the day itself and pair[0] the one before it, whose time is 0 when the file
        // has no earlier day.
        if (store->ReadDayPair(report::CodeOf(key), day.date, pair)) {
            day.dayHigh = pair[1].high;
            day.dayLow = pair[1].low;
            // The close of the day before (its settlement word when set); the file's first day
            // has none and takes its own open.
            const uint32_t ref = pair[0].extra ? pair[0].extra : pair[0].close;
            day.previousClose = pair[0].time ? ref : pair[1].open;
        }
        return count;
    }
    day.SetMinuteCount(-1);
    // A day that already has a request stamp is not asked for twice; it drops through to the empty
    // day below.
    if (mayAsk && day.requestedAt == 0) {
        if (IMarketRequests* client = market::MarketRequests()) {
            client->RequestTrendDay(key.market, key.index, day.date);
            // A stamp of 0 means "not requested", so a tick count that happens to be 0 is stored
            // as 1.
            day.requestedAt = std::max<uint32_t>(GetTickCount(), 1);
            m_pendingTimer->start(int(kPastDayTimeoutMs));
            return -1;
        }
    }
    // Not in the file and nobody to ask: an empty day.
    day.SetMinuteCount(0);
    return -1;
}

void TRendForm::ReloadPastDays(bool mayAsk)
{
    // Newest past day first; an older day is asked for only after the newer one loaded.
    bool newerLoaded = true;
    for (int i = m_trend.DayCount() - 1; i >= 0; --i) {
        TTrendDay& day = *m_trend.Day(i);
        if (!day.history)
            continue;
        // Days with records and no open request are finished. A day left empty without a request
        // has a count of 0 and is therefore tried again by the next call.
        if (day.minuteCount > 0 && day.requestedAt == 0)
            continue;
        // The file is tried even when asking is not allowed, so days already stored appear without
        // waiting for newer ones.
        const int r = LoadHistoryDay(day, mayAsk && newerLoaded);
        newerLoaded = r > 0;
    }
}

// Counts request stamps, so a day that has timed out and is drawn empty still counts until its
// records load.
int TRendForm::PendingDays() const
{
    int n = 0;
    for (int i = 0; i < m_trend.DayCount(); ++i)
        n += m_trend.Day(i)->requestedAt != 0 ? 1 : 0;
    return n;
}

void TRendForm::ExpirePendingDays(uint32_t now)
{
    bool any = false;
    for (int i = 0; i < m_trend.DayCount(); ++i) {
        TTrendDay& day = *m_trend.Day(i);
        if (day.requestedAt == 0)
            continue;
        // Unsigned subtraction stays right when the tick count wraps: a stamp of 0xFFFFFFF0 and a
        // time of 0x10 give 32 ms.
        if (now - day.requestedAt >= kPastDayTimeoutMs) {
            // Shown empty from now on; the request stays remembered so a late reply still fills it.
            if (day.minuteCount < 0)
                day.SetMinuteCount(0);
        } else {
            any = true;
        }
    }
    if (any)
        m_pendingTimer->start(int(kPastDayTimeoutMs));
}

void TRendForm::BindTicks()
{
    int len = 0;
    const uint8_t* data = TickAgentId >= 0 ? CDataAgent::GetData(TickAgentId, len) : nullptr;
    m_ticks.Bind(data, len);
}

// The word carries the agent's state: 0 for new data, kRebuilt for data built afresh, anything
// else for a loading percentage.
void TRendForm::OnAgentData(WPARAM wParam, LPARAM agent)
{
    if (wParam != 0 && wParam != CDataAgent::kRebuilt) {
        // Capped at 99, since 100 is the value for "finished" and would suppress the progress
        // display.
        SetLoadProgress(uint32_t(std::min<WPARAM>(wParam, 99)));
        return;
    }
    m_loadPercent = 100;
    if (wParam == CDataAgent::kRebuilt && agent == TickAgentId)
        m_ticks.FollowNewest();
    // After a rebuild the slots folded so far no longer match the agent's data, so folding starts
    // from the beginning.
    if (agent == MinuteAgentId && wParam == CDataAgent::kRebuilt)
        m_today.Reset();
    // Another agent of the view whose data the display in force does not show: nothing to draw.
    if (agent == TradeAgentId && !(Display() & (kShowDetail | kShowDistribution)))
        return;
    if (agent == MinuteAgentId && TickMode())
        return;
    Refresh(true);
}

void TRendForm::SetLoadProgress(uint32_t percent)
{
    if (percent == m_loadPercent)
        return;
    m_loadPercent = percent;
    // Draws over the picture already on the surface without laying the chart out again, so
    // progress messages stay cheap.
    if (percent != 100 && !m_surface.IsNull()) {
        m_surface.Begin();
        m_painterFont = -1;
        PaintProgress();
        m_surface.End();
        Present();
    }
}

LRESULT TRendForm::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_AGENT_DATA) {
        OnAgentData(wParam, lParam);
        return 0;
    }
    return TDrawView::WindowProc(msg, wParam, lParam);
}

int TRendForm::Notify(int code, STKPTR stock, int param, const void* data)
{
    const bool mine = stock == m_attr.Key();
    switch (code) {
    case 0:
        return TDrawView::Notify(code, stock, param, data);
    case kNoticeSwitch:
        // For this notice param carries the block number. An equal key is ignored, so the view
        // does not subscribe and load again for the instrument it already shows.
        if (!mine && stock.market != 255)
            SwitchInstrument(stock, param);
        return 0;
    case kNoticePageDown:
        if (param == 0)
            FormKeyDown(34, 0);
        return 0;
    case kNoticeStep:
        // Steps go through the keyboard handler, so they behave just as the key presses do; other
        // values of param are ignored.
        if (param == 1 || param == -1)
            FormKeyDown(param == 1 ? 38 : 40, 0);
        return 0;
    case kNoticeQuote:
        // The quote itself is drawn beside the detail and distribution displays; the charts are
        // repainted through their agents.
        if (mine && (Display() & (kShowDetail | kShowDistribution)))
            Refresh(false);
        return 0;
    case kNoticeHistoryDay:
    case kNoticeTrendDay:
        // A past day arrived from the server: load it and the older ones still waiting.
        if (mine) {
            for (int i = 0; i < m_trend.DayCount(); ++i) {
                TTrendDay& day = *m_trend.Day(i);
                // ReloadPastDays skips days that have records and no stamp. Setting a missing
                // stamp to 1 makes it read such a day again.
                if (day.history && (code == kNoticeTrendDay || day.date == PackedDate(uint32_t(param))))
                    day.requestedAt = day.requestedAt ? day.requestedAt : 1;
            }
            ReloadPastDays(true);
            if (m_todayTrendAsked) {
                // The earlier minutes are dropped first, so a read that fails leaves none behind.
                // Passing false keeps a reply from causing another request.
                m_todayTrendCount = 0;
                ReadTodayTrend(false);
            }
            Refresh(false);
        }
        return 0;
    default:
        return 0;
    }
}

// The order matters: the key is set first, ReadInstrument derives sessions and class from it, and
// the flags are cleared for an index before SubscribeAgents looks at them to decide on tick data.
void TRendForm::SwitchInstrument(STKPTR key, int block)
{
    m_attr.SetKey(key);
    m_attr.blockId = uint32_t(block);
    ReadInstrument();
    if (m_indexClass)
        m_attr.viewFlags &= ~0x1Fu;
    SubscribeAgents(0);
    // The days stay as they were (count and dates), read again for the new instrument.
    for (int i = 0; i < m_trend.DayCount(); ++i) {
        TTrendDay& day = *m_trend.Day(i);
        PrepareDay(day);
        if (day.history) {
            // A count of -1 with no stamp makes ReloadPastDays load the day anew and lets it send
            // a fresh request.
            day.SetMinuteCount(-1);
            day.requestedAt = 0;
        }
    }
    ReloadPastDays(true);
    m_ticks.FollowNewest();
    m_tickCursor = -1;
    m_readOut.clear();  // it read the previous instrument; the next cursor move fills it again
    Refresh(true);
    if (Host() && Host()->MainWindow()) {
        SendMessage(Host()->MainWindow(), 2550, 0, LPARAM(this));
        // While the user pages by key, the main window is not asked to rebuild its push list for
        // each instrument passed.
        if (!m_pagingByKey)
            PostMessage(Host()->MainWindow(), kMsgRebuildPushList, 0, 0);
    }
}

void TRendForm::RebuildData()
{
    m_ticks.FollowNewest();
    // Subscribing again asks the server for the day's records (a rebuild reads only the files).
    SubscribeAgents(0);
    // The chart falls back to a single day, and clearing its history flag lets Today return it, so
    // that LoadToday fills it with today's records even if it was a past day.
    m_trend.KeepNewest();
    if (TTrendDay* d = m_trend.Newest())
        d->history = false;
    Refresh(true);
}

// Deletes the instrument's stored files and loads them again. Returns 0 when the same instrument
// was reloaded within kReloadGuardMs, by this view or another, and 1 otherwise.
int TRendForm::ReloadData()
{
    const STKPTR key = m_attr.Key();
    const uint32_t now = GetTickCount();
    ReloadGuard& guard = LastReload();
    if (guard.packedKey == key.Packed() && now - guard.at < kReloadGuardMs)
        return 0;
    guard = {key.Packed(), now};
    // Without a request client nothing could replace the files, so they are kept and merely read
    // again.
    if (market::MarketRequests()) {
        if (const TMarketData* store = key.market != 255 ? report::StoreOf(key.market) : nullptr) {
            const std::string code(report::CodeOf(key));
            for (const auto& [folder, ext] : {std::pair {"tick", ".tik"}, std::pair {"trend", ".trn"},
                                             std::pair {"tick", ".trd"}, std::pair {"tick", ".nnt"}}) {
                const std::string path = store->InstrumentFile(folder, code, ext);
                if (!path.empty())
                    DeleteFile(path);
            }
        }
    }
    m_ticks.FollowNewest();
    // Has to follow the deletion, or the agents would rebuild from the old files.
    SubscribeAgents(1);
    for (int i = 0; i < m_trend.DayCount(); ++i)
        if (m_trend.Day(i)->history) {
            m_trend.Day(i)->SetMinuteCount(-1);
            m_trend.Day(i)->requestedAt = 0;
        }
    ReloadPastDays(true);
    Refresh(true);
    return 1;
}

// Codes 28 and 29 show the detail list, 30 and 31 the distribution. Each clears the other's flag,
// because Refresh paints one of the two.
void TRendForm::ShowSubView(int code)
{
    if (m_indexClass)
        return;
    const STKPTR key = m_attr.Key();
    if (TickAgentId < 0 && key.market != 255)
        TickAgentId = CDataAgent::Subscribe(key, CDataAgent::kTicks, 0, uintptr_t(Handle()), 0);
    if (code == 28 || code == 29)
        m_attr.viewFlags = (m_attr.viewFlags & ~kShowDistribution) | kShowDetail;
    else if (code == 30 || code == 31)
        m_attr.viewFlags = (m_attr.viewFlags & ~kShowDetail) | kShowDistribution;
    else
        return;
    m_crosshair = false;
    m_detailFirst = -1;
    Refresh(true);
}

void TRendForm::N16Click(QAction* sender)
{
    if (m_indexClass)
        return;
    m_trend.KeepNewest();
    // A null sender toggles between the displays, going by the flag now set.
    const bool toMinute = sender ? sender == Minfm : (m_attr.viewFlags & kShowTick) != 0;
    if (toMinute) {
        m_attr.viewFlags &= ~0xFu;
        if (TTrendDay* d = m_trend.Newest()) {
            // The day kept may be a past one picked by the user; the minute chart comes back on
            // today.
            d->history = false;
            d->date = CurrentTradingDay();
        }
    } else {
        const STKPTR key = m_attr.Key();
        if (TickAgentId < 0 && key.market != 255)
            TickAgentId = CDataAgent::Subscribe(key, CDataAgent::kTicks, 0, uintptr_t(Handle()), 0);
        m_attr.viewFlags = (m_attr.viewFlags & ~0xFu) | kShowTick;
        m_ticks.FollowNewest();
    }
    m_crosshair = false;
    m_tickCursor = -1;
    Refresh(true);
}

void TRendForm::N7Click(int panes)
{
    panes = panes == 1 ? 1 : 2;
    N7->setChecked(panes == 1);
    N8->setChecked(panes == 2);
    m_attr.indicatorCount = uint32_t(panes);
    m_trend.SetPriceShare(panes == 1 ? 1.0f : 0.7f);
    // Both charts get the same share, so the split stays the same when the user changes between
    // minute and tick display. The price pane takes 0.7 of the height when volume is shown.
    m_ticks.priceShare = panes == 1 ? 1.0f : 0.7f;
    Refresh(false);
}

// Shows the last n days with today included. Days are dropped or added at the old end, so those
// already loaded are kept: going from 3 to 5 adds two.
void TRendForm::HistoryRecall(int n)
{
    if (Display() != 0)
        return;
    n = std::clamp(n, 1, CMultiTrend::kMaxDays);
    const uint32_t d0 = CurrentTradingDay();
    TTrendDay* newest = m_trend.Newest();
    auto makeToday = [&] {
        newest->date = d0;
        newest->history = false;
        newest->requestedAt = 0;
        // The day's record array held another day until now, so today's trades must be folded into
        // it from the first slot.
        m_today.Reset();
    };
    if (!newest) {
        // Painting runs LoadToday, which creates today's entry. If the view cannot paint yet there
        // is still no day, and the call ends.
        Refresh(false);
        newest = m_trend.Newest();
        if (!newest)
            return;
    }
    if (m_trend.DayCount() == 1 && newest->history)
        makeToday();
    while (m_trend.DayCount() > n)
        m_trend.DropOldest();
    while (m_trend.DayCount() < n) {
        // The new day is dated back from the oldest one shown, or from the current trading day if
        // that one has no date yet.
        const uint32_t after = m_trend.Day(0)->date ? m_trend.Day(0)->date : d0;
        TTrendDay* day = m_trend.AddPastDay();
        if (!day)
            break;
        PrepareDay(*day);
        day->date = trend::WeekdayBefore(after);
    }
    ReloadPastDays(true);
    Refresh(false);
}

// Shows the given date as the single day of the chart. The newest entry is reused under the new
// date, and a date later than the current trading day is brought back to it.
void TRendForm::AddHistoryDay(uint32_t date)
{
    const uint32_t d0 = CurrentTradingDay();
    date = trend::WeekdayOnOrBefore(date);
    if (d0 != 0 && date > d0)
        date = d0;
    if (m_trend.DayCount() == 0) {
        TTrendDay* d = m_trend.Today();
        PrepareDay(*d);
    }
    m_trend.KeepNewest();
    TTrendDay& day = *m_trend.Newest();
    // The day is already on show, so its records stay and it is just painted again. A date of 0
    // never counts as a match.
    if (day.date == date && date != 0) {
        Refresh(false);
        return;
    }
    day.date = date;
    day.history = date != d0;
    day.requestedAt = 0;
    if (day.history) {
        // Clears the count of the previous date before loading, as the entry and its record array
        // are the same.
        day.SetMinuteCount(0);
        LoadHistoryDay(day, true);
    } else {
        m_today.Reset();
    }
    Refresh(false);
}

void TRendForm::PickHistoryDay()
{
    if (Display() != 0 || !trend::Picker())
        return;
    // The picker opens on the date being shown, or on the current trading day. The chart changes
    // only when it returns true.
    uint32_t date = m_trend.Newest() && m_trend.Newest()->date ? m_trend.Newest()->date : CurrentTradingDay();
    if (trend::Picker()(this, date))
        AddHistoryDay(date);
}

trend::ViewProperties TRendForm::Properties() const
{
    trend::ViewProperties p;
    p.hasInfoWindow = false;  // the chart base has no info window in this build
    p.infoLeft = (m_attr.property & kOptionInfoLeft) != 0;
    p.property = m_attr.property;
    std::memcpy(p.items, m_attr.detailItems, sizeof p.items);
    p.stockNames = m_marketKind == 1 || m_marketKind == 6;
    p.itemsLocked = m_indexClass && p.stockNames;
    return p;
}

void TRendForm::NPropertyClick()
{
    if (!trend::Editor())
        return;
    // The editor works on a copy, so the view's settings stay untouched unless it returns true.
    trend::ViewProperties p = Properties();
    if (trend::Editor()(this, p))
        ApplyProperties(p);
}

// Takes over only the option bits handled here; other bits of the property word keep their values.
void TRendForm::ApplyProperties(const trend::ViewProperties& p)
{
    auto set = [](uint32_t word, uint32_t bit, bool on) { return on ? word | bit : word & ~bit; };
    const uint32_t before = m_attr.property;
    uint32_t now = set(before, kOptionInfoLeft, p.infoLeft);
    for (uint32_t bit : {kOptionTradesBottomUp, kOptionNotCentred, kOptionEnterCrosshair, kOptionNoTickAverage})
        now = set(now, bit, (p.property & bit) != 0);
    m_attr.property = now;
    // The chosen items, zero-filled after the first 0.
    uint8_t items[trend::ViewProperties::kItemBytes] = {};
    // Items 5, 0, 7 are stored as 5, 0, 0. With the tail zeroed, the byte comparison below sees
    // equal lists as equal.
    for (int i = 0; i < trend::ViewProperties::kItemBytes && p.items[i] != 0; ++i)
        items[i] = p.items[i];
    if (std::memcmp(items, m_attr.detailItems, sizeof items) != 0)
        std::memcpy(m_attr.detailItems, items, sizeof items);
    m_ticks.showAverage = (now & kOptionNoTickAverage) == 0;
    // Bit 1 orders the info window's trade list (the chart base shows none yet).
    if ((before ^ now) & (kOptionNotCentred | kOptionNoTickAverage))
        Refresh(false);
}

void TRendForm::SetBigOrderThreshold(int volume)
{
    volume = std::clamp(volume, 0, TBigAmount::kMaxThreshold);
    // An unchanged threshold, after clamping, causes neither a subscription nor a repaint.
    if (volume == m_bigOrder)
        return;
    m_bigOrder = volume;
    const STKPTR key = m_attr.Key();
    if (TickAgentId < 0 && key.market != 255)
        TickAgentId = CDataAgent::Subscribe(key, CDataAgent::kTicks, 0, uintptr_t(Handle()), 0);
    m_detailFirst = -1;
    Refresh(true);
}

void TRendForm::CollectOwnData(MVCDATA_12* data)
{
    if (data)
        data->trendWindows = m_attr.indicatorCount;
}

// Every change of data or state ends here. It picks one of three displays, with detail and
// distribution first, then ticks, then the minute chart, and does nothing until the view is
// created and has a surface.
void TRendForm::Refresh(bool rebuild)
{
    if (!m_created || m_surface.IsNull())
        return;
    const uint32_t display = Display();
    if (display & (kShowDetail | kShowDistribution)) {
        if (rebuild || true)
            BindTicks();
        if (display & kShowDistribution) {
            if (m_marketKind == 4)
                m_distribution.Clear();
            else
                m_distribution.Build(m_ticks.Count() ? &m_ticks.Trade(0) : nullptr, m_ticks.Count());
        }
        m_surface.Begin();
        m_painterFont = -1;
        if (display & kShowDetail)
            PaintDetailList();
        else
            PaintDistribution();
        m_surface.End();
    } else if (display & kShowTick) {
        if (m_dividerDrag)
            return;
        if (rebuild)
            BindTicks();
        PaintTick();
    } else {
        // While the divider is dragged the picture stays as it is; the tick chart does the same
        // above.
        if (m_dividerDrag)
            return;
        LoadToday();
        // Needs the minutes LoadToday has just set, and painting in turn needs the points placed
        // here, so the three calls keep this order.
        LayoutTrend();
        PaintTrend();
    }
    Present();
}
