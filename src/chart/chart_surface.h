#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QString>
#include <array>

#include "formula/index_surface.h"

// The technical chart's back buffer: a 32-bit image the chart and the indicator painter draw
// into with one painter that stays open for a whole paint pass.
class TChartSurface final : public EDibBitmap {
public:
    TChartSurface();
    ~TChartSurface() override;
    TChartSurface(const TChartSurface&) = delete;
    TChartSurface& operator=(const TChartSurface&) = delete;

    // (Re)creates the image when the size changed; sides below 1 are taken as 1.
    void Resize(int32_t w, int32_t h);
    const QImage& Image() const { return m_image; }
    bool IsNull() const { return m_image.isNull(); }

    // Starts a paint pass (antialiasing off, no clip, no transform) and ends it. The painter stays
    // open on the image between passes, so that a pass costs no painter set-up; it is opened anew
    // only when the image was resized or shared with a copy.
    QPainter& Begin();
    void End();
    QPainter& Painter() { return m_painter; }
    // Clips the pass to one rectangle, and lifts the clip. The clip last made is kept with the open
    // painter and switched back on when the same rectangle comes again, so that clipping to it
    // again builds nothing; no one else clips the surface's painter.
    void ClipTo(const QRect& rect);
    void Unclip() { m_painter.setClipping(false); }
    // Others drew with the painter (pens and brushes of their own): the surface's pen and brush are
    // set again. The surface never draws with the painter's font.
    void ResumeOwnState();
    bool Painting() const { return m_inPass; }

    // The font of Text and TextExtent (the pane font, or another one for the chart's own texts).
    void SetFont(const QFont& font);
    int32_t FontHeight() const { return m_height; }
    int32_t Ascent() const { return m_ascent; }
    // Text and its width in the current font (UTF-8 or screen text).
    void DrawText(int32_t x, int32_t y, const QString& text, COLORREF colour);
    int32_t TextWidth(const QString& text);
    // A text that mixes printable ASCII with other characters, piece by piece: the ASCII pieces as
    // glyph runs, the others laid out once, so that a changing number beside a fixed word lays out
    // nothing new. Returns the x after the text.
    int32_t DrawPieces(int32_t x, int32_t y, const QString& text, COLORREF colour);
    int32_t PiecesWidth(const QString& text);
    void TextPieces(int32_t x, int32_t y, const char* text, int32_t length, COLORREF colour);
    int32_t TextPiecesWidth(const char* text, int32_t length);

    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour, int32_t width) override;
    void Polyline(const ChartPoint* pts, int32_t count, COLORREF colour, int32_t width) override;
    void SmoothPolyline(const ChartPoint* pts, int32_t count, COLORREF colour) override;
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) override;
    void FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) override;
    void BlendRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour, int32_t alpha) override;
    void Text(int32_t x, int32_t y, const char* text, int32_t length, COLORREF colour) override;
    void TextExtent(const char* text, int32_t length, int32_t& w, int32_t& h) override;

    static QColor ToColor(COLORREF c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

private:
    void Close();
    template <typename Each>
    void ForEachPiece(const QString& text, Each&& each);
    void SetPen(COLORREF colour, int32_t width);
    // A pen of the colour and width, built once: a pen made from a colour allocates.
    const QPen& PenOf(COLORREF colour, int32_t width);
    struct CachedPen {
        COLORREF colour = 0xFFFFFFFFu;
        int32_t width = -1;
        QPen pen;
    };
    // Texts of printable ASCII characters (numbers that change with every quote, dates, names)
    // are drawn as one glyph run from the font's glyphs, looked up once per font; other texts are
    // laid out once into glyph runs and kept while they come back frame after frame.
    struct CachedText {
        QFont font;
        QString text;
        QList<QGlyphRun> runs;
        int32_t width = 0;
    };
    // The cached layout, or null for a text drawn as a glyph run.
    const CachedText* Layout(const QString& text);
    static constexpr int kMaxRun = 96;
    static bool IsRunText(const QString& text);
    // The glyph and advance of each printable ASCII character of one font.
    struct GlyphSet {
        bool made = false;
        QFont font;
        QRawFont raw;
        std::array<quint32, 95> index {};
        std::array<double, 95> advance {};
    };
    void SelectGlyphSet();
    int32_t RunWidth(const QString& text);
    void DrawRun(int32_t x, int32_t y, const QString& text);

    QImage m_image;
    QPainter m_painter;
    QFont m_font;
    QFontMetrics m_metrics;
    std::array<CachedText, 512> m_texts;
    std::array<CachedPen, 64> m_pens;
    std::array<GlyphSet, 4> m_glyphSets;
    GlyphSet* m_glyphs = nullptr;
    size_t m_nextGlyphSet = 0;
    bool m_fontSet = false;
    bool m_inPass = false;
    QGlyphRun m_run;
    const GlyphSet* m_runFont = nullptr;
    std::array<quint32, kMaxRun> m_runIndexes {};
    std::array<QPointF, kMaxRun> m_runPositions {};
    int32_t m_height = 12;
    int32_t m_ascent = 10;
    COLORREF m_penColour = 0xFFFFFFFFu;
    int32_t m_penWidth = -1;
    QRect m_clipRect;
    bool m_clipKept = false;
};
