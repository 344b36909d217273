// Keys, mouse, crosshair and read-out of the intraday chart.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QKeyEvent>
#include <QMouseEvent>

#include "core/packed_time.h"
#include "trend/rend_form.h"
#include "views/multi_view_main.h"
#include "views/report_fields.h"

namespace {
// The form takes Windows virtual-key codes, from its own key events as well as from StepKey, so Qt
// key codes are translated to these numbers first.
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

// Returns 0 for a key the chart does not handle; keyPressEvent passes such a key on to the base
// class.
int VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_End: return kKeyEnd;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    default: return 0;
    }
}
}  // namespace

// What a key does depends on the display in force: a list (detail or distribution), the tick chart
// or the minute chart. Escape undoes one layer per press: first the list, then the crosshair, and
// only then does it ask the host to go back.
void TRendForm::FormKeyDown(int key, int)
{
    const uint32_t display = Display();
    const bool list = (display & (kShowDetail | kShowDistribution)) != 0;
    switch (key) {
    case kKeyEscape:
        if (list) {
            // Back to the chart the list was reached from (the tick chart keeps its bit).
            m_attr.viewFlags &= ~(kShowDetail | kShowDistribution);
            Refresh(true);
        } else if (m_crosshair) {
            m_crosshair = false;
            update();
        } else {
            PostToHost(kMsgGoBack);
        }
        return;
    case kKeyEnter:
        if (m_attr.property & kOptionEnterCrosshair) {
            m_crosshair = !m_crosshair;
            if (m_crosshair)
                MoveCursorKey(true);
            update();
        } else {
            PostToHost(kMsgShowKLine);
        }
        return;
    case kKeyPageDown:
    case kKeyPageUp:
        if (list) {
            const int step = key == kKeyPageDown ? 40 : -40;
            const int n = m_ticks.Count();
            // A negative m_detailFirst stands for the newest trades, so it is turned into a real
            // row before the step of 40. With 500 trades, Page Up from -1 gives 460 - 40 = 420,
            // and Page Down gives 500, clamped to 499. From then on the value is no longer
            // negative and the list stays where it was paged to.
            m_detailFirst = std::clamp((m_detailFirst < 0 ? std::max(n - 40, 0) : m_detailFirst) + step, 0, std::max(n - 1, 0));
            Refresh(false);
        } else {
            PageInstrument(key == kKeyPageDown);
        }
        return;
    case kKeyLeft:
    case kKeyRight:
        if (list)
            return;
        m_crosshair = true;
        // Set before MoveCursorKey, because TrackTick takes the trade from m_tickCursor only while
        // this flag is on; otherwise it looks the trade up from x.
        m_keyMovedCursor = true;
        MoveCursorKey(key == kKeyRight);
        update();
        return;
    case kKeyHome:
    case kKeyEnd:
        if (TickMode() && !list) {
            // The shift is the whole trade count, enough to reach either end from wherever the
            // window stands.
            m_ticks.Scroll(key == kKeyHome ? -m_ticks.Count() : m_ticks.Count());
            Refresh(false);
        }
        return;
    case kKeyUp:
        if (list)
            return;
        // Up shows less in more detail: wider ticks in the tick chart, one day fewer in a chart of
        // several days. A single past day moves forward in time instead.
        if (TickMode()) {
            m_ticks.SetTickWidth(m_ticks.TickWidth() + 1);
            Refresh(true);
        } else if (m_trend.DayCount() > 1) {
            m_trend.DropOldest();
            Refresh(false);
        } else if (m_trend.DayCount() == 1 && m_trend.Newest()->history) {
            StepPastDayForward();
        }
        return;
    case kKeyDown:
        if (list)
            return;
        if (TickMode()) {
            m_ticks.SetTickWidth(m_ticks.TickWidth() - 1);
            Refresh(true);
        } else {
            AddOlderDay();
        }
        return;
    default:
        return;
    }
}

void TRendForm::FormKeyUp(int key)
{
    // Acts only at the end of a paging run, so releasing a paging key that changed no instrument,
    // or that paged a list, posts nothing.
    if ((key == kKeyPageDown || key == kKeyPageUp) && m_pagingByKey) {
        m_pagingByKey = false;
        // One rebuild of the push subscriptions after the whole run of Page Down / Page Up.
        if (m_pagedSincePress && Host() && Host()->MainWindow())
            PostMessage(Host()->MainWindow(), kMsgRebuildPushList, 0, 0);
        m_pagedSincePress = false;
    }
}

// Getting the same key back means there is no other instrument to go to; the paging flags then
// stay as they were.
void TRendForm::PageInstrument(bool next)
{
    const STKPTR key = m_attr.Key();
    const int block = int(m_attr.blockId);
    const STKPTR to = next ? NextStockInBlock(block, key) : PrevStockInBlock(block, key);
    if (to == key)
        return;
    // Both flags are set before the switch, so code that runs during it already sees PagingByKey()
    // as true.
    m_pagingByKey = true;
    m_pagedSincePress = true;
    SwitchInstrument(to, block);
}

void TRendForm::AddOlderDay()
{
    if (m_trend.DayCount() >= CMultiTrend::kMaxDays || m_trend.DayCount() == 0)
        return;
    if (m_trend.DayCount() == 1 && m_trend.Newest()->history) {
        StepPastDayForward();
        return;
    }
    HistoryRecall(m_trend.DayCount() + 1);
}

// Moves a lone past day on to the next weekday. Once that reaches the current trading day, the
// same day object is turned into the live day instead of being loaded as history. With the current
// day a Wednesday, a next date of Tuesday is loaded as another past day, while Wednesday becomes
// the live one.
void TRendForm::StepPastDayForward()
{
    TTrendDay* day = m_trend.Newest();
    if (!day)
        return;
    const uint32_t d0 = CurrentTradingDay();
    const uint32_t next = trend::WeekdayAfter(day->date);
    // The comparison relies on packed dates sorting in calendar order. A current day of 0 also
    // takes this branch.
    if (d0 == 0 || next >= d0) {
        day->date = d0;
        day->history = false;
        day->requestedAt = 0;
        day->previousClose = 0;
        m_today.Reset();
    } else {
        day->date = next;
        day->requestedAt = 0;
        // The minutes of the old date go before the load, so they cannot be shown under the new
        // date while the request is pending.
        day->SetMinuteCount(0);
        LoadHistoryDay(*day, true);
    }
    Refresh(false);
}

// Moves the cursor by one trade or one minute and then has TrackTick or TrackMinute place the
// crosshair on that point. Without a cursor the first press lands on the newest point, whichever
// arrow was used.
void TRendForm::MoveCursorKey(bool right)
{
    if (TickMode()) {
        const int n = m_ticks.Count();
        if (n == 0)
            return;
        if (m_tickCursor < 0)
            m_tickCursor = n - 1;
        else
            m_tickCursor = std::clamp(m_tickCursor + (right ? 1 : -1), 0, n - 1);
        // Keep the cursor inside the window.
        if (m_tickCursor < m_ticks.First())
            m_ticks.Scroll(m_tickCursor - m_ticks.First());
        else if (m_tickCursor >= m_ticks.First() + m_ticks.Visible())
            m_ticks.Scroll(m_tickCursor - (m_ticks.First() + m_ticks.Visible()) + 1);
        // The points read below belong to the scrolled window only after this refresh has laid it
        // out again.
        Refresh(false);
        const int k = m_tickCursor - m_ticks.First();
        if (k >= 0 && k < m_ticks.PointCount())
            TrackTick(m_ticks.PricePoints()[k].x(), m_ticks.PricePoints()[k].y());
        return;
    }
    const bool had = m_trend.Cursor().day >= 0 && m_trend.CursorMinute();
    const bool moved = !had ? m_trend.CursorLast() : right ? m_trend.CursorNext() : m_trend.CursorPrev();
    if (!moved)
        return;
    const CMultiTrend::Hit c = m_trend.Cursor();
    const TTrendDay* day = m_trend.Day(c.day);
    TrackMinute(c.x, day->PricePoints()[c.index].y());
}

void TRendForm::TrackMinute(int32_t x, int32_t y)
{
    // FindPoint also moves the trend's cursor, which the lines below read back. Where x meets no
    // point, the crosshair still follows the mouse but has no read-out.
    if (!m_trend.FindPoint(x)) {
        m_readOut.clear();
        m_labelX = x;
        m_labelY = y;
        return;
    }
    const CMultiTrend::Hit c = m_trend.Cursor();
    const TTrendDay& day = *m_trend.Day(c.day);
    const trend::TrendMinute* m = m_trend.CursorMinute();
    m_labelX = x;
    m_labelY = y;
    if (!m)
        return;
    // A past day is measured against its own previous close; if that is 0, or for today, the
    // trend's reference price serves.
    const uint32_t ref = day.history && day.previousClose ? day.previousClose : m_trend.RefPrice();
    const int clock = day.ClockOfPoint(c.index);
    // The remainder of a negative number is negative in C++, hence the second step. A clock of 90
    // minutes with an offset of -3 gives 1 - 3 = -2, which becomes 22.
    const int hour = ((clock / 60 + m_sessions.hourOffset) % 24 + 24) % 24;
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", m_decimals);
    char price[32], average[32], change[32];
    std::snprintf(price, sizeof price, format, m->price / double(m_divisor));
    std::snprintf(average, sizeof average, format, m_trend.CursorAverage() / m_divisor);
    // A price of 1050 against a reference of 1000 reads +5.00%; a reference of 0 gives +0.00%
    // rather than a division by zero.
    std::snprintf(change, sizeof change, "%+.2f%%", ref ? (double(m->price) - ref) * 100.0 / ref : 0.0);
    m_readOut = QStringLiteral("%1%2%3 %4:%5\n价格 %6\n幅度 %7\n均价 %8\n成交 %9")
                    .arg(PackedYear(day.date))
                    .arg(PackedMonth(day.date), 2, 10, QLatin1Char('0'))
                    .arg(PackedDay(day.date), 2, 10, QLatin1Char('0'))
                    .arg(hour, 2, 10, QLatin1Char('0'))
                    .arg(clock % 60, 2, 10, QLatin1Char('0'))
                    .arg(QString::fromLatin1(price), QString::fromLatin1(change), QString::fromLatin1(average))
                    .arg(double(m->volume), 0, 'f', 0);
}

void TRendForm::TrackTick(int32_t x, int32_t y)
{
    const int i = m_tickCursor >= 0 && m_keyMovedCursor ? m_tickCursor : m_ticks.TradeAt(x);
    m_labelX = x;
    m_labelY = y;
    if (i < 0 || i >= m_ticks.Count()) {
        m_readOut.clear();
        return;
    }
    // Keeps the trade found under the mouse, so the arrow keys go on from there.
    m_tickCursor = i;
    const TickTrade& t = m_ticks.Trade(i);
    char format[16], price[32];
    std::snprintf(format, sizeof format, "%%.%df", m_decimals);
    std::snprintf(price, sizeof price, format, t.price / double(m_divisor));
    const int hour = ((int(PackedHour(t.time)) + m_sessions.hourOffset) % 24 + 24) % 24;
    m_readOut = QStringLiteral("%1:%2\n价格 %3\n成交 %4")
                    .arg(hour, 2, 10, QLatin1Char('0'))
                    .arg(PackedMinute(t.time), 2, 10, QLatin1Char('0'))
                    .arg(QString::fromLatin1(price))
                    .arg(double(t.volume), 0, 'f', 0);
}

void TRendForm::keyPressEvent(QKeyEvent* event)
{
    const int key = VirtualKey(event->key());
    if (key == 0) {
        TDrawView::keyPressEvent(event);
        return;
    }
    FormKeyDown(key, (event->modifiers() & Qt::ShiftModifier) ? 1 : 0);
}

void TRendForm::keyReleaseEvent(QKeyEvent* event)
{
    // A held key sends a release with each repeat. Letting these through would end the paging run,
    // and post a push list rebuild, for every instrument passed.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    const int key = VirtualKey(event->key());
    if (key)
        FormKeyUp(key);
    TDrawView::keyReleaseEvent(event);
}

void TRendForm::focusOutEvent(QFocusEvent* event)
{
    // The key-up of a Page Down run can be lost with the focus: end the run here.
    if (m_pagingByKey) {
        m_pagingByKey = true;
        // FormKeyUp treats both paging keys alike, so this also ends a Page Up run.
        FormKeyUp(kKeyPageDown);
    }
    TDrawView::focusOutEvent(event);
}

void TRendForm::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !TickMode() && Display() == 0) {
        const int32_t sep = m_trend.SeparatorY();
        // A price share above 0.9 means there is no volume pane and so no divider to grab. Within
        // 3 pixels of the divider, a drag takes precedence over toggling the crosshair.
        if (m_trend.PriceShare() <= 0.9f && std::abs(pos.y() - sep) <= 3) {
            m_dividerDrag = true;
            m_trend.SetDividerDrag(true);
            m_dividerY = pos.y();
            return;
        }
    }
    if (event->button() == Qt::LeftButton && (Display() & (kShowDetail | kShowDistribution)) == 0) {
        m_crosshair = !m_crosshair;
        // Cleared before tracking, so TrackTick uses the mouse position and not the trade last
        // reached by key.
        m_keyMovedCursor = false;
        if (m_crosshair) {
            if (TickMode())
                TrackTick(pos.x(), pos.y());
            else
                TrackMinute(pos.x(), pos.y());
        }
        update();
    }
    TDrawView::mousePressEvent(event);
}

void TRendForm::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dividerDrag) {
        // Only the position is noted during the drag; the panes change on release. In a chart 500
        // high the divider stays between 54 and 448.
        m_dividerY = std::clamp(pos.y(), m_chart[1] + 3 * kTitleHeight, m_chart[3] - 2 * kTitleHeight - kTimeAxisHeight);
        return;
    }
    setCursor(!TickMode() && Display() == 0 && m_trend.PriceShare() <= 0.9f && std::abs(pos.y() - m_trend.SeparatorY()) <= 3
                  ? Qt::SizeVerCursor
                  : Qt::ArrowCursor);
    // The first mouse move after a cursor key is swallowed, so a slight movement does not pull the
    // crosshair off the point chosen by key.
    if (m_keyMovedCursor) {
        m_keyMovedCursor = false;
        return;
    }
    if (!m_crosshair)
        return;
    if (TickMode())
        TrackTick(pos.x(), pos.y());
    else if (Display() == 0)
        TrackMinute(pos.x(), pos.y());
    update();
}

void TRendForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dividerDrag) {
        m_dividerDrag = false;
        m_trend.SetDividerDrag(false);
        const int32_t top = m_chart[1] + 2 * kTitleHeight;
        const int32_t h = m_chart[3] - m_chart[1] - 2 * kTitleHeight - kTimeAxisHeight;
        // The share is the divider's position within the plot height. In a chart 500 high, top is
        // 36 and h is 448, so a divider at 260 gives 224 / 448 = 0.5. The upper limit of 0.9 still
        // counts as having a volume pane, so the divider can be grabbed again.
        if (h > 0)
            m_trend.SetPriceShare(std::clamp(float(m_dividerY - top) / float(h), 0.2f, 0.9f));
        Refresh(false);
        return;
    }
    TDrawView::mouseReleaseEvent(event);
}

void TRendForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && Display() == 0 && !TickMode())
        PostToHost(kMsgShowKLine);
    TDrawView::mouseDoubleClickEvent(event);
}

void TRendForm::leaveEvent(QEvent* event)
{
    // Only the read-out goes when the mouse leaves; the crosshair lines stay. A cursor placed by
    // key keeps its read-out too.
    if (m_crosshair && !m_keyMovedCursor) {
        m_readOut.clear();
        update();
    }
    TDrawView::leaveEvent(event);
}
