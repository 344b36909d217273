#pragma once

#include <cstddef>
#include <cstdint>

// Number helpers shared by the charts, the indicator scale and the drawing tools. They hold no state.

// A rounded step for a value axis near x (> 0) and the decimals needed to print it. Zero, negative
// and not-a-number arguments give the step 1 with 0 decimals.
void AxisStep(double x, double& step, int32_t& decimals);

// Decimals needed to print v: 1..5, 0, or minus the trailing zeros of an integral v (down to -8).
int32_t CountDecimals(double v);

struct ChartPoint {
    int32_t x;
    int32_t y;
};
// p lies within 3 pixels of the segment a-b.
bool PointNearSegment(ChartPoint p, ChartPoint a, ChartPoint b);

// Price decimals as a format can print them: the instrument's decimals byte limited to 0..8.
int ClampPriceDecimals(int decimals);
// "%.*f" of v with the clamped decimals into out (always terminated); the length written.
int FormatPrice(char* out, size_t size, double v, int decimals);
