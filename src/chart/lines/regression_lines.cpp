/*
 * Fits a least-squares line to the closes between two anchors and turns it, with its two
 * parallels, into pixel points. ComputePoints calls Fitted, which leaves its result in m_fit;
 * drawing and hit testing use the points only while that fit is valid. The fit counts heights
 * upwards from the pane's bottom, whereas points hold rows counted downwards, so a height is
 * subtracted from r[3] on the way.
 */
#include "chart/lines/regression_lines.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "chart/lines/straight_lines.h"
#include "core/packed_time.h"

namespace {

// The limit of ten million either way keeps a far crossing of a steep or flat line within int32_t.
int32_t Trunc(double v) { return int32_t(std::clamp(std::trunc(v), -1e7, 1e7)); }

// Moves an end whose row lies above the top or at or below the bottom onto the row T or B - 1
// along the line through it and other (a horizontal line keeps its column).
void OntoRows(LinePoint& end, const LinePoint& other, const int32_t* pane)
{
    if (end.y >= pane[1] && end.y < pane[3])
        return;
    const int32_t row = end.y < pane[1] ? pane[1] : pane[3] - 1;
    // With rows 0 to 99, an end at (10, 150) and the other at (110, 50) give row 99 and x = 10 +
    // 100 × (−51) / (−100) = 61.
    if (end.y != other.y)
        end.x = Trunc(end.x + double(other.x - end.x) * double(row - end.y) / double(other.y - end.y));
    end.y = row;
}

// The point at the right edge on the line through a and b, moved along it onto the top or bottom
// edge when it would leave the pane there.
LinePoint AtRightEdge(const LinePoint& a, const LinePoint& b, const int32_t* pane)
{
    // Two ends in one column have no slope to follow, so the row of b is kept.
    LinePoint e {pane[2], b.y};
    if (b.x != a.x)
        e.y = Trunc(b.y + double(b.y - a.y) * double(pane[2] - b.x) / double(b.x - a.x));
    if (e.y < pane[1] || e.y > pane[3]) {
        const int32_t row = e.y < pane[1] ? pane[1] : pane[3];
        if (b.y != a.y)
            e.x = Trunc(b.x + double(b.x - a.x) * double(row - b.y) / double(b.y - a.y));
        e.y = row;
    }
    return e;
}

}  // namespace

bool RegressionLines::Fitted()
{
    const CLineContext& c = context;
    const int32_t* r = Pane();
    // Cleared first, so that each early return leaves valid false and no old figure is drawn or
    // hit.
    m_fit = Fit();
    if (c.barTimeCount == 0 || !c.barTimes || !c.bars || !(c.Step() > 0) || c.visibleBars == 0)
        return false;
    // With a step of 8, the pane's left at 0 and first bar 100, an anchor at x = 44 gives bar 105.
    const int64_t m0 = int64_t(std::trunc((anchors[0].x - r[0]) / c.Step() + c.firstBar));
    int64_t m1 = int64_t(std::trunc((anchors[1].x - r[0]) / c.Step() + c.firstBar));
    // The end is held to the last visible bar and the last bar time; if it then lies on or before
    // the start, there is no fit.
    m1 = std::min({m1, int64_t(c.firstBar) + c.visibleBars - 1, int64_t(c.barTimeCount) - 1});
    if (m0 < 0 || m0 >= m1)
        return false;
    const double divisor = c.priceDivisor ? double(c.priceDivisor) : 1.0;
    // Pixels per unit of price; an empty price range gives 0 instead of a division by zero.
    const double s = c.priceHigh != c.priceLow ? (r[3] - r[1]) / (c.priceHigh - c.priceLow) : 0.0;
    // Positions whose bar is not found are left out of the fit.
    double sumD = 0, sumD2 = 0, sumH = 0, sumDH = 0;
    int64_t n = 0;
    double high = 0, low = 0;
    int64_t highAt = -1, lowAt = -1;
    // Starts one bar after the first anchor's, so d runs from 1 and the intercept is the height at
    // the anchor's own bar.
    for (int64_t q = m0 + 1; q <= m1; ++q) {
        const int found = FindBarByTime(c.bars, int(c.barCount), c.barTimes[q]);
        if (found < 0)
            continue;
        const BarRecord& bar = c.bars[found];
        const double d = double(q - m0);
        const double h = (bar.close / divisor - c.priceLow) * s;
        if (highAt < 0 || bar.high / divisor > high)
            high = bar.high / divisor, highAt = q;
        if (lowAt < 0 || bar.low / divisor < low)
            low = bar.low / divisor, lowAt = q;
        sumD += d;
        sumD2 += d * d;
        sumH += std::trunc(h);
        sumDH = std::trunc(sumDH + d * h);
        ++n;
    }
    // Heights 10, 12, 14 at d = 1, 2, 3 give sums 6, 14, 36 and 76: denominator 3 × 14 − 36 = 6,
    // slope (228 − 216) / 6 = 2, intercept (36 − 12) / 3 = 8. Fewer than two bars found define no
    // line.
    const double denominator = double(n) * sumD2 - sumD * sumD;
    if (n < 2 || denominator == 0)
        return false;
    Fit& f = m_fit;
    f.firstBar = m0;
    f.lastBar = m1;
    f.slope = (double(n) * sumDH - sumD * sumH) / denominator;
    f.intercept = (sumH - sumD * f.slope) / double(n);
    // Shifts the line until it passes through the highest high: with slope 2, intercept 8 and a
    // high of height 20 at d = 3, the upper intercept is 8 + (20 − 14) = 14. The lower line is
    // found likewise from the lowest low.
    f.upper = f.intercept + ((high - c.priceLow) * s - (f.intercept + double(highAt - m0) * f.slope));
    f.lower = f.intercept - (f.intercept + double(lowAt - m0) * f.slope) + (low - c.priceLow) * s;
    f.valid = true;
    return true;
}

void RegressionLines::ComputePoints()
{
    for (LinePoint& p : points)
        p = LinePoint {};
    if (!Fitted())
        return;
    const int32_t* r = Pane();
    const Fit& f = m_fit;
    const int32_t left = context.BarCentre(f.firstBar);
    const int32_t right = context.BarCentre(f.lastBar);
    const double run = double(f.lastBar - f.firstBar);
    auto row = [&](double intercept, double bars) { return r[3] - Trunc(f.slope * bars + intercept); };
    const double intercepts[3] = {f.upper, f.lower, f.intercept};  // points 0-1, 2-3, 4-5
    LinePoint unclipped[6];
    for (int line = 0; line < 3; ++line) {
        unclipped[2 * line] = {left, row(intercepts[line], 0)};
        unclipped[2 * line + 1] = {right, row(intercepts[line], run)};
    }
    // i ^ 1 is the other end of the same line (0 with 1, 2 with 3, 4 with 5). It is taken
    // unclipped, so moving one end does not affect how the next is moved.
    for (int i = 0; i < 6; ++i) {
        points[size_t(i)].x = unclipped[i].x;
        points[size_t(i)].y = unclipped[i].y;
        OntoRows(points[size_t(i)], unclipped[i ^ 1], r);
    }
    // Puts the anchors, and with them their handles, on the middle line; their columns stay.
    anchors[0].y = points[4].y;
    anchors[1].y = points[5].y;
    if (kind == 14) {
        const int order[3] = {0, 2, 1};  // upper, middle, lower lines
        for (int i = 0; i < 3; ++i) {
            // Continued from the unclipped ends, as clipped and rounded ones could tilt the line
            // or lie on one row.
            const LinePoint e = AtRightEdge(unclipped[2 * order[i]], unclipped[2 * order[i] + 1], r);
            points[size_t(6 + i)].x = e.x;
            points[size_t(6 + i)].y = e.y;
        }
    }
}

void RegressionLines::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    if (!m_fit.valid)
        return;
    Segment(p, points[4], points[5]);
    if (kind == 13) {
        DottedSegment(p, points[0], points[1]);
        DottedSegment(p, points[2], points[3]);
        return;
    }
    Segment(p, points[0], points[1]);
    Segment(p, points[2], points[3]);
    DottedSegment(p, points[1], points[6]);
    DottedSegment(p, points[5], points[7]);
    DottedSegment(p, points[3], points[8]);
}

bool RegressionLines::HitsFigure(int32_t px, int32_t py) const
{
    if (!m_fit.valid || anchors[1].x < anchors[0].x)
        return false;
    if (kind == 13)
        return lines::NearSegment(px, py, points[4], points[5]) || lines::NearSegment(px, py, points[0], points[1]) ||
               lines::NearSegment(px, py, points[2], points[3]);
    // One segment from the left end to the right edge covers both the solid part and its dotted
    // continuation.
    return lines::NearSegment(px, py, points[4], points[7]) || lines::NearSegment(px, py, points[0], points[6]) ||
           lines::NearSegment(px, py, points[2], points[8]);
}
