/*
 * Computes, draws and hit-tests rectangles, fans of rays, vertical cycle lines and small arrows.
 * Rectangles and fans store derived points in ComputePoints, which must run again after an anchor
 * moves, because drawing and hit-testing read those points. Cycle lines and arrows store nothing:
 * Columns and Box work out the geometry anew for both uses, which keeps the clickable area in step
 * with the picture. Pane rectangles are ordered left, top, right, bottom, and rows grow downward.
 */
#include "chart/lines/figure_lines.h"

#include <array>
#include <cmath>
#include <cstdio>

#include <QPainter>
#include <QPolygon>
#include <QStaticText>

#include "chart/lines/line_style.h"
#include "chart/lines/straight_lines.h"

namespace {

// Bars from the anchor of the Fibonacci cycle's lines.
constexpr int kFibonacci[] = {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597, 2584, 4181};

// Clamped before the cast, since a nearly flat or steep line can yield a value no int32_t holds.
int32_t Trunc(double v) { return int32_t(std::clamp(std::trunc(v), -1e7, 1e7)); }

// The end of a ray from start running `run` pixels right while rising by `rise` (negative: up):
// where it reaches the top or bottom edge, or the right edge when that comes first.
LinePoint RayEnd(const LinePoint& start, double run, double rise, const int32_t pane[4])
{
    LinePoint e = start;
    // Zero rise and zero run are settled first, because the steps below divide by each of them.
    if (rise == 0) {
        e.x = pane[2];
        return e;
    }
    const double edgeY = rise < 0 ? pane[1] : pane[3];
    if (run == 0) {
        e.y = int32_t(edgeY);
        return e;
    }
    // From (0, 100) with run 50 and rise -25 in a pane whose top is 0, x is 50 * -100 / -25 = 200.
    // If the right edge is at 150, the ray stops there instead, at y = 100 - 25 * 150 / 50 = 25.
    double x = start.x + run * (edgeY - start.y) / rise;
    double y = edgeY;
    if (x > pane[2]) {
        x = pane[2];
        y = start.y + rise * (pane[2] - start.x) / run;
    }
    e.x = Trunc(x);
    e.y = Trunc(y);
    return e;
}

bool Inside(const LinePoint& p, const int32_t pane[4]) { return lines::InsidePane(p.x, p.y, pane); }

}  // namespace

// Corners go round the outline, so neighbours in the array are the ends of a side. The two corners
// that are not anchors take the time of one anchor and the price of the other.
void DrawRECTANGLE::ComputePoints()
{
    const LinePoint& a = anchors[0];
    const LinePoint& b = anchors[1];
    points[0] = {a.x, a.y, a.time, a.price, 0};
    points[1] = {b.x, a.y, b.time, a.price, 0};
    points[2] = {b.x, b.y, b.time, b.price, 0};
    points[3] = {a.x, b.y, a.time, b.price, 0};
}

void DrawRECTANGLE::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    // The modulo closes the outline: side 3 joins corner 3 to corner 0.
    for (int i = 0; i < 4; ++i)
        Segment(p, points[size_t(i)], points[size_t((i + 1) % 4)]);
}

// Only the sides count as hits; a press well inside the rectangle misses.
bool DrawRECTANGLE::HitsFigure(int32_t px, int32_t py) const
{
    for (int i = 0; i < 4; ++i)
        if (lines::NearSegment(px, py, points[size_t(i)], points[size_t((i + 1) % 4)]))
            return true;
    return false;
}

// Ray n starts at points[2n] and ends at points[2n + 1]. All points are first set to anchor 0, so
// a backward fan is left with rays of no length and no stale ends.
void FanLines::ComputePoints()
{
    const LinePoint& a = anchors[0];
    const LinePoint& b = anchors[1];
    for (LinePoint& p : points)
        p = {a.x, a.y, 0, 0, 0};
    if (Backward())
        return;
    const int32_t run = b.x - a.x;
    const int32_t rise = b.y - a.y;
    for (int ray = 0; ray < RayCount(); ++ray) {
        double r = run;
        double h = rise;
        // For kind 9, rays 0 to 3 take growing fifths of the run at full rise, ray 4 passes
        // through anchor 1, and later rays take fifths of the rise at full run. The fifths are
        // whole pixels: a run of 52 gives 10, 20, 30, 40, and ray 4 uses 52 itself so that it
        // still meets the anchor.
        if (kind == 9 && ray < 5) {
            r = ray == 4 ? run : double(run / 5) * (ray + 1);
        } else if (kind == 9) {
            h = double(rise / 5) * (ray - 4);
        } else {
            // Other kinds divide the rise in thirds without rounding: a rise of 31 gives 10.33 for
            // ray 0 and 31 for ray 2.
            h = double(rise) * (ray + 1) / 3;
        }
        points[size_t(2 * ray + 1)] = RayEnd(a, r, h, Pane());
    }
}

void FanLines::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    if (Backward())
        return;
    for (int ray = 0; ray < RayCount(); ++ray) {
        const LinePoint& s = points[size_t(2 * ray)];
        const LinePoint& e = points[size_t(2 * ray + 1)];
        // A ray is drawn whole or not at all. As all rays start at anchor 0, the entire fan
        // disappears when that anchor leaves the pane.
        if (!Inside(s, Pane()) || !Inside(e, Pane()))
            continue;
        if (SolidRay(ray))
            Segment(p, s, e);
        else
            DottedSegment(p, s, e);
    }
}

bool FanLines::HitsFigure(int32_t px, int32_t py) const
{
    if (Backward())
        return false;
    for (int ray = 0; ray < RayCount(); ++ray)
        if (lines::NearSegment(px, py, points[0], points[size_t(2 * ray + 1)]))
            return true;
    return false;
}

// Fills xs with the columns of the lines and returns their number, at most capacity. It returns 0
// when an anchor it needs is not on a visible bar.
int CycleLines::Columns(int32_t* xs, int capacity) const
{
    const CLineContext& c = context;
    const int32_t* r = Pane();
    // The negated test also rejects NaN; position divides by this step.
    if (!(c.Step() > 0) || capacity <= 0)
        return 0;
    auto position = [&](int32_t x) { return int64_t(std::trunc((x - r[0]) / c.Step())); };
    // Lines snap to the middle of a bar. With step 8, gap 2, width 6 and the pane at 0, x = 33
    // lies on bar 4 and moves to 2 + 32 + 3 = 37.
    auto column = [&](int64_t pos) { return Trunc(c.barGap + double(pos) * c.Step() + c.barWidth * 0.5) + r[0]; };
    const int64_t c0 = position(anchors[0].x);
    if (c0 < 0 || c0 >= int64_t(c.visibleBars))
        return 0;
    int n = 0;
    if (kind == 10) {
        for (int g : kFibonacci) {
            const int32_t x = column(c0 + g);
            // Offsets only grow, so the first column past the edge ends the list. Stopping instead
            // of skipping keeps column i paired with label i.
            if (n >= capacity || x < r[0] || x >= r[2])
                break;
            xs[n++] = x;
        }
        return n;
    }
    const int64_t c1 = position(anchors[1].x);
    if (c1 < 0 || c1 >= int64_t(c.visibleBars))
        return 0;
    // Negative when anchor 1 is left of anchor 0, and the lines then run leftward: bars 10 and 7
    // give 10, 7, 4, 1.
    const int64_t step = c1 - c0;
    if (step == 0) {
        xs[0] = column(c0);  // a step of no bars is one line, never an endless walk
        return 1;
    }
    for (int64_t pos = c0; n < capacity; pos += step) {
        const int32_t x = column(pos);
        if (x < r[0] || x >= r[2])
            break;
        xs[n++] = x;
    }
    return n;
}

void CycleLines::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    int32_t xs[512];
    const int n = Columns(xs, 512);
    const int32_t* r = Pane();
    for (int i = 0; i < n; ++i) {
        const LinePoint top {xs[i], r[1]};
        const LinePoint bottom {xs[i], r[3]};
        // The first column belongs to anchor 0 and is solid; the repeats are dotted.
        if (i == 0)
            Segment(p, top, bottom);
        else
            DottedSegment(p, top, bottom);
    }
    if (kind != 10)
        return;
    // Laid out once, kept to the end of the program.
    static const auto* labels = [] {
        auto* texts = new std::array<QStaticText, std::size(kFibonacci)>;
        char label[16];
        for (size_t i = 0; i < texts->size(); ++i) {
            std::snprintf(label, sizeof label, "%d", kFibonacci[i]);
            (*texts)[i] = LineStyle::StaticLabel(label);
        }
        return texts;
    }();
    LineStyle::UseFont(p, LineStyle::LabelFont());
    for (int i = 0; i < n && i < int(labels->size()); ++i)
        p.drawStaticText(xs[i] + 2, r[1], (*labels)[size_t(i)]);
}

bool CycleLines::HitsFigure(int32_t px, int32_t py) const
{
    // The same capacity as in DrawFigure, so exactly the lines drawn can be hit.
    int32_t xs[512];
    const int n = Columns(xs, 512);
    const int32_t* r = Pane();
    for (int i = 0; i < n; ++i)
        if (lines::NearSegment(px, py, LinePoint {xs[i], r[1]}, LinePoint {xs[i], r[3]}))
            return true;
    return false;
}

namespace {

struct Glyph {
    int kind;
    int box[4];     // left, top, right, bottom offsets from the anchor (right, bottom exclusive)
    int colour;     // scheme index: 1 falling (COLOR02), 2 rising (COLOR03)
    // The mirror factors are read only for the diagonal arrows; kinds 16 and 17 choose their flip
    // by kind.
    int mirrorX;    // -1: the lower-right outline mirrored left to right
    int mirrorY;    // -1: mirrored top to bottom
};
constexpr Glyph kGlyphs[] = {
    {16, {-4, -9, 4, 3}, 2, 1, 1},  {17, {-4, -3, 4, 9}, 1, 1, 1},   {20, {-6, -6, 4, 4}, 1, 1, 1},
    {21, {-4, -6, 6, 4}, 1, -1, 1}, {22, {-6, -4, 4, 6}, 2, 1, -1}, {23, {-4, -4, 6, 6}, 2, -1, -1},
};
// The outlines of the up arrow and of the arrow to the lower right, as offsets from the anchor.
constexpr int kUpOutline[][2] = {{0, -9}, {-4, -5}, {-2, -5}, {-2, 3}, {2, 3}, {2, -5}, {4, -5}};
// Both outlines need seven points, because DrawFigure fills a fixed array of seven from either
// one. Mirroring by (1, -1) moves the tip from (4, 4) to (4, -4), the upper right.
constexpr int kLowerRightOutline[][2] = {{4, 4}, {4, -3}, {2, -1}, {-5, -8}, {-8, -5}, {-1, 2}, {-3, 4}};

const Glyph& GlyphOf(int kind)
{
    for (const Glyph& g : kGlyphs)
        if (g.kind == kind)
            return g;
    // An unlisted kind gets the first entry, so the returned reference is always valid.
    return kGlyphs[0];
}

}  // namespace

void DrawArrow::Box(int32_t box[4]) const
{
    const Glyph& g = GlyphOf(kind);
    box[0] = anchors[0].x + g.box[0];
    box[1] = anchors[0].y + g.box[1];
    box[2] = anchors[0].x + g.box[2];
    box[3] = anchors[0].y + g.box[3];
}

void DrawArrow::DrawFigure(QPainter& p, const QColor&, const COLORREF* scheme) const
{
    const int32_t* r = Pane();
    int32_t box[4];
    Box(box);
    // An arrow whose box crosses the pane's edge is left out, not clipped.
    if (box[0] < r[0] || box[2] >= r[2] || box[1] < r[1] || box[3] >= r[3])
        return;
    const Glyph& g = GlyphOf(kind);
    const int32_t x = anchors[0].x;
    const int32_t y = anchors[0].y;
    QPoint outline[7];
    for (size_t i = 0; i < std::size(outline); ++i) {
        if (kind == 16 || kind == 17)  // the down arrow mirrors the up arrow
            outline[i] = QPoint(x + kUpOutline[i][0], kind == 16 ? y + kUpOutline[i][1] : y - kUpOutline[i][1]);
        else
            outline[i] = QPoint(x + g.mirrorX * kLowerRightOutline[i][0], y + g.mirrorY * kLowerRightOutline[i][1]);
    }
    p.setPen(LineStyle::Solid(ToQColor(scheme[g.colour])));
    p.drawPolygon(outline, int(std::size(outline)));
}

// The whole box counts, empty corners included. Kind 16 anchored at (100, 100) is hit for x from
// 96 to 103 and y from 91 to 102.
bool DrawArrow::HitsFigure(int32_t px, int32_t py) const
{
    int32_t box[4];
    Box(box);
    return px >= box[0] && px < box[2] && py >= box[1] && py < box[3];
}
