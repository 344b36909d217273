// Several days side by side: the division of the chart, the common range, the cursor across days.
#include <vector>

#include <gtest/gtest.h>

#include "trend/multi_trend.h"

using trend::TrendMinute;

namespace {

TrendSessions Sessions()
{
    TrendSessions s;
    s.count = 1;
    s.start[0] = 9 * 60 + 30;
    s.end[0] = 15 * 60;
    return s;
}

void Fill(TTrendDay& day, uint32_t base, int n)
{
    std::vector<TrendMinute> m(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        m[size_t(i)].price = base + uint32_t(i % 7);
        m[size_t(i)].volume = 5;
    }
    day.SetInstrument(100, 2, Sessions(), false);
    day.LoadRecords(m.data(), n);
}

CMultiTrend Days(int n)
{
    CMultiTrend t;
    Fill(*t.Today(), 1000, 100);
    for (int i = 1; i < n; ++i) {
        TTrendDay* d = t.AddPastDay();
        Fill(*d, 990 - uint32_t(i) * 5, 331);
    }
    t.SetClientRect({0, 0, 1200, 700});
    TrendRangeFacts facts;
    facts.previousClose = 1000;
    t.Layout(facts, 60, 60, 18, 30, 16);
    return t;
}

}  // namespace

TEST(MultiTrend, OneTwoAndTenDaysTileTheChart)
{
    for (int n : {1, 2, 10}) {
        const CMultiTrend t = Days(n);
        ASSERT_EQ(t.DayCount(), n);
        for (int i = 0; i < n; ++i) {
            const TTrendDay& d = *t.Day(i);
            EXPECT_EQ(d.DayStyle(), n == 1 ? 1 : i == 0 ? 2 : i == n - 1 ? 3 : 4);
            EXPECT_LT(d.ClientRect().left, d.ClientRect().right);
            if (i > 0) {
                EXPECT_EQ(d.ClientRect().left, t.Day(i - 1)->ClientRect().right + 1) << n << " " << i;
            }
            // One common range: every day has the same rows.
            EXPECT_EQ(d.PriceLineCount(), t.Day(0)->PriceLineCount());
            EXPECT_EQ(d.RefPrice(), t.RefPrice());
            if (n > 1) {
                int shown = 0;
                for (int k = 0; k < d.TimeLineCount(); ++k)
                    shown += d.TimeLines()[k].shown ? 1 : 0;
                EXPECT_EQ(shown, 2);
            }
        }
        EXPECT_LE(t.MinPrice(), n == 1 ? 1000u : 990 - uint32_t(n - 1) * 5);
        EXPECT_EQ(t.Day(n - 1)->ClientRect().right, 1200);
    }
}

TEST(MultiTrend, CursorWalksAcrossDayBorders)
{
    CMultiTrend t = Days(2);
    ASSERT_TRUE(t.CursorLast());
    EXPECT_EQ(t.Cursor().day, 1);
    EXPECT_EQ(t.Cursor().index, 99);
    EXPECT_TRUE(t.CursorNext());  // stays on the newest minute
    EXPECT_EQ(t.Cursor().index, 99);
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(t.CursorPrev());
    EXPECT_EQ(t.Cursor().index, 0);
    ASSERT_TRUE(t.CursorPrev());
    EXPECT_EQ(t.Cursor().day, 0);
    EXPECT_EQ(t.Cursor().index, 330);
    ASSERT_TRUE(t.CursorNext());
    EXPECT_EQ(t.Cursor().day, 1);
    EXPECT_EQ(t.Cursor().index, 0);
    // The mouse finds the same minute as the key.
    const int32_t x = t.Cursor().x;
    ASSERT_TRUE(t.FindPoint(x));
    EXPECT_EQ(t.Cursor().day, 1);
    EXPECT_EQ(t.Cursor().index, 0);
    EXPECT_EQ(t.CursorMinute()->price, 1000u);
}

TEST(MultiTrend, DropKeepAndTheTenDayLimit)
{
    CMultiTrend t = Days(10);
    EXPECT_EQ(t.AddPastDay(), nullptr);
    t.DropOldest();
    EXPECT_EQ(t.DayCount(), 9);
    t.KeepNewest();
    ASSERT_EQ(t.DayCount(), 1);
    EXPECT_FALSE(t.Day(0)->history);
}

TEST(MultiTrend, APastDayAloneTakesItsOwnPreviousClose)
{
    CMultiTrend t;
    TTrendDay* d = t.Today();
    Fill(*d, 2000, 50);
    d->history = true;
    d->previousClose = 1990;
    d->dayHigh = 2010;
    d->dayLow = 1995;
    t.SetClientRect({0, 0, 800, 600});
    TrendRangeFacts facts;
    facts.previousClose = 1000;  // today's: not used for a past day
    t.Layout(facts, 60, 60, 18, 30, 16);
    EXPECT_EQ(t.RefPrice(), 1990u);
    EXPECT_GE(t.MaxPrice(), 2010u);
    // Without a day-file record the first minute serves.
    d->previousClose = 0;
    t.Layout(facts, 60, 60, 18, 30, 16);
    EXPECT_EQ(t.RefPrice(), 2000u);
}

TEST(MultiTrend, APastDayIsLaidOutAgainOnlyWhenItChanged)
{
    CMultiTrend t = Days(3);
    TrendRangeFacts facts;
    facts.previousClose = 1000;
    const QPoint before = t.Day(0)->PricePoints()[10];
    t.Layout(facts, 60, 60, 18, 30, 16);
    EXPECT_EQ(t.Day(0)->PricePoints()[10], before);
    // New records of the oldest day within the common range: its points move.
    std::vector<TrendMinute> m(50);
    for (auto& r : m) {
        r.price = 1003;
        r.volume = 1;
    }
    t.Day(0)->LoadRecords(m.data(), 50);
    t.Layout(facts, 60, 60, 18, 30, 16);
    EXPECT_EQ(t.Day(0)->PointCount(), 50);
    EXPECT_EQ(t.Day(0)->PricePoints()[10].y(), t.Day(0)->PriceToY(1003));
    // A new chart size lays every day out again.
    t.SetClientRect({0, 0, 900, 500});
    t.Layout(facts, 60, 60, 18, 30, 16);
    EXPECT_LE(t.Day(2)->ClientRect().right, 900);
    EXPECT_LE(t.Day(1)->PricePoints()[0].y(), 500);
}

// A quote writes today's newest records in place and names the first one it changed: the points
// placed from there on equal those of a day laid out from scratch over the same records.
TEST(MultiTrend, AQuoteRelaysTodayLikeAFullLayout)
{
    TrendSessions s;
    s.count = 1;
    s.start[0] = 9 * 60 + 30;
    s.end[0] = 15 * 60;
    auto record = [](int j) {
        TrendMinute m {};
        m.price = 1000 + uint32_t((j * 7) % 11);
        m.volume = float(5 + j % 4);
        m.interest = float(3000 + j);
        return m;
    };
    struct Case {
        const char* what;
        int from;   // first record rewritten
        int count;  // records afterwards
        uint32_t price;
    };
    const Case cases[] = {
        {"the newest minute", 99, 100, 1004},
        {"two new minutes", 100, 102, 1006},
        {"a minute in the middle", 40, 100, 1002},
        {"fewer minutes", 100, 90, 1000},
    };
    TrendRangeFacts facts;
    facts.previousClose = 1005;
    facts.high = 1020;
    facts.low = 990;
    for (const Case& c : cases) {
        CMultiTrend live;
        TTrendDay* day = live.Today();
        day->SetInstrument(100, 2, s, true);
        std::vector<TrendMinute> m(200);
        for (int j = 0; j < 200; ++j)
            m[size_t(j)] = record(j);
        day->LoadRecords(m.data(), 100);
        live.SetClientRect({0, 0, 800, 600});
        live.Layout(facts, 60, 60, 18, 30, 16);

        TrendMinute* w = day->MinutesForWriting();
        for (int j = c.from; j < c.count; ++j) {
            w[j].price = c.price;
            w[j].volume += 3;
            m[size_t(j)] = w[j];
        }
        day->RecordsChangedFrom(c.from);
        day->SetMinuteCount(c.count);
        live.Layout(facts, 60, 60, 18, 30, 16);

        CMultiTrend fresh;
        TTrendDay* full = fresh.Today();
        full->SetInstrument(100, 2, s, true);
        full->LoadRecords(m.data(), c.count);
        fresh.SetClientRect({0, 0, 800, 600});
        fresh.Layout(facts, 60, 60, 18, 30, 16);

        ASSERT_EQ(day->PointCount(), full->PointCount()) << c.what;
        ASSERT_EQ(day->AverageCount(), full->AverageCount()) << c.what;
        for (int j = 0; j < full->PointCount(); ++j) {
            ASSERT_EQ(day->PricePoints()[j], full->PricePoints()[j]) << c.what << " minute " << j;
            ASSERT_EQ(day->AveragePoints()[j], full->AveragePoints()[j]) << c.what << " minute " << j;
            ASSERT_EQ(day->VolumeBars()[j], full->VolumeBars()[j]) << c.what << " minute " << j;
            ASSERT_EQ(day->InterestPoints()[j], full->InterestPoints()[j]) << c.what << " minute " << j;
            ASSERT_DOUBLE_EQ(day->AverageValues()[j], full->AverageValues()[j]) << c.what << " minute " << j;
        }
    }
}

// A day that never came back to the previous close (a gap up or down): the rows still fall from
// the top to the bottom, with the reference row between those above and those below it.
TEST(MultiTrend, ADayOnOneSideOfTheReferenceKeepsItsRowsInOrder)
{
    TrendSessions s;
    s.count = 1;
    s.start[0] = 9 * 60 + 30;
    s.end[0] = 15 * 60;
    struct Case {
        uint32_t low, high, reference;
    };
    const Case cases[] = {{810352, 815590, 808331}, {790000, 799000, 808331}, {1003, 1017, 1000}};
    for (const Case& c : cases) {
        std::vector<TrendMinute> m(60);
        for (size_t j = 0; j < m.size(); ++j) {
            m[j].price = c.low + uint32_t(j) * (c.high - c.low) / uint32_t(m.size() - 1);
            m[j].volume = 5;
        }
        CMultiTrend t;
        TTrendDay* day = t.Today();
        day->SetInstrument(100, 2, s, false);
        day->LoadRecords(m.data(), int(m.size()));
        t.SetClientRect({0, 0, 1000, 600});
        TrendRangeFacts facts;
        facts.previousClose = c.reference;
        facts.high = c.high;
        facts.low = c.low;
        t.Layout(facts, 60, 60, 18, 30, 16);
        const TTrendDay::ValueLine* rows = day->PriceLines();
        const int g = day->PriceLineCount();
        ASSERT_GE(g, 3) << c.reference;
        for (int i = 0; i + 1 < g; ++i) {
            EXPECT_GT(rows[i].value, rows[i + 1].value) << c.reference << " row " << i;
            EXPECT_EQ(rows[i].percent > 0, rows[i].kind == 1) << c.reference << " row " << i;
        }
        EXPECT_EQ(rows[g / 2].kind, 2);
        EXPECT_DOUBLE_EQ(rows[g / 2].value, double(c.reference / day->Step()));
        // Every minute lies within the rows.
        for (int j = 0; j < day->PointCount(); ++j) {
            EXPECT_GE(day->PricePoints()[j].y(), rows[0].y) << c.reference;
            EXPECT_LE(day->PricePoints()[j].y(), rows[g - 1].y) << c.reference;
        }
    }
}

// A day that stayed on one side of the previous close: the other half of the scale mirrors it, the rows
// keep falling from the top and the lowest row lies as far below the reference as the highest above.
TEST(MultiTrend, ADayOnOneSideOfThePreviousCloseKeepsTheScaleAroundIt)
{
    struct Case {
        uint32_t base, high, low;
    };
    for (const Case c : {Case {1001, 1013, 1001}, Case {987, 999, 987}}) {
        CMultiTrend t;
        std::vector<TrendMinute> m(60);
        for (size_t i = 0; i < m.size(); ++i) {
            m[i].price = c.base + uint32_t(i % 13);
            m[i].volume = 5;
        }
        TTrendDay* d = t.Today();
        d->SetInstrument(100, 2, Sessions(), false);
        d->LoadRecords(m.data(), int(m.size()));
        t.SetClientRect({0, 0, 1200, 700});
        TrendRangeFacts facts;
        facts.previousClose = 1000;
        facts.high = c.high;
        facts.low = c.low;
        t.Layout(facts, 60, 60, 18, 30, 16);
        const TTrendDay& day = *t.Day(0);
        const int g = day.PriceLineCount();
        ASSERT_GE(g, 3) << c.base;
        const TTrendDay::ValueLine* lines = day.PriceLines();
        for (int i = 1; i < g; ++i)
            EXPECT_LT(lines[i].value, lines[i - 1].value) << c.base << " row " << i;
        EXPECT_DOUBLE_EQ(lines[g / 2].value, 1000);
        EXPECT_DOUBLE_EQ(lines[0].value - 1000, 1000 - lines[g - 1].value) << c.base;
        EXPECT_GE(lines[0].value, c.high) << c.base;
        EXPECT_LE(lines[g - 1].value, c.low) << c.base;
        EXPECT_LT(lines[g - 1].percent, 0) << c.base;
    }
}

// A narrow day whose range finds no whole row step (3 steps above the previous close, 15 below, on a
// tall pane): no two rows read the same price and no row above the reference reads "+0.00%".
TEST(MultiTrend, ANarrowDayGetsNoRepeatedRows)
{
    struct Case {
        uint32_t low, high, reference;
        int height;
    };
    for (const Case c : {Case {1443, 1461, 1458, 1000}, Case {1443, 1461, 1458, 600}, Case {1440, 1459, 1447, 900}}) {
        CMultiTrend t;
        std::vector<TrendMinute> m(60);
        for (size_t i = 0; i < m.size(); ++i) {
            m[i].price = c.low + uint32_t(i) * (c.high - c.low) / uint32_t(m.size() - 1);
            m[i].volume = 5;
        }
        TTrendDay* d = t.Today();
        d->SetInstrument(100, 2, Sessions(), false);
        d->LoadRecords(m.data(), int(m.size()));
        t.SetClientRect({0, 0, 1200, c.height});
        TrendRangeFacts facts;
        facts.previousClose = c.reference;
        facts.high = c.high;
        facts.low = c.low;
        t.Layout(facts, 60, 60, 18, 30, 16);
        const TTrendDay& day = *t.Day(0);
        const int g = day.PriceLineCount();
        ASSERT_GE(g, 3) << c.height;
        const TTrendDay::ValueLine* lines = day.PriceLines();
        for (int i = 1; i < g; ++i)
            EXPECT_LT(lines[i].value, lines[i - 1].value) << c.height << " row " << i;
        for (int i = 0; i < g / 2; ++i)
            EXPECT_GT(lines[i].percent, 0) << c.height << " row " << i;
    }
}
