#pragma once

#include "chart/lines/tline.h"

// The curves, drawn pixel by pixel: the sine wave (4) and the half ellipse (7).

// The wave crosses anchor 0's row there and peaks at anchor 1; a quarter period is the run
// between the anchors. Anchors on one column give a vertical stroke of twice the rise.
class DrawSINLINE final : public TLine {
public:
    DrawSINLINE() : TLine(4, 2, 0) {}

    // The wave's row at column x (anchors on different columns).
    int32_t WaveAt(int32_t x) const;

protected:
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
};

// A half ellipse through anchor 0 whose extreme point is anchor 1: the lower half when anchor 1
// lies lower right, the right half upper right, the left half lower left, the upper half upper left.
class DrawARCLINE final : public TLine {
public:
    DrawARCLINE() : TLine(7, 2, 0) {}

    enum class Half { None, Lower, Right, Left, Upper };
    struct Shape {
        Half half = Half::None;
        int32_t cx = 0;
        int32_t cy = 0;
        int64_t a = 0;  // vertical radius
        int64_t b = 0;  // horizontal radius
    };
    Shape ShapeOf() const;

protected:
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
};
