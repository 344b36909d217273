#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>

#include "chart/lines/line_point.h"
#include "chart/lines/tline.h"
#include "core/packed_time.h"
#include "formula/bar_record.h"

namespace chart_test {

// 100 day bars on a 600 x 300 pane: 6 pixels a bar (centre of bar i at 6 i + 3), one pixel a
// price unit from 0 at the bottom (y = 300) to 300 at the top (y = 0). Bar prices are kept in
// hundredths (divisor 100); every bar closes at 150 unless a test sets it.
struct LinePane {
    LinePane()
    {
        uint32_t t = PackDateTime(2025, 1, 1);
        for (int i = 0; i < 100; ++i) {
            times.push_back(t);
            bars.push_back(BarRecord {t, 15000, 15000, 15000, 15000, 1, 1, 0});
            StepPackedDateTime(t);
        }
        c.barTimes = times.data();
        c.barTimeCount = uint32_t(times.size());
        c.bars = bars.data();
        c.barCount = uint32_t(bars.size());
        c.firstBar = 0;
        c.visibleBars = 100;
        c.paneRect[0] = 0, c.paneRect[1] = 0, c.paneRect[2] = 600, c.paneRect[3] = 300;
        c.priceLow = 0;
        c.priceHigh = 300;
        c.barWidth = 5;
        c.barGap = 1;
        c.priceDivisor = 100;
        c.decimals = 2;
    }
    void SetBar(int i, double close, double high, double low)
    {
        bars[size_t(i)].close = uint32_t(close * 100);
        bars[size_t(i)].high = uint32_t(high * 100);
        bars[size_t(i)].low = uint32_t(low * 100);
    }
    // A finished line of kind with anchors at the centres of bars b0, b1 and prices p0, p1.
    std::unique_ptr<TLine> Line(int kind, int b0, float p0, int b1 = 0, float p1 = 0)
    {
        auto line = CreateLine(kind);
        line->context = c;
        line->anchors[0] = {-1, -1, times[size_t(b0)], p0, 1};
        line->anchors[1] = {-1, -1, times[size_t(b1)], p1, 1};
        line->state = 1;
        line->Recalc();
        return line;
    }
    // The line painted on a black pane as the chart paints it (clipped to the pane, no smoothing).
    QImage Render(const TLine& line) const
    {
        QImage image(600, 300, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setClipRect(QRect(0, 0, 600, 300));
        line.Draw(p, scheme, false);
        return image;
    }
    static bool Ink(const QImage& image, int x, int y)
    {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && (image.pixel(x, y) & 0xFFFFFF) != 0;
    }
    // COLOR01 black background, COLOR02 green, COLOR03 red; a line of colour 0 is drawn white on it.
    COLORREF scheme[64] = {0x000000, 0x00FF00, 0x0000FF};
    std::vector<uint32_t> times;
    std::vector<BarRecord> bars;
    CLineContext c;
};

}  // namespace chart_test
