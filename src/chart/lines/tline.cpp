/*
 * Carries a chart line through placing, selecting, editing and drawing. State 0 is a line being
 * placed, 1 a finished one and 2 one under edit; OnPress moves between them and OnDrag follows the
 * mouse in between. The anchors are the input, and the derived kind's ComputePoints turns them
 * into the figure that DrawFigure and HitsFigure use, so a change of anchors must be followed by
 * it.
 */
#include "chart/lines/tline.h"

#include <algorithm>

#include <QPainter>

#include "chart/lines/line_style.h"
#include "chart/lines/pixel_lines.h"

// The same minimum sizes points and sets pointCount, so the two agree; anchorCount stays within
// the two anchors there are.
TLine::TLine(uint16_t k, uint16_t anchorsUsed, uint16_t pointsUsed)
    : points(std::min<uint16_t>(pointsUsed, kMaxPoints)), kind(k), anchorCount(std::clamp<uint16_t>(anchorsUsed, 1, 2)),
      pointCount(std::min<uint16_t>(pointsUsed, kMaxPoints))
{
}

bool TLine::Recalc()
{
    // Without bar times the anchors cannot be placed on the screen, so the old positions stay.
    if (context.barTimeCount == 0)
        return false;
    for (uint32_t i = 0; i < anchorCount; ++i)
        AnchorToScreen(anchors[i], context);
    ComputePoints();
    return true;
}

COLORREF TLine::ContrastColor(COLORREF background) const
{
    auto luminance = [](COLORREF c) {
        // The red, green and blue weights add up to 1000, so the result runs from 0 to 255000. A
        // grey line of level 40 on a background of 20 differs by 20000, under the limit of 24000,
        // and becomes white because the background is dark.
        return 299 * int64_t(c & 0xFF) + 587 * int64_t(c >> 8 & 0xFF) + 114 * int64_t(c >> 16 & 0xFF);
    };
    const int64_t bg = luminance(background);
    const int64_t d = luminance(color) - bg;
    if (d > -24000 && d < 24000)
        return bg > 127999 ? 0x000000 : 0xFFFFFF;
    return color;
}

void TLine::Segment(QPainter& p, const LinePoint& a, const LinePoint& b)
{
    if (!PixelLines::Draw(p, a.x, a.y, b.x, b.y, false))
        p.drawLine(a.x, a.y, b.x, b.y);
}

void TLine::DottedSegment(QPainter& p, const LinePoint& a, const LinePoint& b)
{
    if (PixelLines::Draw(p, a.x, a.y, b.x, b.y, true))
        return;
    // The solid pen is put back afterwards, since the Segment calls that follow in a figure draw
    // with the painter's current pen.
    const QColor colour = p.pen().color();
    p.setPen(LineStyle::Dotted(colour));
    p.drawLine(a.x, a.y, b.x, b.y);
    p.setPen(LineStyle::Solid(colour));
}

void TLine::Draw(QPainter& p, const COLORREF* scheme, bool withHandles) const
{
    const QColor colour = ToQColor(ContrastColor(scheme[0]));
    p.setPen(LineStyle::Solid(colour));  // shared: lines of one colour set the same pen
    if (p.brush().style() != Qt::NoBrush)
        p.setBrush(Qt::NoBrush);
    // An unfinished line has no figure yet: a plain segment shows once both anchors are marked,
    // the second perhaps still following the mouse.
    if (state == 0) {
        if (anchorCount == 2 && anchors[0].mark && anchors[1].mark)
            Segment(p, anchors[0], anchors[1]);
    } else {
        DrawFigure(p, colour, scheme);
    }
    if (withHandles && ShowsHandles()) {
        p.setPen(LineStyle::Solid(colour));
        for (uint32_t i = 0; i < anchorCount; ++i)
            p.drawRect(anchors[i].x - 3, anchors[i].y - 3, 6, 6);
    }
}

int TLine::HitTest(int32_t px, int32_t py) const
{
    if (state == 0)
        return -1;
    if (!ShowsHandles())
        return HitsFigure(px, py) ? 0 : -1;  // a glyph or caption: its box is its anchor's handle
    // Handles are tried before the body, so an anchor lying on its own line can still be grabbed.
    // The result is the anchor's index, kBody or −1.
    for (uint32_t i = 0; i < anchorCount; ++i)
        if (PointsNear(px, py, anchors[i].x, anchors[i].y))
            return int(i);
    return HitsFigure(px, py) ? kBody : -1;
}

bool TLine::ClampToPane(int32_t& x, int32_t& y, bool apply) const
{
    const int32_t* r = Pane();
    // The right limit is the centre of the last visible bar, not the pane's edge. The std::max
    // calls below keep the upper bound from falling under the lower one, which std::clamp does not
    // allow.
    const int32_t right = context.visibleBars ? context.BarCentre(int64_t(context.firstBar) + context.visibleBars - 1) : r[0];
    const int32_t cx = std::clamp(x, r[0], std::max(r[0], right));
    const int32_t cy = std::clamp(y, r[1], std::max(r[1], r[3]));
    const bool outside = cx != x || cy != y;
    if (apply)
        x = cx, y = cy;
    return outside;
}

void TLine::PlaceAnchor(uint32_t i, int32_t x, int32_t y)
{
    LinePoint& a = anchors[i];
    a.x = x;
    a.y = y;
    // Converting to a bar and back snaps the anchor. A second anchor of a kind that keeps its
    // slope is converted with regard to the first; if the conversion fails, the mouse position
    // stays.
    const bool converted = i > 0 && KeepsSlope() ? ScreenToAnchorOnLine(a, context, anchors[1 - i])
                                                 : ScreenToAnchor(a, context, true);
    if (converted)
        AnchorToScreen(a, context);
    a.mark = 1;
}

int TLine::OnPress(int32_t x, int32_t y)
{
    if (context.barTimeCount == 0)
        return 1;
    // Kept because ZeroStep can judge the new position only after the anchors have been changed.
    const std::array<LinePoint, 2> before = anchors;
    const int32_t movedX = moveX;
    const int32_t movedY = moveY;
    if (state == 0) {
        if (current >= anchorCount)
            current = 0;
        PlaceAnchor(current, x, y);
        if (current + 1 >= anchorCount && ZeroStep()) {
            anchors = before;  // refused: the anchor stays where the mouse shows it
            return 1;
        }
        ++current;
        if (current >= anchorCount) {
            current = 0;
            // Answers 0 only here, when the kind declines the finished anchors, as a caption does
            // on a cancelled prompt.
            if (!AnchorsPlaced())
                return 0;
            Finish();
        }
        return 1;
    }
    if (state == 1) {
        moveX = x;
        moveY = y;
        // A current below kBody names the grabbed anchor; otherwise the whole line moves.
        if (current < kBody) {
            current = std::min<uint32_t>(current, anchorCount - 1u);
            anchors[current].mark = 2;
            dragMode = 1;
        } else {
            dragMode = 2;
        }
        state = 2;
        return 1;
    }
    EndEdit(x, y);
    if (ZeroStep()) {
        // The move origin goes back together with the anchors, or the next drag would shift the
        // line by the wrong distance; the points are recomputed because MoveBy may have changed
        // them.
        anchors = before;  // refused: the edit goes on
        moveX = movedX;
        moveY = movedY;
        ComputePoints();
        return 1;
    }
    Finish();
    current = 0;
    dragMode = 0;
    return 1;
}

// The press that ends an edit: the moved line or anchor snapped to its bars.
void TLine::EndEdit(int32_t x, int32_t y)
{
    if (dragMode == 2) {
        MoveBy(x, y);
        // Each anchor snaps by itself after the common move; OnPress then recomputes the points
        // through Finish.
        for (uint32_t i = 0; i < anchorCount; ++i) {
            if (ScreenToAnchor(anchors[i], context, true))
                AnchorToScreen(anchors[i], context);
            anchors[i].mark = 1;
        }
    } else if (dragMode == 1) {
        const uint32_t i = std::min<uint32_t>(current, anchorCount - 1u);
        LinePoint& a = anchors[i];
        a.x = x;
        a.y = y;
        const bool converted = anchorCount == 2 && KeepsSlope() ? ScreenToAnchorOnLine(a, context, anchors[1 - i])
                                                                : ScreenToAnchor(a, context, true);
        if (converted)
            AnchorToScreen(a, context);
        a.mark = 1;
    }
}

void TLine::OnDrag(int32_t x, int32_t y)
{
    if (state == 2 && dragMode == 2) {
        MoveBy(x, y);
    } else if (state == 0 || (state == 2 && dragMode == 1)) {
        // The minimum keeps the index valid even when current is kBody.
        LinePoint& a = anchors[std::min<uint32_t>(current, anchorCount - 1u)];
        a.mark = 2;
        a.x = x;
        a.y = y;
    }
    // While a line is being placed Draw shows only the plain segment, so the points are computed
    // just for the kinds that ask for it.
    if (state != 0 || RecomputedWhileDragging())
        ComputePoints();
}

void TLine::Finish()
{
    ComputePoints();
    state = 1;
}

void TLine::MoveBy(int32_t x, int32_t y)
{
    for (uint32_t i = 0; i < anchorCount; ++i) {
        // Shifts by the distance since the last call: from 100 to 103 and then to 110 adds 3 and
        // 7. Without the update of moveX and moveY below, the first 3 would be added twice.
        anchors[i].x += x - moveX;
        anchors[i].y += y - moveY;
    }
    moveX = x;
    moveY = y;
    ComputePoints();
}
