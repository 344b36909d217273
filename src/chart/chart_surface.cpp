/*
 * Draws lines, rectangles and text into an image it owns, through a painter kept open between
 * passes. Begin starts a pass and End closes it; outside a pass the surface's own drawing calls do
 * nothing, while measuring still works. Text takes one of two paths: short printable ASCII uses
 * per-font glyph tables, and the rest is laid out by Qt and cached. Pens, fonts and the clip are
 * remembered so that repeated requests skip the painter, which means those memories must be reset
 * whenever the painter's real state changes.
 */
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
            // The bytes E6 97 A5 give 0x6000 | 0x5C0 | 0x25 = 0x65E5. The length tests keep a
            // sequence cut off at the end from being read past the buffer.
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
    // The string refers to chars without copying, so it is valid only while this object lives;
    // whoever keeps the text must copy it, as Layout does.
    QString View() const { return QString::fromRawData(chars, size); }
};

static_assert(sizeof(ChartPoint) == sizeof(QPoint), "chart points are passed to the painter as they are");

}  // namespace

TChartSurface::TChartSurface() : m_metrics(m_font) {}

// The painter must end before the image it paints on is destroyed.
TChartSurface::~TChartSurface() { Close(); }

void TChartSurface::Resize(int32_t w, int32_t h)
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (!m_image.isNull() && m_image.width() == w && m_image.height() == h)
        return;
    // The painter still refers to the old image and has to let go before that image is replaced.
    // If the allocation fails, the next Begin opens it again on the old one.
    Close();
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return;  // no memory: the old buffer and size stay
    m_image = std::move(image);
    m_image.fill(Qt::black);
    bits = reinterpret_cast<uint32_t*>(m_image.bits());
    width = w;
    height = h;
    // The stride counts 32-bit pixels, not bytes.
    stride = int32_t(m_image.bytesPerLine() / 4);
}

QPainter& TChartSurface::Begin()
{
    // A nested call returns the running painter unchanged. Without an image the pass does not
    // start, so later drawing calls are ignored.
    if (m_inPass || m_image.isNull())
        return m_painter;
    // A copy shares the pixels: the pass must paint into a buffer of its own.
    if (m_painter.isActive() && !m_image.isDetached())
        Close();
    if (!m_painter.isActive()) {
        // Calling bits() on a shared image detaches it and can move the pixels, so the public
        // pointer is refreshed before painting.
        bits = reinterpret_cast<uint32_t*>(m_image.bits());
        m_painter.begin(&m_image);
    }
    // The painter survives from earlier passes, so hints, clip, transform and brush left there
    // must be put back.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setClipping(false);
    m_painter.resetTransform();
    m_painter.setBrush(Qt::NoBrush);
    m_penColour = 0xFFFFFFFFu;
    // A width of -1 matches no ordinary request, so the first SetPen of the pass reaches the
    // painter.
    m_penWidth = -1;
    m_inPass = true;
    return m_painter;
}

// The painter stays active, which spares the next pass the cost of opening it.
void TChartSurface::End() { m_inPass = false; }

void TChartSurface::ClipTo(const QRect& rect)
{
    // Begin only switches clipping off and the painter keeps its rectangle, so the same area needs
    // just switching on. Close forgets it, since a newly opened painter has no clip.
    if (m_clipKept && rect == m_clipRect) {
        m_painter.setClipping(true);
        return;
    }
    m_painter.setClipRect(rect);
    m_clipRect = rect;
    m_clipKept = true;
}

// For use after someone has drawn directly with the painter from Begin: without it, SetPen could
// take a foreign pen for its own and skip the change.
void TChartSurface::ResumeOwnState()
{
    m_painter.setBrush(Qt::NoBrush);
    m_penColour = 0xFFFFFFFFu;
    m_penWidth = -1;
}

void TChartSurface::Close()
{
    m_inPass = false;
    m_clipKept = false;
    if (m_painter.isActive())
        m_painter.end();
}

void TChartSurface::SetFont(const QFont& font)
{
    // The m_fontSet test lets the first call through even when the font equals the default one, so
    // that the metrics are taken.
    if (font == m_font && m_fontSet)
        return;
    // The painter's font is left alone: every text is drawn as glyph runs that carry their fonts,
    // so that switching fonts builds nothing.
    m_fontSet = true;
    m_font = font;
    m_metrics = QFontMetrics(m_font);
    m_height = m_metrics.height();
    m_ascent = m_metrics.ascent();
    // Clearing the pointer makes RunWidth and DrawRun look up the glyph set of the new font.
    m_glyphs = nullptr;
}

void TChartSurface::SelectGlyphSet()
{
    for (GlyphSet& g : m_glyphSets)
        if (g.made && g.font == m_font) {
            m_glyphs = &g;
            return;
        }
    // When no set matches, the slots are overwritten in turn.
    GlyphSet& g = m_glyphSets[m_nextGlyphSet++ % m_glyphSets.size()];
    g.made = true;
    g.font = m_font;
    // Without a font of its own the surface writes in the application's font, as the painter does.
    g.raw = QRawFont::fromFont(m_fontSet ? m_font : QFont());
    // The slot keeps its address while its font changes, so DrawRun would otherwise think m_run
    // already carries the right font.
    if (m_runFont == &g)
        m_runFont = nullptr;
    // The tables cover the 95 characters from 32 to 126, stored at c - 32. With an invalid font
    // the advances stay 0.
    for (char16_t c = 32; c < 127; ++c) {
        const QChar ch(c);
        quint32 index = 0;
        int count = 1;
        QPointF advance;
        if (g.raw.isValid() && g.raw.glyphIndexesForChars(&ch, 1, &index, &count) && count == 1)
            g.raw.advancesForGlyphIndexes(&index, &advance, 1);
        g.index[c - 32] = index;
        g.advance[c - 32] = advance.x();
    }
    m_glyphs = &g;
}

// RunWidth and DrawRun index their tables with c - 32 unchecked and rely on this test. An empty
// text passes it and has width 0.
bool TChartSurface::IsRunText(const QString& text)
{
    return text.size() <= kMaxRun && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c.unicode() >= 32 && c.unicode() < 127;
           });
}

int32_t TChartSurface::RunWidth(const QString& text)
{
    if (!m_glyphs)
        SelectGlyphSet();
    double w = 0;
    for (QChar c : text)
        w += m_glyphs->advance[c.unicode() - 32];
    // Advances are summed as fractions and rounded once: three of 6.4 give 19, where rounding each
    // would give 18.
    return int32_t(w + 0.5);
}

void TChartSurface::DrawRun(int32_t x, int32_t y, const QString& text)
{
    if (!m_glyphs)
        SelectGlyphSet();
    if (!m_glyphs->raw.isValid() || text.isEmpty())
        return;
    double pen = x;
    // y is the top of the text, but glyphs are placed on their baseline.
    const double baseline = y + m_ascent;
    int n = 0;
    for (QChar c : text) {
        const size_t i = c.unicode() - 32;
        m_runIndexes[size_t(n)] = m_glyphs->index[i];
        m_runPositions[size_t(n)] = QPointF(pen, baseline);
        pen += m_glyphs->advance[i];
        ++n;
    }
    if (m_runFont != m_glyphs) {
        m_run.setRawFont(m_glyphs->raw);
        m_runFont = m_glyphs;
    }
    // setRawData does not copy, so the arrays are members that outlast the drawing call.
    m_run.setRawData(m_runIndexes.data(), m_runPositions.data(), n);
    m_painter.drawGlyphRun(QPointF(0, 0), m_run);
}

// Returns null for text that DrawRun handles, otherwise a cache slot. The pointer holds only until
// another text takes the same slot.
const TChartSurface::CachedText* TChartSurface::Layout(const QString& text)
{
    if (IsRunText(text))
        return nullptr;
    // Mixing in the height tends to put the same text at two sizes in different slots. The mask
    // below needs a power of two as the cache size.
    const size_t hash = qHash(text) ^ size_t(m_height) * 31;
    CachedText& slot = m_texts[hash & (m_texts.size() - 1)];
    // Different texts can share a slot, so text and font are both compared before it is reused.
    if (slot.text == text && slot.font == m_font)
        return &slot;
    slot.font = m_font;
    slot.text = QString(text.constData(), text.size());  // a deep copy: the caller's may be raw data
    // Laid out in the surface's font (with the fallback faces it needs) into glyph runs whose
    // positions are relative to the text's top-left corner.
    QTextLayout layout(slot.text, m_font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // The huge width keeps the text from wrapping, since only this one line is created.
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    slot.runs = line.isValid() ? layout.glyphRuns() : QList<QGlyphRun>();
    slot.width = m_metrics.horizontalAdvance(slot.text);
    return &slot;
}

void TChartSurface::DrawText(int32_t x, int32_t y, const QString& text, COLORREF colour)
{
    if (!m_inPass)
        return;
    // Glyph runs are painted in the pen's colour.
    SetPen(colour, 1);
    if (const CachedText* t = Layout(text)) {
        for (const QGlyphRun& run : t->runs)
            m_painter.drawGlyphRun(QPointF(x, y), run);
    } else
        DrawRun(x, y, text);
}

int32_t TChartSurface::TextWidth(const QString& text)
{
    const CachedText* t = Layout(text);
    return t ? t->width : RunWidth(text);
}

// Splits text where printable ASCII and other characters meet, and at kMaxRun: "MA5日线" gives "MA5"
// and "日线". Changing numbers then use the glyph tables and do not displace cached layouts.
template <typename Each>
void TChartSurface::ForEachPiece(const QString& text, Each&& each)
{
    const auto ascii = [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; };
    qsizetype start = 0;
    while (start < text.size()) {
        const bool run = ascii(text[start]);
        qsizetype end = start + 1;
        while (end < text.size() && ascii(text[end]) == run && end - start < kMaxRun)
            ++end;
        each(QString::fromRawData(text.constData() + start, end - start));
        start = end;
    }
}

int32_t TChartSurface::DrawPieces(int32_t x, int32_t y, const QString& text, COLORREF colour)
{
    ForEachPiece(text, [&](const QString& piece) {
        DrawText(x, y, piece, colour);
        // Advancing by TextWidth makes the end position agree with PiecesWidth, which callers use
        // to size the space beforehand.
        x += TextWidth(piece);
    });
    return x;
}

int32_t TChartSurface::PiecesWidth(const QString& text)
{
    int32_t w = 0;
    ForEachPiece(text, [&](const QString& piece) { w += TextWidth(piece); });
    return w;
}

const QPen& TChartSurface::PenOf(COLORREF colour, int32_t w)
{
    w = std::max(w, 1);
    // The shift leaves the top 6 bits of the 32-bit product, 0 to 63, and the mask again needs a
    // power of two.
    CachedPen& slot = m_pens[(colour * 2654435761u >> 26 ^ uint32_t(w) * 7u) & (m_pens.size() - 1)];
    if (slot.colour != colour || slot.width != w) {
        slot.colour = colour;
        slot.width = w;
        slot.pen = QPen(ToColor(colour));
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
        slot.pen.setWidth(w <= 1 ? 0 : w);
        slot.pen.setCapStyle(Qt::FlatCap);
    }
    return slot.pen;
}

void TChartSurface::SetPen(COLORREF colour, int32_t w)
{
    if (colour == m_penColour && w == m_penWidth)
        return;
    m_painter.setPen(PenOf(colour, w));
    m_penColour = colour;
    m_penWidth = w;
}

void TChartSurface::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour, int32_t w)
{
    if (!m_inPass)
        return;
    if (w <= 1 && x0 == x1) {
        // A vertical stroke: the start row painted, the end row left out.
        if (y0 == y1)
            return;
        // From row 10 to row 5 this gives top 6 and height 5, so rows 6 to 10 are painted and row
        // 5 is not.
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
    if (!m_inPass || count < 2)
        return;
    SetPen(colour, w);
    m_painter.drawPolyline(reinterpret_cast<const QPoint*>(pts), count);
}

void TChartSurface::SmoothPolyline(const ChartPoint* pts, int32_t count, COLORREF colour)
{
    if (!m_inPass || count < 2)
        return;
    SetPen(colour, 1);
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    // With antialiasing, whole coordinates lie on pixel edges and a thin line would smear over two
    // rows; half a pixel centres it. Both changes are undone because the other calls expect
    // neither.
    m_painter.translate(0.5, 0.5);
    m_painter.drawPolyline(reinterpret_cast<const QPoint*>(pts), count);
    m_painter.translate(-0.5, -0.5);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void TChartSurface::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour)
{
    if (!m_inPass)
        return;
    // Edges may come in either order. Right and bottom are exclusive, so equal edges paint
    // nothing.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right > left && bottom > top)
        m_painter.fillRect(left, top, right - left, bottom - top, ToColor(colour));
}

void TChartSurface::FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour)
{
    if (!m_inPass)
        return;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right <= left || bottom <= top)
        return;
    const QColor c = ToColor(colour);
    // The frame lies inside the rectangle: 0, 0, 10, 5 paints rows 0 and 4 and columns 0 and 9.
    m_painter.fillRect(left, top, right - left, 1, c);
    m_painter.fillRect(left, bottom - 1, right - left, 1, c);
    m_painter.fillRect(left, top, 1, bottom - top, c);
    m_painter.fillRect(right - 1, top, 1, bottom - top, c);
}

void TChartSurface::BlendRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour,
                              int32_t alpha)
{
    // Unlike FillRect, reversed edges are not swapped here and draw nothing.
    if (!m_inPass || right <= left || bottom <= top)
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
    w = TextWidth(t.View());
    // The height is that of the font, even for an empty text.
    h = m_height;
}

void TChartSurface::TextPieces(int32_t x, int32_t y, const char* text, int32_t length, COLORREF colour)
{
    const ShortText t(text, length);
    DrawPieces(x, y, t.View(), colour);
}

// Measures with the same split as TextPieces. Each piece is rounded separately, so the sum can
// differ from TextExtent, and the two should not be mixed for one label.
int32_t TChartSurface::TextPiecesWidth(const char* text, int32_t length)
{
    const ShortText t(text, length);
    return PiecesWidth(t.View());
}
