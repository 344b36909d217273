/*
 * Checks order-status wording and the life of trade logs. Hand-filled order records go through the
 * status text and the working test, then log files are named, written and purged under a temporary
 * folder. The second test depends on its order: the files must exist before the first purge, and
 * the log must survive that one for the second to remove it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/files.h"
#include "trading/trade_log.h"
#include "trading/trade_texts.h"

namespace {

TEST(OrderStatus, TextsAndWorkingTest)
{
    struct Case {
        char status, submit;
        int traded;
        const char* text;
        bool working;
    };
    // Order status and submit status are judged as a pair, and the traded volume decides between
    // texts: '5','3' is partly filled with 2 traded but unfilled with 0. A pending cancel makes an
    // order not working, a refused cancel leaves it working, and an unknown status counts as
    // working.
    const Case cases[] = {
        {'1', '1', 1, "部分成交，申请撤单", false}, {'1', '2', 1, "部分成交，申请修改", true},
        {'1', '5', 1, "部分成交，拒绝撤单", true},  {'1', '6', 1, "部分成交，拒绝修改", true},
        {'1', '3', 1, "部分成交", true},           {'2', '3', 1, "部分成交 (NQ)", true},
        {'3', '0', 0, "正在申报", true},           {'3', '1', 0, "未成交，申请撤单", false},
        {'3', '2', 0, "未成交，申请修改", true},   {'3', '3', 0, "已申报，未成交", true},
        {'3', '5', 0, "未成交，拒绝撤单", true},   {'3', '6', 0, "未成交，拒绝修改", true},
        {'3', '4', 0, "未成交 (Q)", true},         {'4', '4', 0, "拒绝申报", false},
        {'4', '3', 0, "未成交 (NQ)", true},        {'0', '3', 5, "已成交", false},
        {'5', '3', 2, "部分成交，已撤单", false},  {'5', '3', 0, "未成交，已撤单", false},
        {'a', '3', 0, "未知", true},
    };
    for (const Case& c : cases) {
        CVemoOrderField o {};
        o.orderStatus = c.status;
        o.submitStatus = c.submit;
        o.volumeTraded = c.traded;
        EXPECT_STREQ(trading::OrderStatusText(o), c.text) << c.status << c.submit;
        EXPECT_EQ(trading::IsOrderWorking(o), c.working) << c.status << c.submit;
    }
    EXPECT_EQ(trading::StripBlanks("  12 3 "), "123");
}

TEST(TradeLogs, NamesAndThirtyDayPurge)
{
    QTemporaryDir dir;
    const std::string user = dir.path().toStdString() + "/";
    EXPECT_EQ(trading::MakeTradeLogName(user, "8800", "20070801", '1'), user + "8800/tradelog/20070801tradere1.txt");
    // An account that would step out of the user folder yields an empty name.
    EXPECT_EQ(trading::MakeTradeLogName(user, "../x", "20070801", '1'), "");
    const std::string log = trading::MakeTradeLogName(user, "8800", "20070801", '1');
    ASSERT_TRUE(trading::AppendTradeLog(log, "line"));
    ASSERT_TRUE(WriteFileAtomic(user + "8800/tradelog/trade.txt", "x"));
    ASSERT_TRUE(WriteFileAtomic(user + "traderec.txt", "old"));
    // From 20070801 to 20070830 is 29 days, so the log stays; by 20070901 it is 31 and the log
    // goes.
    trading::PurgeTradeLogs(user, "8800", 20070830);
    EXPECT_TRUE(FileExists(log));
    EXPECT_FALSE(FileExists(user + "traderec.txt"));
    trading::PurgeTradeLogs(user, "8800", 20070901);
    EXPECT_FALSE(FileExists(log));
    EXPECT_TRUE(FileExists(user + "8800/tradelog/trade.txt"));  // nothing before "TRADE"
}

}  // namespace
