// The tick chart's window and the distribution, and the folding of the day's trades into minutes.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/packed_time.h"
#include "trend/tick_series.h"
#include "trend/today_minutes.h"

namespace {

// The minute wraps after 60 trades while date and hour stay, so times run in order only up to
// there. Prices cycle through the 13 values 1000 to 1012 and volumes through 1 to 5.
std::vector<TickTrade> Trades(int n)
{
    std::vector<TickTrade> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = {PackDateTime(2026, 12, 31, 10, uint32_t(i % 60)), 1000u + uint32_t(i % 13), float(1 + i % 5), 0, 0};
    return out;
}

void PutTrade(std::vector<uint8_t>& out, uint32_t time, uint32_t price, float volume, float interestChange = 0)
{
    // Offsets 0, 8, 12 and 24 must match the layout Fold reads; the bytes in between stay zero.
    uint8_t r[28] = {};
    std::memcpy(r, &time, 4);
    std::memcpy(r + 8, &price, 4);
    std::memcpy(r + 12, &volume, 4);
    std::memcpy(r + 24, &interestChange, 4);
    out.insert(out.end(), r, r + 28);
}

TrendSessions Morning()
{
    // Session bounds are minutes since midnight, here 570 to 690, so slot 0 is 9:30 and 9:31 falls
    // into slot 1.
    TrendSessions s;
    s.count = 1;
    s.start[0] = 9 * 60 + 30;
    s.end[0] = 11 * 60 + 30;
    return s;
}

}  // namespace

TEST(TickSeries, WindowFollowsTheNewestTradeAndScrolls)
{
    std::vector<TickTrade> trades = Trades(1000);
    TTickSeries s;
    s.Bind(reinterpret_cast<const uint8_t*>(trades.data()), 900);
    const TTickSeries::Rect price {100, 40, 700, 400};
    s.Layout(price, {100, 420, 700, 560}, true, 1005);
    EXPECT_EQ(s.Visible(), 600 / s.TickWidth());
    // While following, the window's end is the bound count, not the 1000 trades in the array.
    EXPECT_EQ(s.First() + s.Visible(), 900);
    // More trades: the window moves with them.
    s.Bind(reinterpret_cast<const uint8_t*>(trades.data()), 1000);
    s.Layout(price, {100, 420, 700, 560}, true, 1005);
    EXPECT_EQ(s.First() + s.Visible(), 1000);
    // Scrolled back it stays; scrolled to the end it follows again.
    s.Scroll(-50);
    EXPECT_FALSE(s.Following());
    const int first = s.First();
    s.Bind(reinterpret_cast<const uint8_t*>(trades.data()), 1000);
    s.Layout(price, {100, 420, 700, 560}, true, 1005);
    EXPECT_EQ(s.First(), first);
    // Only 50 trades lie ahead, so a scroll of 1000 has to stop at the end, and reaching it turns
    // following on without another Layout.
    s.Scroll(1000);
    EXPECT_TRUE(s.Following());
    // Every point lies inside the price pane; the range holds the reference in its middle.
    for (int k = 0; k < s.PointCount(); ++k) {
        EXPECT_GE(s.PricePoints()[k].y(), price.top);
        EXPECT_LE(s.PricePoints()[k].y(), price.bottom);
    }
    // With a 1012 in view, 7 above the reference, the bottom goes down to 998 or lower although no
    // trade is below 1000.
    EXPECT_EQ(s.PriceMax() - 1005, 1005 - s.PriceMin());
    EXPECT_EQ(s.TradeAt(price.left), s.First());
    EXPECT_EQ(s.TradeAt(price.left - 1), -1);
}

TEST(TickSeries, AveragesExtendOverNewTradesOnly)
{
    std::vector<TickTrade> trades = Trades(300);
    TTickSeries part, whole;
    part.Bind(reinterpret_cast<const uint8_t*>(trades.data()), 100);
    // The second Bind goes on from trade 100; a trade skipped or counted twice at that seam would
    // shift the later averages away from those of the single pass.
    part.Bind(reinterpret_cast<const uint8_t*>(trades.data()), 300);
    whole.Bind(reinterpret_cast<const uint8_t*>(trades.data()), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR(part.Average(i), whole.Average(i), 1e-12);
    // A flat, single trade still gets a range.
    TTickSeries one;
    one.Bind(reinterpret_cast<const uint8_t*>(trades.data()), 1);
    // With one price and a reference of 0 there is nothing to span, and an empty range would give
    // no scale for turning prices into rows.
    one.Layout({0, 0, 100, 100}, {0, 110, 100, 150}, true, 0);
    EXPECT_LT(one.PriceMin(), one.PriceMax());
}

TEST(Distribution, SumsToTheDaysVolumeHighestPriceFirst)
{
    std::vector<TickTrade> trades = Trades(5000);
    CDistributePrice d;
    d.Build(trades.data(), int(trades.size()));
    double total = 0;
    for (const TickTrade& t : trades)
        total += t.volume;
    double sum = 0;
    for (size_t i = 0; i < d.Rows().size(); ++i) {
        sum += d.Rows()[i].volume;
        if (i > 0) {
            // Strictly greater also rules out two rows for one price, so trades at the same price
            // must have been merged.
            EXPECT_GT(d.Rows()[i - 1].price, d.Rows()[i].price);
        }
    }
    EXPECT_EQ(d.Rows().size(), 13u);
    EXPECT_NEAR(sum, total, 1e-9);
    EXPECT_NEAR(d.TotalVolume(), total, 1e-9);
    // An empty build has to clear the rows of the previous one.
    d.Build(nullptr, 0);
    EXPECT_TRUE(d.Rows().empty());
}

TEST(TodayMinutes, FoldsTradesIntoSlotsAndOnlyTheNewOnes)
{
    const uint32_t day = PackDateTime(2026, 12, 31);
    std::vector<uint8_t> trades;
    PutTrade(trades, day | (9 << 6) | 31, 1000, 5, 10);
    PutTrade(trades, day | (9 << 6) | 31, 1002, 3, 0);
    PutTrade(trades, day | (9 << 6) | 34, 1004, 2, -4);
    std::vector<trend::TrendMinute> out(trend::kMaxMinutes), again(trend::kMaxMinutes);
    TTodayMinutes fold;
    // Both trades are in slot 1, and slot 0 is filled as well, hence 2 minutes; the trade at 9:34
    // then extends the day to slot 4, hence 5.
    EXPECT_EQ(fold.Fold(trades.data(), 2, Morning(), 0, true, 106, out.data()), 2);
    const int n = fold.Fold(trades.data(), 3, Morning(), 0, true, 106, out.data());
    ASSERT_EQ(n, 5);
    EXPECT_EQ(out[1].price, 1002u);
    EXPECT_FLOAT_EQ(out[1].volume, 8);
    EXPECT_EQ(out[2].price, 1002u);  // no trade: the last price, no volume
    EXPECT_FLOAT_EQ(out[2].volume, 0);
    EXPECT_EQ(out[4].price, 1004u);
    EXPECT_EQ(out[0].price, 1000u);  // before the first trade: its price
    // Open interest counted back from the real-time record's 106.
    EXPECT_FLOAT_EQ(out[4].interest, 106);
    // The record's 106 holds after the last trade; undoing that trade's change of -4 gives 110 for
    // the minutes before it.
    EXPECT_FLOAT_EQ(out[1].interest, 110);
    TTodayMinutes once;
    ASSERT_EQ(once.Fold(trades.data(), 3, Morning(), 0, true, 106, again.data()), n);
    // The comparison covers whole records, so folding in two steps must leave each field as one
    // pass does.
    EXPECT_EQ(std::memcmp(out.data(), again.data(), sizeof(trend::TrendMinute) * size_t(n)), 0);
    // Fewer records (the agent rebuilt) fold again from the start.
    EXPECT_EQ(fold.Fold(trades.data(), 1, Morning(), 0, true, 106, out.data()), 2);
    EXPECT_FLOAT_EQ(out[1].volume, 5);
}
