#include "platform/ui/pixel_line.h"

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
    QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
    row[x] = Mix(m_rop2, m_color, row[x]);
}

void PixelLine::Segment(int x0, int y0, int x1, int y1)
{
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    const int steps = dx > dy ? dx : dy;
    // Bresenham along the major axis; `steps` pixels, the end point excluded.
    int err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    for (int i = 0; i < steps; ++i) {
        Plot(x, y);
        const int e = err;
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
