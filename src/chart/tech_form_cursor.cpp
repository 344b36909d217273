// The technical chart's read-outs and their input: the crosshair with its value and time boxes,
// the pane titles at the cursor bar, the quote line of the title strip, the chart's keys and the
// mouse basics (move, click, double click). The crosshair is a layer over the presented back
// buffer: moving it repaints the pixels it leaves and takes, and the pane titles when the bar
// under it changes; the chart itself is not painted again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "chart/chart_keys.h"
#include "chart/chart_style.h"
#include "chart/line_tool_box.h"
#include "chart/tech_form.h"
#include "core/packed_time.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "views/multi_view_main.h"
#include "views/report_fields.h"

namespace {

// This bit and the next are tested in m_attr.property, kBarTableShown in m_attr.viewFlags; the two
// sets must not be mixed.
constexpr uint32_t kNoScaleColumn = 0x20;
constexpr uint32_t kEnterTogglesCrosshair = 0x200;
constexpr uint32_t kBarTableShown = 0x2;

// Only Shift and Ctrl pass into the chart's own key bits; Alt and the rest are dropped.
int KeyModifiers(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? chartkeys::kShift : 0) | (m & Qt::ControlModifier ? chartkeys::kCtrl : 0);
}

}  // namespace

// QRect built from two points includes both corners, so the right and bottom edges step back one
// pixel to stay clear of the right inset and the time axis.
QRect TTechForm::PlotRect() const
{
    return QRect(QPoint(m_chartRect[0] + LeftInset(), m_chartRect[1] + chartgeo::kTitleStrip),
                 QPoint(m_chartRect[2] - RightInset() - 1, m_chartRect[3] - chartgeo::kTimeAxisStrip - 1));
}

double TTechForm::BarStep() const { return chartgeo::PitchOf(m_zoomLevel).Pitch(); }

// Counts the whole bars that fit the width, less the value scale's column unless the property bit
// says there is none. With 1000 pixels, a 60 pixel scale and a step of 8, 940 / 8 = 117.5 gives
// 117. A negative width counts as 0.
uint32_t TTechForm::FullBarCount() const
{
    const int32_t w = m_chartRect[2] - m_chartRect[0] - ((m_attr.property & kNoScaleColumn) ? 0 : m_scaleWidth);
    return uint32_t(std::trunc(std::max(w, 0) / BarStep()));
}

// A point left of the plot counts as the first visible bar, and one past the newest bar gives -1.
// The right edge of the plot is not tested here, so a caller that needs the point inside checks
// PlotRect too. With the plot starting at 10, step 8 and first visible bar 100, x = 35 gives
// trunc(25 / 8) = 3, hence bar 103.
int32_t TTechForm::BarAtX(int x) const
{
    const int32_t left = m_chartRect[0] + LeftInset();
    const int64_t offset = x < left ? 0 : int64_t(std::trunc((x - left) / BarStep()));
    const int64_t bar = int64_t(FirstVisibleBar()) + offset;
    return bar < int64_t(m_barTimeCount) ? int32_t(bar) : -1;
}

// Copies the chart from the back buffer, then draws the lines, the pane layer, the crosshair and
// the zoom band over the copy. None of these go into the buffer here, so copying the same pixels
// again is enough to erase them.
void TTechForm::PresentTo(QPainter& p, const QRegion& region)
{
    // Clipped to one rectangle at a time, the copy is a plain blit (a region clip would blend it
    // span by span on the raster engine's worker threads).
    const bool pieces = region.rectCount() > 1;
    for (const QRect& r : region) {
        if (pieces)
            p.setClipRect(r);
        p.drawImage(r.topLeft(), m_surface.Image(), r);
    }
    if (pieces)
        p.setClipping(false);
    // A box can have something to show while the crosshair is off, so the boxes are tested apart
    // from On().
    const bool layer = m_cursor.On() || !m_cursor.BoxAt(0).rect.isEmpty() || !m_cursor.BoxAt(1).rect.isEmpty() || m_zoomSelect;
    if (m_surface.IsNull() || region.isEmpty() || !layer)
        return;
    // The layers leave the painter's state as they found it (a saved state would be allocated).
    p.setClipRegion(region);
    PaintLineLayer(p);
    PaintPaneLayer(p);
    m_cursor.Draw(p);
    if (m_zoomSelect) {
        p.save();
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(ZoomBandRect().adjusted(0, 0, -1, -1));
        p.restore();
    }
    p.setClipping(false);
}

// A pending repaint is carried out first, so that the copy below takes the finished picture. While
// there is no buffer, the area gets the plain background colour.
void TTechForm::paintEvent(QPaintEvent* event)
{
    if (PrintState & kRepaintPending)
        PaintChart();
    QPainter p(this);
    if (m_surface.IsNull()) {
        p.fillRect(event->rect(), TChartSurface::ToColor(m_scheme[0]));
        return;
    }
    PresentTo(p, event->region());
}

void TTechForm::StyleCursor()
{
    QColor fill;
    QColor ink;
    TChartCursor::BoxColours(TChartSurface::ToColor(m_scheme[0]), fill, ink);
    m_cursor.SetStyle(TChartSurface::ToColor(m_scheme[15]), fill, ink, m_boxFont);
}

// Lays both boxes afresh from the cursor's point. They are cleared first, so each early return
// leaves no stale text behind. Callers must take the old covered rectangles before calling, or the
// pixels the boxes leave would not be repainted.
void TTechForm::LayCursorBoxes()
{
    m_cursor.ClearBoxes();
    m_cursor.SetPlot(PlotRect());
    if (m_barTimeCount == 0 || !m_cursor.PointInPlot())
        return;
    const int x = m_cursor.X();
    const int y = m_cursor.Y();
    char text[48];
    // The value box of the pane under the point, at the value axis.
    for (uint32_t i = 0; i < m_paneCount; ++i) {
        const IndexPane args = PaneArgs(i);
        const int32_t top = args.rect[1] + kIndexTitleHeight;
        const int32_t bottom = args.rect[3];
        // A pane with no height below its title is skipped, which also keeps the division by
        // (bottom - top) away from zero.
        if (y < top || y >= m_paneRects[i][3] || bottom <= top)
            continue;
        const auto [low, high] = m_paneRanges[i];
        const bool inverted = m_inverted && (i == 0 || chartstyle::Settings().reverseSub);
        // The height within the pane becomes a fraction of its value range. With top 100, bottom
        // 300, y = 150 and a range of 10 to 20, f is 150 / 200 = 0.75 and the value 17.5; on an
        // inverted pane f is 50 / 200 = 0.25 and the value 12.5.
        const double f = inverted ? double(y - top) / (bottom - top) : double(bottom - y) / (bottom - top);
        const double v = low + f * (high - low);
        const int n = std::snprintf(text, sizeof text, "%.*f", ClampPriceDecimals(m_instrument.decimals), v);
        // snprintf returns the length the full text would have had, or a negative number on
        // failure; the clamp keeps the length within what the buffer really holds.
        const QSize box = m_cursor.SetBoxText(0, text, std::clamp(n, 0, int(sizeof text) - 1));
        int left = args.rect[2] - box.width();
        // When the point lies where the box would go at the right end, the box moves to the left
        // end so that it does not hide the spot being read.
        if (x >= left)
            left = args.rect[0];
        m_cursor.PlaceBox(0, QPoint(left, y - box.height()));
        break;
    }
    // The time box of the bar under the point, on the time axis.
    int32_t bar = m_cursorBar;
    // With no cursor bar set, the box falls back to the bar under the last recorded mouse
    // position.
    if (bar < 0)
        bar = BarAtX(m_lastMouseX);
    if (bar < 0 || uint32_t(bar) >= m_barTimeCount)
        return;
    // Day based periods use the stored time as it is; the others go through DisplayTime first, and
    // their text shows hours and minutes in place of year and weekday.
    const uint32_t t = chartstyle::IsDayBased(m_attr.periodCode) ? m_barTimes[uint32_t(bar)] : DisplayTime(m_barTimes[uint32_t(bar)]);
    int n = 0;
    if (chartstyle::IsDayBased(m_attr.periodCode)) {
        static const char* const kWeekdays[] = {"日", "一", "二", "三", "四", "五", "六"};
        n = std::snprintf(text, sizeof text, "%u-%02u-%02u(%s)", PackedYear(t), PackedMonth(t), PackedDay(t),
                          kWeekdays[std::clamp(DayOfWeek(t), 0, 6)]);
    } else {
        n = std::snprintf(text, sizeof text, "%02u-%02u %02u:%02u", PackedMonth(t), PackedDay(t), PackedHour(t),
                          PackedMinute(t));
    }
    const QSize box = m_cursor.SetBoxText(1, text, std::clamp(n, 0, int(sizeof text) - 1));
    int left = x;
    // The box starts at the point and is pushed left near the right edge, so that its end stays
    // out of the right inset.
    const int limit = m_chartRect[2] - RightInset() - box.width();
    if (left > limit)
        left = limit;
    m_cursor.PlaceBox(1, QPoint(left, m_chartRect[3] - chartgeo::kTimeAxisStrip));
}

// Schedules a repaint of what the cursor covered before a change and of what it covers now. The
// caller fills the old rectangles with Covered() before it touches the cursor, since they can't be
// recovered afterwards.
void TTechForm::UpdateCursorLayer(const QRect (&before)[TChartCursor::kMaxRects], int count)
{
    // Rectangle by rectangle: no region is built here (Qt's update() joins them).
    for (int i = 0; i < count; ++i)
        update(before[i]);
    QRect now[TChartCursor::kMaxRects];
    const int n = m_cursor.Covered(now);
    for (int i = 0; i < n; ++i)
        update(now[i]);
}

// Redraws just the title strips into the back buffer, which is how the titles follow the cursor
// bar without a full PaintChart. It does nothing while the surface is already being painted, so a
// second Begin() is not nested in the first.
void TTechForm::RewritePaneTitles()
{
    if (m_surface.IsNull() || !m_created || m_barTimeCount == 0 || m_surface.Painting())
        return;
    QPainter& p = m_surface.Begin();
    m_surface.SetFont(m_paneFont);
    const IndexPane args0 = PaneArgs(0);
    for (uint32_t i = 0; i < m_paneCount; ++i) {
        const IndexPane args = PaneArgs(i);
        // The fill stays one pixel inside the strip's edges, so the pane's border lines survive.
        p.fillRect(QRect(QPoint(args.rect[0] + 1, args.rect[1] + 1), QPoint(args.rect[2] - 1, args.rect[1] + kIndexTitleHeight - 1)),
                   TChartSurface::ToColor(m_scheme[0]));
        PaintPaneTitle(i, args0.firstBar, args0.visibleBars);
    }
    m_surface.End();
    for (uint32_t i = 0; i < m_paneCount; ++i) {
        const IndexPane args = PaneArgs(i);
        update(QRect(QPoint(args.rect[0], args.rect[1]), QPoint(args.rect[2], args.rect[1] + kIndexTitleHeight)));
    }
}

// Records the mouse position even with the crosshair off, because the key commands and the time
// box read it later.
void TTechForm::MoveCrosshair(int x, int y)
{
    m_lastMouseX = x;
    m_lastMouseY = y;
    if (m_cursor.On() && m_barTimeCount > 0) {
        const int32_t bar = BarAtX(x);
        // This test comes before the one for an unchanged point. Callers set m_cursorBar to -1 to
        // have the titles and the panel refreshed even when the crosshair is already at that very
        // point.
        if (bar != m_cursorBar) {
            m_cursorBar = bar;
            RewritePaneTitles();
            UpdateCursorPanel();
        }
    }
    if (x == m_cursor.X() && y == m_cursor.Y())
        return;
    QRect before[TChartCursor::kMaxRects];
    const int count = m_cursor.Covered(before);
    m_cursor.SetPoint(x, y);
    LayCursorBoxes();
    UpdateCursorLayer(before, count);
}

// Switches the crosshair on at the point, or off, when x and y are not used. It is refused while
// the bar table is shown or no bars are loaded. The titles and the panel are rewritten either way,
// since the cursor bar they report changes in both directions.
void TTechForm::ToggleCrosshairAt(int x, int y)
{
    if ((m_attr.viewFlags & kBarTableShown) || m_barTimeCount == 0)
        return;
    // Taken before SetOn, as the crosshair's old pixels have to be known to be repainted.
    QRect before[TChartCursor::kMaxRects];
    const int count = m_cursor.Covered(before);
    m_cursor.SetOn(!m_cursor.On());
    if (m_cursor.On()) {
        m_cursorBar = BarAtX(x);
        m_lastMouseX = x;
        m_lastMouseY = y;
        m_cursor.SetPoint(x, y);
        LayCursorBoxes();
    } else {
        m_cursorBar = -1;
        m_cursor.ClearBoxes();
    }
    RewritePaneTitles();
    UpdateCursorPanel();
    UpdateCursorLayer(before, count);
}

void TTechForm::CrosshairOff()
{
    if (!m_cursor.On())
        return;
    ToggleCrosshairAt(m_cursor.X(), m_cursor.Y());
}

// Puts the crosshair on the centre of a bar's column and, where the bar is found and the first
// pane has a range, at the height of its close. Otherwise the crosshair keeps its height, or takes
// the middle of the first pane if it has none. A bar beyond the loaded ones is ignored.
void TTechForm::PlaceCursorOnBar(uint32_t bar)
{
    if (bar >= m_barTimeCount)
        return;
    const IndexPane args = PaneArgs(0);
    const int x = BarColumnsOf(args, bar).centre;
    int y = m_cursor.Y() >= 0 ? m_cursor.Y() : (args.rect[1] + args.rect[3]) / 2;
    const int found = FindBarByTime(m_bars.data(), int(m_barCount), m_barTimes[bar]);
    const auto [low, high] = m_paneRanges[0];
    if (found >= 0 && high > low && m_instrument.priceDivisor > 0) {
        const double close = m_bars[size_t(found)].close / double(m_instrument.priceDivisor);
        // Maps the close onto the pane below its title, measured up from the bottom. With the pane
        // from 0 to 220, a title of 20, a range of 10 to 20 and a close of 15, y = 220 - 5 * 200 /
        // 10 = 120.
        y = args.rect[3] - int(std::trunc((close - low) * (args.rect[3] - args.rect[1] - kIndexTitleHeight) / (high - low)));
    }
    if (!m_cursor.On())
        ToggleCrosshairAt(x, y);
    // The pointer stays where it is: the crosshair keeps a logical point of its own.
    m_cursorBar = -1;
    MoveCrosshair(x, y);
    // MoveCrosshair finds the bar again from the pixel, and truncation can land it on a neighbour.
    // The bar asked for wins, so the titles, the panel and the time box are redone for it.
    if (m_cursorBar != int32_t(bar)) {
        m_cursorBar = int32_t(bar);
        RewritePaneTitles();
        UpdateCursorPanel();
        QRect before[TChartCursor::kMaxRects];
        const int count = m_cursor.Covered(before);
        LayCursorBoxes();
        UpdateCursorLayer(before, count);
    }
}

// Moves the cursor one bar and scrolls the chart when the bar leaves the window. At least one bar
// must be loaded, as last is an unsigned count less one. Stepping left from bar 0 does nothing.
void TTechForm::StepCursor(int direction)
{
    const uint32_t last = m_barTimeCount - 1;
    const uint32_t first = FirstVisibleBar();
    const uint32_t full = FullBarCount();
    const uint64_t end = uint64_t(first) + full;
    int64_t cursor = m_cursorBar;
    if (direction < 0 && cursor == 0)
        return;
    if (direction > 0 && cursor == int64_t(last)) {
        // An m_firstBar of -1 means the chart follows the newest bar. On the last bar a step right
        // can then do no more; from a fixed position it returns the chart to following.
        if (m_firstBar == -1)
            return;
        m_firstBar = -1;
        PaintChart();
        PresentChart(false);
        PlaceCursorOnBar(last);
        return;
    }
    // A cursor that is unset or outside the window is not stepped but starts at the last visible
    // bar. With first bar 100 and 50 bars in view that is bar 149, or the newest bar if there are
    // fewer.
    if (cursor < 0 || cursor < int64_t(first) || cursor >= int64_t(end)) {
        cursor = int64_t(std::min<uint64_t>(end - 1, last));
    } else {
        cursor += direction;
        if (cursor < int64_t(first) || cursor >= int64_t(end)) {
            // Scrolls just far enough: to the left the cursor becomes the first bar, to the right
            // the last one. With first bar 100 and 50 in view, stepping from 149 to 150 gives a
            // first bar of 150 - 50 + 1 = 101.
            const int64_t next = cursor < int64_t(first) ? cursor : cursor - int64_t(full) + 1;
            const int32_t follow = int32_t(std::max<int64_t>(int64_t(m_barTimeCount) - AlignedBarCount(), 0));
            // A first bar at or past the following position is stored as -1, so that the chart
            // goes back to following new bars instead of staying fixed there.
            m_firstBar = next >= follow ? -1 : int32_t(std::max<int64_t>(next, 0));
            // The chart is painted at its new position before the cursor is placed, because
            // PlaceCursorOnBar reads the pane's columns and value range.
            PaintChart();
            PresentChart(false);
        }
    }
    PlaceCursorOnBar(uint32_t(std::clamp<int64_t>(cursor, 0, last)));
}

// The bars that fit in 93% of the width, used to find the first bar of a chart that follows the
// newest. With 940 pixels and a step of 8 this is trunc(874.2 / 8) = 109, against 117 from
// FullBarCount, so some room stays free at the right.
int64_t TTechForm::AlignedBarCount() const
{
    const int32_t w = m_chartRect[2] - m_chartRect[0] - ((m_attr.property & kNoScaleColumn) ? 0 : m_scaleWidth);
    return int64_t(std::trunc(std::max(w, 0) * 0.93 / BarStep()));
}

// Scrolls by a full window; Ctrl keeps 5 bars of overlap, Shift goes by half, and Ctrl wins when
// both are held. With 117 bars in view the steps are 117, 112 and 58. For very small windows the
// two modified steps become 1, so they can't reach zero or go backwards.
void TTechForm::PageScroll(bool left, int modifiers)
{
    const int64_t full = FullBarCount();
    int64_t n = full;
    if (modifiers & chartkeys::kCtrl)
        n = full < 7 ? 1 : full - 5;
    else if (modifiers & chartkeys::kShift)
        n = full < 3 ? 1 : full / 2;
    const int64_t follow = std::max<int64_t>(int64_t(m_barTimeCount) - AlignedBarCount(), 0);
    // The -1 of a following chart is turned into its real first bar before any arithmetic is done
    // on it.
    int64_t firstBar = m_firstBar == -1 ? follow : m_firstBar;
    if (left) {
        firstBar = firstBar < int64_t(m_barTimeCount) ? std::max<int64_t>(firstBar - n, 0) : -1;
    } else {
        firstBar += n;
        if (firstBar >= follow)
            firstBar = -1;
    }
    m_firstBar = int32_t(firstBar);
    PaintChart();
    PresentChart(false);
}

void TTechForm::ZoomOut()
{
    --m_zoomLevel;
    // The level is lowered first, so AlignedBarCount already counts the narrower bars. More bars
    // fit, and the following position moves back: with 1000 bars and the count going from 109 to
    // 150 it falls from 891 to 850, and a chart fixed at 860 becomes a following one.
    if (m_firstBar != -1 && int64_t(m_firstBar) >= std::max<int64_t>(int64_t(m_barTimeCount) - AlignedBarCount(), 0))
        m_firstBar = -1;
    PaintChart();
    PresentChart(false);
}

// Steps within the current block first. If the block gives back the same instrument, the step is
// taken in the whole list of its market; without a store for that market the key is returned
// unchanged.
STKPTR TTechForm::SteppedInstrument(STKPTR from, bool next) const
{
    const int block = int(m_attr.blockId);
    STKPTR key = next ? NextStockInBlock(block, from) : PrevStockInBlock(block, from);
    if (key == from) {
        const TMarketData* store = report::StoreOf(from.market);
        if (store)
            key = next ? NextInstrument(store, from) : PrevInstrument(store, from);
    }
    return key;
}

chartkeys::KeyState TTechForm::KeyStateOf(int modifiers) const
{
    chartkeys::KeyState s;
    s.modifiers = modifiers;
    s.barTableShown = (m_attr.viewFlags & kBarTableShown) != 0;
    s.crosshairOn = m_cursor.On();
    s.barsPresent = m_barTimeCount > 0;
    s.dayBased = chartstyle::IsDayBased(m_attr.periodCode);
    // BarAtX accepts points left of the plot and ignores the height, so the plot rectangle has to
    // be tested as well.
    s.barUnderMouse = BarAtX(m_lastMouseX) >= 0 && PlotRect().contains(m_lastMouseX, m_lastMouseY);
    s.enterTogglesCrosshair = (m_attr.property & kEnterTogglesCrosshair) != 0;
    s.zoomLevel = m_zoomLevel;
    s.lineInProgress = m_lineMode != 0;
    s.dragging = m_paneResize != 0 || m_axisDrag;
    return s;
}

// CommandFor decides what a key means in the form's present state, and this switch only carries it
// out. Keys arrive as Windows virtual key codes, with chartkeys modifier bits in shift.
void TTechForm::FormKeyDown(int key, int shift)
{
    using chartkeys::Command;
    switch (chartkeys::CommandFor(key, KeyStateOf(shift))) {
    case Command::None:
    case Command::PassOn:
    case Command::LeaveBarTable:
        break;
    case Command::CancelLine:
        CancelLine();
        break;
    case Command::CrosshairOff:
        CrosshairOff();
        break;
    case Command::GoBack:
        PostToHost(kMsgGoBack);
        break;
    case Command::OpenDayTrend:
        if (Host())
            PostMessage(Host()->Handle(), kMsgShowMinute, WPARAM(m_barTimes[uint32_t(BarAtX(m_lastMouseX))]),
                        reinterpret_cast<LPARAM>(this));
        break;
    case Command::ToggleCrosshair:
        ToggleCrosshairAt(m_lastMouseX, m_lastMouseY);
        break;
    case Command::QuoteTable:
        if (Repfm)
            Repfm->trigger();
        break;
    case Command::PreviousInstrument:
    case Command::NextInstrument: {
        // While the key is held, each repeat steps on from the pending instrument and not from the
        // one shown. Nothing is loaded until FormKeyUp, so paging through many instruments costs a
        // single switch. Code 34 is Page Down.
        const STKPTR from = m_pendingSwitch ? m_pendingKey : m_attr.Key();
        m_pendingKey = SteppedInstrument(from, key == 34);
        m_pendingSwitch = true;
        break;
    }
    case Command::FirstBarOfHistory:
        m_firstBar = 0;
        PaintChart();
        PresentChart(false);
        break;
    case Command::FollowNewest:
        m_firstBar = -1;
        PaintChart();
        PresentChart(false);
        break;
    case Command::CursorToFirstVisible:
        PlaceCursorOnBar(FirstVisibleBar());
        break;
    case Command::CursorToLastVisible:
        // One bar before the end of the window or of the data, whichever comes first. First bar
        // 100 with 117 in view gives 216, but only 149 when 150 bars are loaded.
        PlaceCursorOnBar(uint32_t(std::min<uint64_t>(uint64_t(FirstVisibleBar()) + FullBarCount(), m_barTimeCount) - 1));
        break;
    case Command::PageLeft:
    case Command::PageRight:
        // Both directions share this call, and the key code 37, the left arrow, tells them apart.
        PageScroll(key == 37, shift);
        break;
    case Command::CursorLeft:
        StepCursor(-1);
        break;
    case Command::CursorRight:
        StepCursor(1);
        break;
    case Command::ZoomIn:
        SetZoomLevel(m_zoomLevel + 1);
        break;
    case Command::ZoomOut:
        ZoomOut();
        break;
    case Command::Delete:
        DeleteKey();
        break;
    case Command::ForwardExRights:
        SetExRightsMode(kForwardExRights);
        break;
    case Command::BackwardExRights:
        SetExRightsMode(kBackwardExRights);
        break;
    case Command::ToggleInversion:
        ToggleInversion();
        break;
    }
}

// Completes the switch that Page Up or Page Down prepared. If the stepping came back to the
// instrument already shown, nothing is loaded.
void TTechForm::FormKeyUp(int key)
{
    if ((key == 33 || key == 34) && m_pendingSwitch) {
        m_pendingSwitch = false;
        if (!(m_pendingKey == m_attr.Key()))
            SwitchInstrument(m_pendingKey, int(m_attr.blockId));
    }
}

void TTechForm::StepKey(int virtualKey) { ScrollBars(virtualKey == 37 ? -1 : 1); }

void TTechForm::keyPressEvent(QKeyEvent* event)
{
    int vk = QtKeyToVirtualKey(event->key());
    // Ctrl+V, Ctrl+B and Ctrl+R are the chart's; other letters stay with the base view.
    if (vk == 0 && (event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_V || event->key() == Qt::Key_B || event->key() == Qt::Key_R))
        vk = event->key();
    if (vk == 0) {
        TDrawView::keyPressEvent(event);
        return;
    }
    FormKeyDown(vk, KeyModifiers(event->modifiers()));
}

void TTechForm::keyReleaseEvent(QKeyEvent* event)
{
    // Qt can report a held key as repeated releases and presses. Acting on those would switch the
    // instrument at every repeat, so only the real release counts.
    if (event->isAutoRepeat())
        return;
    FormKeyUp(QtKeyToVirtualKey(event->key()));
}

// Returns the Windows virtual key code, or 0 for a key the chart does not translate; keyPressEvent
// takes 0 as the sign to hand the key to the base view.
int TTechForm::QtKeyToVirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

void TTechForm::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    // A pane being resized takes the move for itself, so the crosshair stays put. The mouse
    // position is stored here because MoveCrosshair, which does it otherwise, is not reached.
    if (m_paneResize != 0) {
        m_lastMouseX = pt.x();
        m_lastMouseY = pt.y();
        MovePaneDrag(pt.x(), pt.y());
        return;
    }
    if (m_axisDrag)
        MoveAxisDrag(pt.x());
    LineMove(pt.x(), pt.y());
    if (m_zoomSelect)
        MoveZoomBand(pt.x(), pt.y());
    MoveCrosshair(pt.x(), pt.y());
    ApplyCursorKind(CursorKindAt(pt.x(), pt.y()));
    TDrawView::mouseMoveEvent(event);
}

void TTechForm::mousePressEvent(QMouseEvent* event)
{
    TDrawView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (TLineToolBox* palette = TLineToolBox::Shown())
        palette->SetActiveChart(this);
    const QPoint pt = event->position().toPoint();
    // The order sets who gets the click: the time axis, a pane border, a line, then a selection.
    // The first to accept it ends the chain, so a drag of one kind never starts a zoom band as
    // well.
    if (StartAxisDrag(pt.x(), pt.y()) || StartPaneDrag(pt.x(), pt.y()) || LinePress(pt.x(), pt.y()) ||
        SelectAt(pt.x(), pt.y()))
        return;
    // A click sets the cursor bar while the crosshair is on, and starts a zoom band.
    if (m_cursor.On() && PlotRect().contains(pt)) {
        // Clearing the bar makes MoveCrosshair see a change and refresh the titles and the panel,
        // even if the mouse has not moved since.
        m_cursorBar = -1;
        MoveCrosshair(pt.x(), pt.y());
    }
    StartZoomBand(pt.x(), pt.y());
}

void TTechForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // EndPaneDrag does its own work and returns true if a pane was being dragged, so this
        // branch has nothing left to do.
        if (EndPaneDrag(int(event->position().y()))) {
        } else if (m_axisDrag) {
            m_axisDrag = false;
            m_dragStartX = -1;
            PaintChart();
            PresentChart(false);
        } else if (m_zoomSelect) {
            EndZoomBand(int(event->position().x()));
        }
    }
    TDrawView::mouseReleaseEvent(event);
}

// The start corner stays in the first two values and the moving corner in the last two. A drag may
// go in any direction, so the corners are sorted here.
QRect TTechForm::ZoomBandRect() const
{
    return QRect(QPoint(std::min(m_zoomRect[0], m_zoomRect[2]), std::min(m_zoomRect[1], m_zoomRect[3])),
                 QPoint(std::max(m_zoomRect[0], m_zoomRect[2]), std::max(m_zoomRect[1], m_zoomRect[3])));
}

// Begins a band only in the plot of a pane and below its title. Both corners start at the same
// point, so a click without a move has zero width and EndZoomBand treats it as no zoom.
void TTechForm::StartZoomBand(int x, int y)
{
    const uint32_t pane = PaneAt(y);
    if (m_barTimeCount == 0 || pane >= m_paneCount || !PlotRect().contains(x, y))
        return;
    if (y < m_paneRects[pane][1] + kIndexTitleHeight)
        return;  // the title strip
    m_zoomSelect = true;
    m_zoomPane = pane;
    m_zoomRect[0] = m_zoomRect[2] = x;
    m_zoomRect[1] = m_zoomRect[3] = y;
}

void TTechForm::MoveZoomBand(int x, int y)
{
    // The band stays in its pane's plot (the pointer is not confined on every desktop).
    const IndexPane args = PaneArgs(m_zoomPane);
    const QRect before = ZoomBandRect();
    m_zoomRect[2] = std::clamp(x, args.rect[0], args.rect[2] - 1);
    m_zoomRect[3] = std::clamp(y, args.rect[1] + kIndexTitleHeight, args.rect[3]);
    // Old and new band are repainted together, each grown by a pixel so that the outline's far
    // edges are included.
    update(QRegion(before.adjusted(0, 0, 1, 1)) + ZoomBandRect().adjusted(0, 0, 1, 1));
}

// Turns the band's width into a zoom level and a first bar; its height plays no part. A band of 4
// bars or less is taken for a click and merely erased.
void TTechForm::EndZoomBand(int x)
{
    const QRect band = ZoomBandRect();
    m_zoomSelect = false;
    const int32_t left = m_chartRect[0] + LeftInset();
    const int32_t x1 = std::clamp(x, left, m_chartRect[2] - RightInset() - 1);
    const double bars = std::abs(m_zoomRect[0] - x1) / BarStep();
    if (bars <= 4) {
        update(band.adjusted(0, 0, 1, 1));
        return;
    }
    // Worked out with the bar step and first bar still on screen, so it must come before the zoom
    // level changes.
    const int64_t leftmost = int64_t(FirstVisibleBar()) + int64_t(std::trunc((std::min(m_zoomRect[0], x1) - left) / BarStep()));
    const double width = m_chartRect[2] - m_chartRect[0] - ((m_attr.property & 0x20) ? 0 : m_scaleWidth);
    int level = chartgeo::kMaxZoomLevel;
    // Goes down from the largest level until the chosen bars fit the width. A band of 200 pixels
    // at step 8 holds 25 bars; with 940 pixels available the pitch may be at most 37.6. Level 0 is
    // taken if no higher one fits.
    while (level > 0 && chartgeo::PitchOf(level).Pitch() > width / bars)
        --level;
    m_zoomLevel = level;
    // Following is set first so that FirstVisibleBar answers for the new level. The band's left
    // bar is fixed only if it lies before that position; otherwise the chart goes on following the
    // newest bar.
    m_firstBar = -1;
    if (leftmost < int64_t(FirstVisibleBar()))
        m_firstBar = int32_t(leftmost);
    PaintChart();
    PresentChart(false);
}

void TTechForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pt = event->position().toPoint();
        // On a line: its properties (the move the first click began is undone).
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i]->state != 0 && m_lines[i]->HitTest(pt.x(), pt.y()) >= 0) {
                // The first click of the pair has already begun moving the line, and that move has
                // to be dropped before the properties open.
                if (m_lineMode == 2)
                    CancelLine();
                OpenLineProperties(i);
                return;
            }
        ToggleCrosshairAt(pt.x(), pt.y());
        return;
    }
    TDrawView::mouseDoubleClickEvent(event);
}

// Writes the quotes into the title strip from 180 pixels in, leaving what is drawn to the left
// alone. It uses the surface's open painter and calls no Begin() or End(), so it belongs inside a
// running paint. Nothing is drawn until loading is at 100 percent and a quote record exists.
void TTechForm::PaintQuoteLine()
{
    if (m_loadPercent != 100)
        return;
    const market::REALREC* q = report::RealOf(report::StoreOf(m_attr.Key().market), m_attr.Key().index);
    if (!q)
        return;
    const int32_t x0 = m_chartRect[0] + 180;
    if (x0 >= m_chartRect[2])
        return;
    QPainter& p = m_surface.Painter();
    p.fillRect(QRect(QPoint(x0, 0), QPoint(m_chartRect[2] - 1, chartgeo::kTitleStrip - 1)), TChartSurface::ToColor(m_scheme[0]));
    m_surface.SetFont(m_titleFont);
    const int decimals = ClampPriceDecimals(m_instrument.decimals);
    // Prices are held as scaled integers; an unset divisor counts as 1, so the division below is
    // always defined.
    const double divisor = m_instrument.priceDivisor > 0 ? double(m_instrument.priceDivisor) : 1.0;
    const uint32_t ref = q->reference;
    auto riseFall = [&](uint32_t v) {
        // A price of zero, meaning no value here, gets the same neutral colour as one equal to the
        // reference.
        return v == 0 || v == ref ? m_scheme[19] : (v > ref ? m_scheme[20] : m_scheme[18]);
    };
    int32_t x = x0;
    // Each piece moves x on by its own width, so captions and values join up without fixed
    // columns.
    auto put = [&](const char* text, COLORREF colour) {
        const QString s = QString::fromUtf8(text);
        m_surface.DrawText(x, 3, s, colour);
        x += m_surface.TextWidth(s);
    };
    char text[64];
    put("最新:", m_scheme[29]);
    // A zero reference would divide by zero, so dashes stand in for the text. With last 1025,
    // reference 1000, divisor 100 and 2 decimals the text is "10.25 +2.50%". The prices are
    // converted to double before subtracting, since an unsigned difference would wrap on a falling
    // price.
    if (q->last == 0 || ref == 0)
        std::snprintf(text, sizeof text, "---");
    else
        std::snprintf(text, sizeof text, "%.*f %+.2f%%", decimals, q->last / divisor,
                      (double(q->last) - double(ref)) * 100 / ref);
    put(text, riseFall(q->last));
    const std::pair<const char*, uint32_t> fields[] = {{"今开:", q->open}, {"最高:", q->high}, {"最低:", q->low}, {"昨收:", ref}};
    for (const auto& [caption, value] : fields) {
        x += 8;
        put(caption, m_scheme[29]);
        if (value == 0)
            std::snprintf(text, sizeof text, "---");
        else
            std::snprintf(text, sizeof text, "%.*f", decimals, value / divisor);
        put(text, value == ref ? m_scheme[19] : riseFall(value));
    }
}
