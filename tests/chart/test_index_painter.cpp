// Candles, extreme-price labels and sticks as the painter writes them into the back buffer.
#include <gtest/gtest.h>

#include "chart/chart_surface.h"
#include "chart/index_fixture.h"
#include "formula/index_painter.h"
#include "platform/test_app.h"
#include "views/view_colors.h"

using chart_test::DayBar;
using chart_test::IndexFixture;

namespace {

struct Painted {
    TChartSurface surface;
    COLORREF scheme[64] {};
    IndexPaintStyle style;

    Painted(int w, int h, int kLineMode)
    {
        TestAppEnvironment::Get();
        for (int i = 0; i < 64; ++i)
            scheme[i] = views::ThemeColor(i + 1);
        style = IndexPaintStyle {scheme, kLineMode, false};
        surface.Resize(w, h);
        surface.Begin();
        surface.FillRect(0, 0, w, h, scheme[0]);
        surface.End();
    }
    QRgb At(int x, int y) const { return surface.Image().pixel(x, y); }
    QRgb Colour(int number) const { return TChartSurface::ToColor(style.Color(number)).rgb(); }
    void Draw(const CVmIndex& index, const IndexPane& pane, double low, double high, bool inverted = false)
    {
        surface.Begin();
        VmIndexDraw(index, surface, pane, low, high, inverted, true, false, style);
        surface.End();
    }
};

}  // namespace

TEST(IndexPainter, RisingCandleHollowFallingFilledWithExtremeLabels)
{
    IndexFixture f;
    f.bars = {DayBar(0, 1000, 1100, 900, 1050), DayBar(1, 1050, 1100, 950, 1000)};
    const CVmIndex& k = f.Make("C,KSTICK;", 2, "K");
    // Pane 0..217, plot 200 rows for 8..12: 50 rows a unit; zoom 20 (body 9, gap 2).
    const IndexPane pane = f.Pane(0, 0, 200, 217, 9, 2);
    Painted p(200, 217, 1);
    p.Draw(k, pane, 8, 12);
    const QRgb back = p.At(150, 200);
    const QRgb up = p.Colour(3);
    const QRgb down = p.Colour(2);
    ASSERT_NE(up, down);
    // Bar 0 (rising): columns 2..10, body rows 92 (close 10.50) to 117 (open 10.00), outlined.
    EXPECT_EQ(p.At(2, 105), up);
    EXPECT_EQ(p.At(10, 105), up);
    EXPECT_EQ(p.At(5, 92), up);
    EXPECT_EQ(p.At(5, 117), up);
    EXPECT_EQ(p.At(5, 105), back);
    EXPECT_EQ(p.At(6, 80), up);    // upper wick to the high (row 67)
    EXPECT_EQ(p.At(6, 140), up);   // lower wick to the low (row 167)
    EXPECT_EQ(p.At(5, 140), back);
    EXPECT_EQ(p.At(11, 105), back);  // the body's right edge is exclusive
    // Bar 1 (falling): columns 13..21 filled.
    EXPECT_EQ(p.At(14, 105), down);
    EXPECT_EQ(p.At(20, 100), down);
    // The high is shared by both bars: only the first gets the label; near the left edge it goes
    // to the right of the bar: arrow head at xc + 1, shaft from xc + 4 to xc + 11 (xc = 6).
    const QRgb arrow = p.Colour(13);
    EXPECT_EQ(p.At(7, 67), arrow);
    EXPECT_EQ(p.At(9, 65), arrow);
    EXPECT_EQ(p.At(12, 67), arrow);
    EXPECT_NE(p.At(5, 67), arrow);
    // The low (bar 0 at row 167) also right of it.
    EXPECT_EQ(p.At(7, 167), arrow);
    EXPECT_EQ(p.At(14, 167), arrow);
    // Label text beside the arrows, in the label colour.
    int text = 0;
    for (int y = 55; y < 80; ++y)
        for (int x = 19; x < 80; ++x)
            text += p.At(x, y) == p.Colour(43);
    EXPECT_GT(text, 5);

    // KLineMode 0 fills the rising body too.
    Painted filled(200, 217, 0);
    filled.Draw(k, pane, 8, 12);
    EXPECT_EQ(filled.At(5, 105), up);
}

TEST(IndexPainter, LabelsLeftOfBarsWithRoomAndEdgesClipped)
{
    IndexFixture f;
    for (uint32_t i = 0; i < 30; ++i)
        f.bars.push_back(DayBar(i, 1000, i == 25 ? 1200 : 1100, i == 28 ? 800 : 900, 1010));
    const CVmIndex& k = f.Make("C,KSTICK;", 2, "K");
    const IndexPane pane = f.Pane(0, 0, 200, 217, 5, 1);
    Painted p(200, 217, 0);
    // Bar 25: centre 0 + trunc(6 * 25 + 1 + 2.5) = 153; the label fits on the left.
    p.Draw(k, pane, 8, 12);
    const int y = 217 - int((12.0 - 8) * 50);
    EXPECT_EQ(p.At(152, y), p.Colour(13));
    EXPECT_EQ(p.At(145, y), p.Colour(13));
    EXPECT_NE(p.At(154, y), p.Colour(13));
    // An inverted pane and a range that puts the extremes on the surface's edges: every write stays
    // inside the buffer (the sanitizer build checks the pixel writes).
    Painted edge(200, 217, 0);
    edge.Draw(k, pane, 8, 12, true);
    edge.Draw(k, pane, 8.0001, 11.9999, false);
    IndexPane wide = pane;
    wide.rect[0] = -40;
    wide.rect[2] = 260;
    edge.Draw(k, wide, 8, 12, true);
    SUCCEED();
}

TEST(IndexPainter, ColourSticksByTheirSign)
{
    IndexFixture f;
    for (uint32_t i = 0; i < 6; ++i)
        f.bars.push_back(DayBar(i, 1000, 1000, 1000, i % 2 ? 1300 : 700));
    const CVmIndex& m = f.Make("M:C-10,COLORSTICK;");
    const IndexPane pane = f.Pane(0, 0, 100, 217, 5, 1);
    Painted p(100, 217, 0);
    p.Draw(m, pane, -5, 5);
    // Row of 0: 217 - 100 = 117. Bar 0 (-3) down in the falling colour, bar 1 (+3) up in the rising one.
    const int x0 = BarColumnsOf(pane, 0).centre;
    const int x1 = BarColumnsOf(pane, 1).centre;
    EXPECT_EQ(p.At(x0, 130), p.Colour(2));
    EXPECT_EQ(p.At(x0, 100), p.At(60, 10));
    EXPECT_EQ(p.At(x1, 100), p.Colour(3));
    EXPECT_EQ(p.At(x1, 130), p.At(60, 10));
}
