/*
 * Selects objects into device contexts, keeps their attributes and clipping, and draws lines,
 * shapes and frames. The attribute calls only change the state behind Attr(), which later drawing
 * reads. Figures with a thin pen are outlined pixel by pixel through ThinFigure; wide pens, fills
 * and ellipses go through the QPainter of ShapePainter, and brush fills through CopyPainter.
 * Changes to the clipping must be followed by ClipChanged.
 */
#include <algorithm>
#include <utility>

#include "platform/ui/device_context.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/pixel_line.h"

static_assert(sizeof(POINT) == sizeof(QPoint) && alignof(POINT) == alignof(QPoint),
              "POINT arrays are handed to QPainter as QPoint arrays");

namespace {

// Views the same memory under the other type, without a copy, so both types must also keep x
// before y.
const QPoint* AsQPoints(const POINT* points) { return reinterpret_cast<const QPoint*>(points); }

// The outline box QPainter strokes so that a 1-pixel pen covers left .. right - 1.
QRect StrokeBox(const QRect& r) { return QRect(r.left(), r.top(), r.width() - 1, r.height() - 1); }

// Done also stands for a figure with nothing to draw; Wide tells the caller to stroke it through
// ShapePainter.
enum class Outline { Done, Wide };

// Outlines a figure with a thin pen, pixel by pixel; a wide pen is left to QPainter.
Outline ThinFigure(HDC dc, const POINT* pts, int count, bool closed)
{
    const DeviceContext::State& s = dc->Attr();
    // Tested before the width, so that a null pen or R2_NOP does not send the caller on to
    // QPainter.
    if (s.pen->IsNull() || s.rop2 == R2_NOP)
        return Outline::Done;
    if (!s.pen->IsThin())
        return Outline::Wide;
    QImage* img = dc->Pixels();
    if (!img)
        return Outline::Done;
    PixelLine line(*img, dc->ClipRect(), s.rop2, s.pen->Color(), s.pen->Runs(), s.pen->RunCount());
    // A segment leaves out its end point and the next one starts there, so a corner is painted
    // once. In an exclusive-or mode a second painting would erase it.
    for (int i = 0; i + 1 < count; ++i)
        line.Segment(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
    // The closing segment paints the last point, which the open figure leaves out.
    if (closed && count > 1)
        line.Segment(pts[count - 1].x, pts[count - 1].y, pts[0].x, pts[0].y);
    return Outline::Done;
}

}  // namespace

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!dc || !object)
        return nullptr;
    switch (object->GetKind()) {
    case GdiObject::Kind::Pen:
        return dc->Select(static_cast<HPEN>(object));
    case GdiObject::Kind::Brush:
        return dc->Select(static_cast<HBRUSH>(object));
    case GdiObject::Kind::Font:
        return dc->Select(static_cast<HFONT>(object));
    case GdiObject::Kind::Bitmap:
        return dc->Select(static_cast<HBITMAP>(object));
    case GdiObject::Kind::Region:
        // The region is read, not held: SelectClipRgn stores its bounding rectangle, so no
        // selection is counted and there is no previous object to return.
        SelectClipRgn(dc, static_cast<HRGN>(object));
        return nullptr;
    }
    return nullptr;
}

// In these overloads a null context or object gives null and leaves the current selection in
// place.
HPEN SelectObject(HDC dc, HPEN pen) { return dc && pen ? dc->Select(pen) : nullptr; }
HBRUSH SelectObject(HDC dc, HBRUSH brush) { return dc && brush ? dc->Select(brush) : nullptr; }
HFONT SelectObject(HDC dc, HFONT font) { return dc && font ? dc->Select(font) : nullptr; }
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) { return dc && bitmap ? dc->Select(bitmap) : nullptr; }

HGDIOBJ GetCurrentObject(HDC dc, int kind)
{
    if (!dc)
        return nullptr;
    switch (kind) {
    case OBJ_PEN:
        return dc->Attr().pen;
    case OBJ_BRUSH:
        return dc->Attr().brush;
    case OBJ_FONT:
        return dc->Attr().font;
    case OBJ_BITMAP:
        return dc->Bitmap();
    default:
        return nullptr;
    }
}

// The given context makes no difference, since each GdiBitmap has the same 32-bit format.
HDC CreateCompatibleDC(HDC) { return new DeviceContext(DeviceContext::Kind::Memory, nullptr); }

HDC CreateImageDC(QImage* image) { return new DeviceContext(DeviceContext::Kind::Image, image); }

BOOL DeleteDC(HDC dc)
{
    // A window's context belongs to its window and goes back with ReleaseDC.
    if (!dc || dc->GetKind() == DeviceContext::Kind::Window)
        return FALSE;
    delete dc;
    return TRUE;
}

int SaveDC(HDC dc) { return dc ? dc->Save() : 0; }
BOOL RestoreDC(HDC dc, int level) { return dc && dc->Restore(level) ? TRUE : FALSE; }

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    if (!dc)
        return CLR_INVALID;
    // Just the low 24 bits are stored, so a colour set here cannot be mistaken for CLR_INVALID
    // when it is returned later.
    return std::exchange(dc->Attr().textColor, color & 0xFFFFFF);
}
COLORREF GetTextColor(HDC dc) { return dc ? dc->Attr().textColor : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF color)
{
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->Attr().bkColor, color & 0xFFFFFF);
}
COLORREF GetBkColor(HDC dc) { return dc ? dc->Attr().bkColor : CLR_INVALID; }
int SetBkMode(HDC dc, int mode)
{
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(dc->Attr().bkMode, mode);
}
int GetBkMode(HDC dc) { return dc ? dc->Attr().bkMode : 0; }
int SetROP2(HDC dc, int mode)
{
    // The mix modes form one unbroken range; a value outside it changes nothing and gives 0, which
    // is not a mode.
    if (!dc || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(dc->Attr().rop2, mode);
}
int GetROP2(HDC dc) { return dc ? dc->Attr().rop2 : 0; }
UINT SetTextAlign(HDC dc, UINT align)
{
    if (!dc)
        return 0xFFFFFFFF;
    return std::exchange(dc->Attr().textAlign, align);
}
UINT GetTextAlign(HDC dc) { return dc ? dc->Attr().textAlign : 0xFFFFFFFF; }

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc || !dc->Target())
        return 0;
    DeviceContext::State& s = dc->Attr();
    const QRect r = RectOf(left, top, right, bottom);
    // The clipping can only shrink here: 0, 0, 100, 100 followed by 50, 50, 200, 200 leaves 50,
    // 50, 100, 100. The first call on an unclipped context takes the rectangle as it is.
    s.clip = s.clipped ? (s.clip & r) : r;
    s.clipped = true;
    // Has to follow the changes to clip and clipped, and comes before ClipRect is read for the
    // result.
    dc->ClipChanged();
    return dc->ClipRect().isEmpty() ? NULLREGION : SIMPLEREGION;
}

int SelectClipRgn(HDC dc, HRGN region)
{
    if (!dc)
        return 0;
    DeviceContext::State& s = dc->Attr();
    // Replaces the former clipping instead of intersecting with it; a null region switches
    // clipping off, and the empty clip is then not used by IntersectClipRect.
    s.clipped = region != nullptr;
    s.clip = region ? region->Region().boundingRect() : QRect();
    dc->ClipChanged();
    if (!region)
        return SIMPLEREGION;
    return dc->ClipRect().isEmpty() ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC dc, RECT* rect)
{
    if (!dc || !rect)
        return 0;
    // The edges below are computed as start plus size because QRect's right() is inclusive and
    // RECT's right is not: left 10 and width 5 give 15, where right() is 14.
    const QRect r = dc->ClipRect();
    *rect = RECT {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return r.isEmpty() ? NULLREGION : SIMPLEREGION;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->Attr().position;
    dc->Attr().position = POINT {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    if (!dc)
        return FALSE;
    const POINT pts[2] = {dc->Attr().position, POINT {x, y}};
    // The position moves even when the pen is null or nothing can be drawn, so a chain of LineTo
    // calls keeps its corners.
    dc->Attr().position = pts[1];
    if (ThinFigure(dc, pts, 2, false) == Outline::Wide)
        if (QPainter* p = dc->ShapePainter(true, false))
            p->drawLine(QPoint(pts[0].x, pts[0].y), QPoint(x, y));
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (!dc || !points || count < 2)
        return FALSE;
    if (ThinFigure(dc, points, count, false) == Outline::Wide)
        if (QPainter* p = dc->ShapePainter(true, false))
            p->drawPolyline(AsQPoints(points), count);
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (!dc || !points || count < 2)
        return FALSE;
    // The fill comes first, so that the outline, thin or wide, lies on top of it.
    if (QPainter* p = dc->ShapePainter(false, true))
        p->drawPolygon(AsQPoints(points), count, Qt::OddEvenFill);
    if (ThinFigure(dc, points, count, true) == Outline::Wide)
        if (QPainter* p = dc->ShapePainter(true, false))
            p->drawPolygon(AsQPoints(points), count, Qt::OddEvenFill);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc)
        return FALSE;
    const QRect r = RectOf(left, top, right, bottom);
    // A side below 2 would make StrokeBox empty, so nothing is drawn and the call still succeeds.
    if (r.width() < 2 || r.height() < 2)
        return TRUE;
    const HPEN pen = dc->Attr().pen;
    // QPainter strokes and fills a wide-pen rectangle in one go; from here on the pen is null or
    // thin.
    if (!pen->IsNull() && !pen->IsThin()) {
        if (QPainter* p = dc->ShapePainter(true, true))
            p->drawRect(StrokeBox(r));
        return TRUE;
    }
    // Inside a thin frame; with the null pen one pixel less to the right and bottom, as on Windows.
    const QRect fill = pen->IsNull() ? StrokeBox(r) : r.adjusted(1, 1, -1, -1);
    // For 0, 0, 10, 10 a thin frame takes rows and columns 0 and 9 and the fill 1 to 8; with the
    // null pen the fill takes 0 to 8.
    if (QPainter* p = dc->ShapePainter(false, true))
        p->drawRect(fill);
    const POINT frame[4] = {{r.left(), r.top()}, {r.right(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    // The result can be ignored, as wide pens have returned above and a null pen draws nothing.
    ThinFigure(dc, frame, 4, true);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc)
        return FALSE;
    const QRect r = RectOf(left, top, right, bottom);
    if (r.width() < 2 || r.height() < 2)
        return TRUE;
    // Unlike the other figures, an ellipse goes to QPainter with thin pens too, so their
    // pixel-by-pixel rules do not apply to it.
    if (QPainter* p = dc->ShapePainter(true, true))
        p->drawEllipse(StrokeBox(r));
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    if (!dc || !dc->ClipRect().contains(x, y))
        return CLR_INVALID;
    dc->Pixels()->setPixel(x, y, ToQRgb(color));
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    // Reading respects the clipping as well: a pixel outside it gives CLR_INVALID even if the
    // image has it.
    if (!dc || !dc->ClipRect().contains(x, y))
        return CLR_INVALID;
    return FromQRgb(dc->Target()->pixel(x, y));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!dc || !rect || !brush)
        return 0;
    // A null brush paints nothing, yet the call counts as done.
    if (brush->IsNull())
        return 1;
    if (QPainter* p = dc->CopyPainter())
        p->fillRect(RectOf(*rect), brush->Brush());
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!dc || !rect || !brush)
        return 0;
    const QRect r = RectOf(*rect);
    if (brush->IsNull() || r.isEmpty())
        return 1;
    if (QPainter* p = dc->CopyPainter()) {
        // The four strips are one pixel thick and overlap in the corners, which does no harm in
        // copy mode but would in an inverting one.
        p->fillRect(QRect(r.left(), r.top(), r.width(), 1), brush->Brush());
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), brush->Brush());
        p->fillRect(QRect(r.left(), r.top(), 1, r.height()), brush->Brush());
        p->fillRect(QRect(r.right(), r.top(), 1, r.height()), brush->Brush());
    }
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
    if (!dc || !rect)
        return FALSE;
    if (QPainter* p = dc->CopyPainter()) {
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(RectOf(*rect), Qt::black);
    }
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!dc || !rect)
        return FALSE;
    const QRect r = RectOf(*rect);
    QImage* img = dc->Pixels();
    const QRect clip = dc->ClipRect();
    if (!img || r.isEmpty())
        return TRUE;
    // Every other pixel of the frame, each visited once, so that a second call restores it.
    auto flip = [&](int x, int y) {
        // The dots hang on absolute coordinates, so the same rectangle always flips the same
        // pixels. The mask leaves the top byte of the pixel unchanged.
        if (((x + y) & 1) == 0 && clip.contains(x, y))
            img->setPixel(x, y, img->pixel(x, y) ^ 0x00FFFFFFu);
    };
    // Only the part of the frame inside the clipping is visited.
    const int x0 = std::max(r.left(), clip.left()), x1 = std::min(r.right(), clip.right());
    // The sides leave out the top and bottom rows, whose loop has already flipped the corners; a
    // second flip would undo them.
    const int y0 = std::max(r.top() + 1, clip.top()), y1 = std::min(r.bottom() - 1, clip.bottom());
    for (int x = x0; x <= x1; ++x) {
        flip(x, r.top());
        // In a frame one pixel high both edges are the same row, which must be flipped once.
        if (r.bottom() != r.top())
            flip(x, r.bottom());
    }
    for (int y = y0; y <= y1; ++y) {
        flip(r.left(), y);
        if (r.right() != r.left())
            flip(r.right(), y);
    }
    return TRUE;
}

QImage* DCImage(HDC dc) { return dc ? dc->Target() : nullptr; }
