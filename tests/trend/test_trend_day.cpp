// One day of the intraday chart: display step, value rows against the reference, the bound of a
// day's copy, and the guards of a one-minute market, a flat day and a day without trades.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/packed_time.h"
#include "trend/multi_trend.h"
#include "trend/trend_day.h"

using trend::TrendMinute;

namespace {

TrendSessions StockSessions()
{
    // Two sessions of 120 minutes with a lunch gap from 11:30 to 13:00.
    TrendSessions s;
    s.count = 2;
    s.start[0] = 9 * 60 + 30;
    s.end[0] = 11 * 60 + 30;
    s.start[1] = 13 * 60;
    s.end[1] = 15 * 60;
    return s;
}

std::vector<TrendMinute> Minutes(std::initializer_list<uint32_t> prices, float volume = 10)
{
    std::vector<TrendMinute> out;
    for (uint32_t p : prices) {
        // Fields other than price and volume stay zero, so what a test sees in the chart comes
        // from these two.
        TrendMinute m {};
        m.price = p;
        m.volume = volume;
        out.push_back(m);
    }
    return out;
}

// A one-day trend of 800 x 600 over the records, the view's margins.
CMultiTrend LaidOut(const std::vector<TrendMinute>& minutes, const TrendSessions& sessions, uint32_t divisor,
                    int decimals, TrendRangeFacts facts)
{
    CMultiTrend t;
    // Today() is the day that Day(0) returns while no other day has been added. It gets its
    // instrument and records before Layout, which computes the rows and points from them; the
    // tests read positions only after that.
    TTrendDay* day = t.Today();
    day->SetInstrument(divisor, decimals, sessions, false);
    day->LoadRecords(minutes.data(), int(minutes.size()));
    t.SetClientRect({0, 0, 800, 600});
    t.Layout(facts, 60, 60, 18, 30, 16);
    return t;
}

}  // namespace

TEST(TrendUnits, DisplayStepByDivisorAndDecimals)
{
    struct Case {
        uint32_t divisor;
        int decimals;
        uint32_t step;
    };
    // The step is the divisor over ten to the number of decimals: 1000 with 2 decimals gives 1000
    // / 100 = 10 stored units per displayed unit. It never drops below 1, which covers a divisor
    // of 0 and more decimals than the divisor holds (100 with 5).
    const Case cases[] = {{1000, 2, 10}, {1000, 3, 1}, {100, 2, 1}, {1, 0, 1}, {10000, 2, 100}, {0, 2, 1}, {100, 5, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(trend::DisplayStep(c.divisor, c.decimals), c.step) << c.divisor << " " << c.decimals;
}

TEST(TrendUnits, SlotsAndClockOfTwoSessions)
{
    const TrendSessions s = StockSessions();
    EXPECT_EQ(s.TradingMinutes(), 240);
    // One more than the trading minutes, because the opening minute 9:30 has slot 0 to itself.
    EXPECT_EQ(s.Slots(), 241);
    EXPECT_EQ(s.ClockOfSlot(0), 9 * 60 + 30);
    EXPECT_EQ(s.ClockOfSlot(120), 11 * 60 + 30);  // the morning's last slot ends at its close
    // Only the first session has an opening slot: slot 120 is 11:30 and the next is 13:01, so
    // 13:00 has no slot that reads back as its own clock.
    EXPECT_EQ(s.ClockOfSlot(121), 13 * 60 + 1);
    EXPECT_EQ(s.ClockOfSlot(240), 15 * 60);
    EXPECT_EQ(s.SlotOf(9 * 60 + 30), 0);
    EXPECT_EQ(s.SlotOf(9 * 60 + 31), 1);
    EXPECT_EQ(s.SlotOf(11 * 60 + 31), 120);  // just after the close: the session's last slot
    EXPECT_EQ(s.SlotOf(13 * 60 + 1), 121);
    // Times after the last close stay in the last slot, which keeps late records inside the day's
    // arrays.
    EXPECT_EQ(s.SlotOf(23 * 60), 240);
}

TEST(TrendUnits, WeekdaysStepOverWeekends)
{
    const uint32_t saturday = PackDateTime(2026, 12, 26);
    EXPECT_EQ(trend::WeekdayOnOrBefore(saturday), PackDateTime(2026, 12, 25));
    // The time of day is dropped: a Sunday at 10:05 gives the plain date of the Friday.
    EXPECT_EQ(trend::WeekdayOnOrBefore(PackDateTime(2026, 12, 27, 10, 5)), PackDateTime(2026, 12, 25));
    EXPECT_EQ(trend::WeekdayBefore(PackDateTime(2026, 12, 28)), PackDateTime(2026, 12, 25));
    EXPECT_EQ(trend::WeekdayAfter(PackDateTime(2026, 12, 25)), PackDateTime(2026, 12, 28));
    // The step crosses a month and a year, so lowering the day field of the packed date would not
    // do. Only weekends are passed over; a public holiday on a weekday still counts as a weekday.
    EXPECT_EQ(trend::WeekdayBefore(PackDateTime(2027, 1, 1)), PackDateTime(2026, 12, 31));
}

TEST(TrendDay, ACopyLongerThanTheDayIsCutToItsSlots)
{
    std::vector<TrendMinute> many(5000);
    // Each price tells its record's index, so the check on the last slot shows that the first
    // records are kept and the tail is cut.
    for (size_t i = 0; i < many.size(); ++i)
        many[i].price = uint32_t(1000 + i);
    TTrendDay day;
    ASSERT_TRUE(day.LoadRecords(many.data(), int(many.size())));
    EXPECT_EQ(day.minuteCount, trend::kMaxMinutes);
    EXPECT_EQ(day.Minutes()[trend::kMaxMinutes - 1].price, uint32_t(1000 + trend::kMaxMinutes - 1));
    // A negative count is refused with false, whereas one that is too large is cut and still
    // succeeds.
    EXPECT_FALSE(day.LoadRecords(many.data(), -1));
    std::vector<market::TRENDREC> stored(3000, market::TRENDREC {5, 1, 0});
    // Records in the stored trend format take another way in and need the same bound.
    day.LoadTrendRecords(stored.data(), int(stored.size()));
    EXPECT_EQ(day.minuteCount, trend::kMaxMinutes);
}

TEST(TrendDay, RowsAndPercentagesAgainstTheReference)
{
    struct Case {
        uint32_t reference, high, low;
        double topPercent, bottomPercent;
    };
    // Divisor 100, 2 decimals: display step 1. The wider side of the reference sets both.
    const Case cases[] = {
        {1000, 1100, 950, 10.0, -10.0},
        {1000, 1020, 900, 10.0, -10.0},
        {1000, 1000, 1000, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        TrendRangeFacts facts;
        facts.previousClose = c.reference;
        facts.high = c.high;
        facts.low = c.low;
        // In the first case the high is 100 above the reference and the low 50 below, so 100 is
        // used on both sides: 1100 and 900, or 10 percent each way. In the second the low is the
        // wider side, with the same result.
        const CMultiTrend t = LaidOut(Minutes({c.reference, c.high, c.low}), StockSessions(), 100, 2, facts);
        const TTrendDay& day = *t.Day(0);
        const int g = day.PriceLineCount();
        ASSERT_GE(g, 3);
        // An odd count leaves a row exactly in the middle, at g / 2, for the reference. Both count
        // checks stop the test before the rows are indexed.
        ASSERT_EQ(g % 2, 1);
        const TTrendDay::ValueLine* rows = day.PriceLines();
        // Kind 2 marks the reference row, 1 the top row and 3 the bottom row.
        EXPECT_EQ(rows[g / 2].kind, 2);
        EXPECT_DOUBLE_EQ(rows[g / 2].value, c.reference);
        EXPECT_EQ(rows[0].kind, 1);
        EXPECT_EQ(rows[g - 1].kind, 3);
        if (c.high != c.low) {
            EXPECT_NEAR(rows[0].percent, c.topPercent, 1e-9) << c.high;
            EXPECT_NEAR(rows[g - 1].percent, c.bottomPercent, 1e-9) << c.low;
        } else {
            // A flat day: rows one display step apart around the price, every point on the middle.
            EXPECT_GT(rows[0].value, rows[g - 1].value);
            for (int j = 0; j < day.PointCount(); ++j)
                EXPECT_EQ(day.PricePoints()[j].y(), day.PriceToY(c.reference));
        }
        for (int i = 1; i < g; ++i)
            EXPECT_GT(rows[i - 1].value, rows[i].value);
        // Every price of the day lies inside the pane.
        for (int j = 0; j < day.PointCount(); ++j) {
            // Pixel rows grow downwards, so the top price row has the smallest y.
            EXPECT_GE(day.PricePoints()[j].y(), rows[0].y);
            EXPECT_LE(day.PricePoints()[j].y(), rows[g - 1].y);
        }
    }
}

TEST(TrendDay, PriceOnARowMapsToItExceptAtTheEdges)
{
    TrendRangeFacts facts;
    facts.previousClose = 1000;
    const CMultiTrend t = LaidOut(Minutes({1000, 1100, 900}), StockSessions(), 100, 2, facts);
    const TTrendDay& day = *t.Day(0);
    const TTrendDay::ValueLine* rows = day.PriceLines();
    const int g = day.PriceLineCount();
    // Prices on the outer rows are drawn inside the pane, one pixel below the top row and two
    // above the bottom row. Prices beyond them are held at the same place, as the value 100 above
    // the top row shows.
    EXPECT_EQ(day.PriceToY(rows[0].value), rows[0].y + 1);
    EXPECT_EQ(day.PriceToY(rows[g - 1].value), rows[g - 1].y - 2);
    EXPECT_EQ(day.PriceToY(rows[g / 2].value), rows[g / 2].y);
    EXPECT_EQ(day.PriceToY(rows[0].value + 100), rows[0].y + 1);
    EXPECT_NEAR(day.YToPrice(rows[g / 2].y), 1000, 1e-9);
    // Above the top row there is no price to read, and -1 says so.
    EXPECT_EQ(day.YToPrice(rows[0].y - 5), -1);
}

TEST(TrendDay, GuardsOfOneMinuteMarketsFlatDaysAndNewInstruments)
{
    TrendSessions one;
    one.count = 1;
    // From 10:00 to 10:01 there is one trading minute but two slots, so both records get a point
    // and the time axis still needs a line.
    one.start[0] = 600;
    one.end[0] = 601;
    TrendRangeFacts facts;
    facts.previousClose = 500;
    {
        const CMultiTrend t = LaidOut(Minutes({500, 500}), one, 100, 2, facts);
        const TTrendDay& day = *t.Day(0);
        EXPECT_EQ(day.PointCount(), 2);
        EXPECT_GE(day.TimeLineCount(), 1);
    }
    {
        // A new instrument: no trade, no previous close, no records.
        const CMultiTrend t = LaidOut({}, StockSessions(), 100, 2, TrendRangeFacts {});
        const TTrendDay& day = *t.Day(0);
        EXPECT_EQ(day.PointCount(), 0);
        EXPECT_GE(day.PriceLineCount(), 3);
        // The reference must not be 0 even with nothing known about the instrument, since
        // percentages are taken against it.
        EXPECT_GT(t.RefPrice(), 0u);
        EXPECT_EQ(day.AverageCount(), 0);
    }
    {
        // A day whose minutes never traded has no average line.
        const CMultiTrend t = LaidOut(Minutes({500, 501, 502}, 0), StockSessions(), 100, 2, facts);
        // The average divides by the volume so far, which stays 0 here; the line is left out while
        // the three price points remain.
        EXPECT_EQ(t.Day(0)->AverageCount(), 0);
        EXPECT_EQ(t.Day(0)->PointCount(), 3);
    }
    {
        // A zero-height chart lays nothing out.
        CMultiTrend t;
        t.Today()->SetInstrument(100, 2, StockSessions(), false);
        t.SetClientRect({0, 0, 0, 0});
        t.Layout(facts, 60, 60, 18, 30, 16);
        // With no room the row count stays 0, so loops over the rows do nothing.
        EXPECT_EQ(t.Day(0)->PriceLineCount(), 0);
    }
}

TEST(TrendDay, AverageFollowsAmountOverVolume)
{
    std::vector<TrendMinute> m = Minutes({1000, 1010, 1020}, 10);
    TrendRangeFacts facts;
    facts.previousClose = 1000;
    const CMultiTrend t = LaidOut(m, StockSessions(), 100, 2, facts);
    const TTrendDay& day = *t.Day(0);
    ASSERT_EQ(day.AverageCount(), 3);
    // With equal volumes of 10 the average up to the third minute is (1000 + 1010 + 1020) * 10 /
    // 30 = 1010, and up to the second 1005. It runs from the day's start, not over a moving
    // window.
    EXPECT_NEAR(day.AverageValues()[2], 1010.0, 1e-9);
    EXPECT_NEAR(day.AverageValues()[1], 1005.0, 1e-9);
}

TEST(TrendDay, VolumePaneAbsentWithOnePane)
{
    CMultiTrend t;
    TTrendDay* day = t.Today();
    day->SetInstrument(100, 2, StockSessions(), false);
    const auto m = Minutes({1000, 1001});
    day->LoadRecords(m.data(), 2);
    // A share of 1 gives the whole height to the price pane; it has to be set before Layout, which
    // divides the panes.
    t.SetPriceShare(1.0f);
    t.SetClientRect({0, 0, 800, 600});
    t.Layout(TrendRangeFacts {}, 60, 60, 18, 30, 16);
    // An absent volume pane is told by values outside the chart, -1 for both ends of its span and
    // -10 for the separator, together with a row count of 0.
    EXPECT_EQ(day->VolumeSpan(), std::make_pair(-1, -1));
    EXPECT_EQ(day->SeparatorY(), -10);
    EXPECT_EQ(day->VolumeLineCount(), 0);
}

// A pane too low for its title rows and time axis gives up margins rather than drawing outside:
// the panes tile the chart, every row and point stays inside them, and the captions that do not
// fit are left out.
TEST(TrendDay, SmallPanesStayInsideTheChart)
{
    struct Case {
        int32_t height;
        bool priceCaption, volumeCaption;
    };
    // Between 70 and 100 pixels the price caption begins to fit, and between 100 and 120 the
    // volume caption follows.
    const Case cases[] = {{24, false, false}, {45, false, false}, {70, false, false},
                          {100, true, false}, {120, true, true},  {600, true, true}};
    std::vector<TrendMinute> m;
    for (int j = 0; j < 100; ++j)
        m.push_back(Minutes({1000 + uint32_t(j % 13)}, float(1 + j % 5))[0]);
    TrendRangeFacts facts;
    facts.previousClose = 1005;
    for (const Case& c : cases) {
        CMultiTrend t;
        TTrendDay* day = t.Today();
        day->SetInstrument(100, 2, StockSessions(), true);
        day->LoadRecords(m.data(), int(m.size()));
        t.SetClientRect({0, 0, 800, c.height});
        // The margins are the same for each height, and at 24 pixels they cannot all fit, so
        // Layout itself has to give them up.
        t.Layout(facts, 60, 60, 18, 30, 16);
        const TTrendDay::Rect& pr = day->PriceRect();
        const TTrendDay::Rect& vr = day->VolumeRect();
        // The shared edge and the volume pane's end at the chart's height leave no gap or overlap
        // between the panes.
        EXPECT_EQ(pr.bottom, vr.top) << c.height;
        EXPECT_EQ(vr.bottom, c.height) << c.height;
        EXPECT_LE(pr.bottom, c.height) << c.height;
        for (int i = 0; i < day->PriceLineCount(); ++i) {
            EXPECT_GE(day->PriceLines()[i].y, 0) << c.height;
            EXPECT_LE(day->PriceLines()[i].y, pr.bottom) << c.height;
        }
        for (int i = 0; i < day->VolumeLineCount(); ++i) {
            EXPECT_GE(day->VolumeLines()[i].y, vr.top) << c.height;
            EXPECT_LE(day->VolumeLines()[i].y, vr.bottom) << c.height;
        }
        for (int j = 0; j < day->PointCount(); ++j) {
            EXPECT_GE(day->PricePoints()[j].y(), 0) << c.height;
            EXPECT_LE(day->PricePoints()[j].y(), c.height) << c.height;
            EXPECT_LE(day->VolumeBars()[j].y(), c.height) << c.height;
        }
        EXPECT_EQ(day->PriceCaptionShown(), c.priceCaption) << c.height;
        EXPECT_EQ(day->VolumeCaptionShown(), c.volumeCaption) << c.height;
    }
}
