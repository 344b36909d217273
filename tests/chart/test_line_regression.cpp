// The regression band and channel against a least-squares fit worked out here from the closes.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "chart/line_pane_fixture.h"
#include "chart/lines/regression_lines.h"

using chart_test::LinePane;

namespace {

// Least squares of h over d by deviations from the means (not the sums the chart uses).
std::pair<double, double> Fit(const std::vector<std::pair<double, double>>& points)
{
    double md = 0, mh = 0;
    for (const auto& [d, h] : points)
        md += d, mh += h;
    md /= double(points.size());
    mh /= double(points.size());
    double sdh = 0, sdd = 0;
    for (const auto& [d, h] : points) {
        sdh += (d - md) * (h - mh);
        sdd += (d - md) * (d - md);
    }
    const double k = sdh / sdd;
    return {k, mh - k * md};
}

const RegressionLines& Regression(const std::unique_ptr<TLine>& line) { return static_cast<const RegressionLines&>(*line); }

}  // namespace

TEST(LineRegression, BandFitsTheClosesAfterTheFirstBar)
{
    LinePane pane;
    // Bars 10-14; the fit runs over bars 11-14 (d = 1 ... 4). Bar 10's own far-off prices take no
    // part. One pixel a price unit, so the heights are the closes.
    pane.SetBar(10, 290, 295, 280);
    const double closes[] = {110, 130, 120, 150};
    const double highs[] = {115, 140, 125, 152};
    const double lows[] = {105, 125, 100, 145};
    std::vector<std::pair<double, double>> points;
    for (int d = 1; d <= 4; ++d) {
        pane.SetBar(10 + d, closes[d - 1], highs[d - 1], lows[d - 1]);
        points.push_back({double(d), closes[d - 1]});
    }
    const auto [k, c] = Fit(points);
    ASSERT_NEAR(k, 11.0, 1e-12);
    ASSERT_NEAR(c, 100.0, 1e-12);
    auto band = pane.Line(13, 10, 50, 14, 250);
    const auto& fit = Regression(band).LastFit();
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.slope, k, 1e-12);
    EXPECT_NEAR(fit.intercept, c, 1e-12);
    // Middle line from bar 10's centre (x 63) at 300 - c to bar 14's (x 87) at 300 - (4k + c).
    const std::pair<int, int> want[] = {
        // Upper: through the highest high 152 at d = 4: intercept c + 152 - (c + 4k) = 108.
        {63, 300 - 108}, {87, 300 - (44 + 108)},
        // Lower: through the lowest low 100 at d = 3: intercept 100 - 3k = 67.
        {63, 300 - 67}, {87, 300 - (44 + 67)},
        {63, 300 - 100}, {87, 300 - 144},
    };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(std::make_pair(band->points[i].x, band->points[i].y), want[i]) << "point " << i;
    // The handles sit on the middle line's ends; the stored prices stay those of the presses.
    EXPECT_EQ(band->anchors[0].y, 200);
    EXPECT_EQ(band->anchors[1].y, 156);
    EXPECT_FLOAT_EQ(band->anchors[0].price, 50.0f);
    EXPECT_FLOAT_EQ(band->anchors[1].price, 250.0f);
    // Hits on each of the three lines, misses between them.
    EXPECT_EQ(band->HitTest(75, 178), TLine::kBody);  // middle at x 75: 200 - 22
    EXPECT_EQ(band->HitTest(75, 170), TLine::kBody);  // upper: 192 - 22
    EXPECT_EQ(band->HitTest(75, 211), TLine::kBody);  // lower: 233 - 22
    EXPECT_EQ(band->HitTest(75, 190), -1);
    EXPECT_EQ(band->HitTest(75, 160), -1);
    EXPECT_EQ(band->HitTest(100, 140), -1);  // past the stretch: the band ends at bar 14

    // A bar the search does not find is left out of the fit, not read as a price of nothing.
    pane.bars.erase(pane.bars.begin() + 12);
    pane.c.barCount = uint32_t(pane.bars.size());
    auto gap = pane.Line(13, 10, 50, 14, 250);
    const auto [k2, c2] = Fit({{1, 110}, {3, 120}, {4, 150}});
    ASSERT_TRUE(Regression(gap).LastFit().valid);
    EXPECT_NEAR(Regression(gap).LastFit().slope, k2, 1e-12);
    EXPECT_NEAR(Regression(gap).LastFit().intercept, c2, 1e-12);
}

TEST(LineRegression, ChannelContinuesToTheRightEdge)
{
    LinePane pane;
    // Every bar closes at 150: a level middle line; highs up to 170 and lows down to 120.
    pane.SetBar(22, 150, 170, 140);
    pane.SetBar(25, 150, 160, 120);
    auto channel = pane.Line(14, 20, 150, 30, 150);
    ASSERT_TRUE(Regression(channel).LastFit().valid);
    EXPECT_NEAR(Regression(channel).LastFit().slope, 0.0, 1e-12);
    const int left = 6 * 20 + 3, right = 6 * 30 + 3;
    EXPECT_EQ(std::make_pair(channel->points[4].x, channel->points[4].y), std::make_pair(left, 150));
    EXPECT_EQ(std::make_pair(channel->points[5].x, channel->points[5].y), std::make_pair(right, 150));
    EXPECT_EQ(channel->points[0].y, 130);
    EXPECT_EQ(channel->points[2].y, 180);
    // Points 6, 7, 8: the upper, middle and lower lines at the right edge.
    const std::pair<int, int> edge[] = {{600, 130}, {600, 150}, {600, 180}};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::make_pair(channel->points[6 + i].x, channel->points[6 + i].y), edge[i]) << i;
    EXPECT_EQ(channel->HitTest(500, 131), TLine::kBody);  // the continuation is hit
    EXPECT_EQ(channel->HitTest(500, 140), -1);

    // A rising channel leaves through the top: its edge point moves along the line onto it.
    for (int i = 40; i <= 50; ++i)
        pane.SetBar(i, 100 + 10 * (i - 40), 100 + 10 * (i - 40), 100 + 10 * (i - 40));
    auto rising = pane.Line(14, 40, 100, 50, 200);
    // Ten pixels up a bar of six pixels from (243, 200): the top is reached at x 243 + 120.
    EXPECT_EQ(rising->points[7].y, 0);
    EXPECT_NEAR(rising->points[7].x, 363, 1);
}

TEST(LineRegression, NothingForAStretchOfOneBarOrBackward)
{
    LinePane pane;
    for (const auto& [b0, b1] : {std::pair {10, 10}, std::pair {20, 10}, std::pair {10, 11}}) {
        auto band = pane.Line(13, b0, 100, b1, 120);
        EXPECT_FALSE(Regression(band).LastFit().valid) << b0 << "-" << b1;
        EXPECT_EQ(band->HitTest((band->anchors[0].x + band->anchors[1].x) / 2 + 1, 150), -1);
        EXPECT_EQ(band->HitTest(band->anchors[0].x, band->anchors[0].y), 0);  // the handles stay
    }
    // Anchor 1 beyond the visible bars: the fit ends at the last visible one.
    pane.c.visibleBars = 50;
    auto wide = pane.Line(13, 40, 100, 99, 120);
    ASSERT_TRUE(Regression(wide).LastFit().valid);
    EXPECT_EQ(Regression(wide).LastFit().lastBar, 49);
}
