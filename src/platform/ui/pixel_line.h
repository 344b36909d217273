#pragma once

#include <cstdint>

#include <QImage>
#include <QRect>

#include "platform/gdi_types.h"

// One-pixel lines as a thin pen draws them: the start point painted, the end point left out, each
// pixel mixed with the image by the mix mode (SetROP2), and the pen's on/off pattern running on
// across the segments of one figure. Pixels outside the clipping are skipped.
class PixelLine {
public:
    // runs: alternating on and off lengths in pixels (count 0: solid).
    PixelLine(QImage& image, const QRect& clip, int rop2, COLORREF color, const int* runs, int runCount);

    void Segment(int x0, int y0, int x1, int y1);

    // The mix of a pen colour with a pixel (both 0x00RRGGBB in QRgb order).
    static QRgb Mix(int rop2, QRgb pen, QRgb pixel);

private:
    bool NextOn();
    void Skip(int64_t pixels);
    void Plot(int x, int y);

    QImage& m_image;
    QRect m_clip;
    int m_rop2;
    QRgb m_color;
    const int* m_runs;
    int m_runCount;
    int m_run = 0;
    int m_left = 0;  // pixels left in the current run
};
