#pragma once

#include "chart/lines/tline.h"

// Figures from two anchors: the rectangle (8), the Gann fan (9) and the speed-resistance lines
// (12); the cycle lines (11) and the Fibonacci cycle (10); the arrow glyphs (16, 17, 20-23).

class DrawRECTANGLE final : public TLine {
public:
    DrawRECTANGLE() : TLine(8, 2, 4) {}

protected:
    void ComputePoints() override;
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
    bool RecomputedWhileDragging() const override { return true; }
};

// Rays from anchor 0: the Gann fan's nine (kind 9), the speed-resistance lines' three (kind 12).
class FanLines final : public TLine {
public:
    explicit FanLines(bool gann) : TLine(gann ? 9 : 12, 2, gann ? 18 : 6) {}

protected:
    void ComputePoints() override;
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
    bool KeepsSlope() const override { return true; }
    bool RecomputedWhileDragging() const override { return true; }
    // The Gann fan's rays step by a fifth of the run: anchors less than 5 pixels apart give none.
    bool ZeroStep() const override { return kind == 9 && (anchors[1].x - anchors[0].x) / 5 == 0; }

private:
    bool Backward() const { return anchors[1].x < anchors[0].x; }
    int RayCount() const { return pointCount / 2; }
    bool SolidRay(int ray) const { return kind == 9 ? ray == 4 : ray == 2; }
};

// Vertical lines at bar positions: every (c1 - c0) bars from anchor 0 (kind 11), or at the
// Fibonacci numbers of bars from the one anchor (kind 10).
class CycleLines final : public TLine {
public:
    explicit CycleLines(bool fibonacci) : TLine(fibonacci ? 10 : 11, fibonacci ? 1 : 2, 0) {}

    // The columns of the lines, at most `capacity`; the count. A step of 0 bars gives one line.
    int Columns(int32_t* xs, int capacity) const;

protected:
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
    // Cycle lines with both anchors on one bar.
    bool ZeroStep() const override { return kind == 11 && anchors[0].time == anchors[1].time; }
};

// An arrow glyph at its anchor: up (16), down (17), to the lower right (20), lower left (21),
// upper right (22), upper left (23). Drawn in the scheme's rising or falling colour.
class DrawArrow final : public TLine {
public:
    explicit DrawArrow(uint16_t kind) : TLine(kind, 1, 0) {}

    // The glyph's box around the anchor: left, top, right, bottom (right and bottom exclusive).
    void Box(int32_t box[4]) const;

protected:
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
    bool ShowsHandles() const override { return false; }
};
