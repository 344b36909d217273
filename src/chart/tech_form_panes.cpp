// The technical chart's panes under the mouse: a press selects a sub-pane (its value-scale column
// framed) and, on a pane's title strip, the pane's indicator; a press on a border drags it (both
// panes keep 32 pixels, the shares follow the heights); a press on the time axis drags the view
// along the bars. Delete removes the selected sub-pane. The border line and the selection frame
// are drawn over the presented picture, like the crosshair.
#include <algorithm>
#include <cmath>

#include <QPainter>

#include "chart/cursor_panel.h"
#include "chart/tech_form.h"
#include "core/packed_time.h"
#include "formula/vm_index.h"
#include "market/market_data.h"
#include "market/cache_records.h"
#include "views/report_fields.h"

namespace {

constexpr uint32_t kNoScaleColumn = 0x20;
constexpr uint32_t kScaleOnRight = 0x40;
constexpr int32_t kMinPaneHeight = 32;

}  // namespace

bool TTechForm::InPlotColumns(int x) const
{
    return x >= m_chartRect[0] + LeftInset() && x < m_chartRect[2] - RightInset();
}

uint32_t TTechForm::BorderAt(int x, int y) const
{
    if (!InPlotColumns(x))
        return 0;
    for (uint32_t i = 0; i < m_paneCount; ++i) {
        const auto& r = m_paneRects[i];
        if (y < r[1] || y >= r[3])
            continue;
        if (i > 0 && y < r[1] + 2)
            return i;
        if (i + 1 < m_paneCount && y >= r[3] - 1)
            return i + 1;
        return 0;
    }
    return 0;
}

QRect TTechForm::BorderLineRect() const
{
    if (m_paneResize == 0)
        return {};
    return QRect(m_chartRect[0] + LeftInset(), m_borderY, m_chartRect[2] - RightInset() - m_chartRect[0] - LeftInset(), 1);
}

QRect TTechForm::SelectionFrame(uint32_t pane) const
{
    if (pane == 0 || pane >= m_paneCount || (m_attr.property & kNoScaleColumn))
        return {};
    const auto& r = m_paneRects[pane];
    if (m_attr.property & kScaleOnRight)
        return QRect(QPoint(r[2] - m_scaleWidth + 1, r[1] + 1), QPoint(r[2] - 1, r[3] - 1));
    return QRect(QPoint(r[0], r[1] + 1), QPoint(r[0] + m_scaleWidth - 1, r[3] - 1));
}

bool TTechForm::StartPaneDrag(int x, int y)
{
    const uint32_t g = BorderAt(x, y);
    if (g == 0)
        return false;
    m_resumeCrosshair = m_cursor.On();
    CrosshairOff();
    m_paneResize = g;
    m_borderY = y;
    MovePaneDrag(x, y);
    return true;
}

void TTechForm::MovePaneDrag(int, int y)
{
    // The line stays where both panes keep their least height (the pointer is not confined on
    // every desktop).
    const int32_t low = m_paneRects[m_paneResize - 1][1] + kMinPaneHeight;
    const int32_t high = std::max(m_paneRects[m_paneResize][3] - kMinPaneHeight, low);
    const QRect before = BorderLineRect();
    m_borderY = std::clamp(y, low, high);
    update(QRegion(before) + BorderLineRect());
}

bool TTechForm::EndPaneDrag(int y)
{
    if (m_paneResize == 0)
        return false;
    MovePaneDrag(0, y);
    const uint32_t g = m_paneResize;
    update(BorderLineRect());
    m_paneRects[g - 1][3] = m_borderY;
    m_paneRects[g][1] = m_borderY;
    m_paneResize = 0;
    m_borderY = -1;
    UpdatePaneShares();
    PaintChart();
    PresentChart(false);
    if (m_resumeCrosshair)
        ToggleCrosshairAt(m_lastMouseX, m_lastMouseY);
    m_resumeCrosshair = false;
    return true;
}

void TTechForm::UpdatePaneShares()
{
    double sum = 0;
    for (uint32_t i = 0; i < m_paneCount; ++i)
        sum += m_paneRects[i][3] - m_paneRects[i][1];
    for (uint32_t i = 0; i < uint32_t(chartgeo::kMaxPanes); ++i)
        m_paneShares[i] = i < m_paneCount && sum > 0 ? (m_paneRects[i][3] - m_paneRects[i][1]) / sum : 0;
}

bool TTechForm::StartAxisDrag(int x, int y)
{
    if (m_barTimeCount == 0 || y < m_chartRect[3] - chartgeo::kTimeAxisStrip || y >= m_chartRect[3] || !InPlotColumns(x))
        return false;
    m_axisDrag = true;
    m_dragStartX = x;
    return true;
}

void TTechForm::MoveAxisDrag(int x)
{
    const double step = BarStep();
    const int dx = x - m_dragStartX;
    if (m_barTimeCount == 0 || std::abs(dx) < step)
        return;
    const int64_t n = int64_t(std::trunc(dx / step));  // positive: toward older bars
    const int64_t follow = std::max<int64_t>(int64_t(m_barTimeCount) - AlignedBarCount(), 0);
    bool redraw = false;
    if (m_firstBar == -1 && n > 0) {
        // The first step pins the view where it stands.
        if (follow > 0) {
            m_firstBar = int32_t(follow);
            if (follow <= n) {
                LoadBars(false, false, 1);
                RecalcIndicators(nullptr, false);
            }
            if (m_firstBar >= int32_t(m_barTimeCount))
                m_firstBar = -1;
            redraw = true;
        }
    } else if (m_firstBar != -1 && n > 0) {
        if (m_firstBar > 0) {
            m_firstBar = int32_t(std::max<int64_t>(m_firstBar - n, 0));
            redraw = true;
        }
    } else if (m_firstBar != -1 && n < 0) {
        const int64_t first = m_firstBar - n;
        m_firstBar = first >= follow ? -1 : int32_t(first);
        redraw = true;
    }
    const int moved = int(std::trunc(double(n) * step));
    m_dragStartX = moved != 0 ? m_dragStartX + moved : x;
    if (redraw) {
        PaintChart();
        PresentChart(false);
    }
}

bool TTechForm::SelectAt(int x, int y)
{
    const uint32_t g = PaneAt(y);
    if (g >= m_paneCount)
        return false;
    if (g > 0 && g != m_selectedPane) {
        update(SelectionFrame(m_selectedPane));
        m_selectedPane = g;
        m_paneFramed = true;
        update(SelectionFrame(g));
        if (!InPlotColumns(x))
            return true;  // on the scale column: only the pane
    }
    // The pane's title strip selects its indicator (the head of the pane's chain).
    bool changed = false;
    const bool onTitle = InPlotColumns(x) && y < m_paneRects[g][1] + kIndexTitleHeight;
    for (uint32_t i = 0; i < m_paneCount; ++i)
        for (CVmIndex* index = m_panes[i].get(); index; index = index->next) {
            const uint8_t selected = onTitle && i == g && index == m_panes[i].get() ? 1 : 0;
            changed = changed || index->selected != selected;
            index->selected = selected;
        }
    if (changed) {
        PaintChart();
        PresentChart(false);
    }
    return false;
}

void TTechForm::DeleteKey()
{
    // A line with the mouse on its handle, or being moved, goes first.
    if (DeleteLineAt(m_lastMouseX, m_lastMouseY))
        return;
    if (m_panes[0] && m_panes[0]->selected)
        return;  // the main pane's own indicator is never deleted
    DeleteSelectedPane();
}

bool TTechForm::DeleteSelectedPane()
{
    uint32_t g = 1;
    while (g < m_paneCount && !(m_panes[g] && m_panes[g]->selected))
        ++g;
    if (g >= m_paneCount || !chart::AskQuestion(QStringLiteral("确认"), QStringLiteral("删除副图？  ")))
        return false;
    // Its lines go; the lines of the panes below move up with their panes.
    for (size_t i = m_lines.size(); i-- > 0;) {
        const int32_t pane = m_lines[i]->context.paneIndex;
        if (pane == int32_t(g))
            m_lines.erase(m_lines.begin() + ptrdiff_t(i));
        else if (pane > int32_t(g))
            m_lines[i]->context = LineContextOf(uint32_t(pane - 1));
    }
    m_lineMode = 0;
    m_activeLine = -1;
    // Its height goes to the main pane: the panes above it move down.
    const int32_t height = m_paneRects[g][3] - m_paneRects[g][1];
    m_paneRects[0][3] += height;
    for (uint32_t i = 1; i < g; ++i) {
        m_paneRects[i][1] += height;
        m_paneRects[i][3] += height;
    }
    for (uint32_t i = g; i + 1 < m_paneCount; ++i) {
        m_paneRects[i] = m_paneRects[i + 1];
        m_paneRanges[i] = m_paneRanges[i + 1];
        m_panes[i] = std::move(m_panes[i + 1]);
        std::copy(std::begin(m_attr.indicatorNames[i + 1]), std::end(m_attr.indicatorNames[i + 1]),
                  std::begin(m_attr.indicatorNames[i]));
    }
    --m_paneCount;
    m_panes[m_paneCount].reset();
    m_paneRects[m_paneCount] = {};
    std::fill(std::begin(m_attr.indicatorNames[m_paneCount]), std::end(m_attr.indicatorNames[m_paneCount]), '\0');
    m_attr.indicatorCount = uint8_t(m_paneCount);
    if (m_selectedPane >= m_paneCount)
        m_selectedPane = m_paneCount - 1;
    UpdatePaneShares();
    SaveLines();
    PaintChart();
    PresentChart(false);
    return true;
}

void TTechForm::PaintPaneLayer(QPainter& p) const
{
    const QRect f = m_paneFramed ? SelectionFrame(m_selectedPane) : QRect();
    if (!f.isEmpty()) {
        // Four edges, filled: no pen is made per frame.
        const QColor ink = TChartSurface::ToColor(m_scheme[14]);
        p.fillRect(f.left(), f.top(), f.width(), 1, ink);
        p.fillRect(f.left(), f.bottom(), f.width(), 1, ink);
        p.fillRect(f.left(), f.top(), 1, f.height(), ink);
        p.fillRect(f.right(), f.top(), 1, f.height(), ink);
    }
    if (m_paneResize != 0)
        p.fillRect(BorderLineRect(), TChartSurface::ToColor(m_scheme[15]));
}

void TTechForm::UpdateCursorPanel()
{
    if (!m_cursorPanel)
        return;
    if (!m_cursor.On()) {
        m_cursorPanel->hide();
        return;
    }
    const TMarketData* marketData = report::StoreOf(m_attr.Key().market);
    const int kind = marketData ? marketData->Info().kind : 0;
    const bool futures = kind == 2 || kind == 7;
    int index = -1;
    if (m_cursorBar >= 0 && uint32_t(m_cursorBar) < m_barTimeCount)
        index = FindBarByTime(m_bars.data(), int(m_barCount), m_barTimes[uint32_t(m_cursorBar)]);
    CursorLiveDay live;
    if (const market::REALREC* q = report::RealOf(marketData, m_attr.Key().index)) {
        live.marketTime = marketData->MarketTime();
        live.reference = q->reference;
        live.last = q->last;
    }
    m_cursorPanel->SetFutures(futures);
    m_cursorPanel->Show(CursorPanelValues::Of(m_bars.data(), int(m_barCount), index, m_attr.periodCode,
                                              m_instrument.decimals, double(m_instrument.priceDivisor), futures, live),
                        m_scheme);
    const int left = (m_attr.property & kScaleOnRight) ? m_chartRect[2] - m_scaleWidth + 1 : m_chartRect[0] + 1;
    m_cursorPanel->move(left, m_chartRect[1] + chartgeo::kTitleStrip + kIndexTitleHeight);
    m_cursorPanel->show();
}
