#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "chart/chart_surface.h"

class QPainter;

// The crosshair and its two cursor boxes (the value at its height beside the value axis, the bar's
// date on the time axis): a layer drawn over the presented back buffer, so moving it repaints only
// the pixels it leaves and the pixels it takes, never the chart. Each box is lettered into a small
// buffer of its own when it is laid out; presenting it copies pixels.
class TChartCursor final {
public:
    static constexpr int kMaxText = 47;
    struct Box {
        QRect rect;  // empty when none
        char text[kMaxText + 1] = {};  // UTF-8
        int length = 0;
        QString Text() const { return QString::fromUtf8(text, length); }
    };
    // At most two line strips and two boxes.
    static constexpr int kMaxRects = 4;

    bool On() const { return m_on; }
    void SetOn(bool on) { m_on = on; }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    void SetPoint(int x, int y) { m_x = x, m_y = y; }
    // The plot area the crosshair spans: its lines and boxes are drawn only while the point lies in it.
    void SetPlot(const QRect& plot) { m_plot = plot; }
    const QRect& Plot() const { return m_plot; }
    bool PointInPlot() const { return m_plot.contains(m_x, m_y); }
    // Box 0 the value box, box 1 the time box. SetBoxText letters the box and returns its size (the
    // text's extent and a 2-pixel margin); PlaceBox puts it at a top-left corner.
    QSize SetBoxText(int which, const char* utf8, int length);
    void PlaceBox(int which, QPoint topLeft);
    const Box& BoxAt(int which) const { return m_boxes[which & 1]; }
    void ClearBoxes();

    // The pixels the layer covers now (lines only while on, the boxes when laid out): the count of
    // rectangles written to out.
    int Covered(QRect (&out)[kMaxRects]) const;
    bool CoversNothing() const;
    // The crosshair pen, the boxes' fill, frame and text; the box font.
    void SetStyle(const QColor& pen, const QColor& boxFill, const QColor& boxInk, const QFont& font);
    void Draw(QPainter& p) const;

    // A blue box lettered white on a dark background, a white box lettered blue on a light one.
    static void BoxColours(const QColor& background, QColor& fill, QColor& ink);

private:
    void Letter(int which);

    bool m_on = false;
    int m_x = -1;
    int m_y = -1;
    QRect m_plot;
    Box m_boxes[2];
    TChartSurface m_letters[2];
    QColor m_pen = Qt::white;
    QColor m_fill = Qt::blue;
    QColor m_ink = Qt::white;
    QFont m_font;
};
