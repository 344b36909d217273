// Axis steps, decimals and price formats; bar geometry, the visible range and pane layout; the
// snapshot-request gate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chart/chart_geometry.h"
#include "chart/snapshot_gate.h"
#include "core/packed_time.h"
#include "formula/chart_numbers.h"
#include "formula/index_scale.h"

TEST(ChartNumbers, AxisStepTable)
{
    struct Case {
        double x;
        double step;
        int32_t decimals;
    };
    const Case cases[] = {
        {0.37, 0.05, 2}, {15, 3, 0}, {7.2, 1, 0}, {1.0, 0.2, 1}, {2.0, 0.3, 1}, {4.9, 0.5, 1},
        {0.0004, 0.00005, 5}, {1234, 200, 0}, {0.00003, 0.000005, 5},
    };
    for (const Case& c : cases) {
        double step = 0;
        int32_t decimals = -1;
        AxisStep(c.x, step, decimals);
        EXPECT_NEAR(step, c.step, c.step * 1e-9) << c.x;
        EXPECT_EQ(decimals, c.decimals) << c.x;
    }
    // Outside its domain it ends with a usable answer.
    for (const double bad : {0.0, -3.0, double(NAN), double(INFINITY)}) {
        double step = 0;
        int32_t decimals = 9;
        AxisStep(bad, step, decimals);
        EXPECT_EQ(step, 1.0);
        EXPECT_EQ(decimals, 0);
    }
}

TEST(ChartNumbers, CountDecimalsAndPriceFormats)
{
    const std::pair<double, int32_t> cases[] = {{2.5, 1},     {0.125, 3},  {3.1415926, 5},         {7, 0},
                                                {1200, -2},  {0.00000005, 0}, {200000000, -8}, {-30000, -4}, {0.3, 1}, {2.675, 3}, {1e-6, 5}};
    for (const auto& [v, k] : cases)
        EXPECT_EQ(CountDecimals(v), k) << v;
    char text[32];
    // The decimals byte of an instrument record is limited to 0..8 before the format is built.
    const std::tuple<double, int, const char*> formats[] = {
        {3795.234, 2, "3795.23"}, {12.5, 0, "12"}, {1.0, 200, "1.00000000"}, {1.5, -3, "2"}};
    for (const auto& [v, d, want] : formats) {
        FormatPrice(text, sizeof text, v, d);
        EXPECT_STREQ(text, want) << d;
    }
    char tiny[4];
    EXPECT_EQ(FormatPrice(tiny, sizeof tiny, 123456.0, 2), 3);
    EXPECT_STREQ(tiny, "123");
    // Axis labels: ten-thousands and hundred-millions.
    FormatAxisValue(text, sizeof text, 30000, 0);
    EXPECT_STREQ(text, "3万");
    FormatAxisValue(text, sizeof text, 200000000, 0);
    EXPECT_STREQ(text, "2亿");
    FormatAxisValue(text, sizeof text, 3700, 0);
    EXPECT_STREQ(text, "3700");
}

TEST(ChartNumbers, PointNearSegment)
{
    const ChartPoint a {0, 0};
    const ChartPoint b {10, 10};
    EXPECT_TRUE(PointNearSegment({5, 7}, a, b));
    EXPECT_TRUE(PointNearSegment({5, 9}, a, b));
    EXPECT_FALSE(PointNearSegment({5, 10}, a, b));
    EXPECT_FALSE(PointNearSegment({11, 11}, a, b));
    EXPECT_TRUE(PointNearSegment({2, 5}, {0, 0}, {0, 10}));
    EXPECT_FALSE(PointNearSegment({0, 11}, {0, 0}, {0, 10}));
}

TEST(ChartNumbers, DayStepsAcrossMonthAndYearEnds)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {PackDateTime(2008, 2, 28), PackDateTime(2008, 2, 29)},
        {PackDateTime(2007, 2, 28), PackDateTime(2007, 3, 1)},
        {PackDateTime(1900, 2, 28), PackDateTime(1900, 3, 1)},
        {PackDateTime(2000, 2, 29), PackDateTime(2000, 3, 1)},
        {PackDateTime(2026, 4, 30, 9, 30), PackDateTime(2026, 5, 1, 9, 30)},
        {PackDateTime(2009, 12, 31, 23, 59), PackDateTime(2010, 1, 1, 23, 59)},
        {PackDateTime(2009, 13, 1), PackDateTime(2009, 13, 1)},
        {PackDateTime(2009, 5, 0), PackDateTime(2009, 5, 0)},
    };
    for (auto [from, want] : cases) {
        uint32_t t = from;
        StepPackedDateTime(t);
        EXPECT_EQ(t, want) << std::hex << from;
    }
}

TEST(ChartGeometry, VisibleRangeFollowsTheNewestBars)
{
    // 600 positions, 400 pixels, zoom 16 (6 pixels a bar): 62 newest bars fill 93 %.
    EXPECT_EQ(chartgeo::FirstVisibleBar(-1, 600, 400, 16), 538u);
    EXPECT_EQ(chartgeo::VisibleBarCount(-1, 600, 400, 16), 62u);
    // Scrolled to 590: ten positions left to show.
    EXPECT_EQ(chartgeo::FirstVisibleBar(590, 600, 400, 16), 590u);
    EXPECT_EQ(chartgeo::VisibleBarCount(590, 600, 400, 16), 10u);
    // Fewer bars than positions: all shown from the left edge.
    EXPECT_EQ(chartgeo::FirstVisibleBar(-1, 20, 400, 16), 0u);
    EXPECT_EQ(chartgeo::VisibleBarCount(-1, 20, 400, 16), 20u);
    EXPECT_EQ(chartgeo::VisibleBarCount(-1, 0, 400, 16), 0u);
    // While following, the newest bar stays at the same place at every zoom level: its right
    // edge inside the area, in its last 7 % (plus one pitch).
    double lastPitch = 0;
    for (int level = 0; level <= chartgeo::kMaxZoomLevel; ++level) {
        const chartgeo::BarPitch p = chartgeo::PitchOf(level);
        EXPECT_GT(p.Pitch(), lastPitch) << level;
        lastPitch = p.Pitch();
        for (const uint32_t bars : {100u, 5000u}) {
            const uint32_t first = chartgeo::FirstVisibleBar(-1, bars, 1000, level);
            const uint32_t n = chartgeo::VisibleBarCount(-1, bars, 1000, level);
            EXPECT_EQ(first + n, bars) << level;
            const double right = (bars - first) * p.Pitch();
            if (first > 0) {
                EXPECT_LE(right, 1000 * 0.93 + 1e-9) << level;
                EXPECT_GT(right, 1000 * 0.93 - p.Pitch()) << level;
            }
        }
    }
    EXPECT_EQ(chartgeo::PitchOf(40).body, chartgeo::PitchOf(28).body);
    EXPECT_EQ(chartgeo::PitchOf(-1).body, chartgeo::PitchOf(0).body);
}

TEST(ChartGeometry, BarPositionsByHand)
{
    IndexPane pane;
    pane.rect[0] = 61;
    pane.firstBar = 10;
    struct Case {
        int level;
        uint32_t bar;
        int32_t left;
        int32_t right;
        int32_t centre;
    };
    // left = 61 + trunc(pitch * n + gap), right = left + trunc(body), centre = 61 + trunc(pitch * n + gap + body / 2)
    const Case cases[] = {
        {16, 10, 62, 67, 64},  // body 5, gap 1
        {16, 13, 80, 85, 82},
        {28, 12, 120, 145, 132},  // body 25, gap 3: 56 + 3 = 59 -> 120
        {8, 15, 66, 67, 66},      // body 1, gap 0
        {0, 15, 63, 63, 63},      // body 0.5: 2.5 -> 63, trunc(0.5) = 0, centre 61 + trunc(2.75)
        {13, 11, 64, 66, 65},     // 2.666666667 + 0.5 = 3.166..; 2.166666667 / 2 = 1.083
    };
    for (const Case& c : cases) {
        const chartgeo::BarPitch p = chartgeo::PitchOf(c.level);
        pane.barWidth = p.body;
        pane.barGap = p.gap;
        const BarColumns cols = BarColumnsOf(pane, c.bar);
        EXPECT_EQ(cols.left, c.left) << c.level << " " << c.bar;
        EXPECT_EQ(cols.right, c.right) << c.level << " " << c.bar;
        EXPECT_EQ(cols.centre, c.centre) << c.level << " " << c.bar;
    }
}

TEST(ChartGeometry, PaneCountsSharesAndLayout)
{
    // A pane count read from a page is limited to 1..6.
    for (const auto& [stored, want] : {std::pair {0u, 1u}, {1u, 1u}, {6u, 6u}, {7u, 1u}, {4000000000u, 1u}})
        EXPECT_EQ(chartgeo::ClampPaneCount(stored), want) << stored;
    double shares[6];
    chartgeo::DefaultShares(3, nullptr, shares);
    EXPECT_DOUBLE_EQ(shares[0], 0.6);
    EXPECT_DOUBLE_EQ(shares[1], 0.16);
    EXPECT_NEAR(shares[2], 0.24, 1e-12);
    const float stored[5] = {0.5f, 0.2f, 0, 0, 0};
    chartgeo::DefaultShares(3, stored, shares);
    EXPECT_NEAR(shares[2], 0.3, 1e-6);
    const float zeroFirst[5] = {0, 0.3f, 0, 0, 0};
    chartgeo::DefaultShares(3, zeroFirst, shares);
    EXPECT_DOUBLE_EQ(shares[0], 0.6);
    // Stored shares that leave nothing for the last pane are not used.
    const float tooMuch[5] = {0.9f, 0.5f, 0, 0, 0};
    chartgeo::DefaultShares(3, tooMuch, shares);
    EXPECT_DOUBLE_EQ(shares[0], 0.6);
    chartgeo::DefaultShares(0, nullptr, shares);
    EXPECT_DOUBLE_EQ(shares[0], 1.0);

    const double layout[3] = {0.6, 0.16, 0.24};
    int32_t tops[6];
    int32_t bottoms[6];
    chartgeo::LayPanes(3, layout, 434, tops, bottoms);
    EXPECT_EQ(tops[0], 18);
    EXPECT_EQ(tops[1], 258);
    EXPECT_EQ(tops[2], 322);
    EXPECT_EQ(bottoms[2], 418);
}

TEST(SnapshotGate, OneOutstandingRequest)
{
    TSnapshotGate gate;
    EXPECT_TRUE(gate.TryOpen(1000));
    for (uint32_t t = 1001; t < 1100; ++t)
        EXPECT_FALSE(gate.TryOpen(t));  // quotes while the request is out send nothing
    gate.Answered();
    EXPECT_TRUE(gate.TryOpen(1200));
    // An answer that never comes does not stop the requests for good.
    EXPECT_FALSE(gate.TryOpen(1200 + TSnapshotGate::kTimeoutMs - 1));
    EXPECT_TRUE(gate.TryOpen(1200 + TSnapshotGate::kTimeoutMs));
    // Across the wrap of the tick count.
    TSnapshotGate wrap;
    EXPECT_TRUE(wrap.TryOpen(0xFFFFFF00u));
    EXPECT_FALSE(wrap.TryOpen(0x00000010u));
}
