/*
 * Joins steps that meet end to end into one run and hands it over when a step starts elsewhere,
 * the buffer fills or the batch is destroyed.
 */
#include "chart/lines/polyline_batch.h"

#include <QPainter>

#include "chart/lines/pixel_lines.h"

void PolylineBatch::Step(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (m_count > 0 && (m_points[m_count - 1] != QPoint(x0, y0) || m_count == kCapacity)) {
        const QPoint last = m_points[m_count - 1];
        Break();
        if (last == QPoint(x0, y0))
            m_points[m_count++] = last;  // a full buffer goes on from its last point
    }
    if (m_count == 0)
        m_points[m_count++] = QPoint(x0, y0);
    m_points[m_count++] = QPoint(x1, y1);
}

void PolylineBatch::Break()
{
    // The painter draws the run whenever the direct pixel path declines it.
    if (m_count > 1 && !PixelLines::DrawPolyline(m_painter, m_points, m_count))
        m_painter.drawPolyline(m_points, m_count);
    m_count = 0;
}
