/*
 * Paints an indicator's lines by turning the values of its visible bars into pixel rows and
 * handing the shapes to the surface. VmIndexDraw settles the scale for each indicator, packs it
 * with the pane and style into a LinePass, and picks a painter by line style. The painters read
 * that pass and step through walkers that skip chart positions without a calculated bar. Line
 * painting collects its points in a buffer owned by the surface, so a run must be flushed before
 * another line reuses it. Lines are painted in list order, later ones over earlier ones.
 */
#include "formula/index_painter.h"

#include <algorithm>
#include <cmath>

#include "formula/index_painter_p.h"

namespace indexpaint {

COLORREF LineColour(const CVmIndexVariable& v, const IndexPaintStyle& style)
{
    // With SchemeColour set, colour holds a scheme number counted from 1, not a colour value; a
    // number outside 1 to 64 gives 0.
    if (v.flags & CVmIndexVariable::SchemeColour)
        return style.Color(int(v.colour));
    return v.colour;
}

// The pixels are inverted, not coloured, so a second mark on the same spot restores the picture.
void SelectionMark(EDibBitmap& surface, int32_t x, int32_t y)
{
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            surface.InvertPixel(x + dx, y + dy);
}

Extremes FindExtremes(const CVmIndex& index, const IndexPane& pane)
{
    Extremes e;
    for (const CVmIndexVariable* v = index.variables; v; v = v->next) {
        if (!(v->flags & CVmIndexVariable::Drawn) || (v->style != kStyleKStick && v->style != kStyleBarStick))
            continue;
        const auto* records = static_cast<const BarRecord*>(v->values);
        VisibleBarWalker walk(pane, index.computedCount);
        uint32_t pos = 0;
        uint32_t bar = 0;
        while (records && walk.Next(pos, bar)) {
            if (bar >= v->storageCount)
                continue;
            // found replaces a starting value: the first stored bar sets both high and low,
            // whatever its prices are.
            if (!e.found || records[bar].high > e.high)
                e.high = records[bar].high;
            if (!e.found || records[bar].low < e.low)
                e.low = records[bar].low;
            e.found = true;
        }
        // The first drawn candle or bar-stick line ends the search, even if it had no visible
        // stored bar; found is then false.
        break;
    }
    return e;
}

}  // namespace indexpaint

namespace {

using namespace indexpaint;

// Grows the surface's point buffer to hold n points (doubling, never shrinking).
ChartPoint* PointBuffer(EDibBitmap& s, size_t n)
{
    // Growing can move the storage, so a pointer from an earlier call must not be kept. With 100
    // points held, a request for 120 grows the buffer to 200.
    if (s.points.size() < n)
        s.points.resize(std::max(n, s.points.size() * 2));
    return s.points.data();
}

void FlushRun(const LinePass& pass, const ChartPoint* pts, int32_t n, COLORREF c, int32_t thickness, bool smooth)
{
    if (n <= 0)
        return;
    // This pixel keeps a lone value between two gaps visible, since one point makes no line.
    pass.surface.SetPixel(pts[0].x, pts[0].y, c);
    if (n == 1)
        return;
    if (smooth)
        pass.surface.SmoothPolyline(pts, n, c);
    else
        pass.surface.Polyline(pts, n, c, thickness);
}

void PaintLine(const LinePass& pass, const CVmIndexVariable& v, COLORREF c, bool smooth)
{
    if (v.thickness == 0)
        return;
    ChartPoint* pts = PointBuffer(pass.surface, size_t(pass.pane.visibleBars) + 1);
    int32_t n = 0;
    uint32_t lastPos = 0;
    MarkSpacing marks;
    VisibleBarWalker walk(pass.pane, pass.index.computedCount);
    uint32_t pos = 0;
    uint32_t bar = 0;
    while (walk.Next(pos, bar)) {
        const double value = v.ValueAt(bar);
        // A run ends at a skipped chart position or a non-finite value, so no line bridges the
        // gap. Finite values at positions 5, 6 and 8 give one run of two points and one of a
        // single point.
        if (n > 0 && (pos != lastPos + 1 || !std::isfinite(value))) {
            FlushRun(pass, pts, n, c, v.thickness, smooth);
            n = 0;
        }
        lastPos = pos;
        if (!std::isfinite(value))
            continue;
        const ChartPoint p {BarColumnsOf(pass.pane, pos).centre, pass.Row(value)};
        // With narrow bars several values can land on one pixel; repeats are dropped. The buffer
        // cannot overflow, because the walker yields at most visibleBars positions.
        if (n == 0 || p.x != pts[n - 1].x || p.y != pts[n - 1].y)
            pts[n++] = p;
        if (pass.selected && marks.Due(p.x))
            SelectionMark(pass.surface, p.x, p.y);
    }
    FlushRun(pass, pts, n, c, v.thickness, smooth);
}

// Style 11: the volume of the visible bars summed by value slice, drawn as bars from the right edge.
void PaintVolumeProfile(const LinePass& pass, const CVmIndexVariable& v, double high)
{
    const int32_t* r = pass.pane.rect;
    const int32_t plotHeight = r[3] - r[1] - kIndexTitleHeight;
    // One slice per 15 rows; the upper limit of 128 must match the size of sums.
    const int32_t slices = std::clamp(plotHeight / 15, 1, 128);
    float sums[128] = {};
    const double low = pass.low;
    if (!(high > low))
        return;
    VisibleBarWalker walk(pass.pane, pass.index.computedCount);
    uint32_t pos = 0;
    uint32_t bar = 0;
    while (walk.Next(pos, bar)) {
        const double value = v.ValueAt(bar);
        if (!(value >= low && value < high))
            continue;
        // With low 10, high 20 and 10 slices, a value of 12.5 gives 2.5 and lands in slice 2.
        const int32_t k = std::clamp(int32_t((value - low) / (high - low) * slices), 0, slices - 1);
        sums[k] += pass.pane.bars[bar].volume;
    }
    float maxSum = 0;
    for (int32_t k = 0; k < slices; ++k)
        maxSum = std::max(maxSum, sums[k]);
    if (!(maxSum > 0.01f))
        return;
    const COLORREF c = pass.style.Color(5);
    for (int32_t k = 0; k < slices; ++k) {
        // The fullest slice reaches x = r[0] + 1 and the others are shortened in proportion. Slice
        // 0, the lowest values, lies at the bottom, or at the top when inverted.
        const int32_t x1 = int32_t(r[2] - 1 - (r[2] - r[0] - 2) * double(sums[k]) / maxSum);
        int32_t top;
        if (pass.inverted) {
            const int32_t b = r[3] - 15 * (slices - k);
            top = b - 1;
        } else {
            const int32_t b = r[1] + kIndexTitleHeight + 15 * (slices - k);
            top = b - 9;
        }
        pass.surface.BlendRect(x1, top, r[2] - 1, top + 10, c, 72);
    }
}

void PaintDots(const LinePass& pass, const CVmIndexVariable& v, COLORREF c)
{
    EDibBitmap& s = pass.surface;
    MarkSpacing marks;
    FiniteValueWalker walk(pass, v);
    uint32_t pos = 0;
    uint32_t bar = 0;
    double value = 0;
    while (walk.Next(pos, bar, value)) {
        const int32_t x = BarColumnsOf(pass.pane, pos).centre;
        const int32_t y = pass.Row(value);
        if (v.style == kStyleCircleDot) {
            s.Line(x - 1, y - 2, x + 2, y - 2, c, 1);
            s.Line(x - 1, y + 2, x + 2, y + 2, c, 1);
            s.Line(x - 2, y - 1, x - 2, y + 2, c, 1);
            s.Line(x + 2, y - 1, x + 2, y + 2, c, 1);
        } else if (v.style == kStyleCrossDot) {
            s.Line(x - 2, y - 2, x + 3, y + 3, c, 1);
            s.Line(x - 2, y + 2, x + 3, y - 3, c, 1);
        } else if (v.thickness > 0) {
            // A width of 3 spans x - 1 to x + 2; an even width sits one pixel further left and up.
            // Thickness 0 paints no dot, yet the selection marks still appear.
            const int32_t w = v.thickness;
            s.FillRect(x - w / 2, y - w / 2, x - w / 2 + w, y - w / 2 + w, c);
        }
        if (pass.selected && marks.Due(x))
            SelectionMark(s, x, y);
    }
}

void PaintSticks(const LinePass& pass, const CVmIndexVariable& v, COLORREF c)
{
    const bool single = v.style == kStyleStick || (v.flags & CVmIndexVariable::ExplicitColour);
    const COLORREF up = single ? c : pass.style.Color(3);
    const COLORREF down = single ? c : pass.style.Color(2);
    // Sticks start at the base row: a scale of 5 to 9 gives base 5, -3 to 4 gives 0, and -8 to -2
    // gives -2.
    const int32_t yb = pass.Row(StickBase(pass.low, pass.high));
    MarkSpacing marks;
    FiniteValueWalker walk(pass, v);
    uint32_t pos = 0;
    uint32_t bar = 0;
    double value = 0;
    while (walk.Next(pos, bar, value)) {
        const int32_t x = BarColumnsOf(pass.pane, pos).centre;
        const int32_t yv = pass.Row(value);
        const COLORREF pen = value >= 0 ? up : down;
        if (yv != yb)
            pass.surface.Line(x, yb, x, yv, pen, 1);
        else
            pass.surface.SetPixel(x, yb, pen);
        if (pass.selected && marks.Due(x))
            SelectionMark(pass.surface, x, yv);
    }
}

}  // namespace

void VmIndexDraw(const CVmIndex& index, EDibBitmap& surface, const IndexPane& pane, double low, double high,
                 bool inverted, bool includeChain, bool smoothAllowed, const IndexPaintStyle& style)
{
    for (const CVmIndex* cur = &index; cur; cur = includeChain ? cur->next : nullptr) {
        double lo = low;
        double hi = high;
        const bool ownScale = (cur->flags & CVmIndex::PlacementMask) == 1 && (cur->flags & CVmIndex::RelativeOverlay);
        // An overlay on its own scale replaces lo and hi with its own range, without its chain.
        // Failure here ends the whole walk, so later chained indicators are not painted either.
        if (ownScale && !VmIndexGetValueRange(*cur, pane, lo, hi, inverted, false))
            return;
        const int32_t plotHeight = pane.rect[3] - pane.rect[1] - kIndexTitleHeight;
        // This must precede the pass, whose scale divides by hi - lo; written as a negation, the
        // test also rejects NaN.
        if (!IndexCoversPane(*cur, pane) || plotHeight < 1 || !(hi > lo))
            return;
        const LinePass pass {surface, pane, *cur, style, lo, hi, plotHeight / (hi - lo), inverted, cur->selected != 0};
        const Extremes extremes = FindExtremes(*cur, pane);
        for (const CVmIndexVariable* v = cur->variables; v; v = v->next) {
            if (!(v->flags & CVmIndexVariable::Drawn))
                continue;
            if ((v->flags & CVmIndexVariable::SchemeColour) && v->colour == 1)
                continue;  // the chart background: not painted
            const COLORREF c = LineColour(*v, style);
            switch (v->style) {
            case kStyleLine:
                PaintLine(pass, *v, c, style.antiAlias && smoothAllowed && v->thickness == 1);
                break;
            case kStyleVolumeProfile:
                // The histogram goes first so that the line lies on top of it.
                PaintVolumeProfile(pass, *v, hi);
                PaintLine(pass, *v, c, style.antiAlias && smoothAllowed && v->thickness == 1);
                break;
            case kStyleCircleDot:
            case kStylePointDot:
            case kStyleCrossDot:
                PaintDots(pass, *v, c);
                break;
            case kStyleColorStick:
            case kStyleStick:
                PaintSticks(pass, *v, c);
                break;
            case kStyleKStick:
            case kStyleBarStick:
                PaintPriceBars(pass, *v, extremes);
                break;
            case kStyleTowerStick:
                PaintTower(pass, *v);
                break;
            case kStyleVolStick:
                PaintVolumeSticks(pass, *v);
                break;
            default:
                break;
            }
        }
    }
}
