// Drawn lines: anchors to the screen and back on a hand-made pane, the figures of the straight
// kinds with a hit and a miss beside each, the line store linerec.dat and the reference-line store
// RefLine.dat.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/line_pane_fixture.h"
#include "chart/lines/figure_lines.h"
#include "chart/lines/line_point.h"
#include "chart/lines/line_store.h"
#include "chart/lines/ref_line_store.h"
#include "chart/lines/tline.h"
#include "core/packed_time.h"
#include "platform/files.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"

using Pane = chart_test::LinePane;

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
    // Numbers that are no kind make no line.
    for (int kind : {-1, 0, 18, 19, 28, 30})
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

    // Arrows at (63, 200): the up arrow is hit up to 9 pixels above, the down arrow 8 below; the
    // box answers as the anchor's handle.
    auto up = pane.Line(16, 10, 100);
    EXPECT_EQ(up->HitTest(63, 191), 0);
    EXPECT_EQ(up->HitTest(63, 204), -1);
    auto down = pane.Line(17, 10, 100);
    EXPECT_EQ(down->HitTest(63, 208), 0);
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

TEST(LineStore, EveryKindComesBackAsItWasDrawn)
{
    TestAppEnvironment::Get();
    TempFolder folder;
    const TLineStore store(folder.Path("linerec.dat"));
    const LineOwner day {"stk", "600010", 8};
    const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 29};
    Pane pane;
    for (int i = 30; i <= 60; ++i)
        pane.SetBar(i, 100 + 3 * (i % 7), 110 + 3 * (i % 7), 90);
    std::vector<std::unique_ptr<TLine>> drawn;
    std::vector<LKEEPER> records;
    for (int kind : kinds) {
        auto line = pane.Line(kind, 30, 120, 45, 180);
        ASSERT_NE(line, nullptr) << kind;
        ASSERT_EQ(line->kind, kind);
        CopyField(line->text, sizeof line->text, kind == 15 ? "\xd6\xa7\xb3\xc5" : "");  // GBK "support"
        line->Recalc();
        if (kind == 15) {
            EXPECT_GT(line->textWidth, 0);
        }
        line->color = 0x00FF00u + uint32_t(kind);
        LKEEPER r = Record("stk", "600010", 8, int16_t(kind), line->anchors[0].price);
        r.time0 = line->anchors[0].time;
        r.time1 = line->anchorCount > 1 ? line->anchors[1].time : 0;
        r.price1 = line->anchorCount > 1 ? line->anchors[1].price : 0;
        CopyField(r.text, sizeof r.text, line->text);
        r.colour = line->color;
        records.push_back(r);
        drawn.push_back(std::move(line));
    }
    ASSERT_TRUE(store.Save(day, records));
    const std::vector<LKEEPER> loaded = store.Load(day);
    ASSERT_EQ(loaded.size(), std::size(kinds));
    for (size_t i = 0; i < loaded.size(); ++i) {
        const LKEEPER& r = loaded[i];
        EXPECT_EQ(std::memcmp(&r, &records[i], sizeof r), 0) << kinds[i];
        auto again = CreateLine(r.kind);
        ASSERT_NE(again, nullptr) << r.kind;
        again->context = pane.c;
        again->state = 1;
        again->color = r.colour;
        CopyField(again->text, sizeof again->text, r.text);
        again->anchors[0] = {-1, -1, r.time0, r.price0, 1};
        again->anchors[1] = {-1, -1, r.time1, r.price1, 1};
        ASSERT_TRUE(again->Recalc());
        const TLine& was = *drawn[i];
        for (uint32_t a = 0; a < was.anchorCount; ++a)
            EXPECT_EQ(std::make_pair(again->anchors[a].x, again->anchors[a].y),
                      std::make_pair(was.anchors[a].x, was.anchors[a].y))
                << r.kind << " anchor " << a;
        ASSERT_EQ(again->points.size(), was.points.size()) << r.kind;
        for (size_t p = 0; p < was.points.size(); ++p)
            EXPECT_EQ(std::make_pair(again->points[p].x, again->points[p].y),
                      std::make_pair(was.points[p].x, was.points[p].y))
                << r.kind << " point " << p;
        EXPECT_EQ(again->textWidth, was.textWidth) << r.kind;
    }
}

namespace {

std::string RefRecordBytes(const char* market, const char* code, std::initializer_list<double> values)
{
    REFKEEPER r {};
    CopyField(r.marketCode, sizeof r.marketCode, market);
    CopyField(r.code, sizeof r.code, code);
    size_t i = 0;
    for (double v : values)
        r.values[i] = v, r.decimals[i] = 2, ++i;
    if (i < 16)
        std::memset(&r.values[i], 0xFF, 8);
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

}  // namespace

TEST(RefLineStore, KeptPerInstrumentReplacedAndRemoved)
{
    TempFolder folder;
    const std::string path = folder.Path("RefLine.dat");
    const TRefLineStore store(path);
    EXPECT_TRUE(store.Load("stk", "600010").values.empty());  // no file: none
    ASSERT_TRUE(store.Save("stk", "600011", RefLines {{20, 80}, {0, 0}}));
    ASSERT_TRUE(store.Save("stk", "600010", RefLines {{-0.5, 0, 12.25}, {1, 0, 2}}));
    RefLines got = store.Load("STK", "600010");
    EXPECT_EQ(got.values, (std::vector<double> {-0.5, 0, 12.25}));
    EXPECT_EQ(got.decimals, (std::vector<int32_t> {1, 0, 2}));
    // The file: magic, count, 160-byte records; after the last of three values all bits set.
    std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 8 + 2 * sizeof(REFKEEPER));
    EXPECT_EQ(bytes.substr(0, 4), "VSR1");
    EXPECT_EQ(bytes.substr(8 + 160 + 32 + 3 * 8, 8), std::string(8, '\xFF'));
    EXPECT_EQ(bytes.substr(8 + 160 + 32 + 4 * 8, 8), std::string(8, '\0'));
    // Sixteen values fill every slot, with no terminator; more are cut to sixteen.
    RefLines full;
    for (int i = 0; i < 20; ++i)
        full.values.push_back(i), full.decimals.push_back(0);
    ASSERT_TRUE(store.Save("stk", "600010", full));
    EXPECT_EQ(store.Load("stk", "600010").values.size(), 16u);
    // Saving replaces, and none removes; the other instrument keeps its record.
    ASSERT_TRUE(store.Save("stk", "600010", RefLines {{7}, {3}}));
    EXPECT_EQ(store.Load("stk", "600010").values, std::vector<double> {7});
    ASSERT_TRUE(store.Save("stk", "600010", RefLines {}));
    EXPECT_TRUE(store.Load("stk", "600010").values.empty());
    EXPECT_EQ(store.Load("stk", "600011").values, (std::vector<double> {20, 80}));
    std::vector<REFKEEPER> all;
    ASSERT_EQ(store.ReadAll(all), TRefLineStore::ReadResult::Read);
    EXPECT_EQ(all.size(), 1u);
}

TEST(RefLineStore, LyingCountsTruncatedRecordsDoublesAndFailedSaves)
{
    TempFolder folder;
    const std::string path = folder.Path("RefLine.dat");
    const TRefLineStore store(path);
    // A count of 4 billion over one record, a second one cut short, and a code without its NUL.
    std::string bytes = "VSR1";
    const uint32_t lie = 0xFFFFFFF0u;
    bytes.append(reinterpret_cast<const char*>(&lie), 4);
    bytes += RefRecordBytes("stk", "600010", {10, 20});
    bytes += RefRecordBytes("stk", "600011", {30}).substr(0, 100);
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    std::vector<REFKEEPER> all;
    ASSERT_EQ(store.ReadAll(all), TRefLineStore::ReadResult::Read);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(store.Load("stk", "600010").values, (std::vector<double> {10, 20}));
    EXPECT_TRUE(store.Load("stk", "600011").values.empty());
    // Two records of one instrument (left by an older save): a save leaves only the new one, so a
    // load never finds the stale copy.
    bytes = "VSR1";
    const uint32_t two = 2;
    bytes.append(reinterpret_cast<const char*>(&two), 4);
    bytes += RefRecordBytes("stk", "600010", {1}) + RefRecordBytes("stk", "600010", {2});
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
    ASSERT_TRUE(store.Save("stk", "600010", RefLines {{3}, {0}}));
    EXPECT_EQ(store.Load("stk", "600010").values, std::vector<double> {3});
    ASSERT_EQ(store.ReadAll(all), TRefLineStore::ReadResult::Read);
    EXPECT_EQ(all.size(), 1u);
    // A failed save leaves the file as it was.
    const std::string before = ReadBytes(path);
    for (int step = 1; step <= 3; ++step) {
        platform_test::FailAtomicWriteStep(step);
        EXPECT_FALSE(store.Save("stk", "600010", RefLines {{9}, {0}}));
        platform_test::FailAtomicWriteStep(0);
        EXPECT_EQ(ReadBytes(path), before) << "step " << step;
    }
    // Another kind of file is not read; a save starts it afresh.
    ASSERT_TRUE(WriteFileAtomic(path, std::string("VSL6\x01\0\0\0", 8) + std::string(160, 'x')));
    EXPECT_EQ(store.ReadAll(all), TRefLineStore::ReadResult::Foreign);
    EXPECT_TRUE(store.Load("stk", "600010").values.empty());
    ASSERT_TRUE(store.Save("stk", "600010", RefLines {{5}, {1}}));
    EXPECT_EQ(store.Load("stk", "600010").values, std::vector<double> {5});
}
