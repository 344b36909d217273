/*
 * Maps between indicator values, chart bars and pixels, and draws the value axis from that
 * mapping. VmIndexGetValueRange gathers the finite values of the visible bars into a low and a
 * high; the caller's scale, plot height divided by that span, then feeds ValueRow, which gives the
 * row of a value. Chart positions and indicator bars are separate arrays matched by time, and
 * VisibleBarWalker does the matching for the range code. The axis code computes rows through the
 * same ValueRow, so grid rows agree with anything else placed through it at the same low and
 * scale. Bar times are expected in ascending order.
 */
#include "formula/index_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/packed_time.h"
#include "formula/index_surface.h"
#include "formula/vm_index.h"

namespace {

constexpr int32_t kLabelSpacing = 40;
constexpr int32_t kLabelClearance = 20;
// Caps each label loop, so a tiny step cannot keep it running.
constexpr int kMaxLabels = 256;

int32_t Trunc(double v)
{
    // Converting NaN or an out-of-range double to an integer is undefined, so NaN becomes 0 and
    // the rest is held within ten million either way. That also leaves room to add pane
    // coordinates without overflow.
    if (!(v == v))
        return 0;
    v = std::clamp(v, -1e7, 1e7);
    return int32_t(v);
}

double Divisor(const CVmIndex& index)
{
    return index.instrument && index.instrument->priceDivisor >= 1 ? double(index.instrument->priceDivisor) : 1.0;
}

struct Gather {
    // The infinities make the first finite value set both ends; until any is true they are not a
    // usable range.
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    bool any = false;

    void Add(double v)
    {
        if (!std::isfinite(v))
            return;
        low = std::min(low, v);
        high = std::max(high, v);
        any = true;
    }
};

void GatherLine(const CVmIndex& index, const CVmIndexVariable& v, const IndexPane& pane, Gather& g)
{
    const double div = Divisor(index);
    VisibleBarWalker walk(pane, index.computedCount);
    uint32_t pos = 0;
    uint32_t bar = 0;
    switch (v.style) {
    case kStyleKStick:
    case kStyleBarStick: {
        const auto* records = static_cast<const BarRecord*>(v.values);
        while (records && walk.Next(pos, bar)) {
            if (bar >= v.storageCount)
                continue;
            // Records hold integer prices: with a divisor of 100, a stored 1234 counts as 12.34.
            g.Add(records[bar].high / div);
            g.Add(records[bar].low / div);
        }
        return;
    }
    case kStyleTowerStick: {
        const auto* records = static_cast<const TowerRecord*>(v.values);
        while (records && walk.Next(pos, bar)) {
            if (bar >= v.storageCount)
                continue;
            const TowerRecord& r = records[bar];
            // The state selects which pair of prices bounds the tower. States 0 to 2 use a and b
            // for both ends, states 3 and 6 take the high from a and b but the low from c and d,
            // and the others use c and d throughout.
            const uint32_t hi = (r.state < 4 || r.state == 6) ? std::max(r.a, r.b) : std::max(r.c, r.d);
            const uint32_t lo = r.state < 3 ? std::min(r.a, r.b) : std::min(r.c, r.d);
            g.Add(hi / div);
            g.Add(lo / div);
        }
        return;
    }
    case kStylePointFigure:
        return;
    case kStyleColorStick:
    case kStyleVolStick:
    case kStyleStick:
        while (walk.Next(pos, bar)) {
            g.Add(v.ValueAt(bar));
            // Zero is added for every visited bar, even one without a finite value, so the range
            // of a stick line includes the zero its sticks start from.
            g.Add(0.0);
        }
        return;
    default:
        // A line of thickness 0 must not stretch the scale.
        if (v.thickness == 0)
            return;
        while (walk.Next(pos, bar))
            g.Add(v.ValueAt(bar));
        return;
    }
}

double DrawValue(const CVmIndexDraw& d, int k, uint32_t bar)
{
    // A missing array or a bar past its end gives NaN, which Gather::Add ignores, so callers need
    // no check of their own.
    return d.values[k] && bar < d.valueCount ? d.values[k][bar] : NAN;
}

void GatherDraw(const CVmIndex& index, const CVmIndexDraw& d, const IndexPane& pane, Gather& g)
{
    VisibleBarWalker walk(pane, index.computedCount);
    uint32_t pos = 0;
    uint32_t bar = 0;
    switch (d.kind) {
    case kDrawText:
    case kDrawIcon:
    case kDrawBmp:
    case kDrawNumber:
    case kPartLine:
    case kPolyLine:
        // Without condition bits the loop never starts and the drawing adds nothing to the range;
        // otherwise just the bars whose condition holds count.
        while (d.conditionBits && walk.Next(pos, bar))
            if (d.ConditionAt(bar))
                g.Add(DrawValue(d, 0, bar));
        return;
    case kFillRgn:
    case kStickLine:
        while (d.conditionBits && walk.Next(pos, bar))
            if (d.ConditionAt(bar)) {
                g.Add(DrawValue(d, 0, bar));
                g.Add(DrawValue(d, 1, bar));
            }
        return;
    case kDrawKLine:
        while (walk.Next(pos, bar)) {
            g.Add(DrawValue(d, 2, bar));
            g.Add(DrawValue(d, 0, bar));
        }
        return;
    default:
        return;
    }
}

// Margins of a pane side: 2 % at the top side (at least 7 pixels), 3 % at the bottom side (at least 14).
void Margins(int32_t h, double& topFraction, double& bottomFraction)
{
    topFraction = 0.02;
    bottomFraction = 0.03;
    if (h > 0) {
        // For a height of 200, 2 % is 4 pixels, so the top fraction becomes 7 / 200 = 0.035; 3 %
        // is 6 pixels, so the bottom one becomes 0.07.
        if (0.02 * h < 7)
            topFraction = 7.0 / h;
        if (0.03 * h < 14)
            bottomFraction = 14.0 / h;
    }
    // On a very low pane the minimums would use up everything: 20 pixels give 0.35 + 0.7. Dropping
    // both keeps the divisor 1 - top - bottom positive for the caller.
    if (topFraction + bottomFraction >= 1)
        topFraction = bottomFraction = 0;
}

void PlaceLabel(EDibBitmap& s, const IndexPane& pane, const int32_t axis[4], int32_t y, const char* text, int len,
                bool rightAligned, COLORREF gridColour, COLORREF textColour)
{
    int32_t tw = 0;
    int32_t th = 0;
    s.TextExtent(text, len, tw, th);
    int32_t top = y - th / 2;
    // A label that would reach the lower edge of the axis moves up; its dotted row stays at y, the
    // true row of the value.
    if (top + th >= axis[3])
        top = axis[3] - th - 1;
    const int32_t left = rightAligned ? axis[2] - tw - 4 : axis[0] + 4;
    s.Text(left, top, text, len, textColour);
    DrawDottedRow(s, pane.rect[0] + 1, pane.rect[2], y, gridColour);
}

}  // namespace

BarColumns BarColumnsOf(const IndexPane& pane, uint32_t i)
{
    // Each position is computed from firstBar as a product, so fractional widths do not add up to
    // a drift. With width 6, gap 2 and a pane starting at 0, the fourth visible bar has left 26,
    // right 32 and centre 29.
    const double n = double(i) - double(pane.firstBar);
    const double pitch = pane.barWidth + pane.barGap;
    BarColumns c;
    c.left = pane.rect[0] + Trunc(pitch * n + pane.barGap);
    c.right = c.left + Trunc(pane.barWidth);
    c.centre = pane.rect[0] + Trunc(pitch * n + pane.barGap + pane.barWidth / 2);
    return c;
}

int32_t ValueToY(bool inverted, const int32_t rect[4], int32_t offset)
{
    return inverted ? rect[1] + kIndexTitleHeight + offset : rect[3] - offset;
}

int32_t ValueRow(bool inverted, const int32_t rect[4], double v, double low, double scale)
{
    // On a pane from row 0 to 217, a scale of 10 to 20 has 200 plot rows and 20 pixels per unit.
    // Value 12 is offset 40: row 177 normally, row 57 when inverted.
    return ValueToY(inverted, rect, Trunc((v - low) * scale));
}

int32_t FindBarAtOrBefore(const BarRecord* bars, uint32_t count, uint32_t time)
{
    if (!bars || count == 0 || bars[0].time >= time)
        return -1;
    if (bars[count - 1].time < time)
        return int32_t(count - 1);
    uint32_t lo = 0;
    uint32_t hi = count - 1;  // bars[lo] < time <= bars[hi]
    // For times 10, 20, 30, 40 and a search for 25, lo and hi close in on 1 and 2 and the result
    // is 1; a search for 30 ends on the same pair and returns 2.
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (bars[mid].time < time)
            lo = mid;
        else
            hi = mid;
    }
    return bars[hi].time == time ? int32_t(hi) : int32_t(lo);
}

VisibleBarWalker::VisibleBarWalker(const IndexPane& pane, uint32_t computedCount)
    : m_pane(pane),
      m_limit(std::min(computedCount, pane.barCount)),
      m_end(uint32_t(std::min<uint64_t>(pane.barTimeCount, uint64_t(pane.firstBar) + pane.visibleBars))),
      m_position(pane.firstBar)
{
    if (!pane.barTimes || !pane.bars)
        m_end = 0;
}

bool VisibleBarWalker::Next(uint32_t& position, uint32_t& bar)
{
    while (m_position < m_end) {
        const uint32_t p = m_position++;
        const uint32_t t = m_pane.barTimes[p];
        int32_t index;
        // The bar after the last match is tried first, so while both arrays run in step no search
        // is needed; a gap in either falls back to the search by time.
        if (m_cursor < m_pane.barCount && m_pane.bars[m_cursor].time == t)
            index = int32_t(m_cursor);
        else
            index = FindBarByTime(m_pane.bars, int(m_pane.barCount), t);
        // Skipped positions leave the cursor alone, so it still points just past the last bar
        // returned.
        if (index < 0 || uint32_t(index) >= m_limit)
            continue;
        m_cursor = uint32_t(index) + 1;
        position = p;
        bar = uint32_t(index);
        return true;
    }
    return false;
}

bool IndexCoversPane(const CVmIndex& index, const IndexPane& pane)
{
    if (index.computedCount == 0 || pane.barCount == 0 || pane.barTimeCount == 0 || !pane.bars || !pane.barTimes)
        return false;
    if (pane.firstBar >= pane.barTimeCount || pane.visibleBars == 0)
        return false;
    // The check for zero counts above must come first, or this unsigned subtraction would wrap.
    // The two time tests show that the spans overlap, not that any single time matches.
    const uint32_t last = std::min(index.computedCount, pane.barCount) - 1;
    if (pane.bars[last].time < pane.barTimes[pane.firstBar])
        return false;
    const uint64_t end = std::min<uint64_t>(pane.barTimeCount, uint64_t(pane.firstBar) + pane.visibleBars);
    return pane.barTimes[end - 1] >= pane.bars[0].time;
}

bool VmIndexGetValueRange(const CVmIndex& index, const IndexPane& pane, double& low, double& high, bool inverted,
                          bool includeChain)
{
    low = 0;
    high = 0;
    const uint32_t placement = index.flags & CVmIndex::PlacementMask;
    const bool relative = (index.flags & CVmIndex::RelativeOverlay) != 0;
    const bool ownScale = placement == 1 && relative;
    bool chainFound = false;
    double chainLow = 0;
    double chainHigh = 0;
    if (!ownScale && includeChain) {
        for (const CVmIndex* n = index.next; n; n = n->next)
            if (!(n->flags & CVmIndex::RelativeOverlay)) {
                chainFound = VmIndexGetValueRange(*n, pane, chainLow, chainHigh, inverted, true);
                break;
            }
    }
    // When this indicator has nothing to show, the range of the chain stands in for it; if that
    // was not found either, low and high stay 0.
    const auto chainResult = [&] {
        if (chainFound) {
            low = chainLow;
            high = chainHigh;
        }
        return chainFound;
    };
    if (!IndexCoversPane(index, pane))
        return chainResult();
    Gather g;
    for (const CVmIndexVariable* v = index.variables; v; v = v->next)
        if (v->flags & CVmIndexVariable::Drawn)
            GatherLine(index, *v, pane, g);
    for (const CVmIndexDraw* d = index.draws; d; d = d->next)
        GatherDraw(index, *d, pane, g);
    if (!g.any)
        return chainResult();
    double lo = g.low;
    double hi = g.high;
    if (ownScale) {
        double topFraction;
        double bottomFraction;
        Margins(pane.rect[3] - pane.rect[1], topFraction, bottomFraction);
        const double highSide = inverted ? bottomFraction : topFraction;
        const double lowSide = inverted ? topFraction : bottomFraction;
        // d is the full range in which the data fills what the margins leave. On a pane 500 high,
        // a span of 9.5 gives d = 10, with 0.2 added above and 0.3 below. Inverting swaps the
        // sides, because high values then lie at the bottom.
        const double d = (hi - lo) / (1 - topFraction - bottomFraction);
        hi += highSide * d;
        lo -= lowSide * d;
    }
    // Reference lines widen the range after the margins are applied, so one beyond the data lies
    // exactly on the edge. A NaN fails both comparisons and changes nothing.
    for (uint32_t i = 0; i < index.refLineCount && i < CVmIndex::kMaxRefLines; ++i) {
        const double r = index.refLines[i].value;
        if (r > hi)
            hi = r;
        else if (r < lo)
            lo = r;
    }
    // A flat range would leave no span to divide by, so it is opened upward by a power of ten: a
    // count of -2 for 500 gives 500 to 600. Counts of 0 or more add 1.
    if (!(placement == 1 && !relative) && hi < lo + 0.0001) {
        double e = 1;
        for (int32_t k = CountDecimals(lo); k < 0; ++k)
            e *= 10;
        hi = lo + e;
    }
    if (chainFound) {
        low = std::min(chainLow, lo);
        high = std::max(chainHigh, hi);
    } else {
        low = lo;
        high = hi;
    }
    return true;
}

void DrawDottedRow(EDibBitmap& surface, int32_t fromX, int32_t toX, int32_t y, COLORREF colour)
{
    if (!surface.bits || y < 0 || y >= surface.height)
        return;
    fromX = std::max(fromX, 0);
    toX = std::min(toX, surface.width);
    // Setting the lowest bit starts on an odd column, 10 becoming 11, so the dots of all rows line
    // up whatever fromX is. Clipping comes first to keep the start from being negative.
    for (int32_t x = fromX | 1; x < toX; x += 2)
        surface.SetPixel(x, y, colour);
}

int FormatAxisValue(char* out, int size, double v, int decimals)
{
    const int d = ClampPriceDecimals(decimals);
    const int32_t k = CountDecimals(v);
    int n;
    // Trailing zeros choose the unit, not size: 1250000 has four and becomes 125万 with no
    // decimals, while 123456789 is written in full.
    if (k >= -3)
        n = std::snprintf(out, size_t(size), "%.*f", d, v);
    else if (k >= -7)
        n = std::snprintf(out, size_t(size), "%.*f万", d, v / 10000);
    else
        n = std::snprintf(out, size_t(size), "%.*f亿", d, v / 100000000);
    // snprintf returns the length the full text would have had, or a negative number on failure;
    // clamping gives a length that stays inside the buffer.
    return std::clamp(n, 0, size - 1);
}

void VmIndexDrawValueAxis(const CVmIndex& index, EDibBitmap& s, const IndexPane& pane, const int32_t axis[4],
                          double low, double high, double base, int32_t percentMode, bool rightAligned,
                          bool inverted, const IndexPaintStyle& style)
{
    const int32_t plotHeight = pane.rect[3] - pane.rect[1] - kIndexTitleHeight;
    if (plotHeight < 1 || !(high > low) || !std::isfinite(high) || !std::isfinite(low))
        return;
    if (percentMode != 0 && percentMode != 1)
        return;
    const double scale = plotHeight / (high - low);
    const COLORREF text = style.Color(13);
    const COLORREF grid = style.Color(12);
    const COLORREF zero = style.Color(29);
    const int32_t top = pane.rect[1];
    const int32_t bottom = pane.rect[3];
    const auto rowOf = [&](double v) { return ValueRow(inverted, pane.rect, v, low, scale); };
    // Room toward the edge a label moves to: up (toward high) or down (toward low).
    const auto roomUp = [&](int32_t y) { return inverted ? y + kLabelClearance < bottom : top < y - kLabelClearance; };
    const auto roomDown = [&](int32_t y) { return inverted ? top < y - kLabelClearance : y + kLabelClearance < bottom; };
    char buf[48];

    if (percentMode == 1) {
        // A base at or below 0 has no percentages.
        if (!(base > 0) || !std::isfinite(base))
            return;
        PlaceLabel(s, pane, axis, rowOf(base), "0%", 2, rightAligned, zero, text);
        // The floor of 0.0001 keeps the input of AxisStep positive when base lies at or beyond one
        // end of the range.
        const double up = std::max((high - base) / base, 0.0001);
        const double down = std::max((base - low) / base, 0.0001);
        double s1;
        double s2;
        int32_t d1;
        int32_t d2;
        AxisStep(up, s1, d1);
        AxisStep(down, s2, d2);
        // Both directions share the larger step. Steps are fractions but labels are percentages,
        // so two decimals fall away: three decimals for 0.005 become one for 0.5%.
        double step = s1 >= s2 ? s1 : s2;
        const int32_t decimals = std::max((s1 >= s2 ? d1 : d2) - 2, 0);
        if (up / step + down / step >= 10 && up / (2 * step) + down / (2 * step) >= 5)
            step *= 2;
        // Doubles the step until neighbouring rows are at least 40 pixels apart: 15 becomes 30,
        // then 60.
        for (int i = 0; i < 64 && Trunc(scale * step * base) < kLabelSpacing; ++i)
            step *= 2;
        for (int n = 1; n <= kMaxLabels; ++n) {
            const double v = base + n * step * base;
            if (v > high)
                break;
            const int32_t y = rowOf(v);
            // A row within 20 pixels of the edge loses both its label and its dotted line.
            if (roomUp(y)) {
                const int len = std::clamp(std::snprintf(buf, sizeof buf, "%.*f%%", decimals, n * step * 100), 0, 47);
                PlaceLabel(s, pane, axis, y, buf, len, rightAligned, grid, text);
            }
        }
        for (int n = 1; n <= kMaxLabels; ++n) {
            const double v = base - n * step * base;
            if (v < low)
                break;
            const int32_t y = rowOf(v);
            if (roomDown(y)) {
                const int len = std::clamp(std::snprintf(buf, sizeof buf, "%.*f%%", decimals, -n * step * 100), 0, 47);
                PlaceLabel(s, pane, axis, y, buf, len, rightAligned, grid, text);
            }
        }
        return;
    }

    // Reference lines replace the round values entirely; each is labelled with its own number of
    // decimals.
    if (index.refLineCount > 0) {
        for (uint32_t i = 0; i < index.refLineCount && i < CVmIndex::kMaxRefLines; ++i) {
            const CVmIndexRefLine& r = index.refLines[i];
            const int len = FormatAxisValue(buf, sizeof buf, r.value, r.decimals);
            PlaceLabel(s, pane, axis, rowOf(r.value), buf, len, rightAligned, zero, text);
        }
        return;
    }

    double step;
    int32_t decimals;
    if (high > 0 && low < 0) {
        // When the range spans zero, labels are counted outward from it, so zero always has a row
        // of its own.
        PlaceLabel(s, pane, axis, rowOf(0), "0", 1, rightAligned, zero, text);
        double s1;
        double s2;
        int32_t d1;
        int32_t d2;
        AxisStep(std::max(-low, 0.0001), s1, d1);
        AxisStep(std::max(high, 0.0001), s2, d2);
        step = s1 >= s2 ? s1 : s2;
        decimals = s1 >= s2 ? d1 : d2;
        if (-low / step + high / step >= 10 && -low / (2 * step) + high / (2 * step) >= 5)
            step *= 2;
        for (int i = 0; i < 64 && Trunc(scale * step) < kLabelSpacing; ++i)
            step *= 2;
        for (int n = 1; n <= kMaxLabels && n * step <= high; ++n) {
            const int32_t y = rowOf(n * step);
            // The text is written to buf while the arguments are evaluated, before PlaceLabel
            // reads it.
            if (roomUp(y))
                PlaceLabel(s, pane, axis, y, buf, FormatAxisValue(buf, sizeof buf, n * step, decimals), rightAligned,
                           grid, text);
        }
        for (int n = 1; n <= kMaxLabels && -n * step >= low; ++n) {
            const int32_t y = rowOf(-n * step);
            if (roomDown(y))
                PlaceLabel(s, pane, axis, y, buf, FormatAxisValue(buf, sizeof buf, -n * step, decimals), rightAligned,
                           grid, text);
        }
        return;
    }
    AxisStep(high - low, step, decimals);
    const double step0 = step;
    // Here the step grows by its first size, not by doubling: 15 pixels become 30, then 45. Growth
    // also stops when the next step would fill the plot height.
    for (int i = 0; i < 1000 && Trunc(scale * step) < kLabelSpacing && Trunc(scale * (step + step0)) < plotHeight; ++i)
        step += step0;
    if (high > 0) {
        // Truncation goes toward zero, so the start stays inside the end it is taken from: high 47
        // with step 10 starts at 40 and counts down, and low -47 below starts at -40 and counts
        // up.
        double v = std::trunc(high / step) * step;
        for (int n = 0; n < kMaxLabels && v >= low; ++n, v -= step) {
            const int32_t y = rowOf(v);
            if (roomDown(y))
                PlaceLabel(s, pane, axis, y, buf, FormatAxisValue(buf, sizeof buf, v, decimals), rightAligned, grid,
                           text);
        }
    } else {
        double v = std::trunc(low / step) * step;
        for (int n = 0; n < kMaxLabels && v <= high; ++n, v += step) {
            const int32_t y = rowOf(v);
            if (roomUp(y))
                PlaceLabel(s, pane, axis, y, buf, FormatAxisValue(buf, sizeof buf, v, decimals), rightAligned, grid,
                           text);
        }
    }
}
