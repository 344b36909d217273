#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QColor>

#include "chart/lines/line_point.h"
#include "platform/win_types.h"

class QPainter;

// A line drawn over the chart: one or two anchors in chart terms (bar time, price) that follow
// scrolling and zoom, the screen points of its figure computed from them, its colour and caption.
// Created by CreateLine in state 0 (placing anchors, OnPress), finished (1), edited (2).
class TLine {
public:
    static constexpr int kBody = 256;  // HitTest: on the figure
    static constexpr int kMaxPoints = 22;

    virtual ~TLine() = default;
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;

    // Anchors to the screen, the figure's points recomputed; false without bars.
    bool Recalc();
    // The figure (with handles on its anchors); the rubber band while being created. The caller
    // clips p to the pane.
    // scheme: the chart's 64 colours (COLOR01, the background, first).
    void Draw(QPainter& p, const COLORREF* scheme, bool withHandles) const;
    // -1 not at the point, an anchor's index on its handle, kBody on the figure; a glyph or caption
    // answers 0 inside its box (the Delete key and the press take it as its anchor).
    int HitTest(int32_t px, int32_t py) const;
    // Editing: a press places the next anchor, starts an edit (current = HitTest's answer) or ends it.
    // 0 when a new line was cancelled (its caption not given): the caller drops it; else 1. A press
    // that would give a stepped kind a step of nothing is refused: nothing changes.
    int OnPress(int32_t x, int32_t y);
    void OnDrag(int32_t x, int32_t y);
    void Finish();
    void MoveBy(int32_t x, int32_t y);
    // True when the point lies outside the pane (left edge .. last visible bar's centre, top ..
    // bottom); with apply it is moved onto that border.
    bool ClampToPane(int32_t& x, int32_t& y, bool apply) const;
    // The colour drawn: a colour too close to the background in luminance becomes black or white.
    COLORREF ContrastColor(COLORREF background) const;

    char text[256] = {};
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    std::array<LinePoint, 2> anchors {};
    std::vector<LinePoint> points;
    int32_t moveX = 0;
    int32_t moveY = 0;
    uint16_t kind = 0;
    uint16_t anchorCount = 0;
    uint16_t pointCount = 0;
    int16_t state = 0;     // 0 being created, 1 finished, 2 being edited
    int16_t dragMode = 0;  // 0 none, 1 one anchor follows the mouse, 2 the whole line
    uint8_t hover = 0;
    uint32_t current = 0;
    CLineContext context;
    int32_t fontHeight = 15;
    uint32_t fontStyle = 0;
    COLORREF color = 0;
    char fontName[32] = "Tahoma";

protected:
    TLine(uint16_t kind, uint16_t anchorCount, uint16_t pointCount);
    // The figure's screen points from the screen anchors.
    virtual void ComputePoints() {}
    virtual void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const = 0;
    virtual bool HitsFigure(int32_t px, int32_t py) const = 0;
    // Kinds whose second anchor keeps the drawn slope when it snaps to a bar.
    virtual bool KeepsSlope() const { return false; }
    // Kinds whose points follow every drag of an anchor.
    virtual bool RecomputedWhileDragging() const { return false; }
    // The glyphs and the caption show no anchor handles.
    virtual bool ShowsHandles() const { return true; }
    // Called when the last anchor of a new line is placed; false cancels the line.
    virtual bool AnchorsPlaced() { return true; }
    // Stepped kinds: true when the anchors give a step of nothing (such a press is refused).
    virtual bool ZeroStep() const { return false; }

    const int32_t* Pane() const { return context.paneRect; }
    static void Segment(QPainter& p, const LinePoint& a, const LinePoint& b);
    // A dotted segment in the colour of the painter's pen, the solid pen set again afterwards.
    static void DottedSegment(QPainter& p, const LinePoint& a, const LinePoint& b);
    static QColor ToQColor(COLORREF c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

private:
    void PlaceAnchor(uint32_t i, int32_t x, int32_t y);
    void EndEdit(int32_t x, int32_t y);
};

// The line of a kind (1 to 29 as the palette numbers them); null for numbers that are no kind
// (0, 18, 19, 28, above 29).
std::unique_ptr<TLine> CreateLine(int kind);
// The palette's caption of a kind ("两点直线" ...), empty for no kind.
const char* LineKindCaption(int kind);
