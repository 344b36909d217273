// Value ranges of indicators over the visible bars, the pixel rows, the value axis in its modes.
#include <gtest/gtest.h>

#include <QApplication>

#include "chart/chart_surface.h"
#include "chart/index_fixture.h"
#include "formula/index_painter.h"
#include "platform/test_app.h"
#include "views/view_colors.h"

using chart_test::DayBar;
using chart_test::IndexFixture;

namespace {

IndexPaintStyle Theme()
{
    static COLORREF scheme[64];
    for (int i = 0; i < 64; ++i)
        scheme[i] = views::ThemeColor(i + 1);
    return IndexPaintStyle {scheme, 0, false};
}

}  // namespace

TEST(IndexScale, RangesOfLinesSticksAndCandles)
{
    IndexFixture f;
    for (uint32_t i = 0; i < 10; ++i)
        f.bars.push_back(DayBar(i, 1000 + i, 1100 + i, 900 + i, 1050 + i, 100.0f + float(i)));
    const IndexPane pane = f.Pane(0, 0, 200, 217);
    double low = -1;
    double high = -1;
    // Candles: the highs and lows divided by the price divisor.
    ASSERT_TRUE(VmIndexGetValueRange(f.Make("C,KSTICK;", 2), pane, low, high, false, false));
    EXPECT_DOUBLE_EQ(low, 9.0);
    EXPECT_DOUBLE_EQ(high, 11.09);
    // All values equal: opened upward by 1, by 10^4 for a value with four trailing zeros.
    ASSERT_TRUE(VmIndexGetValueRange(f.Make("A:5;"), pane, low, high, false, false));
    EXPECT_DOUBLE_EQ(low, 5);
    EXPECT_DOUBLE_EQ(high, 6);
    ASSERT_TRUE(VmIndexGetValueRange(f.Make("A:20000;"), pane, low, high, false, false));
    EXPECT_DOUBLE_EQ(low, 20000);
    EXPECT_DOUBLE_EQ(high, 30000);
    // An overlay on the main chart's scale keeps a flat range.
    ASSERT_TRUE(VmIndexGetValueRange(f.Make("A:5;", 1), pane, low, high, false, false));
    EXPECT_DOUBLE_EQ(high, 5);
    // Sticks always take in 0; a reference line widens the range.
    ASSERT_TRUE(VmIndexGetValueRange(f.Make("V:VOL,VOLSTICK;"), pane, low, high, false, false));
    EXPECT_DOUBLE_EQ(low, 0);
    EXPECT_DOUBLE_EQ(high, 109);
    ASSERT_TRUE(VmIndexGetValueRange(f.Make("A:C*4;REFLINE:80;"), pane, low, high, false, false));
    EXPECT_DOUBLE_EQ(high, 80);
    // A line with LINETHICK0 is not taken in; a pane scrolled past the data gives no range.
    EXPECT_FALSE(VmIndexGetValueRange(f.Make("A:C,LINETHICK0;"), pane, low, high, false, false));
    IndexPane past = pane;
    past.firstBar = 20;
    EXPECT_FALSE(VmIndexGetValueRange(f.Make("A:C;"), past, low, high, false, false));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
}

TEST(IndexScale, RowsAndBarLookups)
{
    const int32_t rect[4] = {0, 100, 50, 317};
    EXPECT_EQ(ValueToY(false, rect, 10), 307);
    EXPECT_EQ(ValueToY(true, rect, 10), 127);
    // Offsets far outside the pane saturate instead of overflowing.
    EXPECT_LT(ValueRow(false, rect, 1e300, 0, 1), 0);
    EXPECT_EQ(ValueRow(false, rect, NAN, 0, 1), 317);
    std::vector<BarRecord> bars(3);
    bars[0].time = 10;
    bars[1].time = 20;
    bars[2].time = 30;
    for (const auto& [time, want] : {std::pair {10u, -1}, {25u, 1}, {20u, 1}, {40u, 2}, {5u, -1}, {30u, 2}})
        EXPECT_EQ(FindBarAtOrBefore(bars.data(), 3, time), want) << time;
    EXPECT_EQ(FindBarAtOrBefore(bars.data(), 0, 20), -1);
}

TEST(IndexScale, ValueAxisModes)
{
    TestAppEnvironment::Get();
    IndexFixture f;
    for (uint32_t i = 0; i < 10; ++i)
        f.bars.push_back(DayBar(i, 1000, 1100, 900, 1000));
    const CVmIndex& index = f.Make("A:C;");
    TChartSurface s;
    s.Resize(300, 250);
    const IndexPane pane = f.Pane(61, 0, 300, 240);
    const int32_t axis[4] = {0, 0, 61, 240};
    const IndexPaintStyle style = Theme();
    const QRgb background = s.Image().pixel(30, 30);
    auto axisInk = [&] {
        int n = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 60; ++x)
                n += s.Image().pixel(x, y) != background;
        return n;
    };
    // A percentage axis on a base at or below 0 draws nothing (and ends).
    s.Begin();
    VmIndexDrawValueAxis(index, s, pane, axis, -5, 5, 0, 1, true, false, style);
    VmIndexDrawValueAxis(index, s, pane, axis, -5, 5, -3, 1, true, false, style);
    VmIndexDrawValueAxis(index, s, pane, axis, 5, 5, 5, 0, true, false, style);  // an empty range
    s.End();
    EXPECT_EQ(axisInk(), 0);
    // Value labels are written into the axis strip, dotted rows on odd columns across the pane.
    s.Begin();
    VmIndexDrawValueAxis(index, s, pane, axis, 9, 11, 0, 0, true, false, style);
    s.End();
    EXPECT_GT(axisInk(), 20);
    int dotted = -1;
    for (int y = 20; y < 240 && dotted < 0; ++y)
        if (s.Image().pixel(101, y) != background && s.Image().pixel(100, y) == background &&
            s.Image().pixel(103, y) == s.Image().pixel(101, y))
            dotted = y;
    EXPECT_GE(dotted, 0);
    // Percentage mode around a base of 10: "0%" with labels above and below.
    TChartSurface p;
    p.Resize(300, 250);
    p.Begin();
    VmIndexDrawValueAxis(index, p, pane, axis, 9, 11, 10, 1, true, false, style);
    p.End();
    const int baseRow = ValueRow(false, pane.rect, 10, 9, (240 - 17) / 2.0);
    EXPECT_EQ(p.Image().pixel(101, baseRow), TChartSurface::ToColor(style.Color(29)).rgb());
    int above = 0;
    int below = 0;
    for (int y = 17; y < 240; ++y)
        if (y != baseRow && p.Image().pixel(101, y) == TChartSurface::ToColor(style.Color(12)).rgb())
            (y < baseRow ? above : below)++;
    EXPECT_GT(above, 0);
    EXPECT_EQ(above, below);
}

TEST(IndexScale, DottedRowsStayInsideTheSurface)
{
    TestAppEnvironment::Get();
    TChartSurface s;
    s.Resize(20, 10);
    s.Begin();
    s.FillRect(0, 0, 20, 10, 0);
    s.End();
    // Rows and columns beyond every edge are skipped (ASan would see a write outside the image).
    for (const int y : {-1, 10, 1000, -1000})
        DrawDottedRow(s, -50, 100, y, 0xFFFFFF);
    DrawDottedRow(s, -50, 100, 9, 0x0000FF);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(s.Image().pixel(x, 9), x % 2 ? 0xFFFF0000u : 0xFF000000u) << x;
    EXPECT_EQ(s.Image().pixel(0, 8), 0xFF000000u);
    for (int x = -3; x < 25; ++x)
        s.SetPixel(x, 20, 0xFFFFFF);
    s.SetPixel(20, 0, 0xFFFFFF);  // one past a row's end does not wrap into the next row
    EXPECT_EQ(s.Image().pixel(0, 1), 0xFF000000u);
}
