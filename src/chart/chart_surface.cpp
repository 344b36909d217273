#include "chart/chart_surface.h"

#include <algorithm>

namespace {

// UTF-8 into a fixed buffer of UTF-16 code units, so that a label costs no allocation.
struct ShortText {
    QChar chars[96];
    int size = 0;

    ShortText(const char* utf8, int32_t length)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(utf8);
        const auto* end = p + std::max(length, 0);
        while (p < end && size < 95) {
            char32_t c = *p++;
            if (c >= 0xE0 && end - p >= 2) {
                c = (c & 0x0F) << 12 | (p[0] & 0x3Fu) << 6 | (p[1] & 0x3Fu);
                p += 2;
            } else if (c >= 0xC0 && c < 0xE0 && end - p >= 1) {
                c = (c & 0x1F) << 6 | (p[0] & 0x3Fu);
                p += 1;
            }
            chars[size++] = QChar(char16_t(c));
        }
    }
    QString View() const { return QString::fromRawData(chars, size); }
};

static_assert(sizeof(ChartPoint) == sizeof(QPoint), "chart points are passed to the painter as they are");

}  // namespace

TChartSurface::TChartSurface() : m_metrics(m_font) {}

TChartSurface::~TChartSurface() { End(); }

void TChartSurface::Resize(int32_t w, int32_t h)
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (!m_image.isNull() && m_image.width() == w && m_image.height() == h)
        return;
    End();
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return;  // no memory: the old buffer and size stay
    m_image = std::move(image);
    m_image.fill(Qt::black);
    bits = reinterpret_cast<uint32_t*>(m_image.bits());
    width = w;
    height = h;
    stride = int32_t(m_image.bytesPerLine() / 4);
}

QPainter& TChartSurface::Begin()
{
    if (!m_painter.isActive() && !m_image.isNull()) {
        bits = reinterpret_cast<uint32_t*>(m_image.bits());
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setFont(m_font);
        m_penColour = 0xFFFFFFFFu;
        m_penWidth = -1;
    }
    return m_painter;
}

void TChartSurface::End()
{
    if (m_painter.isActive())
        m_painter.end();
}

void TChartSurface::SetFont(const QFont& font)
{
    if (font == m_font && m_fontSet) {
        if (m_painter.isActive() && !(m_painter.font() == m_font))
            m_painter.setFont(m_font);
        return;
    }
    m_fontSet = true;
    m_font = font;
    m_metrics = QFontMetrics(m_font);
    m_height = m_metrics.height();
    m_ascent = m_metrics.ascent();
    if (m_painter.isActive())
        m_painter.setFont(m_font);
}

const TChartSurface::CachedText& TChartSurface::Layout(const QString& text)
{
    CachedText& slot = m_texts[(qHash(text) ^ size_t(m_height) * 31) & (m_texts.size() - 1)];
    if (slot.text != text || !(slot.font == m_font)) {
        slot.font = m_font;
        slot.text = QString(text.constData(), text.size());  // a deep copy: the caller's may be raw data
        slot.layout = QStaticText(slot.text);
        slot.layout.setTextFormat(Qt::PlainText);
        slot.layout.setPerformanceHint(QStaticText::AggressiveCaching);
        slot.layout.prepare(QTransform(), m_font);
        slot.width = m_metrics.horizontalAdvance(slot.text);
    }
    return slot;
}

void TChartSurface::DrawText(int32_t x, int32_t y, const QString& text, COLORREF colour)
{
    if (!m_painter.isActive())
        return;
    const CachedText& t = Layout(text);
    m_painter.setPen(ToColor(colour));
    m_penColour = 0xFFFFFFFFu;
    m_painter.drawStaticText(x, y, t.layout);
}

int32_t TChartSurface::TextWidth(const QString& text) { return Layout(text).width; }

void TChartSurface::SetPen(COLORREF colour, int32_t w)
{
    if (colour == m_penColour && w == m_penWidth)
        return;
    QPen pen(ToColor(colour));
    pen.setWidth(w <= 1 ? 0 : w);
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
    m_penColour = colour;
    m_penWidth = w;
}

void TChartSurface::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour, int32_t w)
{
    if (!m_painter.isActive())
        return;
    if (w <= 1 && x0 == x1) {
        // A vertical stroke: the start row painted, the end row left out.
        if (y0 == y1)
            return;
        const int32_t top = y0 < y1 ? y0 : y1 + 1;
        m_painter.fillRect(x0, top, 1, y0 < y1 ? y1 - y0 : y0 - y1, ToColor(colour));
        return;
    }
    if (w <= 1 && y0 == y1) {
        const int32_t left = x0 < x1 ? x0 : x1 + 1;
        m_painter.fillRect(left, y0, x0 < x1 ? x1 - x0 : x0 - x1, 1, ToColor(colour));
        return;
    }
    SetPen(colour, w);
    m_painter.drawLine(x0, y0, x1, y1);
}

void TChartSurface::Polyline(const ChartPoint* pts, int32_t count, COLORREF colour, int32_t w)
{
    if (!m_painter.isActive() || count < 2)
        return;
    SetPen(colour, w);
    m_painter.drawPolyline(reinterpret_cast<const QPoint*>(pts), count);
}

void TChartSurface::SmoothPolyline(const ChartPoint* pts, int32_t count, COLORREF colour)
{
    if (!m_painter.isActive() || count < 2)
        return;
    SetPen(colour, 1);
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.translate(0.5, 0.5);
    m_painter.drawPolyline(reinterpret_cast<const QPoint*>(pts), count);
    m_painter.translate(-0.5, -0.5);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void TChartSurface::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour)
{
    if (!m_painter.isActive())
        return;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right > left && bottom > top)
        m_painter.fillRect(left, top, right - left, bottom - top, ToColor(colour));
}

void TChartSurface::FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour)
{
    if (!m_painter.isActive())
        return;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right <= left || bottom <= top)
        return;
    const QColor c = ToColor(colour);
    m_painter.fillRect(left, top, right - left, 1, c);
    m_painter.fillRect(left, bottom - 1, right - left, 1, c);
    m_painter.fillRect(left, top, 1, bottom - top, c);
    m_painter.fillRect(right - 1, top, 1, bottom - top, c);
}

void TChartSurface::BlendRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour,
                              int32_t alpha)
{
    if (!m_painter.isActive() || right <= left || bottom <= top)
        return;
    QColor c = ToColor(colour);
    c.setAlpha(std::clamp(alpha, 0, 255));
    m_painter.fillRect(QRect(left, top, right - left, bottom - top), c);
}

void TChartSurface::Text(int32_t x, int32_t y, const char* text, int32_t length, COLORREF colour)
{
    const ShortText t(text, length);
    DrawText(x, y, t.View(), colour);
}

void TChartSurface::TextExtent(const char* text, int32_t length, int32_t& w, int32_t& h)
{
    const ShortText t(text, length);
    w = Layout(t.View()).width;
    h = m_height;
}
