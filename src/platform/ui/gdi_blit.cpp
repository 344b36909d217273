/*
 * Moves and fills blocks of pixels between device contexts. BitBlt is StretchBlt at equal sizes;
 * StretchBlt hands operations that need no source to PatBlt and the others to DrawStretched, which
 * AlphaBlend shares with its own opacity. These paths draw with the destination's CopyPainter,
 * while TransparentBlt compares and writes single pixels within the clipping.
 */
#include <algorithm>
#include <cstdint>

#include "platform/ui/device_context.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_objects.h"

namespace {

// Cuts a block to the range QRect holds without overflow (far beyond any image).
void KeepInRange(int& x, int& y, int& width, int& height)
{
    // Both ends are cut in 64 bits and the size is taken from them, so start + size cannot
    // overflow: a block at -kFarCoord - 10 of size 30 becomes one at -kFarCoord of size 20.
    auto cut = [&](int& start, int& size) {
        const int64_t from = std::clamp<int64_t>(start, -kFarCoord, kFarCoord);
        const int64_t to = std::clamp<int64_t>(int64_t(start) + size, -kFarCoord, kFarCoord);
        start = int(from);
        size = int(to - from);
    };
    cut(x, width);
    cut(y, height);
}

bool BlitMode(DWORD rop, QPainter::CompositionMode& mode)
{
    switch (rop) {
    case SRCCOPY:
        mode = QPainter::CompositionMode_Source;
        return true;
    case SRCPAINT:
        mode = QPainter::RasterOp_SourceOrDestination;
        return true;
    case SRCAND:
        mode = QPainter::RasterOp_SourceAndDestination;
        return true;
    case SRCINVERT:
        mode = QPainter::RasterOp_SourceXorDestination;
        return true;
    case NOTSRCCOPY:
        mode = QPainter::RasterOp_NotSource;
        return true;
    // mode stays unset here, so it may be used only after true; StretchBlt passes the refused code
    // on to PatBlt.
    default:
        return false;
    }
}

// The source rectangle of src (which has an image) stretched over the destination rectangle of
// dst in that mode at that opacity. An empty rectangle draws nothing.
BOOL DrawStretched(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                   int srcHeight, QPainter::CompositionMode mode, qreal opacity)
{
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return TRUE;
    KeepInRange(x, y, width, height);
    KeepInRange(srcX, srcY, srcWidth, srcHeight);
    const QRect from(srcX, srcY, srcWidth, srcHeight);
    // Within one image the source is copied first, so that overlapping areas read the old pixels.
    const QImage* source = src->Target();
    QImage copy;
    if (source == dst->Target()) {
        copy = source->copy(from);
        source = &copy;
    }
    QPainter* p = dst->CopyPainter();
    if (!p)
        return TRUE;
    p->setCompositionMode(mode);
    p->setOpacity(opacity);
    // The copy holds just the source area, moved to 0, 0, so its whole rectangle takes the place
    // of from.
    p->drawImage(QRect(x, y, width, height), *source, source == &copy ? copy.rect() : from);
    // The painter stays open between calls, so an opacity left below 1 would carry over to later
    // drawing.
    p->setOpacity(1.0);
    return TRUE;
}

}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    if (!dc)
        return FALSE;
    QPainter* p = dc->CopyPainter();
    if (!p || width <= 0 || height <= 0)
        return TRUE;
    KeepInRange(x, y, width, height);
    const QRect r(x, y, width, height);
    const QBrush& brush = dc->Attr().brush->Brush();
    switch (rop) {
    // No mode is set for this one or for the black and white fills: they rely on CopyPainter
    // handing over the painter in copy mode.
    case PATCOPY:
        if (!dc->Attr().brush->IsNull())
            p->fillRect(r, brush);
        return TRUE;
    case PATINVERT:
        if (!dc->Attr().brush->IsNull()) {
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p->fillRect(r, brush);
        }
        return TRUE;
    case DSTINVERT:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        // The mode looks only at the destination, so the fill colour has no effect.
        p->fillRect(r, Qt::black);
        return TRUE;
    case BLACKNESS:
        p->fillRect(r, Qt::black);
        return TRUE;
    case WHITENESS:
        p->fillRect(r, Qt::white);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop)
{
    if (!dst)
        return FALSE;
    QPainter::CompositionMode mode;
    // Decided before src is looked at, because a source-less operation may come with a null
    // source.
    if (!BlitMode(rop, mode))
        return PatBlt(dst, x, y, width, height, rop);
    if (!src || !src->Target())
        return FALSE;
    return DrawStretched(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, mode, 1.0);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent)
{
    if (!dst || !src || !dst->Target() || !src->Target() || width <= 0 || height <= 0 || srcWidth <= 0 ||
        srcHeight <= 0)
        return FALSE;
    QImage* out = dst->Pixels();
    const QImage* in = src->Target();
    if (!out || in->isNull())
        return FALSE;
    QImage copy;
    if (in == out) {
        copy = in->copy();
        in = &copy;
    }
    const QRect clip = dst->ClipRect();
    // The top byte is masked out on both sides, so only red, green and blue decide.
    const QRgb key = ToQRgb(transparent) & 0x00FFFFFFu;
    // Only the rows and columns inside the clipping are visited.
    const int64_t rowFrom = std::max<int64_t>(0, int64_t(clip.top()) - y);
    // QRect's bottom is inclusive, hence the + 1. With y = 10, height = 20 and clip rows 0 to 14,
    // rowTo is 5 and rows 0 to 4 are drawn.
    const int64_t rowTo = std::min<int64_t>(height, int64_t(clip.bottom()) + 1 - y);
    const int64_t colFrom = std::max<int64_t>(0, int64_t(clip.left()) - x);
    const int64_t colTo = std::min<int64_t>(width, int64_t(clip.right()) + 1 - x);
    for (int64_t row = rowFrom; row < rowTo; ++row) {
        // Takes the nearest source row at or above, without smoothing: 10 source rows over 20
        // destination rows give 0, 0, 1, 1, 2 and so on.
        const int64_t sy = srcY + row * srcHeight / height;
        if (sy < 0 || sy >= in->height())
            continue;
        for (int64_t col = colFrom; col < colTo; ++col) {
            const int64_t sx = srcX + col * srcWidth / width;
            if (sx < 0 || sx >= in->width())
                continue;
            const QRgb c = in->pixel(int(sx), int(sy));
            if ((c & 0x00FFFFFFu) != key)
                out->setPixel(int(x + col), int(y + row), c | 0xFF000000u);
        }
    }
    return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend)
{
    if (!dst || !src || !src->Target() || blend.BlendOp != AC_SRC_OVER)
        return FALSE;
    // Maps 0 .. 255 to 0.0 .. 1.0, so 255 covers the destination fully and 51 gives 0.2.
    return DrawStretched(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight,
                         QPainter::CompositionMode_SourceOver, blend.SourceConstantAlpha / 255.0);
}
