/*
 * Computes which bars fit a chart's width and how its height is divided among panes, with no state
 * beyond constant tables. Zoom level gives a pitch, the pitch gives the first visible bar, and
 * that gives the visible count. For the height, DefaultShares fills the fractions that LayPanes
 * turns into pixel rows; both limit the pane count the same way.
 */
#include "chart/chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace chartgeo {

namespace {

// A pitch below 1 puts several bars on one pixel: level 0 has two per pixel, while level 16 takes
// 5 + 1 = 6 pixels for each bar.
constexpr BarPitch kPitchTable[kMaxZoomLevel + 1] = {
    {0.5, 0},         {0.533333333, 0}, {0.571428571, 0}, {0.61538461, 0},  {0.666666667, 0}, {0.727272727, 0},
    {0.8, 0},         {0.888888889, 0}, {1, 0},           {1.142857, 0},    {1.333333333, 0}, {1.5, 0.1},
    {1.5, 0.5},       {2.166666667, 0.5}, {2.4, 0.8},     {3, 1},           {5, 1},           {5.5, 1.5},
    {6, 2},           {7, 2},           {9, 2},           {11, 2},          {13, 2},          {15, 2},
    {17, 3},          {19, 3},          {21, 3},          {23, 3},          {25, 3},
};

}  // namespace

BarPitch PitchOf(int zoomLevel)
{
    return kPitchTable[std::clamp(zoomLevel, 0, kMaxZoomLevel)];
}

uint32_t FirstVisibleBar(int32_t firstBar, uint32_t barTimeCount, int32_t areaWidth, int zoomLevel)
{
    if (firstBar != -1)
        return firstBar < 0 ? 0 : uint32_t(firstBar);
    // With 500 bars, width 610 and level 16, 567.3 / 6 gives 94 bars, so the first is 406.
    // VisibleBarCount has room for 101 but returns the 94 that exist.
    const double n = std::trunc(std::max(areaWidth, 0) * 0.93 / PitchOf(zoomLevel).Pitch());
    return n < barTimeCount ? barTimeCount - uint32_t(n) : 0;
}

uint32_t VisibleBarCount(int32_t firstBar, uint32_t barTimeCount, int32_t areaWidth, int zoomLevel)
{
    const uint32_t first = FirstVisibleBar(firstBar, barTimeCount, areaWidth, zoomLevel);
    const uint32_t fit = uint32_t(std::trunc(std::max(areaWidth, 0) / PitchOf(zoomLevel).Pitch()));
    // A set firstBar is not limited to the bar count, so this test keeps the unsigned subtraction
    // below from wrapping.
    if (first >= barTimeCount)
        return 0;
    return uint64_t(barTimeCount) < uint64_t(first) + fit ? barTimeCount - first : fit;
}

uint32_t ClampPaneCount(uint32_t stored)
{
    return stored >= 1 && stored <= uint32_t(kMaxPanes) ? stored : 1;
}

void DefaultShares(uint32_t count, const float* stored, double* shares)
{
    // Row count - 1 lists all shares but the last: three panes get 0.6 and 0.16, leaving 0.24.
    static constexpr double kDefaults[kMaxPanes][kMaxPanes - 1] = {
        {}, {0.7}, {0.6, 0.16}, {0.52, 0.16, 0.16}, {0.44, 0.14, 0.14, 0.14}, {0.4, 0.12, 0.12, 0.12, 0.12},
    };
    count = ClampPaneCount(count);
    bool useStored = stored && stored[0] != 0;
    double sum = 0;
    // The negated comparison also rejects NaN, which fails both tests.
    for (uint32_t i = 0; useStored && i + 1 < count; ++i) {
        // A stored share that is not a fraction, or shares that leave nothing for the last pane,
        // are not usable: the defaults stand.
        if (!(stored[i] > 0 && stored[i] < 1))
            useStored = false;
        sum += stored[i];
    }
    if (useStored && !(sum < 1))
        useStored = false;
    double used = 0;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        shares[i] = useStored ? double(stored[i]) : kDefaults[count - 1][i];
        used += shares[i];
    }
    shares[count - 1] = 1 - used;
    // Unused entries are cleared up to kMaxPanes, so the caller's array must hold that many
    // whatever the count.
    for (uint32_t i = count; i < uint32_t(kMaxPanes); ++i)
        shares[i] = 0;
}

void LayPanes(uint32_t count, const double* shares, int32_t clientHeight, int32_t* tops, int32_t* bottoms)
{
    count = ClampPaneCount(count);
    int32_t y = kTitleStrip;
    const int32_t room = clientHeight - kTitleStrip - kTimeAxisStrip;
    for (uint32_t i = 0; i < count; ++i) {
        tops[i] = y;
        // Each pane starts where the previous one ends. Height 335 with shares 0.7 and 0.3 leaves
        // 301 pixels, giving rows 18 to 228 and 228 to 319; the last pane takes up the truncated
        // fractions.
        if (i + 1 < count)
            y = int32_t(std::trunc(room * shares[i] + y));
        else
            y = clientHeight - kTimeAxisStrip;
        bottoms[i] = y;
    }
}

}  // namespace chartgeo
