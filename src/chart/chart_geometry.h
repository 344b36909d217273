#pragma once

#include <cstdint>

// The technical chart's fixed geometry: bar pitch by zoom level, the visible range, pane shares
// and the vertical layout of the panes.
namespace chartgeo {

constexpr int kMaxZoomLevel = 28;
constexpr int kMaxPanes = 6;
constexpr int kTitleStrip = 18;     // above the panes
constexpr int kTimeAxisStrip = 16;  // below the panes

struct BarPitch {
    double body;
    double gap;
    double Pitch() const { return body + gap; }
};
// Row of the pitch table for a zoom level (levels outside 0..28 are clamped).
BarPitch PitchOf(int zoomLevel);

// The bar position at the left edge: firstBar when set (not -1), else the newest bars filling
// 93 % of the bar area (areaWidth pixels).
uint32_t FirstVisibleBar(int32_t firstBar, uint32_t barTimeCount, int32_t areaWidth, int zoomLevel);
// Positions from the first visible one to the right edge or the last position.
uint32_t VisibleBarCount(int32_t firstBar, uint32_t barTimeCount, int32_t areaWidth, int zoomLevel);

// Pane count read from a page, limited to 1..6 (0 and anything out of range give 1).
uint32_t ClampPaneCount(uint32_t stored);
// The shares of the panes: the stored shares of all but the last when the first is non-zero (and
// all are usable), else the defaults of the count; the last gets the rest.
void DefaultShares(uint32_t count, const float* stored, double* shares);

// Pane rectangles' tops and bottoms for a client height: pane i from tops[i] to bottoms[i].
void LayPanes(uint32_t count, const double* shares, int32_t clientHeight, int32_t* tops, int32_t* bottoms);

}  // namespace chartgeo
