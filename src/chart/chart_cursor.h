#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>

class QPainter;

// The crosshair and its two cursor boxes (the value at its height beside the value axis, the bar's
// date on the time axis): a layer drawn over the presented back buffer, so moving it repaints only
// the pixels it leaves and the pixels it takes, never the chart.
class TChartCursor final {
public:
    struct Box {
        QRect rect;  // empty when none
        QString text;
    };

    bool On() const { return m_on; }
    void SetOn(bool on) { m_on = on; }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    void SetPoint(int x, int y) { m_x = x, m_y = y; }
    // The plot area the crosshair spans: its lines and boxes are drawn only while the point lies in it.
    void SetPlot(const QRect& plot) { m_plot = plot; }
    const QRect& Plot() const { return m_plot; }
    bool PointInPlot() const { return m_plot.contains(m_x, m_y); }
    // Box 0 the value box, box 1 the time box.
    void SetBox(int which, const Box& box) { m_boxes[which & 1] = box; }
    const Box& BoxAt(int which) const { return m_boxes[which & 1]; }
    void ClearBoxes() { m_boxes[0] = m_boxes[1] = Box {}; }

    // The pixels the layer covers now (lines only while on, the boxes when laid out).
    QRegion Covered() const;
    // The crosshair pen, the boxes' fill, frame and text; the box font.
    void SetStyle(const QColor& pen, const QColor& boxFill, const QColor& boxInk, const QFont& font);
    void Draw(QPainter& p) const;

    // A blue box lettered white on a dark background, a white box lettered blue on a light one.
    static void BoxColours(const QColor& background, QColor& fill, QColor& ink);

private:
    bool m_on = false;
    int m_x = -1;
    int m_y = -1;
    QRect m_plot;
    Box m_boxes[2];
    QColor m_pen = Qt::white;
    QColor m_fill = Qt::blue;
    QColor m_ink = Qt::white;
    QFont m_font;
};
