/*
 * Picks axis steps, counts the decimals of a value, hit-tests a line and prints prices. The
 * functions work on their arguments alone, so they can be called in any order. Only the price
 * printing builds on another of them, the clamp.
 */
#include "formula/chart_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void AxisStep(double x, double& step, int32_t& decimals)
{
    step = 1.0;
    decimals = 0;
    // Written as !(x > 0) so that NaN is caught too; infinity would never leave the second loop.
    if (!(x > 0) || !std::isfinite(x))
        return;
    int e = 0;
    while (x < 1) {
        step *= 0.1;
        x *= 10;
    }
    while (x >= 10) {
        step *= 10;
        x *= 0.1;
        ++e;
    }
    double c = 1.0;
    if (x <= 1.4)
        c = 0.2;
    else if (x <= 2.1)
        c = 0.3;
    else if (x <= 4.9)
        c = 0.5;
    // x = 250 scales to 2.5 with step 100, so the step is 50; x = 0.25 gives 0.05 and 2 decimals.
    step *= c;
    int d = 0;
    if (step < 0.0001)
        d = 5;
    else if (step < 0.001)
        d = 4;
    else if (step < 0.01)
        d = 3;
    else if (step < 0.1)
        d = 2;
    else if (step < 1)
        d = 1;
    decimals = e > d ? 0 : d - e;
}

int32_t CountDecimals(double v)
{
    double a = std::fabs(v);
    // Without this exit 0 would pass as whole and count as -8.
    if (!(a >= 1e-7) || !std::isfinite(a))
        return 0;
    // The digits after the point: the first n at which a x 10^n is whole. (Taking the fraction
    // digit by digit carries the representation error along: 0.3 would need five.)
    double b = a;
    for (int n = 0; n <= 4; ++n) {
        if (std::fabs(b - std::round(b)) < std::max(1e-7, std::fabs(b) * 1e-12)) {
            if (n > 0)
                return n;
            int z = 0;
            while (z > -8) {
                // The small addend keeps a product just under a whole number from being floored
                // one too low. 1500 passes twice, then 15 stops it at -2.
                const double q = std::floor(a * 0.1 + 3e-9);
                if (std::fabs(a - 10 * q) >= 1e-7)
                    return z;
                a *= 0.1;
                --z;
            }
            return z;
        }
        b *= 10;
    }
    return 5;
}

bool PointNearSegment(ChartPoint p, ChartPoint a, ChartPoint b)
{
    const auto lo = [](int32_t u, int32_t v) { return u < v ? u : v; };
    const auto hi = [](int32_t u, int32_t v) { return u < v ? v : u; };
    if (a.x == b.x)
        return std::abs(p.x - a.x) < 3 && lo(a.y, b.y) <= p.y && p.y <= hi(a.y, b.y);
    if (a.y == b.y)
        return std::abs(p.y - a.y) < 3 && lo(a.x, b.x) <= p.x && p.x <= hi(a.x, b.x);
    if (p.x < lo(a.x, b.x) || p.x > hi(a.x, b.x))
        return false;
    const auto sq = [](double dx, double dy) { return dx * dx + dy * dy; };
    const double g = sq(double(p.x) - a.x, double(p.y) - a.y);
    const double h = sq(double(b.x) - a.x, double(b.y) - a.y);
    // By the law of cosines l is twice the dot product of p-a and b-a, so l * l / (4 * h) is the
    // squared projection and the remainder the squared distance to the line. h is not 0 here,
    // since a.x and b.x differ.
    const double l = g - sq(double(p.x) - b.x, double(p.y) - b.y) + h;
    return g - l * l / (4 * h) < 9;
}

int ClampPriceDecimals(int decimals)
{
    return decimals < 0 ? 0 : (decimals > 8 ? 8 : decimals);
}

int FormatPrice(char* out, size_t size, double v, int decimals)
{
    if (!out || size == 0)
        return 0;
    const int n = std::snprintf(out, size, "%.*f", ClampPriceDecimals(decimals), v);
    if (n < 0) {
        out[0] = 0;
        return 0;
    }
    // snprintf returns the length it needed, even when the text was cut.
    return n < int(size) ? n : int(size) - 1;
}
