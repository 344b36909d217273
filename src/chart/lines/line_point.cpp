/*
 * Maps anchors between bar time and price on one side and pixels on the other. BarCentre and
 * PriceRow lead to the screen, BarUnder and PriceAt back from it. The way back snaps to a bar, so
 * a round trip may move x to that bar's centre.
 */
#include "chart/lines/line_point.h"

#include <algorithm>
#include <cmath>

#include "core/packed_time.h"

// With width 6, gap 2, first bar 100 and left edge 50, bar 102 lies at 8 * 2 + 2 + 3 + 50 = 71.
// The signed difference lets bars before firstBar fall left of the pane.
int32_t CLineContext::BarCentre(int64_t i) const
{
    return int32_t(std::trunc(Step() * double(i - int64_t(firstBar)) + (barGap + barWidth * 0.5))) + paneRect[0];
}

namespace {

int32_t PriceRow(const CLineContext& c, double price)
{
    const int32_t top = c.paneRect[1];
    const int32_t bottom = c.paneRect[3];
    if (!(c.priceHigh > c.priceLow))
        return (top + bottom) / 2;  // an empty range: the middle of the pane
    // Adding 0.5 before truncation rounds to the nearest row for prices from priceLow up.
    const double row = (bottom - top) / (c.priceHigh - c.priceLow) * (price - c.priceLow) + 0.5;
    return bottom - int32_t(std::clamp(std::trunc(row), -1e6, 1e6));
}

float PriceAt(const CLineContext& c, double y)
{
    // An empty price range makes s infinite or NaN, and the price is then 0.
    const double s = (c.paneRect[3] - c.paneRect[1]) / (c.priceHigh - c.priceLow);
    return s > 0 && std::isfinite(s) ? float(c.priceLow + (c.paneRect[3] - y) / s) : 0.0f;
}

// The bar under x; -1 when it cannot be mapped.
int64_t BarUnder(const CLineContext& c, int32_t x, bool clampX)
{
    if (c.barTimeCount == 0 || c.visibleBars == 0 || !(c.Step() > 0))
        return -1;
    const double n = std::trunc((x - c.paneRect[0]) / c.Step());
    int64_t bar;
    if (n >= 0 && n <= double(c.visibleBars) - 1)
        bar = int64_t(c.firstBar) + int64_t(n);
    else if (!clampX)
        return -1;
    else
        bar = n < 0 ? int64_t(c.firstBar) : int64_t(c.firstBar) + c.visibleBars - 1;
    // The visible range may reach past the loaded times, so the index is checked against them too.
    return bar >= 0 && bar < int64_t(c.barTimeCount) ? bar : -1;
}

}  // namespace

bool AnchorToScreen(LinePoint& anchor, const CLineContext& c)
{
    if (c.barTimeCount == 0 || !c.barTimes) {
        anchor.x = anchor.y = -1;
        return false;
    }
    // The first bar at or after the time; a later one stands for the bar before it.
    const uint32_t at = LowerBoundTime(c.barTimes, c.barTimeCount, anchor.time);
    int64_t bar;
    if (at < c.barTimeCount && c.barTimes[at] == anchor.time)
        bar = at;
    else if (at >= c.barTimeCount)
        bar = int64_t(c.barTimeCount) - 1;  // later than every bar: the last one
    else
        bar = int64_t(at) - 1;
    // A time before every bar leaves bar at -1, which BarCentre puts one step left of bar 0.
    anchor.x = c.BarCentre(bar);
    anchor.y = PriceRow(c, anchor.price);
    return true;
}

bool ScreenToAnchor(LinePoint& anchor, const CLineContext& c, bool clampX)
{
    const int64_t bar = BarUnder(c, anchor.x, clampX);
    if (bar < 0)
        return false;
    anchor.time = c.barTimes[bar];
    anchor.price = PriceAt(c, anchor.y);
    return true;
}

// With other at (100, 200), the anchor at (150, 180) and the bar centre at 155, y is -0.4 * 55 +
// 200 = 178.
bool ScreenToAnchorOnLine(LinePoint& anchor, const CLineContext& c, const LinePoint& other)
{
    const int64_t bar = BarUnder(c, anchor.x, true);
    if (bar < 0)
        return false;
    anchor.time = c.barTimes[bar];
    double y = anchor.y;
    if (anchor.x != other.x)  // a vertical line keeps the press point's price
        y = double(anchor.y - other.y) / (anchor.x - other.x) * (c.BarCentre(bar) - other.x) + other.y;
    anchor.price = PriceAt(c, y);
    return true;
}
