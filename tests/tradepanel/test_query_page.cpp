#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "panel_fixture.h"
#include "tradepanel/order_entry.h"
#include "tradepanel/query_page.h"

using namespace panel_test;

namespace {

// The arguments of one ChangePassword call, copied into strings so that they outlast the caller's
// buffers.
struct PasswordCall {
    int kind;
    std::string current, fresh;
};
std::vector<PasswordCall> g_passwords;
int g_passwordResult = 0;
std::vector<std::string> g_queries;

}  // namespace

TEST(QueryPage, PasswordChangeChecksTheEntriesAndEmptiesTheBoxes)
{
    PanelTest t;
    g_passwords.clear();
    t.dll.ChangePassword = [](int kind, const char* a, const char* b) {
        g_passwords.push_back({kind, a, b});
        return g_passwordResult;
    };
    t.LogIn();
    TQueryPage& q = *t.panel->Query;
    Boxes boxes;
    // The checks run in a fixed order: type, current password, new password, then the two new
    // entries against each other. Filling one more box per click moves the message on by one
    // check.
    q.XPButton25Click();
    EXPECT_EQ(boxes.shown.back().first, "请选择要修改的密码的类型。  ");
    q.XPComboBox2->setCurrentIndex(1);
    q.XPButton25Click();
    EXPECT_EQ(boxes.shown.back().first, "请输入当前密码。  ");
    q.XPEdit8->setText("old");
    q.XPButton25Click();
    EXPECT_EQ(boxes.shown.back().first, "请输入新密码。  ");
    q.XPEdit9->setText("new1");
    q.XPEdit10->setText("new2");
    q.XPButton25Click();
    EXPECT_EQ(boxes.shown.back().first, "两次输入的新密码不一致，请重新输入。  ");
    EXPECT_EQ(boxes.shown.back().second, "错误");
    // A mismatch empties only the two new entries. The current password stays, so "old" is still
    // sent below without being typed again.
    EXPECT_TRUE(q.XPEdit9->text().isEmpty());
    EXPECT_TRUE(q.XPEdit10->text().isEmpty());
    EXPECT_TRUE(g_passwords.empty());

    // A non-zero result reaches the user as the number in the message, and all three boxes are
    // emptied even though the change failed.
    g_passwordResult = -2;
    q.XPEdit9->setText("new1");
    q.XPEdit10->setText("new1");
    q.XPButton25Click();
    ASSERT_EQ(g_passwords.size(), 1u);
    EXPECT_EQ(g_passwords[0].kind, 1);  // the funds password
    EXPECT_EQ(g_passwords[0].current, "old");
    EXPECT_EQ(g_passwords[0].fresh, "new1");
    EXPECT_EQ(boxes.shown.back().first, "修改密码失败 (-2) 。  ");
    EXPECT_TRUE(q.XPEdit8->text().isEmpty());
    EXPECT_TRUE(q.XPEdit9->text().isEmpty());
    EXPECT_TRUE(q.XPEdit10->text().isEmpty());
    g_passwordResult = 0;
}

TEST(QueryPage, HistoryQueriesCheckTheSessionAndTheDateOrder)
{
    PanelTest t;
    g_queries.clear();
    t.dll.QueryTrade = [] { g_queries.push_back("QueryTrade"); return 0; };
    t.dll.QueryMoneyHistory = [](const char* a, const char* b) {
        g_queries.push_back(std::string("QueryMoneyHistory ") + a + " " + b);
        return 0;
    };
    t.LogIn();
    // Queries sent during the log-in are dropped here, so the counts below cover only the button
    // clicks.
    g_queries.clear();
    TQueryPage& q = *t.panel->Query;
    bool open = true;
    // The flag is captured by reference, so assigning it later changes the answer without
    // installing a new function.
    q.SetMarketOpen([&] { return open; });
    q.XPTabControl2->setCurrentIndex(3);
    EXPECT_EQ(q.XPEdit11->text().toStdString(), "20270104");  // the trade date
    EXPECT_EQ(q.XPEdit3->text().toStdString(), "20261229");   // six days earlier
    q.XPButton27Click();
    EXPECT_EQ(q.Label22->text().toStdString(), "交易时段内不允许查询历史成交。");
    EXPECT_TRUE(g_queries.empty());
    open = false;
    q.XPEdit11->setText("20270110");  // after the trade date: cut to it
    q.XPButton27Click();
    EXPECT_EQ(q.XPEdit11->text().toStdString(), "20270104");
    ASSERT_EQ(g_queries.size(), 1u);
    EXPECT_EQ(q.Label22->text().toStdString(), "正在查询历史成交...");

    q.XPTabControl2->setCurrentIndex(5);
    // The start lies after the end, so nothing is sent and the count stays at 1. Equal dates,
    // tried next, are allowed and query a single day.
    q.XPEdit3->setText("20070810");
    q.XPEdit11->setText("20070801");
    q.XPButton27Click();
    EXPECT_EQ(q.Label22->text().toStdString(), "查询失败，起始日期应小于等于结束日期。");
    EXPECT_EQ(g_queries.size(), 1u);
    q.XPEdit3->setText("20070801");
    q.XPButton27Click();
    ASSERT_EQ(g_queries.size(), 2u);
    EXPECT_EQ(g_queries[1], "QueryMoneyHistory 20070801 20070801");
}

TEST(OrderEntry, TickStepperStaysOnTheGrid)
{
    PanelTest t;
    t.LogIn();
    TOrderEntry& e = *t.panel->Entry;
    // Fixes the book at bid 3499.8 and ask 3500.0, so the expected prices do not depend on quotes.
    e.SetBook([](STKPTR) { return tradepanel::BookPrices{3499.8, 3500.0, 1}; });
    e.ComboBox1001->setEditText("AP2705");
    e.ComboBox1001Exit();
    e.XPEdit1002->setText("3500.1");
    // From the off-grid 3500.1 a step up gives 3500.2 and a step down 3499.8: one tick of 0.2 on
    // either side of 3500.0, not of the typed price.
    e.XPUpDown1003ChangingEx(true);
    EXPECT_EQ(e.XPEdit1002->text().toStdString(), "3500.2");
    e.XPEdit1002->setText("3500.1");
    e.XPUpDown1003ChangingEx(false);
    EXPECT_EQ(e.XPEdit1002->text().toStdString(), "3499.8");
    // One tick below 0.2 would be zero, so the step down leaves the price as it is.
    e.XPEdit1002->setText("0.2");
    e.XPUpDown1003ChangingEx(false);
    EXPECT_EQ(e.XPEdit1002->text().toStdString(), "0.2");
    e.XPEdit1002->setText("当前价");  // no price yet: the first step lands on the ask
    e.XPUpDown1003ChangingEx(true);
    EXPECT_EQ(e.XPEdit1002->text().toStdString(), "3500.0");
    e.ComboBox1005->setCurrentIndex(1);  // market: the stepper does nothing
    e.XPUpDown1003ChangingEx(true);
    EXPECT_TRUE(e.XPEdit1002->text().isEmpty());
}
