/*
 * Tests the broker's books and their state file without a broker process or a network. A book is
 * filled, saved, and loaded into a second one made the same way, and the two are compared. The
 * trade date matters in both tests: setting a later one rolls the positions over and clears the
 * day's orders along with their references.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "broker_book.h"
#include "broker_store.h"
#include "platform/files.h"

namespace {

// The quote is captured by value, so the book can use the function after this one has returned.
// Only SR2701 has a quote, and price and clock stand still, which makes every fill repeatable.
BrokerBook MakeBook()
{
    BrokerQuote quote;
    quote.last = 4000;
    quote.reference = 4000;
    quote.tick = 1;
    quote.serial = 1;
    quote.open = true;
    return BrokerBook({{"SR2701", "sugar", 10, 1}},
                      [quote](const std::string& code, BrokerQuote& q) {
                          q = quote;
                          return code == "SR2701";
                      },
                      [] { return std::string("10:00:00"); });
}

TEST(BrokerStore, BooksSurviveASaveAndBadLinesAreSkipped)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/broker-state.txt";
    BrokerBook book = MakeBook();
    book.SetTradeDate("20270104");
    std::vector<BrokerReply> replies;
    // Price 0 buys at the market, so the 3 lots fill at once and leave one order, one trade and a
    // long position to save.
    book.Insert("8800", "1", "SR2701", 0, 3, true, 0, true, false, replies);
    std::string reason;
    ASSERT_TRUE(book.Transfer("8800", true, 1000, reason));
    ASSERT_TRUE(broker_store::Save(path, book));

    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, 1 << 20, text));
    // Each of the three added lines fails in its own way: an order with missing fields, a position
    // with an unusable code and an unknown keyword. They come after the good lines, which must all
    // still be loaded.
    text += "order 8800 zz\nlong 8800 TOOLONGCODE 1 1 1 1\nnonsense\n";
    ASSERT_TRUE(WriteFileAtomic(path, text));
    BrokerBook loaded = MakeBook();
    int skipped = 0;
    ASSERT_TRUE(broker_store::Load(path, loaded, skipped));
    EXPECT_EQ(skipped, 3);
    const BrokerBook::Account& a = loaded.Accounts().at("8800");
    ASSERT_EQ(a.orders.size(), 1u);
    ASSERT_EQ(a.trades.size(), 1u);
    EXPECT_EQ(a.longs.at("SR2701").today, 3);
    EXPECT_DOUBLE_EQ(a.balance, book.Accounts().at("8800").balance);
    EXPECT_EQ(a.transfers.size(), 1u);

    // A new trading day: today's lots become yesterday's, the day's orders and trades go.
    loaded.SetTradeDate("20270105");
    const BrokerBook::Account& next = loaded.Accounts().at("8800");
    EXPECT_EQ(next.longs.at("SR2701").yesterday, 3);
    EXPECT_TRUE(next.orders.empty());

    // A wrong first line fails the whole load, unlike a bad line further down, which is only
    // counted.
    ASSERT_TRUE(WriteFileAtomic(path, "not a broker file\n"));
    EXPECT_FALSE(broker_store::Load(path, loaded, skipped));
}

TEST(BrokerStore, AnOrderReferenceIsTakenOncePerDayAlsoAfterALoad)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/broker-state.txt";
    BrokerBook book = MakeBook();
    book.SetTradeDate("20270104");
    std::vector<BrokerReply> replies;
    for (const char* ref : {"1", "2", "1"})
        book.Insert("8800", ref, "SR2701", 4000, 1, false, 0, true, false, replies);
    const auto& orders = book.Accounts().at("8800").orders;
    // The refused order is kept in the list too, so the repeated reference makes a third entry
    // instead of replacing the first.
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0].submitStatus, order_state::kAccepted);
    EXPECT_EQ(orders[1].submitStatus, order_state::kAccepted);
    EXPECT_EQ(orders[2].submitStatus, order_state::kInsertRefused);
    ASSERT_TRUE(broker_store::Save(path, book));

    // The references of loaded orders are taken too.
    BrokerBook loaded = MakeBook();
    int skipped = 0;
    ASSERT_TRUE(broker_store::Load(path, loaded, skipped));
    // The date is the one that was saved, so this doesn't begin a new day and the loaded orders
    // stay.
    loaded.SetTradeDate("20270104");
    loaded.Insert("8800", "2", "SR2701", 4000, 1, false, 0, true, false, replies);
    loaded.Insert("8800", "3", "SR2701", 4000, 1, false, 0, true, false, replies);
    const auto& again = loaded.Accounts().at("8800").orders;
    // Three loaded orders and two new ones; reference 2 is refused because a loaded order holds
    // it, 3 is still free.
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again[3].submitStatus, order_state::kInsertRefused);
    EXPECT_EQ(again[4].submitStatus, order_state::kAccepted);

    // A new day clears the orders: their references are free again.
    loaded.SetTradeDate("20270105");
    loaded.Insert("8800", "1", "SR2701", 4000, 1, false, 0, true, false, replies);
    const auto& next = loaded.Accounts().at("8800").orders;
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].submitStatus, order_state::kAccepted);
}

}  // namespace
