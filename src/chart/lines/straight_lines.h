#pragma once

#include "chart/lines/tline.h"

// The straight kinds: the extended line through two points (1), the segment (2), three parallel
// lines (3), the horizontal (24) and vertical (25) lines and the 45-degree rays up (26) and down (27).

class DrawDDLINE final : public TLine {
public:
    DrawDDLINE() : TLine(1, 2, 3) {}

protected:
    void ComputePoints() override;
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
    bool KeepsSlope() const override { return true; }
    bool RecomputedWhileDragging() const override { return true; }
};

class DrawDOT_DOT final : public TLine {
public:
    DrawDOT_DOT() : TLine(2, 2, 3) {}

protected:
    void ComputePoints() override;
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
    bool KeepsSlope() const override { return true; }
    bool RecomputedWhileDragging() const override { return true; }
};

class DrawPLINE final : public TLine {
public:
    DrawPLINE() : TLine(3, 2, 6) {}

protected:
    void ComputePoints() override;
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
    bool KeepsSlope() const override { return true; }
};

class HorizontalLine final : public TLine {
public:
    HorizontalLine() : TLine(24, 1, 0) {}

protected:
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
};

class VerticalLine final : public TLine {
public:
    VerticalLine() : TLine(25, 1, 0) {}

protected:
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
};

// 26 rises to the upper right, 27 falls to the lower right.
class AngularBisector final : public TLine {
public:
    explicit AngularBisector(bool up) : TLine(up ? 26 : 27, 1, 0) {}

protected:
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
};

namespace lines {
// The line through a and b across the pane (l, t, r, b), its ends on the side edges, or on the
// top or bottom edge where it leaves the pane there first.
void ExtendAcrossPane(const LinePoint& a, const LinePoint& b, const int32_t pane[4], LinePoint& left, LinePoint& right);
bool NearSegment(int32_t px, int32_t py, const LinePoint& a, const LinePoint& b);
bool InsidePane(int32_t px, int32_t py, const int32_t pane[4]);
}  // namespace lines
