#include "chart/lines/pixel_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include <QImage>
#include <QPainter>
#include <QPoint>

namespace {

struct Target {
    uint32_t* bits;
    int64_t stride;  // in pixels
    int32_t left, top, right, bottom;  // inclusive clip
    uint32_t colour;
};

// Walks the segment along its major axis over the part of it inside the clip's columns (or rows),
// each minor coordinate the nearest to the true line, as Bresenham's walk gives it.
template <bool XMajor>
void Walk(const Target& t, int64_t a0, int64_t b0, int64_t a1, int64_t b1, bool dotted)
{
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int64_t da = a1 - a0;
    const int64_t db = std::abs(b1 - b0);
    const int64_t sign = b1 < b0 ? -1 : 1;
    const int64_t lowA = XMajor ? t.left : t.top;
    const int64_t highA = XMajor ? t.right : t.bottom;
    const int64_t lowB = XMajor ? t.top : t.left;
    const int64_t highB = XMajor ? t.bottom : t.right;
    const int64_t from = std::max(a0, lowA);
    const int64_t to = std::min(a1, highA);
    if (from > to)
        return;
    // minor = b0 + sign × floor((2 × step × db + da) / (2 × da)), kept as quotient and remainder.
    const int64_t twoDa = 2 * std::max<int64_t>(da, 1);
    const int64_t numerator = 2 * (from - a0) * db + da;
    int64_t q = numerator / twoDa;
    int64_t r = numerator % twoDa;
    int phase = dotted ? int((from - a0) % 3) : 0;  // dots: one pixel on, two off
    for (int64_t a = from; a <= to; ++a) {
        const int64_t b = b0 + sign * q;
        if (b >= lowB && b <= highB && phase == 0) {
            const int64_t x = XMajor ? a : b;
            const int64_t y = XMajor ? b : a;
            t.bits[y * t.stride + x] = t.colour;
        }
        if (dotted && ++phase == 3)
            phase = 0;
        r += 2 * db;
        if (r >= twoDa) {
            r -= twoDa;
            ++q;
        }
    }
}

}  // namespace

namespace {

// The image and clip the painter would draw into, or false when it cannot be written directly.
bool TargetOf(QPainter& p, Target& t, int64_t& dx, int64_t& dy, bool& empty)
{
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    QImage& image = *static_cast<QImage*>(device);
    const QImage::Format format = image.format();
    // A shared image would be copied by writing to it, away from the buffer the painter fills.
    if (!image.isDetached() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied))
        return false;
    const QPen& pen = p.pen();
    const QTransform& m = p.worldTransform();
    if (pen.color().alpha() != 255 || pen.brush().style() != Qt::SolidPattern || pen.width() > 1 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() < 1.0 ||
        p.testRenderHint(QPainter::Antialiasing) || m.type() > QTransform::TxTranslate || m.dx() != std::trunc(m.dx()) ||
        m.dy() != std::trunc(m.dy()))
        return false;
    dx = int64_t(m.dx());
    dy = int64_t(m.dy());
    QRect clip = image.rect();
    if (p.hasClipping())
        clip &= p.clipBoundingRect().toAlignedRect().translated(int(dx), int(dy));
    empty = clip.isEmpty();
    t = Target {reinterpret_cast<uint32_t*>(image.bits()), image.bytesPerLine() / 4, clip.left(), clip.top(),
                clip.right(), clip.bottom(), 0xFF000000u | pen.color().rgb()};
    return true;
}

void WalkSegment(const Target& t, int64_t ax, int64_t ay, int64_t bx, int64_t by, bool dotted)
{
    if (std::abs(bx - ax) >= std::abs(by - ay))
        Walk<true>(t, ax, ay, bx, by, dotted);
    else
        Walk<false>(t, ay, ax, by, bx, dotted);
}

}  // namespace

bool PixelLines::Draw(QPainter& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool dotted)
{
    Target t {};
    int64_t dx = 0, dy = 0;
    bool empty = false;
    if (!TargetOf(p, t, dx, dy, empty))
        return false;
    if (!empty)
        WalkSegment(t, x0 + dx, y0 + dy, x1 + dx, y1 + dy, dotted);
    return true;
}

bool PixelLines::DrawPolyline(QPainter& p, const QPoint* points, int n)
{
    Target t {};
    int64_t dx = 0, dy = 0;
    bool empty = false;
    if (!TargetOf(p, t, dx, dy, empty))
        return false;
    for (int i = 1; i < n && !empty; ++i)
        WalkSegment(t, points[i - 1].x() + dx, points[i - 1].y() + dy, points[i].x() + dx, points[i].y() + dy, false);
    return true;
}
