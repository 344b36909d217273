// Painting of the technical chart into its back buffer: frame, title, time axis, the panes with
// their value axes and indicators, the pane titles; the window gets one copy of the buffer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <QPaintEvent>
#include <QPainter>

#include "chart/chart_style.h"
#include "chart/tech_form.h"
#include "core/packed_time.h"
#include "formula/index_painter.h"
#include "formula/vm_index.h"
#include "market/market_time.h"
#include "views/report_fields.h"

namespace {

// Redraws the whole chart from the form's current state. FormResize lays the panes out from their
// shares, sizes m_surface and calls PaintChart, which draws between the surface's Begin and End;
// PresentChart then asks Qt for a paint event. PaneArgs turns a pane number into the plot
// rectangle, bar window and bar data that the pane painters and the hover code share, so their
// columns agree. The pane painters leave the value range they used in m_paneRanges, where later
// readers find the scale of the last picture.
constexpr uint32_t kNoScaleColumn = 0x20;
constexpr uint32_t kScaleOnRight = 0x40;

// Widens (low, high) by the main pane's margins: 2 % (at least 7 pixels) at the screen's top, 3 %
// (at least 14) at its bottom.
void WidenByMargins(double& low, double& high, int32_t plotHeight, bool inverted)
{
    // The margins are shares of the widened span, not of the data's own, hence the division by 1 -
    // t - b. With plotHeight 200 both pixel minimums win: t = 0.035 and b = 0.07, so a data range
    // of 89.5 becomes a span of 100, high rises by 3.5 and low falls by 7.
    double t = 0.02;
    double b = 0.03;
    if (plotHeight > 0) {
        if (7 > 0.02 * plotHeight)
            t = 7.0 / plotHeight;
        if (14 > 0.03 * plotHeight)
            b = 14.0 / plotHeight;
    }
    // The shares belong to screen edges; on an inverted scale low is at the top, so they trade
    // places.
    if (inverted)
        std::swap(t, b);
    // In a pane of about 21 pixels or less the minimums would use up everything and the divisor
    // would reach zero or below.
    if (t + b >= 1)
        t = b = 0;
    const double span = (high - low) / (1 - t - b);
    high += t * span;
    low -= b * span;
}

}  // namespace

// kNoScaleColumn overrides kScaleOnRight, so at most one of LeftInset and RightInset is non-zero
// and their sum is the column's width or 0.
int32_t TTechForm::LeftInset() const
{
    const uint32_t flags = m_attr.property;
    return (flags & kNoScaleColumn) || (flags & kScaleOnRight) ? 0 : m_scaleWidth;
}

int32_t TTechForm::RightInset() const
{
    const uint32_t flags = m_attr.property;
    return (flags & kScaleOnRight) && !(flags & kNoScaleColumn) ? m_scaleWidth : 0;
}

uint32_t TTechForm::FirstVisibleBar() const
{
    const int32_t area = m_chartRect[2] - m_chartRect[0] - ((m_attr.property & kNoScaleColumn) ? 0 : m_scaleWidth);
    return chartgeo::FirstVisibleBar(m_firstBar, m_barTimeCount, area, m_zoomLevel);
}

uint32_t TTechForm::VisibleBarCount() const
{
    const int32_t area = m_chartRect[2] - m_chartRect[0] - ((m_attr.property & kNoScaleColumn) ? 0 : m_scaleWidth);
    return chartgeo::VisibleBarCount(m_firstBar, m_barTimeCount, area, m_zoomLevel);
}

// The result points into m_barTimes and m_bars, so it has to be used before either changes. A pane
// number past the end is held at the last rectangle.
IndexPane TTechForm::PaneArgs(uint32_t pane) const
{
    IndexPane a;
    const auto& r = m_paneRects[std::min<uint32_t>(pane, chartgeo::kMaxPanes - 1)];
    a.rect[0] = r[0] + LeftInset();
    a.rect[1] = r[1];
    a.rect[2] = r[2] - RightInset();
    a.rect[3] = r[3] - 3;
    const chartgeo::BarPitch pitch = chartgeo::PitchOf(m_zoomLevel);
    a.firstBar = FirstVisibleBar();
    // Whole pitches count: 645 pixels at a pitch of 8 give 80 bars. A window narrower than the
    // scale column gives 0, not a negative number wrapping in the unsigned cast.
    a.visibleBars = uint32_t(std::max(0.0, std::trunc((m_chartRect[2] - m_chartRect[0] - LeftInset() - RightInset()) /
                                                      pitch.Pitch())));
    a.barTimes = m_barTimes.data();
    a.barTimeCount = m_barTimeCount;
    a.bars = m_bars.data();
    a.barCount = m_barCount;
    a.barWidth = pitch.body;
    a.barGap = pitch.gap;
    return a;
}

void TTechForm::FormResize()
{
    const int32_t w = width();
    const int32_t h = height();
    // An unchanged size skips the layout, so the pane borders keep their pixel positions instead
    // of being recomputed from the shares.
    if (w == m_chartRect[2] - m_chartRect[0] && h == m_chartRect[3] - m_chartRect[1] && !m_surface.IsNull()) {
        PaintChart();
        PresentChart(false);
        return;
    }
    m_chartRect = {0, 0, w, h};
    int32_t tops[chartgeo::kMaxPanes] = {};
    int32_t bottoms[chartgeo::kMaxPanes] = {};
    chartgeo::LayPanes(m_paneCount, m_paneShares, h, tops, bottoms);
    for (uint32_t i = 0; i < chartgeo::kMaxPanes; ++i)
        m_paneRects[i] = i < m_paneCount ? std::array<int32_t, 4> {0, tops[i], w, bottoms[i]} : std::array<int32_t, 4> {};
    m_surface.Resize(w, h);
    PaintChart();
    PresentChart(false);
}

void TTechForm::resizeEvent(QResizeEvent* event)
{
    TDrawView::resizeEvent(event);
    FormResize();
}

void TTechForm::PaintChart()
{
    PrintState &= ~kRepaintPending;
    if (m_surface.IsNull())
        return;
    QPainter& p = m_surface.Begin();
    const int32_t* cr = m_chartRect.data();
    p.fillRect(cr[0], cr[1], cr[2] - cr[0], cr[3] - cr[1], TChartSurface::ToColor(m_scheme[0]));
    // Begin has already run, so this way out needs its own End.
    if (!m_created || !report::FactsOf(m_attr.Key()).exists) {
        m_surface.End();
        return;  // no instrument: the background only
    }
    PaintFrame(p);
    PaintTitle();
    PaintQuoteLine();
    if (m_barTimeCount > 0) {
        const IndexPane args = PaneArgs(0);
        const uint32_t first = args.firstBar;
        // Added in 64 bits, because first + visibleBars could wrap in 32 and put the end before
        // first.
        const uint32_t end = uint32_t(std::min<uint64_t>(m_barTimeCount, uint64_t(first) + args.visibleBars));
        PaintTimeAxis(first, end);
        // PaintTimeAxis leaves m_axisFont selected, and the pane and pane title painters here set
        // no font themselves.
        m_surface.SetFont(m_paneFont);
        PaintMainPane();
        for (uint32_t i = 1; i < m_paneCount; ++i)
            PaintSubPane(i);
        PaintLines();
        for (uint32_t i = 0; i < m_paneCount; ++i)
            PaintPaneTitle(i, first, args.visibleBars);
    }
    m_surface.End();
    LayCursorBoxes();
}

void TTechForm::PaintFrame(QPainter& p)
{
    const QColor frame = TChartSurface::ToColor(m_scheme[13]);
    const int32_t* cr = m_chartRect.data();
    const int32_t w = cr[2] - cr[0];
    p.fillRect(cr[0], cr[1] + chartgeo::kTitleStrip, w, 1, frame);
    p.fillRect(cr[0], cr[3] - chartgeo::kTimeAxisStrip, w, 1, frame);
    if (!(m_attr.property & kNoScaleColumn)) {
        const int32_t x = (m_attr.property & kScaleOnRight) ? cr[2] - m_scaleWidth : cr[0] + m_scaleWidth;
        p.fillRect(x, cr[1] + chartgeo::kTitleStrip, 1, cr[3] - cr[1] - chartgeo::kTitleStrip, frame);
    }
    for (uint32_t i = 0; i + 1 < m_paneCount; ++i)
        p.fillRect(cr[0], m_paneRects[i][3], w, 1, frame);
}

void TTechForm::PaintTitle()
{
    const STKPTR key = m_attr.Key();
    // The texts change with the instrument, period and ex-rights state only: built then, not per frame.
    const uint64_t signature = uint64_t(key.Packed()) << 32 ^ uint64_t(m_attr.periodCode) << 24 ^
                               uint64_t(m_exRightsMode) << 20 ^ uint64_t(uint32_t(m_attr.word336) & 0xFFFFF);
    // The signature's parts are shifted apart, with word336 cut to 20 bits to stay below the
    // ex-rights mode. The empty-text test forces a build on the first paint, whatever
    // m_titleSignature holds then.
    if (signature != m_titleSignature || m_titleText.isEmpty()) {
        m_titleSignature = signature;
        m_periodText = chartstyle::PeriodName(m_attr.periodCode, m_attr.word336);
        m_titleText = report::NameText(key) + QLatin1Char('(') + report::CodeText(key) + QStringLiteral(")<") + m_periodText;
        if (m_exRightsMode == kForwardExRights)
            m_titleText += QStringLiteral(" 前复权");
        else if (m_exRightsMode == kBackwardExRights)
            m_titleText += QStringLiteral(" 后复权");
        m_titleText += QLatin1Char('>');
    }
    m_surface.SetFont(m_titleFont);
    m_surface.DrawText(m_chartRect[0] + 2, 3 - (m_surface.FontHeight() > 14 ? 2 : 0), m_titleText, m_scheme[29]);
    m_surface.SetFont(m_axisFont);
    const int32_t y = m_chartRect[3] - chartgeo::kTimeAxisStrip + 2;
    const int32_t tw = m_surface.TextWidth(m_periodText);
    // With a right-hand column the text starts 4 pixels inside it; with a left-hand one it ends 4
    // pixels before the plot, hence the subtraction of tw.
    const int32_t x = (m_attr.property & kScaleOnRight) && !(m_attr.property & kNoScaleColumn)
                          ? m_chartRect[2] - m_scaleWidth + 4
                          : m_chartRect[0] + ((m_attr.property & kNoScaleColumn) ? 0 : m_scaleWidth) - tw - 4;
    m_surface.DrawText(x, y, m_periodText, m_scheme[29]);
}

uint32_t TTechForm::DisplayTime(uint32_t packed) const
{
    const STKPTR key = m_attr.Key();
    ShiftPackedTime(TimeZones(), key.market, key.Class(), packed);
    return packed;
}

// Labels mark bars where the month changes on day-based charts, or the day on others. The first
// visible bar has no predecessor to differ from and gets none.
void TTechForm::PaintTimeAxis(uint32_t first, uint32_t end)
{
    m_surface.SetFont(m_axisFont);
    const IndexPane args = PaneArgs(0);
    const bool dayBased = chartstyle::IsDayBased(m_attr.periodCode);
    const int32_t y = m_chartRect[3] - chartgeo::kTimeAxisStrip + 2;
    const int32_t right = args.rect[2];
    // With these start values the first label passes the distance test and is written in its long
    // form.
    uint32_t prevKey = 0xFFFFFFFFu;
    uint32_t prevMajor = 0xFFFFFFFFu;
    int32_t prevLeft = -65535;
    int32_t prevWidth = 0;
    char text[16];
    const STKPTR instrument = m_attr.Key();
    const int offset = ZoneOffset(TimeZones(), instrument.market, instrument.Class());
    for (uint32_t i = first; i < end; ++i) {
        uint32_t t = m_barTimes[i];
        if (offset != 0)
            ShiftPackedHours(t, offset);
        // Built from the shifted time, so that a day begins at the displayed midnight. March 2024
        // gives 202403 on a day chart, 15 March gives 315 on a minute chart.
        const uint32_t key = dayBased ? PackedYear(t) * 100 + PackedMonth(t) : PackedMonth(t) * 100 + PackedDay(t);
        if (i > first && key != prevKey) {
            const int32_t x = BarColumnsOf(args, i).centre;
            // Measured from the last label's left edge to this bar's centre: after a label 40
            // pixels wide the distance must exceed 70, after one 80 wide it must exceed 90.
            if (std::max(prevWidth + 10, 70) < x - prevLeft) {
                const uint32_t major = dayBased ? PackedYear(t) : PackedMonth(t);
                const uint32_t minor = dayBased ? PackedMonth(t) : PackedDay(t);
                int len;
                if (major == prevMajor)
                    len = std::snprintf(text, sizeof text, "%02u", minor);
                else if (dayBased)
                    len = std::snprintf(text, sizeof text, "%u%02u", major, minor);
                else
                    len = std::snprintf(text, sizeof text, "%02u%02u", major, minor);
                len = std::clamp(len, 0, int(sizeof text) - 1);
                int32_t tw = 0;
                int32_t th = 0;
                m_surface.TextExtent(text, len, tw, th);
                const int32_t left = std::max(x - tw / 2, args.rect[0] + 2);
                if (left + tw < right) {
                    m_surface.Text(left, y, text, len, m_scheme[12]);
                    // Updated for drawn labels only: if January is dropped for lack of room,
                    // February still differs from the old year and is written with the new one.
                    prevMajor = major;
                    prevLeft = left;
                    prevWidth = tw;
                }
            }
        }
        // Advanced even when the label was dropped, so a change is offered once, at its own bar,
        // and not retried at the next.
        prevKey = key;
    }
}

void TTechForm::PaintMainPane()
{
    const CVmIndex* head = m_panes[0].get();
    const IndexPane args = PaneArgs(0);
    const IndexPaintStyle style {m_scheme, chartstyle::Settings().kLineMode, chartstyle::Settings().antiAlias};
    double low = 0;
    double high = 0.0001;
    const bool found = head && VmIndexGetValueRange(*head, args, low, high, m_inverted, true);
    if (found)
        WidenByMargins(low, high, args.rect[3] - args.rect[1], m_inverted);
    else
        low = 0, high = 0.0001;
    // When no range was found, 0 to 0.0001 is stored: a span above zero, so that readers can still
    // divide by high - low.
    m_paneRanges[0] = {low, high};
    if (!head || !found)
        return;
    const bool percent = m_coordinateMode == 1;
    double base = low;
    // The percent base is the open of the first visible bar, so it moves as the view is scrolled.
    // If the view starts past the last bar, the base stays at low.
    if (percent && args.firstBar < m_barCount)
        base = m_bars[args.firstBar].open / double(m_instrument.priceDivisor);
    int32_t axis[4];
    const bool right = RightInset() > 0;
    const auto& r = m_paneRects[0];
    axis[0] = right ? r[2] - RightInset() : r[0];
    axis[1] = r[1];
    axis[2] = right ? r[2] : r[0] + LeftInset();
    axis[3] = r[3] - 3;
    if (LeftInset() > 0 || RightInset() > 0)
        VmIndexDrawValueAxis(*head, m_surface, args, axis, low, high, base, percent ? 1 : 0, !right, m_inverted, style);
    VmIndexDraw(*head, m_surface, args, low, high, m_inverted, true, (PrintState & kPrinting) == 0, style);
}

void TTechForm::PaintSubPane(uint32_t pane)
{
    const CVmIndex* head = m_panes[pane].get();
    const IndexPane args = PaneArgs(pane);
    const IndexPaintStyle style {m_scheme, chartstyle::Settings().kLineMode, chartstyle::Settings().antiAlias};
    const bool inverted = m_inverted && chartstyle::Settings().reverseSub;
    double low = 0;
    double high = 0.0001;
    if (!head || head->computedCount == 0 || !VmIndexGetValueRange(*head, args, low, high, inverted, true)) {
        m_paneRanges[pane] = {0, 0.0001};
        return;
    }
    // Unlike the main pane's, this range gets no margins, and the axis below no percent base.
    m_paneRanges[pane] = {low, high};
    const bool right = RightInset() > 0;
    const auto& r = m_paneRects[pane];
    const int32_t axis[4] = {right ? r[2] - RightInset() : r[0], r[1], right ? r[2] : r[0] + LeftInset(), r[3] - 3};
    if (LeftInset() > 0 || RightInset() > 0)
        VmIndexDrawValueAxis(*head, m_surface, args, axis, low, high, 0, 0, !right, inverted, style);
    VmIndexDraw(*head, m_surface, args, low, high, inverted, true, (PrintState & kPrinting) == 0, style);
}

// The pane's title strip: the indicator's name, then every drawn line's name and its value at
// the cursor bar (the last visible bar without a cursor), in the line's colour.
void TTechForm::PaintPaneTitle(uint32_t pane, uint32_t first, uint32_t visible)
{
    const IndexPane args = PaneArgs(pane);
    int32_t x = args.rect[0] + 4;
    const int32_t y = args.rect[1] + 2;
    const int32_t right = args.rect[2];
    const uint32_t end = uint32_t(std::min<uint64_t>(m_barTimeCount, uint64_t(first) + visible));
    if (end == 0)
        return;
    // A cursor bar beyond the visible end falls back to the last visible one. The test on end
    // above keeps end - 1 from wrapping.
    const uint32_t position = m_cursorBar >= 0 && uint32_t(m_cursorBar) < end ? uint32_t(m_cursorBar) : end - 1;
    const uint32_t time = m_barTimes[position];
    char text[64];
    for (const CVmIndex* index = m_panes[pane].get(); index; index = index->next) {
        // Time slots and bars are counted separately, so the slot's time is looked up in m_bars. A
        // negative result leaves out the values but not the name.
        const int bar = FindBarByTime(m_bars.data(), int(m_barCount), time);
        // The name may fill all 16 bytes without a terminator, so it is measured with a bound and
        // then drawn by length.
        int len = std::clamp(int(::strnlen(index->name, 16)), 0, 16);
        std::memcpy(text, index->name, size_t(len));
        if (index->name[0] == 0 && index->errorMessage[0]) {
            len = std::clamp(int(std::snprintf(text, sizeof text, "%s", index->errorMessage)), 0, 63);
        }
        int32_t tw = 0;
        int32_t th = 0;
        m_surface.TextExtent(text, len, tw, th);
        // The first piece that does not fit ends the whole strip, so no later, shorter piece can
        // follow a gap.
        if (x + tw >= right)
            return;
        m_surface.Text(x, y, text, len, m_scheme[29]);
        x += tw + 8;
        for (const CVmIndexVariable* v = index->variables; v; v = v->next) {
            if (!(v->flags & CVmIndexVariable::Drawn) || !v->IsNumericStyle() || bar < 0 ||
                uint32_t(bar) >= index->computedCount)
                continue;
            const double value = v->ValueAt(uint32_t(bar));
            if (!std::isfinite(value))
                continue;
            // Volumes and other large values read better whole.
            const int decimals = v->style == kStyleVolStick || std::fabs(value) >= 100000
                                     ? 0
                                     : ClampPriceDecimals(m_instrument.decimals);
            char number[40];
            FormatPrice(number, sizeof number, value, decimals);
            len = std::clamp(int(std::snprintf(text, sizeof text, "%.15s:%s", v->name, number)), 0, 63);
            m_surface.TextExtent(text, len, tw, th);
            if (x + tw >= right)
                return;
            // Scheme colours count from 1: a stored 5 picks m_scheme[4], and the clamp keeps the
            // index within 0 to 63.
            const COLORREF c = (v->flags & CVmIndexVariable::SchemeColour) ? m_scheme[std::clamp(int(v->colour), 1, 64) - 1]
                                                                            : v->colour;
            m_surface.Text(x, y, text, len, c);
            x += tw + 8;
        }
    }
}

// repaint() paints before it returns; update() queues the event and lets Qt merge several requests
// into one.
void TTechForm::PresentChart(bool immediate)
{
    if (immediate)
        repaint();
    else
        update();
}
