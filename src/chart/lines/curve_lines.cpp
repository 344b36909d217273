#include "chart/lines/curve_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPainter>

#include "chart/lines/polyline_batch.h"
#include "chart/lines/straight_lines.h"

namespace {

int32_t Trunc(double v) { return int32_t(std::clamp(std::trunc(v), -1e7, 1e7)); }

bool RowInside(int32_t y, const int32_t* r) { return y >= r[1] && y <= r[3]; }

// The offset of an ellipse of radii (along, across) at step i from its start: the root of
// (along² − (along − i)²) · across² / along², a negative value under the root taken as 0.
int32_t EllipseOffset(int64_t i, int64_t along, int64_t across)
{
    const double l = double(along);
    const double under = (l * l - double(along - i) * double(along - i)) * double(across) * double(across) / (l * l);
    return Trunc(std::sqrt(std::max(0.0, under)));
}

}  // namespace

int32_t DrawSINLINE::WaveAt(int32_t x) const
{
    const int32_t x0 = anchors[0].x;
    const double m = double(anchors[1].y) - anchors[0].y;
    return Trunc(std::sin((double(x) - x0) * 3.14159 / (2.0 * (double(anchors[1].x) - x0))) * m) + anchors[0].y;
}

void DrawSINLINE::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    const int32_t* r = Pane();
    const int32_t x0 = anchors[0].x;
    const int32_t y0 = anchors[0].y;
    if (x0 == anchors[1].x) {
        const int32_t m = std::abs(anchors[1].y - y0);
        Segment(p, LinePoint {x0, y0 + m}, LinePoint {x0, y0 - m});
        return;
    }
    PolylineBatch batch(p);
    // From the anchor leftward to the pane's left edge, then rightward to its right edge; only the
    // part inside the pane is walked.
    const int32_t start = std::min(x0, r[2]);
    for (int32_t x = start, ya = WaveAt(start); x - 1 >= r[0]; --x) {
        const int32_t yb = WaveAt(x - 1);
        if (RowInside(ya, r) && RowInside(yb, r))
            batch.Step(x, ya, x - 1, yb);
        else
            batch.Break();
        ya = yb;
    }
    batch.Break();
    const int32_t from = std::max(x0, r[0]);
    for (int32_t x = from, ya = WaveAt(from); x + 1 < r[2]; ++x) {
        const int32_t yb = WaveAt(x + 1);
        if (RowInside(ya, r) && RowInside(yb, r))
            batch.Step(x, ya, x + 1, yb);
        else
            batch.Break();
        ya = yb;
    }
}

bool DrawSINLINE::HitsFigure(int32_t px, int32_t py) const
{
    const int32_t x0 = anchors[0].x;
    const int32_t y0 = anchors[0].y;
    const int64_t m = std::abs(int64_t(anchors[1].y) - y0);
    if (!lines::InsidePane(px, py, Pane()) || std::abs(int64_t(py) - y0) > m)
        return false;
    if (x0 == anchors[1].x)
        return lines::NearSegment(px, py, LinePoint {x0, Trunc(double(y0) + double(m))},
                                  LinePoint {x0, Trunc(double(y0) - double(m))});
    const LinePoint before {px - 1, WaveAt(px - 1)};
    const LinePoint at {px, WaveAt(px)};
    const LinePoint after {px + 1, WaveAt(px + 1)};
    return lines::NearSegment(px, py, before, after) || PointsNear(px, py, at.x, at.y) ||
           lines::NearSegment(px, py, at, before) || lines::NearSegment(px, py, at, after);
}

DrawARCLINE::Shape DrawARCLINE::ShapeOf() const
{
    const int32_t x0 = anchors[0].x, y0 = anchors[0].y;
    const int32_t x1 = anchors[1].x, y1 = anchors[1].y;
    Shape s;
    s.a = std::abs(int64_t(y1) - y0);
    s.b = std::abs(int64_t(x1) - x0);
    if (x0 < x1 && y0 < y1)
        s = {Half::Lower, x1, y0, s.a, s.b};
    else if (x0 < x1)
        s = {s.a ? Half::Right : Half::None, x0, y1, s.a, s.b};
    else if (y0 < y1)
        s = {Half::Left, x0, y1, s.a, s.b};
    else
        s = {s.b ? Half::Upper : Half::None, x1, y0, s.a, s.b};
    return s;
}

void DrawARCLINE::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    const int32_t* r = Pane();
    const Shape s = ShapeOf();
    const int32_t x0 = anchors[0].x, y0 = anchors[0].y;
    PolylineBatch batch(p);
    // Each step joins two neighbouring points of the walk; it is drawn when both rows lie inside.
    auto step = [&](int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
        if (RowInside(ya, r) && RowInside(yb, r))
            batch.Step(xa, ya, xb, yb);
        else
            batch.Break();
    };
    switch (s.half) {
    case Half::None:
        return;
    case Half::Lower:  // from anchor 0 rightward over 2b columns, up to the right edge
        for (int64_t i = std::max<int64_t>(0, int64_t(r[0]) - x0); i < 2 * s.b && x0 + i + 1 <= r[2]; ++i)
            step(int32_t(x0 + i), y0 + EllipseOffset(i, s.b, s.a), int32_t(x0 + i + 1),
                 y0 + EllipseOffset(i + 1, s.b, s.a));
        return;
    case Half::Right:  // from anchor 0 upward over 2a rows, up to the top edge
        for (int64_t i = std::max<int64_t>(0, int64_t(y0) - r[3]); i < 2 * s.a && y0 - i - 1 >= r[1]; ++i)
            step(x0 + EllipseOffset(i, s.a, s.b), int32_t(y0 - i), x0 + EllipseOffset(i + 1, s.a, s.b),
                 int32_t(y0 - i - 1));
        return;
    case Half::Left:  // from anchor 0 downward over 2a rows, down to the bottom edge
        for (int64_t i = std::max<int64_t>(0, int64_t(r[1]) - y0); i < 2 * s.a && y0 + i + 1 <= r[3]; ++i)
            step(x0 - EllipseOffset(i, s.a, s.b), int32_t(y0 + i), x0 - EllipseOffset(i + 1, s.a, s.b),
                 int32_t(y0 + i + 1));
        return;
    case Half::Upper: {  // from the left end rightward to anchor 0
        const int64_t start = int64_t(s.cx) - s.b;
        for (int64_t x = std::max<int64_t>(start, r[0]); x < x0 && x + 1 <= r[2]; ++x)
            step(int32_t(x), y0 - EllipseOffset(x - start, s.b, s.a), int32_t(x + 1),
                 y0 - EllipseOffset(x + 1 - start, s.b, s.a));
        return;
    }
    }
}

bool DrawARCLINE::HitsFigure(int32_t px, int32_t py) const
{
    const Shape s = ShapeOf();
    const double dx = double(px) - s.cx;
    const double dy = double(py) - s.cy;
    if (s.half == Half::None || s.a == 0 || s.b == 0 || !lines::InsidePane(px, py, Pane()) ||
        std::abs(dx) > double(s.b) || std::abs(dy) > double(s.a))
        return false;
    auto onHalf = [&](double x, double y) {
        switch (s.half) {
        case Half::Lower: return y >= s.cy;
        case Half::Upper: return y <= s.cy;
        case Half::Right: return x >= s.cx;
        case Half::Left: return x <= s.cx;
        case Half::None: break;
        }
        return false;
    };
    // The ellipse above and below the point, and left and right of it.
    const double across = double(s.a) * std::sqrt(std::max(0.0, 1.0 - dx * dx / double(s.b * s.b)));
    const double along = double(s.b) * std::sqrt(std::max(0.0, 1.0 - dy * dy / double(s.a * s.a)));
    for (const double y : {s.cy + across, s.cy - across})
        if (std::abs(py - y) <= 3 && onHalf(px, y))
            return true;
    for (const double x : {s.cx + along, s.cx - along})
        if (std::abs(px - x) <= 3 && onHalf(x, py))
            return true;
    return false;
}
