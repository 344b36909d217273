#include "platform/ui/pixel_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/gdi_objects.h"

PixelLine::PixelLine(QImage& image, const QRect& clip, int rop2, COLORREF color, const int* runs, int runCount)
    : m_image(image), m_clip(clip & image.rect()), m_rop2(rop2), m_color(ToQRgb(color)), m_runs(runs),
      m_runCount(runCount), m_left(runCount > 0 ? runs[0] : 0)
{
}

QRgb PixelLine::Mix(int rop2, QRgb pen, QRgb pixel)
{
    const uint32_t p = pen & 0xFFFFFFu, d = pixel & 0xFFFFFFu;
    uint32_t r;
    switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFFu; break;
    default: r = p; break;
    }
    return (r & 0xFFFFFFu) | 0xFF000000u;
}

void PixelLine::Skip(int64_t pixels)
{
    if (m_runCount == 0 || pixels <= 0)
        return;
    int period = 0;
    for (int i = 0; i < m_runCount; ++i)
        period += m_runs[i];
    for (int64_t n = period > 0 ? pixels % period : 0; n > 0; --n)
        NextOn();
}

bool PixelLine::NextOn()
{
    if (m_runCount == 0)
        return true;
    while (m_left == 0) {
        m_run = (m_run + 1) % m_runCount;
        m_left = m_runs[m_run];
    }
    --m_left;
    return (m_run & 1) == 0;
}

void PixelLine::Plot(int x, int y)
{
    if (!NextOn() || !m_clip.contains(x, y))
        return;
    if (m_image.depth() == 32) {
        QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        row[x] = Mix(m_rop2, m_color, row[x]);
    } else {
        m_image.setPixel(x, y, Mix(m_rop2, m_color, m_image.pixel(x, y)));
    }
}

void PixelLine::Segment(int x0, int y0, int x1, int y1)
{
    int64_t dx = std::abs(int64_t(x1) - x0), dy = std::abs(int64_t(y1) - y0);
    // A segment far longer than the clipping (a wild coordinate) is cut to the clipping, widened by
    // a margin, before stepping; the pattern moves on by the pixels cut away at the start.
    const int64_t limit = 4 * (int64_t(m_clip.width()) + m_clip.height()) + 64;
    if ((dx > limit || dy > limit) && !m_clip.isEmpty()) {
        const double m = 2;
        const double left = m_clip.left() - m, right = m_clip.right() + m;
        const double top = m_clip.top() - m, bottom = m_clip.bottom() + m;
        double t0 = 0, t1 = 1;
        const double fx = x0, fy = y0, ex = double(x1) - x0, ey = double(y1) - y0;
        auto cut = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1)
                    return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0)
                    return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!cut(-ex, fx - left) || !cut(ex, right - fx) || !cut(-ey, fy - top) || !cut(ey, bottom - fy))
            return;
        const int64_t steps = std::max(dx, dy);
        Skip(int64_t(t0 * double(steps)));
        const int nx0 = int(std::lround(fx + t0 * ex)), ny0 = int(std::lround(fy + t0 * ey));
        const int nx1 = int(std::lround(fx + t1 * ex)), ny1 = int(std::lround(fy + t1 * ey));
        x0 = nx0;
        y0 = ny0;
        x1 = nx1;
        y1 = ny1;
        dx = std::abs(int64_t(x1) - x0);
        dy = std::abs(int64_t(y1) - y0);
    }
    const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    const int64_t steps = std::max(dx, dy);
    // Bresenham along the major axis; `steps` pixels, the end point excluded.
    int64_t err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    for (int64_t i = 0; i < steps; ++i) {
        Plot(x, y);
        const int64_t e = err;
        if (e > -dx) {
            err -= dy;
            x += sx;
        }
        if (e < dy) {
            err += dx;
            y += sy;
        }
    }
}
