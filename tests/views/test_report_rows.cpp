/*
 * Tests the row store of the quote table and the functions that work on it, without a window. Rows
 * are loaded from a block, then sorted, removed or marked, and Find must give the right row after
 * each step, because a map from instrument to row is kept beside them. Sort replies are built byte
 * by byte and run through ApplySortData, which computes a value per row and then sorts. The
 * instruments are numbered from 100 in most tests, so a list of indexes shows the row order
 * directly.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "market/block_group.h"
#include "views/report_rows.h"

namespace {

using report::TReportRows;

// Item i gets index 100 + i and position i, so a row's first place can be read from its index.
TBlock MakeBlock(int n, uint8_t market = 3)
{
    TBlock b{};
    for (int i = 0; i < n; ++i)
        b.items.push_back(TBlockItem{market, 0, uint16_t(100 + i), uint16_t(i)});
    return b;
}

// Appends one reply record: a 3-byte key with the low byte of the index first, the floats, then
// zero bytes as padding. One float and one trailing byte make 3 + 4 + 1 = 8 bytes.
void Put(std::vector<uint8_t>& out, uint8_t market, uint16_t index, std::initializer_list<float> values,
         int trailing = 0)
{
    out.push_back(market);
    out.push_back(uint8_t(index));
    out.push_back(uint8_t(index >> 8));
    for (float v : values) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    out.insert(out.end(), size_t(trailing), 0);
}

std::vector<int> Indexes(const TReportRows& rows)
{
    std::vector<int> v;
    for (int i = 0; i < rows.Count(); ++i)
        v.push_back(rows.Row(i).index);
    return v;
}

TEST(ReportFlash, ClockWrapsAndFlashEndsAfter16Ticks)
{
    EXPECT_EQ(report::NextFlashClock(64998), 64999);
    EXPECT_EQ(report::NextFlashClock(64999), 0);
    // The age of a flash is counted across the wrap at 65000: stamp 64995 at clock 10 is 15 ticks
    // old and still on, at clock 11 it is 16 and off. A stamp of 0 at clock 64999 is old, not new.
    struct Case {
        uint16_t stamp, clock;
        bool on;
    } cases[] = {{64995, 5, true},  {64995, 10, true}, {64995, 11, false}, {10, 10, true},
                 {10, 25, true},    {10, 26, false},   {64999, 0, true},   {0, 64999, false}};
    for (const Case& c : cases)
        EXPECT_EQ(report::FlashOn(c.clock, c.stamp), c.on) << c.stamp << " at " << c.clock;
}

TEST(ReportRows, LoadCapsAtTheRowLimitAndTheMapFollowsEveryReorder)
{
    TReportRows rows;
    ASSERT_TRUE(rows.Ok());
    TBlock big = MakeBlock(0);
    for (int i = 0; i < 7200; ++i)
        big.items.push_back(TBlockItem{uint8_t(i % 3), 0, uint16_t(i), uint16_t(i)});
    rows.Load(big);
    EXPECT_EQ(rows.Count(), report::kMaxRows);
    // 7166 % 3 is 2, which gives the market; the row equals the index because nothing has been
    // sorted yet.
    EXPECT_EQ(rows.Find(2, 7166), 7166);
    EXPECT_EQ(rows.Find(0, 7170), -1);  // beyond the limit: not a row

    rows.Load(MakeBlock(5));
    EXPECT_EQ(rows.Find(3, 104), 4);
    rows.SortBySequence(true);
    EXPECT_EQ(Indexes(rows), (std::vector<int>{104, 103, 102, 101, 100}));
    EXPECT_EQ(rows.Find(3, 104), 0);
    // Finds the row through the map, so it also shows that the sort updated it: 102 stands third
    // in 104, 103, 102, 101, 100.
    EXPECT_EQ(rows.MarkChanged(3, 102, 0x81, 77), 2);
    EXPECT_EQ(rows.Row(2).changeBits, 0x81u);
    EXPECT_EQ(rows.Row(2).flashStamp, 77);
    EXPECT_EQ(rows.MarkChanged(3, 999, 1, 1), -1);
    rows.RemoveAt(0);
    EXPECT_EQ(rows.Find(3, 104), -1);
    // Removing the first row moves 100 from row 4 to row 3, and the map must follow.
    EXPECT_EQ(rows.Find(3, 100), 3);
    rows.Clear();
    EXPECT_EQ(rows.Find(3, 100), -1);
}

TEST(ReportRows, HiddenCodesAreRemovedAsWholeItems)
{
    TReportRows rows;
    rows.Load(MakeBlock(4));
    // Instruments 100..103 take these codes in turn. Only 101 equals a whole item of "IF,XIF0";
    // "XIF" is merely the start of the other item and stays.
    const char* codes[] = {"IF0", "IF", "IF01", "XIF"};
    const int removed = rows.RemoveHidden("IF,XIF0", [&](STKPTR k) { return std::string_view(codes[k.index - 100]); });
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(Indexes(rows), (std::vector<int>{100, 102, 103}));
    EXPECT_EQ(rows.Find(3, 102), 1);
}

TEST(ReportRows, SortDataPerColumnWithCheckedKeys)
{
    report::SortDataContext ctx;
    ctx.descending = true;
    ctx.divisor = [](uint8_t, uint16_t) { return 100.0; };
    // Accepts market 3 with indexes below 200, so records for market 9 or index 5000 must be
    // dropped before they reach a row.
    ctx.exists = [](uint8_t m, uint16_t i) { return m == 3 && i < 200; };
    std::vector<std::pair<int, double>> quick;
    // Shared by all cases and never cleared; its size is checked once after the loop.
    ctx.quickChange = [&](uint8_t, uint16_t i, double v) { quick.push_back({i, v}); };
    ctx.minutes = [](uint8_t, uint16_t, double& k, double& m) {
        k = 59;
        m = 240;
        return true;
    };
    ctx.marketChange = [](uint8_t, double& c) {
        c = 1.0;
        return true;
    };

    // order and values both describe the rows after the sort, so values[0] belongs to order[0].
    struct Case {
        const char* what;
        int column;
        bool descending;
        std::vector<uint8_t> data;
        std::vector<int> order;   // row indexes after the sort
        std::vector<double> values;
    };
    std::vector<Case> cases;
    {
        // (300 - 100) / 100 is 2 and (200 - 100) / 100 is 1.
        Case c{"change ÷ divisor", 10, true, {}, {101, 100, 102}, {2.0, 1.0, 0.0}};
        Put(c.data, 3, 100, {200, 100});
        Put(c.data, 3, 101, {300, 100});
        cases.push_back(c);  // row 102 has no record: 0 when descending
    }
    {
        // A row without a record gets 1e15 here instead of 0, which keeps it at the end in
        // ascending order too.
        Case c{"ascending: missing sorts last", 10, false, {}, {100, 101, 102}, {1.0, 2.0, 1e15}};
        Put(c.data, 3, 100, {200, 100});
        Put(c.data, 3, 101, {300, 100});
        cases.push_back(c);
    }
    {
        Case c{"percent, b = 0 keeps missing", 11, true, {}, {100, 101, 102}, {100.0, 0.0, 0.0}};
        Put(c.data, 3, 100, {200, 100});
        Put(c.data, 3, 101, {300, 0});
        cases.push_back(c);
    }
    {
        // Three floats per record: (150 - 100) / 100 is 50 percent.
        Case c{"amplitude over c", 12, true, {}, {102, 100, 101}, {50.0, 0.0, 0.0}};
        Put(c.data, 3, 102, {150, 100, 100});
        cases.push_back(c);
    }
    {
        // 60 / 30 is 2, times 240 over 59 + 1 minutes gives 8. In this column a row without a
        // usable value counts as 1, not 0.
        Case c{"volume ratio", 13, true, {}, {100, 101, 102}, {240.0 * 60 / 30 / 60, 1.0, 1.0}};
        Put(c.data, 3, 100, {60, 30});
        Put(c.data, 3, 101, {60, 0.001f});  // b outside (0.01, 1e8): missing
        cases.push_back(c);
    }
    {
        // (110 - 100) / 100 is 10 percent, less the market's own change of 1, which leaves 9. Row
        // 100 appears only in the skipped record and so stays 0.
        Case c{"strength: leading record skipped", 14, true, {}, {101, 100, 102}, {9.0, 0.0, 0.0}};
        Put(c.data, 3, 100, {999, 1});  // the skipped record
        Put(c.data, 3, 101, {110, 100});
        cases.push_back(c);
    }
    {
        // (30 - 10) / (30 + 10) is 50 percent. Two zeros would divide by zero, so that row keeps
        // the missing value.
        Case c{"imbalance", 20, true, {}, {100, 101, 102}, {50.0, 0.0, 0.0}};
        Put(c.data, 3, 100, {30, 10});
        Put(c.data, 3, 101, {0, 0});
        cases.push_back(c);
    }
    {
        Case c{"quick change; no trade yet: no value", 21, true, {}, {102, 100, 101}, {10.0, 0.0, 0.0}};
        Put(c.data, 3, 102, {110, 100});
        Put(c.data, 3, 101, {0, 100});
        cases.push_back(c);
    }
    // A price of 0 would give a fall of 100 percent if computed. Column 14 needs a leading record
    // of its own, or the one under test would be the record skipped.
    for (const int column : {10, 11, 14}) {
        Case c{"no trade yet: no change", column, true, {}, {100, 101, 102}, {0.0, 0.0, 0.0}};
        if (column == 14)
            Put(c.data, 3, 100, {999, 1});
        Put(c.data, 3, 101, {0, 100});
        cases.push_back(c);
    }
    {
        // The single float is divided by 100. Instrument 101 is named only under market 9, so it
        // keeps 0 and sorts last.
        Case c{"other codes: 8-byte records", 6, true, {}, {102, 100, 101}, {3.0, 1.0, 0.0}};
        Put(c.data, 3, 100, {100}, 1);
        Put(c.data, 3, 102, {300}, 1);
        Put(c.data, 9, 101, {900}, 1);    // a key of no instrument: skipped
        Put(c.data, 3, 5000, {900}, 1);  // index beyond the market: skipped
        c.data.push_back(3);             // a torn record at the end
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        TReportRows rows;
        rows.Load(MakeBlock(3));
        // The context is shared by the cases, so the direction has to be set again for each.
        ctx.descending = c.descending;
        ASSERT_TRUE(report::ApplySortData(c.column, c.data.data(), c.data.size(), rows, ctx)) << c.what;
        EXPECT_EQ(Indexes(rows), c.order) << c.what << " " << c.column;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(rows.Values()[i], c.values[i], 1e-6) << c.what << " row " << i;
        EXPECT_EQ(rows.Find(3, uint16_t(c.order[0])), 0) << c.what;
    }
    // Only column 21 reports quick changes, and there only 102 had a usable price; 101 with price
    // 0 must not be reported.
    EXPECT_EQ(quick.size(), 1u);

    TReportRows rows;
    rows.Load(MakeBlock(3));
    // False means that ApplySortData does not handle the column at all, in contrast to an empty
    // reply for column 10, which is handled.
    for (int local : {0, 1, 9, 22, 23, 30, 31, 32, 33})
        EXPECT_FALSE(report::ApplySortData(local, nullptr, 0, rows, ctx)) << local;
    EXPECT_TRUE(report::ApplySortData(10, nullptr, 0, rows, ctx));  // no data: every row missing
}

TEST(ReportRows, ValueSortOrdersAnyInput)
{
    std::vector<double> values;
    // A fixed seed gives the same sequence on each run, and unsigned overflow wraps by definition.
    // The values lie in -250..249, so 1000 rows are certain to hold duplicates.
    uint32_t seed = 7;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 1103515245u + 12345u;
        values.push_back(double(seed % 500) - 250);
    }
    TBlock b = MakeBlock(0);
    for (int i = 0; i < 1000; ++i)
        b.items.push_back(TBlockItem{3, 0, uint16_t(i), uint16_t(i)});
    for (bool descending : {true, false}) {
        TReportRows rows;
        rows.Load(b);
        // Before the sort row i holds index i, so values[index] remains the value that belongs to
        // an instrument wherever its row moves.
        for (int i = 0; i < 1000; ++i)
            rows.Values()[i] = values[size_t(i)];
        rows.SortByValue(descending);
        for (int i = 1; i < 1000; ++i) {
            if (descending)
                ASSERT_GE(rows.Values()[i - 1], rows.Values()[i]);
            else
                ASSERT_LE(rows.Values()[i - 1], rows.Values()[i]);
            ASSERT_EQ(rows.Values()[i], values[rows.Row(i).index]);  // keys moved with their values
        }
    }
}

TEST(ReportRows, CollectedKeysAreCappedDedupedAndFiltered)
{
    TReportRows rows;
    TBlock b = MakeBlock(0);
    // Even indexes go to market 0 and odd ones to market 3, so row 1 has the same key as the entry
    // put into the list beforehand.
    for (int i = 0; i < 300; ++i)
        b.items.push_back(TBlockItem{uint8_t(i % 2 ? 3 : 0), 0, uint16_t(i), uint16_t(i)});
    rows.Load(b);
    EArray<STKMS> list(384);
    list.Add(STKMS{3, 1});  // already listed (a position)
    report::CollectRowKeys(rows, 0, 299, &list, [](const REPORT_ROW& r) { return r.index != 3; });
    // Of 300 rows one is filtered out and one is a duplicate, so 298 could be added. The limit of
    // 256 includes the entry that was already there.
    EXPECT_EQ(list.Count(), 256);
    int ones = 0;
    for (const STKMS k : list) {
        const int index = k.index;
        EXPECT_NE(index, 3);
        ones += k.market == 3 && index == 1;
    }
    EXPECT_EQ(ones, 1);
    // Collected keys follow the existing entry, so the second place belongs to row 0.
    const int second = list[1].index;
    EXPECT_EQ(second, 0);
    EArray<STKMS> few(384);
    // The range 298..400 is cut to 298..299, which gives two keys; a null filter accepts each row.
    report::CollectRowKeys(rows, 298, 400, &few, nullptr);  // the last index is clamped
    EXPECT_EQ(few.Count(), 2);
}

}  // namespace
