// The curve, level, arrow and caption kinds of drawn lines: their screen points from anchors on a
// hand-made pane, a hit and a miss beside each edge, what they paint, and their editing.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "chart/line_pane_fixture.h"
#include "chart/lines/curve_lines.h"
#include "chart/lines/figure_lines.h"
#include "chart/lines/level_lines.h"
#include "chart/lines/line_store.h"
#include "chart/lines/text_line.h"
#include "platform/test_app.h"

using chart_test::LinePane;

namespace {

struct HitCase {
    const char* what;
    int kind;
    int b0;
    float p0;
    int b1;
    float p1;
    std::vector<std::pair<int, int>> hits;    // on the figure
    std::vector<std::pair<int, int>> misses;  // beside it
};

void ExpectHits(LinePane& pane, const HitCase& c)
{
    auto line = pane.Line(c.kind, c.b0, c.p0, c.b1, c.p1);
    for (const auto& [x, y] : c.hits)
        EXPECT_EQ(line->HitTest(x, y), TLine::kBody) << c.what << " at " << x << "," << y;
    for (const auto& [x, y] : c.misses)
        EXPECT_EQ(line->HitTest(x, y), -1) << c.what << " at " << x << "," << y;
}

}  // namespace

TEST(LineCurves, SineWaveAndHalfEllipsesHitAndMiss)
{
    LinePane pane;
    // Anchors at bar 10 (x 63) and bar 20 (x 123); prices 100 (y 200), 160 (y 140), 40 (y 260).
    const HitCase cases[] = {
        // The wave rises from (63, 200) by 60 over a quarter period of 60 pixels: W(93) = 158, and
        // it stays within 60 rows of anchor 0.
        {"sine", 4, 10, 100, 20, 160, {{93, 159}, {33, 242}, {183, 200}}, {{93, 166}, {33, 235}, {300, 261}}},
        // Anchors on one bar: the vertical stroke from y 140 to 260.
        {"sine upright", 4, 10, 100, 10, 160, {{64, 150}, {62, 255}}, {{63, 265}, {67, 150}}},
        // Anchor 1 lower right: the lower half of the circle of radius 60 about (123, 200); the
        // upper half is not there.
        {"arc lower", 7, 10, 100, 20, 40, {{165, 243}, {81, 243}}, {{165, 236}, {165, 157}}},
        // Upper right: the right half about (63, 200) from (63, 260) up to (63, 140).
        {"arc right", 7, 10, 40, 20, 100, {{106, 242}, {106, 157}}, {{20, 242}, {100, 242}}},
        // Lower left: the left half about (123, 200).
        {"arc left", 7, 20, 160, 10, 100, {{81, 158}, {81, 242}}, {{165, 158}, {88, 158}}},
        // Upper left: the upper half about (63, 200).
        {"arc upper", 7, 20, 100, 10, 160, {{21, 157}, {105, 157}}, {{21, 243}, {21, 150}}},
        // Anchors on one row upper right: no ellipse.
        {"arc flat", 7, 10, 100, 20, 100, {}, {{93, 200}, {150, 200}}},
    };
    for (const HitCase& c : cases)
        ExpectHits(pane, c);
}

TEST(LineCurves, PaintOnlyTheirHalfAndInsideThePane)
{
    TestAppEnvironment::Get();
    LinePane pane;
    auto sine = pane.Line(4, 10, 100, 20, 160);
    const auto& wave = static_cast<const DrawSINLINE&>(*sine);
    QImage image = pane.Render(*sine);
    for (int x : {1, 63, 93, 300, 598})
        EXPECT_TRUE(LinePane::Ink(image, x, wave.WaveAt(x))) << "sine at " << x;
    EXPECT_FALSE(LinePane::Ink(image, 93, 180));
    // A wave taller than the pane is cut where it leaves it, not wrapped or smeared along the edge.
    auto tall = pane.Line(4, 50, 100, 60, 290);  // from y 200 up by 190: it dips 90 rows below
    image = pane.Render(*tall);
    const auto& tallWave = static_cast<const DrawSINLINE&>(*tall);
    int below = -1;
    for (int x = 0; x < 600 && below < 0; ++x)
        if (tallWave.WaveAt(x) > 310 && tallWave.WaveAt(x - 1) > 310 && tallWave.WaveAt(x + 1) > 310)
            below = x;
    ASSERT_GE(below, 0);
    for (int y = 0; y < 300; ++y)
        EXPECT_FALSE(LinePane::Ink(image, below, y)) << "column " << below << " row " << y;
    EXPECT_TRUE(LinePane::Ink(image, 303, 200));

    auto arc = pane.Line(7, 10, 100, 20, 40);
    image = pane.Render(*arc);
    EXPECT_TRUE(LinePane::Ink(image, 123, 260));  // the extreme point is anchor 1
    EXPECT_TRUE(LinePane::Ink(image, 64, 210) || LinePane::Ink(image, 64, 211));
    EXPECT_FALSE(LinePane::Ink(image, 123, 140));  // no upper half
}

TEST(LineLevels, GoldenPercentAndComplexLevels)
{
    LinePane pane;
    // Anchor 0 at y 200, anchor 1 at y 140: a run of -60 rows.
    struct Case {
        int kind;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {5, {200, 140, 177, 170, 162, 102, 42}},
        {6, {200, 185, 170, 155, 140}},
        {29, {200, 193, 185, 178, 170, 163, 155, 148, 140, 180, 160}},
    };
    for (const Case& c : cases) {
        auto line = pane.Line(c.kind, 10, 100, 20, 160);
        auto& levels = static_cast<LevelLines&>(*line);
        ASSERT_EQ(levels.LevelCount(), int(c.rows.size())) << c.kind;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(line->points[2 * i].y, c.rows[i]) << c.kind << " level " << i;
            EXPECT_EQ(line->points[2 * i].x, 0);
            EXPECT_EQ(line->points[2 * i + 1].x, 600);
        }
        EXPECT_EQ(line->HitTest(300, c.rows.back() + 2), TLine::kBody) << c.kind;
        EXPECT_EQ(line->HitTest(300, 120), -1) << c.kind;  // between 140 and 102 or above every level
        EXPECT_EQ(line->anchors[1].y, 140);
    }
    // The price of a level is read at its unrounded row: 38.2 % lies at 177.08, price 122.92.
    auto golden = pane.Line(5, 10, 100, 20, 160);
    EXPECT_NEAR(golden->points[4].price, 122.92, 1e-3);
    // The dotted levels carry their label below them at the left and their price at the right;
    // the anchors' solid levels none.
    TestAppEnvironment::Get();
    const QImage image = pane.Render(*golden);
    auto inked = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (LinePane::Ink(image, x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(4, 40, 103, 116));     // "161.8%" under y 102
    EXPECT_TRUE(inked(520, 599, 103, 116));  // its price
    EXPECT_FALSE(inked(4, 40, 201, 216));    // nothing under the 0 % level
    EXPECT_FALSE(inked(100, 400, 201, 299));

    // Downward from y 200 by 60: 261.8 % falls below the pane and alone is not shown.
    auto deep = pane.Line(5, 10, 100, 20, 40);
    auto& deepLevels = static_cast<LevelLines&>(*deep);
    EXPECT_FALSE(deepLevels.LevelShown(6));
    for (int level = 0; level < 6; ++level)
        EXPECT_TRUE(deepLevels.LevelShown(level)) << level;
    // A level on the top edge: drawn for the golden section, not for the percentages.
    auto top5 = pane.Line(5, 10, 100, 20, 300);
    EXPECT_TRUE(static_cast<LevelLines&>(*top5).LevelShown(1));
    auto top6 = pane.Line(6, 10, 100, 20, 300);
    EXPECT_FALSE(static_cast<LevelLines&>(*top6).LevelShown(4));
    auto top29 = pane.Line(29, 10, 100, 20, 300);
    EXPECT_FALSE(static_cast<LevelLines&>(*top29).LevelShown(8));
}

TEST(LineLevels, GoldenSectionMeasuresFromTheSecondPress)
{
    LinePane pane;
    auto line = CreateLine(5);
    line->context = pane.c;
    line->OnPress(64, 260);  // the low, price 40
    line->OnDrag(100, 200);
    EXPECT_EQ(line->OnPress(124, 140), 1);  // the high, price 160
    ASSERT_EQ(line->state, 1);
    EXPECT_FLOAT_EQ(line->anchors[0].price, 160.0f);
    EXPECT_FLOAT_EQ(line->anchors[1].price, 40.0f);
    EXPECT_EQ(line->points[0].y, 140);
    EXPECT_EQ(line->points[4].y, 140 + int(120 * 0.382f));  // 38.2 % back toward the low
}

TEST(LineGlyphs, ArrowBoxesEdgesAndColours)
{
    TestAppEnvironment::Get();
    LinePane pane;
    // Anchor at bar 50 (x 303), price 150 (y 150). Box offsets: left, top, right, bottom
    // (exclusive); each edge is hit just inside and missed just outside, away from the anchor.
    struct Case {
        int kind;
        int box[4];
        std::pair<int, int> tip;  // a corner of the outline
        COLORREF colour;
    };
    const Case cases[] = {
        {16, {-4, -9, 4, 3}, {0, -9}, 0x0000FF}, {17, {-4, -3, 4, 9}, {0, 9}, 0x00FF00},
        {20, {-6, -6, 4, 4}, {4, 4}, 0x00FF00},  {21, {-4, -6, 6, 4}, {-4, 4}, 0x00FF00},
        {22, {-6, -4, 4, 6}, {4, -4}, 0x0000FF}, {23, {-4, -4, 6, 6}, {-4, -4}, 0x0000FF},
    };
    const int x = 303, y = 150;
    for (const Case& c : cases) {
        auto line = pane.Line(c.kind, 50, 150);
        const int l = x + c.box[0], t = y + c.box[1], r = x + c.box[2], b = y + c.box[3];
        // The corners inside answer the anchor's handle, one beyond each edge nothing.
        const std::pair<int, int> inside[] = {{l, t}, {r - 1, t}, {l, b - 1}, {r - 1, b - 1}};
        const std::pair<int, int> outside[] = {{l - 1, t}, {r, t}, {l, t - 1}, {l, b}};
        for (const auto& [px, py] : inside)
            EXPECT_EQ(line->HitTest(px, py), 0) << c.kind << " at " << px << "," << py;
        for (const auto& [px, py] : outside)
            EXPECT_EQ(line->HitTest(px, py), -1) << c.kind << " at " << px << "," << py;
        const QImage image = pane.Render(*line);
        const QRgb tip = image.pixel(x + c.tip.first, y + c.tip.second) & 0xFFFFFF;
        const QRgb want = qRgb(int(c.colour & 0xFF), int(c.colour >> 8 & 0xFF), int(c.colour >> 16 & 0xFF)) & 0xFFFFFF;
        EXPECT_EQ(tip, want) << c.kind;
        // Against the pane's edge the glyph is not drawn.
        auto edge = pane.Line(c.kind, 0, 1);
        const QImage cut = pane.Render(*edge);
        bool any = false;
        for (int py = 280; py < 300; ++py)
            for (int px = 0; px < 12; ++px)
                any = any || LinePane::Ink(cut, px, py);
        EXPECT_FALSE(any) << c.kind;
    }
}

namespace {

bool g_cancel = false;

bool TypeCaption(TLine& line)
{
    if (g_cancel)
        return false;
    CopyField(line.text, sizeof line.text, "Breakout");
    line.fontHeight = -20;
    line.fontStyle = 2;
    return true;
}

}  // namespace

TEST(LineCaption, PlacedThroughThePromptAndHitInItsBox)
{
    TestAppEnvironment::Get();
    LinePane pane;
    // Without a prompt, or with a cancelled one, the press gives no line.
    DrawTEXT::SetCaptionPrompt(nullptr);
    auto line = CreateLine(15);
    line->context = pane.c;
    EXPECT_EQ(line->OnPress(303, 150), 0);
    DrawTEXT::SetCaptionPrompt(&TypeCaption);
    g_cancel = true;
    line = CreateLine(15);
    line->context = pane.c;
    EXPECT_EQ(line->OnPress(303, 150), 0);
    g_cancel = false;
    line = CreateLine(15);
    line->context = pane.c;
    ASSERT_EQ(line->OnPress(305, 150), 1);
    ASSERT_EQ(line->state, 1);
    EXPECT_STREQ(line->text, "Breakout");
    // Measured in its font, italics widened by half the height.
    const QFontMetrics metrics(DrawTEXT::FontOf("Tahoma", -20, 2));
    EXPECT_EQ(line->textWidth, metrics.horizontalAdvance(QStringLiteral("Breakout")) + 10);
    EXPECT_EQ(line->textHeight, metrics.height());
    const int x = line->anchors[0].x, y = line->anchors[0].y;
    // Its box is its anchor's handle; just outside it (where a handle's margin would reach) nothing.
    EXPECT_EQ(line->HitTest(x + line->textWidth - 1, y + line->textHeight - 1), 0);
    EXPECT_EQ(line->HitTest(x - 1, y + 2), -1);
    EXPECT_EQ(line->HitTest(x + line->textWidth, y + 5), -1);
    EXPECT_EQ(line->HitTest(x + 5, y - 1), -1);
    const QImage image = pane.Render(*line);
    bool any = false;
    for (int py = y; py < y + line->textHeight; ++py)
        for (int px = x; px < x + line->textWidth; ++px)
            any = any || LinePane::Ink(image, px, py);
    EXPECT_TRUE(any);
    DrawTEXT::SetCaptionPrompt(nullptr);
}

TEST(LineSteps, AZeroStepIsRefusedNeverWalked)
{
    LinePane pane;
    // Cycle lines and the Gann fan: a second press on the first anchor's bar is refused; the line
    // waits for another bar.
    for (int kind : {9, 11}) {
        auto line = CreateLine(kind);
        line->context = pane.c;
        line->OnPress(64, 200);
        line->OnDrag(65, 150);
        EXPECT_EQ(line->OnPress(65, 150), 1);
        EXPECT_EQ(line->state, 0) << kind;
        EXPECT_EQ(line->current, 1u) << kind;
        line->OnPress(94, 150);
        EXPECT_EQ(line->state, 1) << kind;
        EXPECT_EQ(line->anchors[1].time, pane.times[15]) << kind;
        // An edit that would put anchor 1 on anchor 0's bar is refused; the edit goes on.
        line->current = 1;
        line->OnPress(line->anchors[1].x, line->anchors[1].y);
        ASSERT_EQ(line->state, 2);
        line->OnDrag(63, 150);
        line->OnPress(63, 150);
        EXPECT_EQ(line->state, 2) << kind;
        line->OnDrag(124, 150);
        line->OnPress(124, 150);
        EXPECT_EQ(line->state, 1) << kind;
        EXPECT_EQ(line->anchors[1].time, pane.times[20]) << kind;
    }
    // Stored lines with a step of nothing (from another hand) draw one line and end.
    auto still = pane.Line(11, 10, 100, 10, 120);
    int32_t xs[8];
    EXPECT_EQ(static_cast<CycleLines&>(*still).Columns(xs, 8), 1);
    auto fan = pane.Line(9, 10, 100, 10, 160);
    EXPECT_EQ(fan->HitTest(63, 100), TLine::kBody);
}
