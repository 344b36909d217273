#pragma once

#include <cstdint>

#include "formula/bar_record.h"
#include "market/stkptr.h"

// A point of a drawn line: its screen position and the bar time and price it stands for.
struct LinePoint {
    int32_t x = -1;
    int32_t y = -1;
    uint32_t time = 0;   // packed date-time of a bar
    float price = 0;     // displayed units
    int32_t mark = 0;    // anchors: 0 not placed, 1 placed, 2 provisional during a drag
};

// What a line needs of its pane: the time axis, the bars, the visible range, the plot rectangle
// (title strip and scale column removed) and its price range, the bar pitch, the instrument's price
// divisor and decimals.
struct CLineContext {
    int32_t paneIndex = 0;
    STKPTR instrument {};
    const uint32_t* barTimes = nullptr;  // ascending
    uint32_t barTimeCount = 0;
    const BarRecord* bars = nullptr;
    uint32_t barCount = 0;
    uint32_t firstBar = 0;
    uint32_t visibleBars = 0;
    int32_t paneRect[4] = {};  // left, top, right, bottom
    double priceLow = 0;
    double priceHigh = 0;
    double barWidth = 1;
    double barGap = 0;
    uint32_t priceDivisor = 1;  // bar prices are integers: the price times this
    int32_t decimals = 2;       // of the prices shown

    double Step() const { return barWidth + barGap; }
    // The centre column of bar position i.
    int32_t BarCentre(int64_t i) const;
};

// Anchor -> screen: the bar of the anchor's time (the one before when none has that time, found
// by binary search over the ascending time axis), the row of its price. False without bars.
bool AnchorToScreen(LinePoint& anchor, const CLineContext& c);
// Screen -> anchor: the bar under x (clamped to the visible bars with clampX) and the price at y.
bool ScreenToAnchor(LinePoint& anchor, const CLineContext& c, bool clampX);
// As ScreenToAnchor, the price read off the line through other and the anchor's screen point at
// the snapped bar's centre (the drawn slope is kept).
bool ScreenToAnchorOnLine(LinePoint& anchor, const CLineContext& c, const LinePoint& other);
inline bool PointsNear(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return (x1 - x2 <= 3 && x2 - x1 <= 3) && (y1 - y2 <= 3 && y2 - y1 <= 3);
}
