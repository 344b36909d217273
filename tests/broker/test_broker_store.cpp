#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "broker_book.h"
#include "broker_store.h"
#include "platform/files.h"

namespace {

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
    book.Insert("8800", "1", "SR2701", 0, 3, true, 0, true, false, replies);
    std::string reason;
    ASSERT_TRUE(book.Transfer("8800", true, 1000, reason));
    ASSERT_TRUE(broker_store::Save(path, book));

    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, 1 << 20, text));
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

    ASSERT_TRUE(WriteFileAtomic(path, "not a broker file\n"));
    EXPECT_FALSE(broker_store::Load(path, loaded, skipped));
}

}  // namespace
