// Bar-shaped output styles: KSTICK candlesticks, BARSTICK open-high-low-close bars, TOWERSTICK
// blocks and VOLSTICK columns, with the extreme-price labels of the candle and bar lines.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/index_painter_p.h"

namespace indexpaint {

namespace {

struct Colours {
    COLORREF up;
    COLORREF down;
};

// An explicit colour on the variable serves both directions, so rise and fall then look alike;
// otherwise style colour 3 marks a rise and 2 a fall.
Colours RiseFall(const LinePass& pass, const CVmIndexVariable& v)
{
    if (v.flags & CVmIndexVariable::ExplicitColour) {
        const COLORREF c = LineColour(v, pass.style);
        return {c, c};
    }
    return {pass.style.Color(3), pass.style.Color(2)};
}

// The arrow and price of an extreme beside the bar at xc: left of it when it fits with 15
// pixels to spare, else right of it.
void ExtremeLabel(const LinePass& pass, int32_t xc, int32_t y, uint32_t price, bool isHigh)
{
    EDibBitmap& s = pass.surface;
    const int decimals = pass.index.instrument ? pass.index.instrument->decimals : 2;
    char text[40];
    const int len = FormatPrice(text, sizeof text, price / pass.Divisor(), decimals);
    int32_t tw = 0;
    int32_t th = 0;
    s.TextExtent(text, len, tw, th);
    // The test is strict: with the pane's left edge at 0 and text 40 pixels wide, the label goes
    // left from xc = 56 on, and right at 55.
    const bool left = pass.pane.rect[0] < xc - tw - 15;
    const int32_t dir = left ? -1 : 1;
    const COLORREF arrow = pass.style.Color(13);
    s.SetPixel(xc + dir, y, arrow);
    // The arrow head is 1, 3 and 5 pixels tall at distances 1, 2 and 3 from xc; the shaft covers 4
    // to 11, which leaves a gap before the text at 13.
    for (int32_t dy = -1; dy <= 1; ++dy)
        s.SetPixel(xc + 2 * dir, y + dy, arrow);
    for (int32_t dy = -2; dy <= 2; ++dy)
        s.SetPixel(xc + 3 * dir, y + dy, arrow);
    for (int32_t d = 4; d <= 11; ++d)
        s.SetPixel(xc + d * dir, y, arrow);
    const int32_t x = left ? xc - tw - 13 : xc + 13;
    int32_t top = y - th / 2;
    if (isHigh) {
        // A high near the top would put its label over the title strip, so the text is pushed down
        // below it. A low's label may overhang the pane's bottom by at most 4 pixels.
        top = std::max(top, pass.pane.rect[1] + kIndexTitleHeight);
    } else if (top + th - 4 > pass.pane.rect[3]) {
        top = pass.pane.rect[3] - th + 4;
    }
    s.Text(x, top, text, len, pass.style.Color(43));
}

}  // namespace

// Draws either bars or candles, chosen by v.style, from BarRecord entries stored in v.values and
// indexed by bar number. Prices are divided by the divisor before they become rows.
void PaintPriceBars(const LinePass& pass, const CVmIndexVariable& v, const Extremes& extremes)
{
    const auto* records = static_cast<const BarRecord*>(v.values);
    if (!records)
        return;
    EDibBitmap& s = pass.surface;
    const Colours col = RiseFall(pass, v);
    const bool explicitColour = (v.flags & CVmIndexVariable::ExplicitColour) != 0;
    // An explicit colour turns the extreme labels off as well.
    const bool labels = extremes.found && !explicitColour;
    bool highDone = false;
    bool lowDone = false;
    const double div = pass.Divisor();
    MarkSpacing marks;
    StoredBarWalker walk(pass, v);
    uint32_t pos = 0;
    uint32_t bar = 0;
    while (walk.Next(pos, bar)) {
        const BarRecord& b = records[bar];
        const BarColumns cols = BarColumnsOf(pass.pane, pos);
        const int32_t x0 = cols.left;
        const int32_t x1 = cols.right;
        const int32_t xc = (x0 + x1) / 2;
        const int32_t yO = pass.Row(b.open / div);
        const int32_t yH = pass.Row(b.high / div);
        const int32_t yL = pass.Row(b.low / div);
        const int32_t yC = pass.Row(b.close / div);
        const bool rising = b.close >= b.open;
        const COLORREF c = rising ? col.up : col.down;
        if (v.style == kStyleBarStick) {
            if (yL != yH && x1 != x0) {
                pass.Column(xc, yH, yL, c);
                // The open tick points left and the close tick right. For columns 10 to 20, xc is
                // 15 and t is 3 * 5 / 5 = 3, so the open tick starts at 12 and the close tick runs
                // to 19.
                const int32_t t = 3 * (xc - x0) / 5;
                s.Line(xc - t, yO, xc, yO, c, 1);
                s.Line(xc, yC, (xc + 1 >= x1 && t != 0) ? x1 : x1 - 1, yC, c, 1);
            } else if (yL != yH) {
                pass.Column(x0, yH, yL, c);
            } else if (x1 != x0) {
                s.Line(x0, yH, x1, yH, c, 1);
            } else {
                s.SetPixel(x0, yH, c);
            }
        } else {
            const int32_t lo = std::min(yO, yC);
            const int32_t hi = std::max(yO, yC);
            // Upright: body rows lo .. hi; inverted: lo - 1 .. hi - 1.
            const int32_t top = pass.inverted ? lo - 1 : lo;
            // bottom is one past the last body row: upright, with open at row 50 and close at 40,
            // top is 40 and bottom 51. Inverted, the same rows give 39 and 50.
            const int32_t bottom = pass.inverted ? hi : hi + 1;
            if (yO != yC) {
                if (x1 != x0) {
                    // Only a rising body in line mode 1 is hollow; a falling one is filled in
                    // every mode.
                    if (!rising || pass.style.kLineMode != 1)
                        s.FillRect(x0, top, x1, bottom, c);
                    else
                        s.FrameRect(x0, top, x1, bottom, c);
                } else {
                    s.Line(x0, top, x0, bottom, c, 1);
                }
            } else {
                // Open and close share a row here, so lo equals hi and both choices give that row;
                // the body is a single dash, or one pixel when the bar has no width.
                const int32_t row = pass.inverted ? hi : top;
                if (x1 != x0)
                    s.Line(x0, row, x1, row, c, 1);
                else
                    s.SetPixel(x0, row, c);
            }
            // The wicks are drawn only outside the body, so a hollow candle stays empty inside.
            // Upright, the high wick ends at the body's top and the low wick starts at hi + 1.
            if (!pass.inverted) {
                if (yH != top)
                    pass.Column(xc, yH, top, c);
                if (yL > hi)
                    pass.Column(xc, hi + 1, yL, c);
            } else {
                // Inverted, higher prices have larger rows, so the high wick leaves from hi and
                // the low wick lies at rows smaller than lo.
                if (yH != hi)
                    pass.Column(xc, hi, yH, c);
                if (yL < lo)
                    pass.Column(xc, yL, lo - 1, c);
            }
        }
        if (pass.selected && marks.Due(xc))
            SelectionMark(s, xc, yC);
        // The raw stored prices are compared, before any division, so equality is exact. When
        // several bars share the extreme, the first one walked gets the label and the flag blocks
        // the rest.
        if (labels && !highDone && b.high == extremes.high) {
            ExtremeLabel(pass, xc, yH, b.high, true);
            highDone = true;
        }
        if (labels && !lowDone && b.low == extremes.low) {
            ExtremeLabel(pass, xc, yL, b.low, false);
            lowDone = true;
        }
    }
}

// Draws up to two blocks for a bar: a and b in the rise colour, c and d in the fall colour. The
// state picks them: 0 to 2 draw the first, 3 and 6 both, and 4, 5 or anything above 6 the second.
void PaintTower(const LinePass& pass, const CVmIndexVariable& v)
{
    const auto* records = static_cast<const TowerRecord*>(v.values);
    if (!records)
        return;
    EDibBitmap& s = pass.surface;
    const Colours col = RiseFall(pass, v);
    const double div = pass.Divisor();
    MarkSpacing marks;
    StoredBarWalker walk(pass, v);
    uint32_t pos = 0;
    uint32_t bar = 0;
    while (walk.Next(pos, bar)) {
        const TowerRecord& r = records[bar];
        const BarColumns cols = BarColumnsOf(pass.pane, pos);
        const int32_t x0 = cols.left;
        const int32_t x1 = cols.right;
        if (r.state < 4 || r.state == 6) {
            // Ordering the prices makes yT the row of the higher one whichever field holds it. An
            // inverted pane still swaps the rows, hence the second min and max for the rectangles.
            const int32_t yT = pass.Row(std::max(r.a, r.b) / div);
            const int32_t yB = pass.Row(std::min(r.a, r.b) / div);
            if (yT != yB) {
                if (x1 != x0) {
                    if (pass.style.kLineMode == 1)
                        s.FrameRect(x0, std::min(yT, yB), x1, std::max(yT, yB), col.up);
                    else
                        s.FillRect(x0, std::min(yT, yB), x1, std::max(yT, yB), col.up);
                } else {
                    s.Line(x0, yT, x0, yB, col.up, 1);
                }
            } else if (x1 != x0) {
                s.Line(x0, yT, x1, yT, col.up, 1);
            } else {
                s.SetPixel(x0, yT, col.up);
            }
        }
        if (r.state >= 3) {
            const int32_t yT = pass.Row(std::max(r.c, r.d) / div);
            const int32_t yMin = pass.Row(std::min(r.c, r.d) / div);
            // The end is moved one row beyond the lower price, in the direction the pane runs, so
            // that row is covered too. The flat test below must use yMin, since yB differs from yT
            // even for equal prices.
            const int32_t yB = yMin + (pass.inverted ? -1 : 1);
            if (yT == yMin) {
                if (x1 != x0)
                    s.Line(x0, yT, x1, yT, col.down, 1);
                else
                    s.SetPixel(x0, yT, col.down);
            } else if (x1 != x0) {
                s.FillRect(x0, std::min(yT, yB), x1, std::max(yT, yB), col.down);
            } else {
                s.Line(x0, yT, x0, yB, col.down, 1);
            }
        }
        const int32_t xc = (x0 + x1) / 2;
        if (pass.selected && marks.Due(xc))
            SelectionMark(s, xc, pass.Row(((r.state < 3 || r.state == 6) ? r.a : r.c) / div));
    }
}

// Draws a column from the base row to the value's row. The height comes from the variable, but the
// colour comes from the pane's own bar of the same number, where a close equal to the open counts
// as rising.
void PaintVolumeSticks(const LinePass& pass, const CVmIndexVariable& v)
{
    EDibBitmap& s = pass.surface;
    const Colours col = RiseFall(pass, v);
    const int32_t yb = pass.Row(StickBase(pass.low, pass.high));
    const int32_t plotTop = pass.pane.rect[1] + kIndexTitleHeight;
    MarkSpacing marks;
    FiniteValueWalker walk(pass, v);
    uint32_t pos = 0;
    uint32_t bar = 0;
    double value = 0;
    while (walk.Next(pos, bar, value)) {
        const BarColumns cols = BarColumnsOf(pass.pane, pos);
        const int32_t x0 = cols.left;
        const int32_t x1 = cols.right;
        const int32_t yv = pass.Row(value);
        // A value may lie on either side of the base, so the two rows are sorted first, then cut
        // to the area below the title and above the pane's end. bottom is exclusive.
        const int32_t top = std::max(std::min(yb, yv), plotTop);
        const int32_t bottom = std::min(std::max(yb, yv), pass.pane.rect[3] + 1);
        const BarRecord& b = pass.pane.bars[bar];
        const bool falling = b.close < b.open;
        const COLORREF c = falling ? col.down : col.up;
        if (top + 1 < bottom) {
            if (x1 != x0) {
                if (falling || pass.style.kLineMode != 1)
                    s.FillRect(x0, top, x1, bottom, c);
                else
                    s.FrameRect(x0, top, x1, bottom, c);
            } else {
                s.Line(x0, top, x0, bottom, c, 1);
            }
        } else {
            // A column of one row or less is still shown as a dash: top 100 with bottom 101 gives
            // row 100, and a value on the base row, with both at 100, gives 99. The max keeps it
            // out of the title.
            const int32_t row = std::max(bottom - 1, plotTop);
            if (x1 != x0)
                s.Line(x0, row, x1, row, c, 1);
            else
                s.SetPixel(x0, row, c);
        }
        // When the range has no positive part the mark goes to the column's lower edge, otherwise
        // to its upper one.
        if (pass.selected && marks.Due((x0 + x1) / 2))
            SelectionMark(s, (x0 + x1) / 2, pass.high <= 0 ? bottom : top);
    }
}

}  // namespace indexpaint
