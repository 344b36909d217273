/*
 * Checks the static helpers of TChildView: field values by code, rise and fall colours, stepping
 * through a block, cell text, sorts and adding to a block. Field tests write straight into a
 * store's records, or send quote stream records through the reply functions, and then read the
 * values back by instrument key. Recent trades, quick changes and the notification hook live
 * outside the fixture, so they are cleared after each test. Stores must be installed before a key
 * into them gives any value.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_info.h"
#include "market/market_slots.h"
#include "market/reply_handler_quotes.h"
#include "core/packed_time.h"
#include "store-support/installed_stores.h"
#include "views/child_view.h"
#include "views/recent_trades.h"
#include "views/report_cell.h"
#include "views/report_fields.h"
#include "views/view_colors.h"
#include "views/views_fixture.h"

namespace {

// Adds a market of its own to the blocks and stores of ViewsFixture, and clears it and the global
// trade and notification state before the base class tears down.
class ChildViewTest : public ViewsFixture {
protected:
    void TearDown() override
    {
        stores.Clear();
        report::ClearRecentTrades();
        // A test's handler may hold a reference to one of its locals, so it must not stay
        // registered after the test.
        views::SetNotifyAllViews({});
        ViewsFixture::TearDown();
    }

    // Tests use kMarket + 1 as a market without a store, so that number has to stay free.
    static constexpr int kMarket = 7;

    // A market of stocks (kind 1) whose first instrument is the index; prices in 1/100.
    REALREC& MakeStore(int count = 3)
    {
        TMarketInfo info;
        info.folder = "sz";
        info.extension = "sz";
        info.kind = 1;
        info.capacity = count;
        info.classCount = 1;
        // Codes run against the table order: records 0, 1 and 2 are c2, c1 and c0. RowSorts needs
        // this to tell sorting by code from sorting by index.
        TMarketData& store = stores.Install(kMarket, info, User(), count, [](int i, NAMETBL& n, REALREC&) {
            n.code[0] = 'c';
            n.code[1] = char('0' + (2 - i) % 10);
            n.divisor = 100;
        });
        REALREC& index = store.Real()[0];
        index.reference = 1000;
        index.last = 1010;  // +1 %
        // Returns the live record of the first ordinary stock. Tests change it in place, and the
        // next field lookup sees the change.
        return store.Real()[1];
    }


    store_support::InstalledStores stores;
};

TEST_F(ChildViewTest, FieldValuesByCode)
{
    REALREC& r = MakeStore();
    r.reference = 2000;
    r.open = 2010;
    r.high = 2100;
    r.low = 1950;
    r.last = 2050;
    r.volume = 300;
    r.amountOrInterest = 615000;
    r.value32 = 7;
    r.bidPrice[0] = 2049;
    r.askPrice[0] = 2051;
    // Five levels a side: 委比 sums them all, (60 - 40) x 100 / 100 (the first three alone give 50).
    const float bids[5] = {30, 10, 5, 0, 15}, asks[5] = {5, 5, 5, 20, 5};
    for (int i = 0; i < 5; ++i) {
        r.bidVolume[i] = bids[i];
        r.askVolume[i] = asks[i];
    }
    r.quoteTime = 0x12345678;
    const STKPTR key(kMarket, 1);
    struct Case {
        int code;
        int produced;
        double value;
    };
    // Prices are divided by the divisor of 100. Code 10 is 20.50 - 20.00 = 0.5, and 11 is that
    // over the reference, 2.5 %. Code 12 is the range (21.00 - 19.50) / 20.00 = 7.5 %. Code 14
    // takes the index's 1 % off the stock's 2.5 %, leaving 1.5. Code 27 is amount over volume,
    // 615000 / 300 = 2050. The last line holds codes that have nothing to show yet, and 99, which
    // is no field.
    const Case cases[] = {
        {2, 1, 20.0},   {3, 1, 20.10}, {4, 1, 21.0},  {5, 1, 19.5},   {6, 1, 20.5},  {7, 1, 300},
        {8, 1, 615000}, {10, 1, 0.5},  {11, 1, 2.5},  {12, 1, 7.5},   {14, 1, 1.5},  {20, 1, 20.0},
        {24, 1, 7},     {25, 1, 20.49}, {26, 1, 20.51}, {27, 1, 2050}, {28, 1, 30},  {29, 1, 5},
        {13, 0, 0},     {21, 0, 0},    {30, 0, 0},    {34, 0, 0},     {99, 0, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(TChildView::GetStockFieldValue(key, c.code, v), c.produced) << c.code;
        if (c.produced) {
            EXPECT_NEAR(v, c.value, 1e-9) << c.code;
        }
    }
    double t = 0;
    ASSERT_EQ(TChildView::GetStockFieldValue(key, 31, t), 1);
    uint32_t raw;
    // Code 31 does not return a number: the packed time sits as raw bits in the first four bytes
    // of the double and has to be copied out.
    std::memcpy(&raw, &t, 4);
    EXPECT_EQ(raw, 0x12345678u);

    // Without a last price, code 6 falls back to the reference, 20.00. Change and percentage give
    // no value, where plain arithmetic would show a fall of 100 %.
    r.last = 0;  // no trade yet
    double v = 0;
    EXPECT_EQ(TChildView::GetStockFieldValue(key, 6, v), 1);
    EXPECT_DOUBLE_EQ(v, 20.0);
    EXPECT_EQ(TChildView::GetStockFieldValue(key, 10, v), 0);
    EXPECT_EQ(TChildView::GetStockFieldValue(key, 11, v), 0);
    EXPECT_EQ(TChildView::GetStockFieldValue(STKPTR(kMarket, 5), 2, v), 0);  // beyond the table
    EXPECT_EQ(TChildView::GetStockFieldValue(STKPTR(kMarket + 1, 0), 2, v), 0);  // no store
}

// 量比, the pivots and 仓差 come from the day-values record of the quote stream; the quote
// record's server time (with its second) becomes the record's quote time (code 31).
TEST_F(ChildViewTest, DayValuesRecordFillsTheComputedColumns)
{
    // A market number apart from kMarket, with a divisor of 1 so that the values equal the raw
    // prices.
    constexpr int kFutures = 9;
    TMarketInfo info;
    info.folder = "fu";
    info.extension = "fu";
    info.kind = 2;
    info.capacity = 2;
    info.classCount = 1;
    info.classes[0].sessionCount = 1;
    // Minutes of the day: 540 is 9:00 and 900 is 15:00, which makes the 360 trading minutes below.
    info.classes[0].start[0] = 540;
    info.classes[0].end[0] = 900;
    info.classes[0].tradingMinutes = 360;
    TMarketData& store = stores.Install(kFutures, info, User(), 2, [](int i, NAMETBL& n, REALREC&) {
        n.code[0] = 'f';
        n.code[1] = char('0' + i);
        n.divisor = 1;
    });
    REALREC& r = store.Real()[1];
    r.reference = 3000;
    r.last = 3010;
    r.amountOrInterest = 52000;
    const STKPTR key(kFutures, 1);
    double v = 0;
    // These codes need the day values, so they give nothing although the record already has
    // prices.
    for (int code : {13, 15, 16, 17, 18, 19, 30})
        EXPECT_EQ(TChildView::GetStockFieldValue(key, code, v), 0) << "no day values yet: " << code;

    market::DAYVALUES day{};
    day.previousHigh = 3100;
    day.previousLow = 2900;
    day.previousInterest = 50000;
    day.averageVolume = 36000;
    uint8_t record[reply::kQuoteRecordSize];
    reply::BuildDayValuesRecord(kFutures, 1, "f1", PackDateTime(2026, 12, 30, 10, 31), day, record);
    STKPTR applied;
    // False means only that no quote was applied. The day values are taken in all the same, as the
    // lookups below show.
    EXPECT_FALSE(reply::ApplyQuoteRecord(record, applied)) << "day values are no quote";
    // The unary plus hands the macro a plain value instead of a reference to the record's field.
    EXPECT_EQ(+r.last, 3010u);

    const struct {
        int code;
        // The pivot is (3100 + 2900 + 3000) / 3 = 3000, and the outer levels lie the previous
        // range of 200 away, at 2800 and 3200. Code 30 is today's interest less the previous one,
        // 52000 - 50000 = 2000.
        double value;
    } cases[] = {{15, 3000}, {16, 3100}, {17, 2800}, {18, 2900}, {19, 3200}, {30, 2000}};
    for (const auto& c : cases) {
        ASSERT_EQ(TChildView::GetStockFieldValue(key, c.code, v), 1) << c.code;
        EXPECT_DOUBLE_EQ(v, c.value) << c.code;
    }
    // A day's volume at the five-day pace so far: 量比 1.
    const int slot = store.CurrentSlot(0);
    // Slots count from 0, so slot + 1 minutes have begun. An average of 36000 over 360 minutes is
    // 100 a minute: in slot 89 the volume is 9000. Taking the slot from the store makes the
    // expected ratio 1 at whatever slot the test runs.
    r.volume = float(36000.0 * (slot + 1) / store.TradingMinutes(0));
    ASSERT_EQ(TChildView::GetStockFieldValue(key, 13, v), 1);
    // The volume is a float, so the ratio is compared with a tolerance.
    EXPECT_NEAR(v, 1.0, 1e-4);
    r.volume *= 2;
    ASSERT_EQ(TChildView::GetStockFieldValue(key, 13, v), 1);
    EXPECT_NEAR(v, 2.0, 1e-4);

    // A copy, so that the levels set here can reach r only through the record that is built and
    // applied.
    REALREC quote = r;
    quote.bidPrice[0] = 3009;
    quote.bidPrice[4] = 2995;
    quote.askPrice[0] = 3010;
    quote.askPrice[1] = 3010 + 70000;  // too far for the wire's form: no level rather than a wrong one
    reply::BuildQuoteRecord(kFutures, 1, "f1", PackDateTime(2026, 12, 30, 10, 31), &quote, record, 45);
    ASSERT_TRUE(reply::ApplyQuoteRecord(record, applied));
    EXPECT_EQ(+r.bidPrice[0], 3009u);
    EXPECT_EQ(+r.bidPrice[4], 2995u) << "the fifth level travels";
    EXPECT_EQ(+r.bidPrice[1], 0u) << "no order at that level";
    EXPECT_EQ(+r.askPrice[0], 3010u);
    EXPECT_EQ(+r.askPrice[1], 0u);
    ASSERT_EQ(TChildView::GetStockFieldValue(key, 31, v), 1);
    uint32_t t = 0;
    std::memcpy(&t, &v, 4);
    // Hour, minute and second are packed from bit 12, bit 6 and bit 0: 10:31:45 is 40960 + 1984 +
    // 45 = 42989. The second is the 45 passed to BuildQuoteRecord on its own, since the packed
    // date and time stops at the minute.
    EXPECT_EQ(t, 10u << 12 | 31u << 6 | 45u);
    ASSERT_EQ(TChildView::GetStockFieldValue(key, 30, v), 1) << "the day values outlive the quote";
}

// Codes 34-38 are the last five trades the real-time record went through, newest first; code 21
// the quick change of the server's sort data.
// Bid and ask come back as the whole raw prices they are, so one at the reference draws flat
// (7 / 100 * 100 is not 7 in doubles).
TEST_F(ChildViewTest, BidAndAskFactsAreTheRawPrices)
{
    REALREC& r = MakeStore();
    // Runs through many prices because a rounding error from dividing and multiplying back shows
    // only at some of them.
    for (uint32_t raw = 1; raw < 5000; ++raw) {
        r.reference = raw;
        r.last = raw;
        r.bidPrice[0] = raw;
        r.askPrice[0] = raw;
        const report::InstrumentFacts f = report::FactsOf(STKPTR(kMarket, 1));
        // Exact equality on purpose: the colour is flat only when reference and price are equal,
        // so a tolerance would hide the very difference that matters.
        ASSERT_EQ(f.bid, double(raw)) << raw;
        ASSERT_EQ(f.ask, double(raw)) << raw;
        ASSERT_EQ(report::RiseFallColor(f.reference, f.bid), report::kColorFlat) << raw;
    }
}

TEST_F(ChildViewTest, RecentTradesAndQuickChangeByCode)
{
    REALREC& r = MakeStore();
    const STKPTR key(kMarket, 1);
    double v = 0;
    // This call and the one after the first prices both come before PrepareRecentTrades, so code
    // 34 still gives nothing.
    report::RecordTrade(key);  // a market not prepared records nothing
    r.last = 2000;
    r.volume = 10;
    report::RecordTrade(key);
    EXPECT_EQ(TChildView::GetStockFieldValue(key, 34, v), 0);
    report::PrepareRecentTrades(kMarket);

    struct Step {
        const char* what;
        uint32_t last;
        float volume;
        int records;  // readers that take the same record (tables, repaints)
        std::vector<double> trades;  // codes 34, 35, ... that give a value
    };
    // A trade shows as a change of volume, not of price. From 10 to 12 at the same price is a
    // second trade, while three readers at volume 10 add just one. A sixth trade pushes out the
    // oldest. A volume that falls, 21 to 3, means a new day and leaves only the trade at 21.00.
    const Step steps[] = {
        {"no trade yet", 0, 0, 1, {}},
        {"the first trade", 2000, 10, 1, {20.00}},
        {"seen by three readers", 2000, 10, 3, {20.00}},
        {"the same price again", 2000, 12, 1, {20.00, 20.00}},
        {"a bid moved, no trade", 2000, 12, 2, {20.00, 20.00}},
        {"up", 2010, 15, 1, {20.10, 20.00, 20.00}},
        {"down", 1990, 16, 1, {19.90, 20.10, 20.00, 20.00}},
        {"a fifth", 2005, 20, 1, {20.05, 19.90, 20.10, 20.00, 20.00}},
        {"the oldest drops", 2020, 21, 1, {20.20, 20.05, 19.90, 20.10, 20.00}},
        {"a new day starts again", 2100, 3, 1, {21.00}},
    };
    for (const Step& s : steps) {
        r.last = s.last;
        r.volume = s.volume;
        for (int i = 0; i < s.records; ++i)
            report::RecordTrade(key);
        // Goes through all the codes, so the places that should be empty are checked too.
        for (int n = 0; n < report::kRecentTradeCount; ++n) {
            const bool has = n < int(s.trades.size());
            EXPECT_EQ(TChildView::GetStockFieldValue(key, 34 + n, v), has ? 1 : 0) << s.what << " code " << 34 + n;
            if (has) {
                EXPECT_NEAR(v, s.trades[size_t(n)], 1e-9) << s.what << " code " << 34 + n;
            }
        }
    }
    EXPECT_EQ(TChildView::GetStockFieldValue(STKPTR(kMarket, 2), 34, v), 0);  // another instrument
    EXPECT_EQ(TChildView::GetStockFieldValue(STKPTR(kMarket, 9), 34, v), 0);  // beyond the table

    EXPECT_EQ(TChildView::GetStockFieldValue(key, 21, v), 0);
    // The quick change is set from outside and kept per instrument; the neighbour at index 2 still
    // has none.
    ASSERT_TRUE(report::SetQuickChange(kMarket, 1, -1.25));
    ASSERT_EQ(TChildView::GetStockFieldValue(key, 21, v), 1);
    EXPECT_NEAR(v, -1.25, 1e-6);
    EXPECT_EQ(TChildView::GetStockFieldValue(STKPTR(kMarket, 2), 21, v), 0);
}

TEST_F(ChildViewTest, RiseFallColours)
{
    const COLORREF flat = views::ThemeColor(views::kColorFlat);
    const COLORREF up = views::ThemeColor(views::kColorUp);
    const COLORREF down = views::ThemeColor(views::kColorDown);
    // If the theme gave both the same colour, the cases below could not tell up from down.
    ASSERT_NE(up, down);
    struct Case {
        double reference, value;
        COLORREF colour;
    };
    // With a reference of 0 there is nothing to compare with, so even 5 and -5 are flat.
    const Case cases[] = {{0, 5, flat}, {0, -5, flat}, {0, 0, flat}, {10, 10, flat}, {10, 9.99, down}, {10, 10.01, up}};
    for (const Case& c : cases)
        EXPECT_EQ(TChildView::GetRiseFallColor(c.reference, c.value), c.colour) << c.reference << " " << c.value;
}

TEST_F(ChildViewTest, BlockSteppingWraps)
{
    const int a = BlockId("自选A");  // cu0, a0, m0
    const STKPTR cu0(0, 0), a0(1, 1), m0(1, 0), zn0(0, 2);
    // The block's order counts, not the market's: after cu0 comes a0, and after the last, m0, it
    // starts again at cu0.
    EXPECT_EQ(TChildView::NextStockInBlock(a, cu0), a0);
    EXPECT_EQ(TChildView::NextStockInBlock(a, m0), cu0);
    EXPECT_EQ(TChildView::PrevStockInBlock(a, cu0), m0);
    EXPECT_EQ(TChildView::PrevStockInBlock(a, a0), cu0);
    // A stock outside the block, or an unknown block, gives the same stock back, so the caller
    // stays where it was.
    EXPECT_EQ(TChildView::NextStockInBlock(a, zn0), zn0);    // not in the block
    EXPECT_EQ(TChildView::NextStockInBlock(400, cu0), cu0);  // no such block
}

TEST_F(ChildViewTest, CellTextThatDoesNotFitShowsStars)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    // Each drawing gets a fresh image of the same size, font and pen, so that two images can be
    // compared pixel by pixel.
    auto render = [&f](const std::function<void(QPainter&)>& draw) {
        QImage img(120, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(f);
        p.setPen(Qt::black);
        draw(p);
        return img;
    };
    // Only 12 pixels high, too low for a 12-pixel font with the inset above it.
    const QRect cell(10, 5, 100, 12);
    // The expected picture, drawn by hand: stars two pixels in from the cell's left and top edges,
    // at (12, 7), with the ascent added because drawText takes the baseline.
    const QImage stars = render([&](QPainter& p) { p.drawText(QPoint(12, 7 + p.fontMetrics().ascent()), "***"); });
    const QImage tooLow = render([&](QPainter& p) { TChildView::DrawCellText(p, cell, "12.34", 2, 0); });
    EXPECT_EQ(tooLow, stars);
    const QImage pairTooNarrow = render([&](QPainter& p) {
        // Here the height is enough but 30 pixels are too narrow for the text. The cell has the
        // same corner, so the same picture of stars is expected.
        TChildView::DrawPairText(p, QRect(10, 5, 30, 30), 0, 0, "12.34", "56.78", 0, 0);
    });
    EXPECT_EQ(pairTooNarrow, stars);
    const QImage fits = render([&](QPainter& p) { TChildView::DrawCellText(p, QRect(10, 5, 100, 30), "12.34", 2, 0); });
    EXPECT_NE(fits, stars);
    // Differing from the stars is not enough, as an empty cell would differ as well.
    EXPECT_NE(fits, render([](QPainter&) {}));
}

TEST_F(ChildViewTest, RowSorts)
{
    std::vector<TStockRow> rows(5);
    std::vector<double> values = {3, 1, 4, 1.5, 9};
    for (size_t i = 0; i < rows.size(); ++i) {
        // The index rises while the word falls from 10 to 6, so sorting by word has to reverse the
        // index order.
        rows[i] = TStockRow{uint8_t(i), 0, uint16_t(i), uint16_t(10 - i), 0, 0};
    }
    TChildView::SortRowsByValue(rows.data(), values.data(), 5, true);
    EXPECT_EQ(values, (std::vector<double>{9, 4, 3, 1.5, 1}));
    // The largest value, 9, began in row 4, and 1 in row 1.
    EXPECT_EQ(rows[0].index, 4);  // rows move with their values
    EXPECT_EQ(rows[4].index, 1);
    TChildView::SortRowsByValue(rows.data(), values.data(), 5, false);
    EXPECT_EQ(values, (std::vector<double>{1, 1.5, 3, 4, 9}));
    EXPECT_EQ(rows[0].index, 1);
    TChildView::SortRowsByWord(rows.data(), 5, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(rows[i].word, rows[i + 1].word);

    STKPTR keys[4] = {STKPTR(0, 0), STKPTR(0, 1), STKPTR(0, 2), STKPTR(1, 0)};
    double v[4] = {1, 5, 2, 7};
    // After a single pass only the first place is settled. A full sort of 7, 5, 2, 1 would put 5
    // second; the 1 found there shows that the rest is not in order yet.
    TChildView::SortStocksByValue(keys, v, 4, 1, true);  // one pass brings the largest up
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(keys[0], STKPTR(1, 0));
    EXPECT_EQ(v[1], 1);

    MakeStore();  // codes c2, c1, c0 in table order
    // The rows come in as 0, 2, 1; by code, c0, c1, c2, they must become 2, 1, 0.
    std::vector<TStockRow> byCode = {{kMarket, 0, 0, 0, 0, 0}, {kMarket, 0, 2, 0, 0, 0}, {kMarket, 0, 1, 0, 0, 0}};
    TChildView::SortRowsByStock(byCode.data(), 3);
    EXPECT_EQ(byCode[0].index, 2);
    EXPECT_EQ(byCode[1].index, 1);
    EXPECT_EQ(byCode[2].index, 0);
}

TEST_F(ChildViewTest, AddingToABlockSavesAndTellsTheViews)
{
    std::vector<std::pair<int, int>> notified;
    views::SetNotifyAllViews([&notified](int code, STKPTR, int block) { notified.push_back({code, block}); });
    const int b = BlockId("自选B");
    // A stock the block already holds is refused, and a refusal sends no notice.
    EXPECT_FALSE(TChildView::AddStockToBlock(group.get(), b, STKPTR(0, 0), nullptr));  // holds cu0 already
    EXPECT_TRUE(notified.empty());
    ASSERT_TRUE(TChildView::AddStockToBlock(group.get(), b, STKPTR(0, 2), nullptr));
    ASSERT_EQ(notified.size(), 1u);
    // The notice carries code 10 and the id of the changed block.
    EXPECT_EQ(notified[0], std::make_pair(10, b));
    const TBlock* block = group->FindBlockById(b);
    EXPECT_EQ(block->items.back().index, 2);
    // Positions count from 0 and the file's keys from 1, so the fourth stock has position 3 here
    // and key 4 in blocks.ini.
    EXPECT_EQ(block->items.back().position, 3);
    EXPECT_NE(folder.Read("user/blocks.ini").find("4=SHFE zn0"), std::string::npos);
    // An unknown block id is refused in the same way as a duplicate.
    EXPECT_FALSE(TChildView::AddStockToBlock(group.get(), 999, STKPTR(0, 2), nullptr));
}

}  // namespace
