// Drawn lines: anchors to the screen and back on a hand-made pane, the figures of the straight
// kinds with a hit and a miss beside each, and the line store linerec.dat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/lines/figure_lines.h"
#include "chart/lines/line_point.h"
#include "chart/lines/line_store.h"
#include "chart/lines/tline.h"
#include "core/packed_time.h"
#include "platform/files.h"
#include "platform/temp_folder.h"

namespace {

// 100 day bars on a 600 x 300 pane: 6 pixels a bar (centre of bar i at 6 i + 3), one pixel a
// price unit from 0 at the bottom (y = 300) to 300 at the top (y = 0).
struct Pane {
    Pane()
    {
        uint32_t t = PackDateTime(2025, 1, 1);
        for (int i = 0; i < 100; ++i) {
            times.push_back(t);
            StepPackedDateTime(t);
        }
        c.barTimes = times.data();
        c.barTimeCount = uint32_t(times.size());
        c.firstBar = 0;
        c.visibleBars = 100;
        c.paneRect[0] = 0, c.paneRect[1] = 0, c.paneRect[2] = 600, c.paneRect[3] = 300;
        c.priceLow = 0;
        c.priceHigh = 300;
        c.barWidth = 5;
        c.barGap = 1;
    }
    // A finished line of kind with anchors at the centres of bars b0, b1 and prices p0, p1.
    std::unique_ptr<TLine> Line(int kind, int b0, float p0, int b1 = 0, float p1 = 0)
    {
        auto line = CreateLine(kind);
        line->context = c;
        line->anchors[0] = {-1, -1, times[size_t(b0)], p0, 1};
        line->anchors[1] = {-1, -1, times[size_t(b1)], p1, 1};
        line->state = 1;
        line->Recalc();
        return line;
    }
    std::vector<uint32_t> times;
    CLineContext c;
};

}  // namespace

TEST(LineGeometry, AnchorsToTheScreenAndBack)
{
    Pane pane;
    LinePoint a {-1, -1, pane.times[10], 100.0f, 1};
    ASSERT_TRUE(AnchorToScreen(a, pane.c));
    EXPECT_EQ(a.x, 63);
    EXPECT_EQ(a.y, 200);
    // A time between two bars stands for the bar before; one after every bar for the last bar.
    a.time = pane.times[10] + 1;
    AnchorToScreen(a, pane.c);
    EXPECT_EQ(a.x, 63);
    a.time = pane.times[99] + (1u << 11);
    AnchorToScreen(a, pane.c);
    EXPECT_EQ(a.x, 6 * 99 + 3);
    // Back: the bar under x, the price at y; right of the visible bars the last one, left of the
    // pane the first (with clampX), none without it.
    LinePoint s {64, 150};
    ASSERT_TRUE(ScreenToAnchor(s, pane.c, false));
    EXPECT_EQ(s.time, pane.times[10]);
    EXPECT_FLOAT_EQ(s.price, 150.0f);
    pane.c.visibleBars = 50;
    s.x = 400;
    EXPECT_FALSE(ScreenToAnchor(s, pane.c, false));
    ASSERT_TRUE(ScreenToAnchor(s, pane.c, true));
    EXPECT_EQ(s.time, pane.times[49]);
    s.x = -20;
    ASSERT_TRUE(ScreenToAnchor(s, pane.c, true));
    EXPECT_EQ(s.time, pane.times[0]);
    // On a line: the price is read off the drawn line at the snapped bar's centre (x 63), not at
    // the press (x 65): the line from (3, 300) rising one pixel a pixel.
    LinePoint other {3, 300};
    LinePoint on {65, 238};
    ASSERT_TRUE(ScreenToAnchorOnLine(on, pane.c, other));
    EXPECT_EQ(on.time, pane.times[10]);
    EXPECT_FLOAT_EQ(on.price, 60.0f);
    // No bars: nothing converts.
    pane.c.barTimeCount = 0;
    EXPECT_FALSE(AnchorToScreen(a, pane.c));
    EXPECT_FALSE(ScreenToAnchor(s, pane.c, true));
}

TEST(LineGeometry, StraightKindsPointsHitsAndMisses)
{
    struct Case {
        const char* what;
        int kind;
        int b0;
        float p0;
        int b1;
        float p1;
        std::vector<std::pair<int, int>> points;  // expected screen points
        std::pair<int, int> hit;
        std::pair<int, int> miss;
    };
    const Case cases[] = {
        {"level line spans the width", 1, 10, 100, 20, 100, {{0, 200}, {600, 200}}, {500, 201}, {500, 205}},
        {"upright line spans the height", 1, 10, 100, 10, 200, {{63, 0}, {63, 300}}, {64, 20}, {68, 20}},
        // From (63, 200) to (123, 140): one pixel up a pixel right; it leaves at the top at x 263
        // and at the bottom (left of the pane edge) at x = -37 -> the left edge at y 263.
        {"sloped line ends on the edges", 1, 10, 100, 20, 160, {{0, 263}, {263, 0}}, {163, 100}, {163, 106}},
        {"segment between its anchors", 2, 10, 100, 20, 160, {{63, 200}, {123, 140}}, {93, 170}, {153, 110}},
        // The line through the anchors (y = 263 - x), its copies through (x1, y0) (y = 323 - x, leaving
        // at the bottom) and through (x0, y1) (y = 203 - x).
        {"parallel lines", 3, 10, 100, 20, 160, {{23, 300}, {323, 0}, {0, 203}, {203, 0}, {0, 263}, {263, 0}},
         {80, 123}, {80, 150}},
    };
    Pane pane;
    for (const Case& c : cases) {
        auto line = pane.Line(c.kind, c.b0, c.p0, c.b1, c.p1);
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(line->points[i].x, c.points[i].first) << c.what << " point " << i;
            EXPECT_EQ(line->points[i].y, c.points[i].second) << c.what << " point " << i;
        }
        EXPECT_EQ(line->HitTest(c.hit.first, c.hit.second), TLine::kBody) << c.what;
        EXPECT_EQ(line->HitTest(c.miss.first, c.miss.second), -1) << c.what;
        EXPECT_EQ(line->HitTest(line->anchors[1].x + 2, line->anchors[1].y - 2), 1) << c.what << ": the handle";
    }
    // One-anchor kinds at bar 10 (x 63), price 100 (y 200).
    auto level = pane.Line(24, 10, 100);
    EXPECT_EQ(level->HitTest(590, 202), TLine::kBody);
    EXPECT_EQ(level->HitTest(590, 203), -1);
    auto upright = pane.Line(25, 10, 100);
    EXPECT_EQ(upright->HitTest(65, 290), TLine::kBody);
    EXPECT_EQ(upright->HitTest(66, 290), -1);
    auto up = pane.Line(26, 10, 100);
    EXPECT_EQ(up->HitTest(163, 100), TLine::kBody);
    EXPECT_EQ(up->HitTest(163, 300), -1);
    auto down = pane.Line(27, 10, 100);
    EXPECT_EQ(down->HitTest(113, 250), TLine::kBody);
    EXPECT_EQ(down->HitTest(113, 150), -1);
    // Kinds this build does not draw, and numbers that are no kind, make no line.
    for (int kind : {0, 4, 18, 19, 28, 30})
        EXPECT_EQ(CreateLine(kind), nullptr) << kind;
}

TEST(LineGeometry, RectanglesFansCyclesAndArrows)
{
    Pane pane;
    // Anchors at (63, 200) and (123, 140).
    auto box = pane.Line(8, 10, 100, 20, 160);
    const std::pair<int, int> corners[] = {{63, 200}, {123, 200}, {123, 140}, {63, 140}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::make_pair(box->points[i].x, box->points[i].y), corners[i]) << "corner " << i;
    EXPECT_EQ(box->HitTest(90, 201), TLine::kBody);
    EXPECT_EQ(box->HitTest(90, 170), -1);

    // The Gann fan: ray 4 through anchor 1 leaves at the top at x 263; ray 0 (a fifth of the run)
    // at x 103; ray 5 (a fifth of the rise) at the right edge, y 200 - 12 x 537 / 60.
    auto gann = pane.Line(9, 10, 100, 20, 160);
    EXPECT_EQ(std::make_pair(gann->points[9].x, gann->points[9].y), std::make_pair(263, 0));
    EXPECT_EQ(std::make_pair(gann->points[1].x, gann->points[1].y), std::make_pair(103, 0));
    EXPECT_EQ(std::make_pair(gann->points[11].x, gann->points[11].y), std::make_pair(600, 92));
    EXPECT_EQ(gann->HitTest(163, 100), TLine::kBody);
    EXPECT_EQ(gann->HitTest(163, 250), -1);
    // Speed-resistance: the one-third ray leaves at the right edge.
    auto speed = pane.Line(12, 10, 100, 20, 160);
    EXPECT_EQ(std::make_pair(speed->points[1].x, speed->points[1].y), std::make_pair(600, 21));
    EXPECT_EQ(std::make_pair(speed->points[5].x, speed->points[5].y), std::make_pair(263, 0));
    // Drawn from right to left: nothing but the handles.
    auto backward = pane.Line(9, 20, 160, 10, 100);
    EXPECT_EQ(backward->HitTest(93, 170), -1);
    EXPECT_EQ(backward->HitTest(64, 199), 1);

    // Cycle lines every 5 bars from bar 10: bars 10, 15 ... 95; a step of no bars is one line
    // (and its hit test ends).
    auto cycles = pane.Line(11, 10, 100, 15, 100);
    int32_t xs[64];
    EXPECT_EQ(static_cast<CycleLines&>(*cycles).Columns(xs, 64), 18);
    EXPECT_EQ(xs[17], 6 * 95 + 3);
    auto still = pane.Line(11, 10, 100, 10, 120);
    EXPECT_EQ(static_cast<CycleLines&>(*still).Columns(xs, 64), 1);
    EXPECT_EQ(still->HitTest(64, 40), TLine::kBody);
    EXPECT_EQ(still->HitTest(93, 40), -1);
    // The Fibonacci cycle from bar 10: 0, 1, 2, 3, 5 ... 89 bars on (bar 99), 144 is past the pane.
    auto fibonacci = pane.Line(10, 10, 100);
    EXPECT_EQ(static_cast<CycleLines&>(*fibonacci).Columns(xs, 64), 11);
    EXPECT_EQ(xs[10], 6 * 99 + 3);

    // Arrows at (63, 200): the up arrow is hit up to 9 pixels above, the down arrow 8 below.
    auto up = pane.Line(16, 10, 100);
    EXPECT_EQ(up->HitTest(63, 191), TLine::kBody);
    EXPECT_EQ(up->HitTest(63, 204), -1);
    auto down = pane.Line(17, 10, 100);
    EXPECT_EQ(down->HitTest(63, 208), TLine::kBody);
    EXPECT_EQ(down->HitTest(63, 209), -1);
    EXPECT_EQ(down->HitTest(63, 196), -1);
}

TEST(LineGeometry, CreatingAndMovingByPresses)
{
    Pane pane;
    auto line = CreateLine(1);
    line->context = pane.c;
    EXPECT_EQ(line->OnPress(64, 200), 1);
    EXPECT_EQ(line->state, 0);
    EXPECT_EQ(line->HitTest(63, 200), -1);  // unfinished: not selectable
    line->OnDrag(100, 150);
    EXPECT_EQ(line->anchors[1].mark, 2);
    line->OnPress(124, 140);
    EXPECT_EQ(line->state, 1);
    EXPECT_EQ(line->anchors[0].time, pane.times[10]);
    EXPECT_EQ(line->anchors[1].time, pane.times[20]);
    // Moving the whole line by 12 pixels (two bars) right: both anchors follow.
    line->current = uint32_t(line->HitTest(93, 170));
    ASSERT_EQ(line->current, uint32_t(TLine::kBody));
    line->OnPress(93, 170);
    EXPECT_EQ(line->state, 2);
    line->OnDrag(105, 170);
    line->OnPress(105, 170);
    EXPECT_EQ(line->state, 1);
    EXPECT_EQ(line->anchors[0].time, pane.times[12]);
    EXPECT_EQ(line->anchors[1].time, pane.times[22]);
}

namespace {

LKEEPER Record(const char* market, const char* code, int32_t period, int16_t kind, float price)
{
    LKEEPER r {};
    std::memcpy(r.paneName, "K", 1);
    r.period = period;
    CopyField(r.marketCode, sizeof r.marketCode, market);
    CopyField(r.code, sizeof r.code, code);
    r.kind = kind;
    r.time0 = PackDateTime(2025, 1, 2);
    r.price0 = price;
    r.fontHeight = 15;
    CopyField(r.fontName, sizeof r.fontName, "Tahoma");
    return r;
}

std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, 1 << 24, bytes);
    return bytes;
}

}  // namespace

TEST(LineStore, KeptPerInstrumentAndPeriodOthersInOrder)
{
    TempFolder folder;
    const TLineStore store(folder.Path("linerec.dat"));
    const LineOwner day {"stk", "600010", 8};
    const LineOwner week {"stk", "600010", 9};
    const LineOwner other {"stk", "600011", 8};
    ASSERT_TRUE(store.Save(other, {Record("stk", "600011", 8, 24, 1)}));
    ASSERT_TRUE(store.Save(day, {Record("stk", "600010", 8, 1, 2), Record("stk", "600010", 8, 3, 3)}));
    ASSERT_TRUE(store.Save(week, {Record("stk", "600010", 9, 25, 4)}));
    ASSERT_EQ(store.Load(day).size(), 2u);
    EXPECT_EQ(store.Load(day)[1].kind, 3);
    EXPECT_EQ(store.Load(week).size(), 1u);
    // Codes match without regard to case; every field comes back.
    const LineOwner upper {"STK", "600010", 8};
    ASSERT_EQ(store.Load(upper).size(), 2u);
    EXPECT_EQ(std::memcmp(&store.Load(upper)[0], &store.Load(day)[0], sizeof(LKEEPER)), 0);
    // Saving none removes the owner's and keeps the others in their order.
    ASSERT_TRUE(store.Save(day, {}));
    std::vector<LKEEPER> all;
    ASSERT_EQ(store.ReadAll(all), TLineStore::ReadResult::Read);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].price0, 1);
    EXPECT_EQ(all[1].price0, 4);
}

TEST(LineStore, LyingCountsTruncatedRecordsAndUnterminatedTexts)
{
    TempFolder folder;
    const std::string path = folder.Path("linerec.dat");
    const TLineStore store(path);
    const LineOwner day {"stk", "600010", 8};
    ASSERT_TRUE(store.Save(day, {Record("stk", "600010", 8, 1, 2), Record("stk", "600010", 8, 2, 3)}));
    std::string bytes = ReadBytes(path);
    // A count of 4 billion over two records and half a third: the two whole records only.
    const uint32_t lie = 0xFFFFFFF0u;
    std::memcpy(bytes.data() + 4, &lie, 4);
    bytes.append(100, 'x');
    // A face name and a caption filling their fields without a NUL.
    std::memset(bytes.data() + 8 + 324, 'A', 32);
    std::memset(bytes.data() + 8 + 56, 'B', 256);
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    const std::vector<LKEEPER> got = store.Load(day);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(::strnlen(got[0].fontName, sizeof got[0].fontName), 31u);
    EXPECT_EQ(::strnlen(got[0].text, sizeof got[0].text), 255u);
    // A save over it writes a sound file: the true count, whole records.
    ASSERT_TRUE(store.Save(LineOwner {"stk", "600011", 8}, {Record("stk", "600011", 8, 24, 9)}));
    bytes = ReadBytes(path);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes.size(), 8 + 3 * sizeof(LKEEPER));
    // Another kind of file is not read; a save starts it afresh.
    ASSERT_TRUE(WriteFileAtomic(path, "XXXX\x05\0\0\0"));
    EXPECT_TRUE(store.Load(day).empty());
    ASSERT_TRUE(store.Save(day, {Record("stk", "600010", 8, 1, 2)}));
    EXPECT_EQ(store.Load(day).size(), 1u);
}

TEST(LineStore, AFailedSaveLeavesTheOldFileAndTheCapHolds)
{
    TempFolder folder;
    const std::string path = folder.Path("linerec.dat");
    const TLineStore store(path);
    const LineOwner day {"stk", "600010", 8};
    ASSERT_TRUE(store.Save(day, {Record("stk", "600010", 8, 1, 2)}));
    const std::string before = ReadBytes(path);
    for (int step = 1; step <= 3; ++step) {
        platform_test::FailAtomicWriteStep(step);
        EXPECT_FALSE(store.Save(day, {Record("stk", "600010", 8, 3, 7), Record("stk", "600010", 8, 2, 8)}));
        platform_test::FailAtomicWriteStep(0);
        EXPECT_EQ(ReadBytes(path), before) << "step " << step;
    }
    // 200 records of one chart (written by some other hand): loading takes the first 128; saving
    // 200 keeps 128.
    std::vector<LKEEPER> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(Record("stk", "600010", 8, 24, float(i)));
    std::string bytes(8 + many.size() * sizeof(LKEEPER), '\0');
    std::memcpy(bytes.data(), "VSL6", 4);
    const uint32_t n = uint32_t(many.size());
    std::memcpy(bytes.data() + 4, &n, 4);
    std::memcpy(bytes.data() + 8, many.data(), many.size() * sizeof(LKEEPER));
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    const auto loaded = store.Load(day);
    ASSERT_EQ(loaded.size(), TLineStore::kMaxLinesPerChart);
    EXPECT_EQ(loaded.back().price0, 127);
    ASSERT_TRUE(store.Save(day, many));
    std::vector<LKEEPER> all;
    store.ReadAll(all);
    EXPECT_EQ(all.size(), TLineStore::kMaxLinesPerChart);
}
