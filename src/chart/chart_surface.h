#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStaticText>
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

    // Opens the painter for a paint pass (antialiasing off) and closes it.
    QPainter& Begin();
    void End();
    QPainter& Painter() { return m_painter; }
    bool Painting() const { return m_painter.isActive(); }

    // The font of Text and TextExtent (the pane font, or another one for the chart's own texts).
    void SetFont(const QFont& font);
    int32_t FontHeight() const { return m_height; }
    int32_t Ascent() const { return m_ascent; }
    // Text and its width in the current font (UTF-8 or screen text).
    void DrawText(int32_t x, int32_t y, const QString& text, COLORREF colour);
    int32_t TextWidth(const QString& text);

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
    void SetPen(COLORREF colour, int32_t width);
    // A laid-out text of the current font: labels that come back frame after frame are laid
    // out once (a text seen for the first time, or pushed out of its place, is laid out anew).
    struct CachedText {
        QFont font;
        QString text;
        QStaticText layout;
        int32_t width = 0;
    };
    const CachedText& Layout(const QString& text);

    QImage m_image;
    QPainter m_painter;
    QFont m_font;
    QFontMetrics m_metrics;
    std::array<CachedText, 512> m_texts;
    bool m_fontSet = false;
    int32_t m_height = 12;
    int32_t m_ascent = 10;
    COLORREF m_penColour = 0xFFFFFFFFu;
    int32_t m_penWidth = -1;
};
