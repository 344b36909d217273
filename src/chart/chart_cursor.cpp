#include "chart/chart_cursor.h"

#include <QPainter>

QRegion TChartCursor::Covered() const
{
    QRegion r;
    if (m_on && PointInPlot()) {
        r += QRect(m_plot.left(), m_y, m_plot.width(), 1);
        r += QRect(m_x, m_plot.top(), 1, m_plot.height());
    }
    for (const Box& b : m_boxes)
        if (!b.rect.isEmpty())
            r += b.rect;
    return r;
}

void TChartCursor::SetStyle(const QColor& pen, const QColor& boxFill, const QColor& boxInk, const QFont& font)
{
    m_pen = pen;
    m_fill = boxFill;
    m_ink = boxInk;
    m_font = font;
}

void TChartCursor::Draw(QPainter& p) const
{
    if (m_on && PointInPlot()) {
        p.fillRect(QRect(m_plot.left(), m_y, m_plot.width(), 1), m_pen);
        p.fillRect(QRect(m_x, m_plot.top(), 1, m_plot.height()), m_pen);
    }
    bool fontSet = false;
    for (const Box& b : m_boxes) {
        if (b.rect.isEmpty())
            continue;
        if (!fontSet) {
            p.setFont(m_font);
            fontSet = true;
        }
        p.fillRect(b.rect, m_fill);
        p.setPen(m_ink);
        p.drawRect(b.rect.adjusted(0, 0, -1, -1));
        p.drawText(b.rect.adjusted(2, 2, -1, -1), Qt::AlignLeft | Qt::AlignTop, b.text);
    }
}

void TChartCursor::BoxColours(const QColor& background, QColor& fill, QColor& ink)
{
    const double l = 0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue();
    // 0xFF6100 as a COLORREF: red 0x00, green 0x61, blue 0xFF.
    const QColor blue(0x00, 0x61, 0xFF);
    fill = l <= 127 ? blue : QColor(Qt::white);
    ink = l <= 127 ? QColor(Qt::white) : blue;
}
