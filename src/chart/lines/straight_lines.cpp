/*
 * Places, draws and hit-tests the straight kinds. For those with two anchors ComputePoints derives
 * the points that DrawFigure and HitsFigure then share, so it has to run after the anchors change.
 * The kinds with one anchor keep no points and work from the anchor and the pane each time. The
 * geometry helpers in namespace lines serve other figures as well.
 */
#include "chart/lines/straight_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPainter>

#include "formula/chart_numbers.h"

namespace lines {

namespace {

int32_t Trunc(double v) { return int32_t(std::clamp(std::trunc(v), -1e7, 1e7)); }

// The end of the line through a and b at the side edge x = edge, moved along the line onto the
// top or bottom edge when it leaves the pane there.
LinePoint EndAt(const LinePoint& a, const LinePoint& b, int32_t edge, const int32_t pane[4])
{
    LinePoint e;
    // Needs a.x != b.x, which ExtendAcrossPane sees to. The division by b.y - a.y below is also
    // out of reach of level lines, which it handles itself.
    const double slope = double(b.y - a.y) / double(b.x - a.x);
    double y = b.y - slope * (b.x - edge);
    double x = edge;
    // In a pane 200 wide and 100 high, the line through (50, 50) and (100, 75) would reach the
    // right edge at y = 125; it is cut at y = 100, where x = 100 − 50 × (−25) / 25 = 150.
    if (y > pane[3] || y < pane[1]) {
        y = y > pane[3] ? pane[3] : pane[1];
        x = b.x - double(b.x - a.x) * (b.y - y) / double(b.y - a.y);
    }
    e.x = Trunc(x);
    e.y = Trunc(y);
    return e;
}

}  // namespace

bool InsidePane(int32_t px, int32_t py, const int32_t pane[4])
{
    return px >= pane[0] && px <= pane[2] && py >= pane[1] && py <= pane[3];
}

void ExtendAcrossPane(const LinePoint& a, const LinePoint& b, const int32_t pane[4], LinePoint& left, LinePoint& right)
{
    // Tested first, so two equal points give a horizontal line. Only x and y are written in each
    // branch; the other fields of left and right keep their values.
    if (a.y == b.y) {
        left.x = pane[0], right.x = pane[2];
        left.y = right.y = a.y;
    } else if (a.x == b.x) {
        left.x = right.x = a.x;
        left.y = pane[1], right.y = pane[3];
    } else {
        const LinePoint l = EndAt(a, b, pane[0], pane);
        const LinePoint r = EndAt(a, b, pane[2], pane);
        left.x = l.x, left.y = l.y;
        right.x = r.x, right.y = r.y;
    }
}

bool NearSegment(int32_t px, int32_t py, const LinePoint& a, const LinePoint& b)
{
    return PointNearSegment(ChartPoint {px, py}, ChartPoint {a.x, a.y}, ChartPoint {b.x, b.y});
}

}  // namespace lines

void DrawDDLINE::ComputePoints() { lines::ExtendAcrossPane(anchors[0], anchors[1], Pane(), points[0], points[1]); }

void DrawDDLINE::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const { Segment(p, points[0], points[1]); }

bool DrawDDLINE::HitsFigure(int32_t px, int32_t py) const
{
    // The pane test comes first because the segment's ends lie on the pane's edges and its
    // tolerance would reach beyond them.
    return lines::InsidePane(px, py, Pane()) && lines::NearSegment(px, py, points[0], points[1]);
}

void DrawDOT_DOT::ComputePoints()
{
    // The segment ends at its anchors and is not cut to the pane here, though hits count only
    // inside it.
    for (int i = 0; i < 2; ++i) {
        points[size_t(i)].x = anchors[size_t(i)].x;
        points[size_t(i)].y = anchors[size_t(i)].y;
    }
}

void DrawDOT_DOT::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const { Segment(p, points[0], points[1]); }

bool DrawDOT_DOT::HitsFigure(int32_t px, int32_t py) const
{
    return lines::InsidePane(px, py, Pane()) && lines::NearSegment(px, py, points[0], points[1]);
}

void DrawPLINE::ComputePoints()
{
    const LinePoint& a = anchors[0];
    const LinePoint& b = anchors[1];
    // Anchors (10, 40) and (60, 70) give dy = 30: one parallel runs through (10, 10) and (60, 40),
    // the other through (10, 70) and (60, 100). Level anchors make all three lines coincide.
    const int32_t dy = b.y - a.y;
    LinePoint a1 = a, b1 = b, a2 = a, b2 = b;
    a1.y -= dy, b1.y -= dy;  // through (x1, y0)
    a2.y += dy, b2.y += dy;  // through (x0, y1)
    lines::ExtendAcrossPane(a, b, Pane(), points[4], points[5]);
    lines::ExtendAcrossPane(a1, b1, Pane(), points[0], points[1]);
    lines::ExtendAcrossPane(a2, b2, Pane(), points[2], points[3]);
}

void DrawPLINE::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    Segment(p, points[4], points[5]);
    Segment(p, points[0], points[1]);
    Segment(p, points[2], points[3]);
}

bool DrawPLINE::HitsFigure(int32_t px, int32_t py) const
{
    if (!lines::InsidePane(px, py, Pane()))
        return false;
    return lines::NearSegment(px, py, points[4], points[5]) || lines::NearSegment(px, py, points[0], points[1]) ||
           lines::NearSegment(px, py, points[2], points[3]);
}

void HorizontalLine::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    const int32_t* r = Pane();
    const int32_t y = anchors[0].y;
    // The anchor may lie outside the pane; the line is then left out rather than moved to the
    // edge.
    if (y >= r[1] && y < r[3])
        Segment(p, LinePoint {r[0], y}, LinePoint {r[2], y});
}

bool HorizontalLine::HitsFigure(int32_t px, int32_t py) const
{
    const int32_t* r = Pane();
    // Two pixels either side of the line count, a band of five rows.
    return std::abs(py - anchors[0].y) <= 2 && px >= r[0] && px <= r[2];
}

void VerticalLine::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    const int32_t* r = Pane();
    const int32_t x = anchors[0].x;
    if (x >= r[0] && x < r[2])
        Segment(p, LinePoint {x, r[1]}, LinePoint {x, r[3]});
}

bool VerticalLine::HitsFigure(int32_t px, int32_t py) const
{
    const int32_t* r = Pane();
    return std::abs(px - anchors[0].x) <= 2 && py >= r[1] && py <= r[3];
}

void AngularBisector::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    const int32_t* r = Pane();
    const int32_t x = anchors[0].x;
    const int32_t y = anchors[0].y;
    if (x < r[0] || x >= r[2] || y < r[1] || y >= r[3])
        return;
    const bool up = kind == 26;
    // The ray ends at whichever edge it meets first: from (150, 30) upwards in a pane 200 wide
    // with its top at 0, k = min(50, 30) = 30 and the end is (180, 0).
    const int32_t k = std::min(r[2] - x, up ? y - r[1] : r[3] - y);
    Segment(p, anchors[0], LinePoint {x + k, up ? y - k : y + k});
}

bool AngularBisector::HitsFigure(int32_t px, int32_t py) const
{
    // A distant point on the diagonal stands for the ray's end, so the edge need not be worked
    // out; InsidePane limits the hit to the pane.
    LinePoint far = anchors[0];
    far.x += 10000;
    far.y += kind == 26 ? -10000 : 10000;
    return lines::InsidePane(px, py, Pane()) && lines::NearSegment(px, py, anchors[0], far);
}
