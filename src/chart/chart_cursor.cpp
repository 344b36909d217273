/*
 * Keeps the crosshair's position and two small text boxes, and paints them over a finished
 * picture. SetBoxText letters a box into its own surface and gives the size the caller needs for
 * PlaceBox; Draw then only fills two strips and copies the boxes. Covered reports the same
 * rectangles that Draw paints, so the two must change together.
 */
#include "chart/chart_cursor.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

namespace {

// COLORREF holds red in the lowest byte: red 0x00, green 0x61, blue 0xFF give 0xFF6100.
COLORREF ToColorRef(const QColor& c) { return COLORREF(c.red() | c.green() << 8 | c.blue() << 16); }

}  // namespace

QSize TChartCursor::SetBoxText(int which, const char* utf8, int length)
{
    Box& b = m_boxes[which & 1];
    // The limit leaves room for the terminator. An empty text still makes a box 4 pixels wide,
    // which counts as laid out until ClearBoxes.
    b.length = std::clamp(length, 0, kMaxText);
    std::memcpy(b.text, utf8, size_t(b.length));
    b.text[b.length] = 0;
    Letter(which & 1);
    return b.rect.size();
}

void TChartCursor::PlaceBox(int which, QPoint topLeft) { m_boxes[which & 1].rect.moveTopLeft(topLeft); }

void TChartCursor::ClearBoxes()
{
    for (Box& b : m_boxes) {
        b.rect = QRect();
        b.length = 0;
    }
}

void TChartCursor::Letter(int which)
{
    Box& b = m_boxes[which];
    TChartSurface& s = m_letters[which];
    s.SetFont(m_font);
    const int32_t tw = s.TextPiecesWidth(b.text, b.length);
    const int32_t th = s.FontHeight();
    // setSize keeps the top-left corner, so a box lettered again by SetStyle stays where PlaceBox
    // put it.
    b.rect.setSize(QSize(tw + 4, th + 4));
    // The buffer only grows, so that laying a box out again allocates nothing.
    if (s.IsNull() || s.Image().width() < tw + 4 || s.Image().height() < th + 4)
        s.Resize(std::max(tw + 4, s.IsNull() ? 160 : s.Image().width()), std::max(th + 4, s.IsNull() ? 32 : s.Image().height()));
    s.Begin();
    s.FillRect(0, 0, tw + 4, th + 4, ToColorRef(m_fill));
    s.FrameRect(0, 0, tw + 4, th + 4, ToColorRef(m_ink));
    s.TextPieces(2, 2, b.text, b.length, ToColorRef(m_ink));
    s.End();
}

int TChartCursor::Covered(QRect (&out)[kMaxRects]) const
{
    int n = 0;
    if (m_on && PointInPlot()) {
        out[n++] = QRect(m_plot.left(), m_y, m_plot.width(), 1);
        out[n++] = QRect(m_x, m_plot.top(), 1, m_plot.height());
    }
    for (const Box& b : m_boxes)
        if (!b.rect.isEmpty())
            out[n++] = b.rect;
    return n;
}

bool TChartCursor::CoversNothing() const
{
    QRect rects[kMaxRects];
    return Covered(rects) == 0;
}

void TChartCursor::SetStyle(const QColor& pen, const QColor& boxFill, const QColor& boxInk, const QFont& font)
{
    m_pen = pen;
    m_fill = boxFill;
    m_ink = boxInk;
    m_font = font;
    // The letter buffers hold finished pixels, so boxes already laid out must be painted again to
    // take the new colours and font.
    for (int i = 0; i < 2; ++i)
        if (!m_boxes[i].rect.isEmpty())
            Letter(i);
}

void TChartCursor::Draw(QPainter& p) const
{
    if (m_on && PointInPlot()) {
        p.fillRect(QRect(m_plot.left(), m_y, m_plot.width(), 1), m_pen);
        p.fillRect(QRect(m_x, m_plot.top(), 1, m_plot.height()), m_pen);
    }
    // The buffer may be larger than its box, so the source rectangle cuts out just the part that
    // Letter painted.
    for (int i = 0; i < 2; ++i) {
        const Box& b = m_boxes[i];
        if (!b.rect.isEmpty())
            p.drawImage(b.rect.topLeft(), m_letters[i].Image(), QRect(QPoint(0, 0), b.rect.size()));
    }
}

void TChartCursor::BoxColours(const QColor& background, QColor& fill, QColor& ink)
{
    // Weighted brightness from 0 to 255: pure red gives about 76 and counts as dark, pure green
    // about 150 and counts as light.
    const double l = 0.299 * background.red() + 0.587 * background.green() + 0.114 * background.blue();
    // 0xFF6100 as a COLORREF: red 0x00, green 0x61, blue 0xFF.
    const QColor blue(0x00, 0x61, 0xFF);
    fill = l <= 127 ? blue : QColor(Qt::white);
    ink = l <= 127 ? QColor(Qt::white) : blue;
}
