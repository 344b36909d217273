#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "panel_fixture.h"
#include "platform/gbk.h"
#include "tradepanel/order_task_page.h"
#include "tradepanel/position_list_model.h"
#include "trading/trade_log.h"

using namespace panel_test;

namespace {

void SelectRow(QTableView* view, int row)
{
    view->clearSelection();
    view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::string Memo(const PanelTest& t) { return t.panel->XPMemo1->toPlainText().toStdString(); }
std::string Button(const PanelTest& t) { return t.panel->XPButton19->text().toStdString(); }

std::string CommonLog(const PanelTest& t)
{
    std::string log;
    ReadWholeFile(trading::AccountTradeLog(t.engine->AccountFolder(), t.engine->Account(), t.engine->TradeDate(), 'c'),
                  1 << 20, log);
    return GbkToUtf8(log);
}

// Logged in with a short AP2705 of 2 lots, selected, its book 3.4 / 3.6.
void ShortApSelected(PanelTest& t)
{
    t.LogIn();
    t.Position("AP2705", '3', 2, 0, 3.4);
    t.Reply(11, 0, nullptr);
    t.Quote(1, 3.4, 3.6);
    SelectRow(t.panel->XPListView3, 0);
}

// A quick close runs as an order task: the panel turns to the task page with "中止", shows the task's
// lines, and returns to the order page once the close has filled.
TEST(OrderTaskPage, ShowsTheRunAndReturnsWhenEveryTaskHasFilled)
{
    PanelTest t;
    Boxes boxes;
    ShortApSelected(t);
    ASSERT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
    t.panel->OnPositionCloseClick();

    ASSERT_EQ(g_inserts.size(), 1u);
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kTaskPage);
    EXPECT_FALSE(t.panel->XPMemo1->isHidden());
    EXPECT_EQ(Button(t), "中止");
    EXPECT_TRUE(t.panel->XPButton18->isHidden());  // no "退出" on the task page
    const std::string memo = Memo(t);
    EXPECT_NE(memo.find("> 对 AP2705(卖,投) 快捷平仓。"), std::string::npos) << memo;
    EXPECT_NE(memo.find("> 启动任务: AP2705 买入 平仓 2手（投机）。"), std::string::npos) << memo;

    t.Record(21, Order("101", "AP2705", '0', 2, 2));
    EXPECT_TRUE(t.scripts->Tasks().IsEmpty());
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
    EXPECT_EQ(Button(t), "确认");
    EXPECT_NE(CommonLog(t).find("委托已全部成交。"), std::string::npos);
    EXPECT_TRUE(boxes.shown.empty());
}

// A run with a failed task keeps the page until "确定"; "中止" asks first and drops the tasks only
// on "是", noting it in the common trade log.
TEST(OrderTaskPage, FailuresWaitForTheUserAndAbortAsksFirst)
{
    PanelTest t;
    t.LogIn();
    t.Position("AP2705", '3', 2, 0, 3.4);
    t.Position("SR2702", '2', 1, 0, 5700);
    t.Reply(11, 0, nullptr);
    const int ap = t.panel->Positions->Record(0)->code[0] == 'A' ? 0 : 1;

    // No sellers: the buy close cannot be priced.
    t.Quote(1, 3.4, 0);
    SelectRow(t.panel->XPListView3, ap);
    t.panel->OnPositionCloseClick();
    EXPECT_TRUE(g_inserts.empty());
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kTaskPage);
    EXPECT_NE(Memo(t).find("> 错误: 没有卖盘，任务无法完成。"), std::string::npos) << Memo(t);
    EXPECT_NE(Memo(t).find("> 所有任务均已结束，其中 1 个任务失败。"), std::string::npos) << Memo(t);
    EXPECT_EQ(Button(t), "确定");
    {
        Boxes none;
        t.panel->XPButton19Click();
        EXPECT_TRUE(none.shown.empty());  // nothing left to abort
    }
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
    EXPECT_TRUE(Memo(t).empty());

    // A close that waits for its fill: "中止" declined changes nothing, accepted drops it.
    t.Quote(0, 5700, 5701);
    SelectRow(t.panel->XPListView3, 1 - ap);
    t.panel->OnPositionCloseClick();
    ASSERT_EQ(g_inserts.size(), 1u);
    ASSERT_EQ(t.scripts->Tasks().Count(), 1);
    {
        Boxes no(IDNO);
        t.panel->XPButton19Click();
        ASSERT_EQ(no.shown.size(), 1u);
        EXPECT_EQ(no.shown[0].first, "中止所有的任务吗？  ");
        EXPECT_EQ(no.shown[0].second, "确认");
    }
    EXPECT_EQ(t.scripts->Tasks().Count(), 1);
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kTaskPage);
    {
        Boxes yes(IDYES);
        t.panel->XPButton19Click();
    }
    EXPECT_TRUE(t.scripts->Tasks().IsEmpty());
    EXPECT_FALSE(t.scripts->Running());
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
    EXPECT_NE(CommonLog(t).find("> 用户中止了所有的任务。\r\n"), std::string::npos);
    // The aborted task's order no longer moves the page.
    t.Record(21, Order("101", "SR2702", '0', 1, 1));
    EXPECT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
}

// A quick reverse whose close the exchange cancels takes the waiting open with it.
TEST(OrderTaskPage, ReverseWhoseCloseIsCancelledDropsTheOpen)
{
    PanelTest t;
    Boxes boxes;
    ShortApSelected(t);
    t.panel->OnPositionReverseClick();
    ASSERT_EQ(g_inserts.size(), 1u);
    ASSERT_EQ(t.scripts->Tasks().Count(), 2);
    t.Record(21, Order("101", "AP2705", '5', 2, 0));
    EXPECT_EQ(g_inserts.size(), 1u);
    EXPECT_TRUE(t.scripts->Tasks().IsEmpty());
    EXPECT_NE(Memo(t).find("由于前一任务未能成功，[对 AP2705(卖,投) 快捷反手（反向开仓）]已被撤销。"), std::string::npos)
        << Memo(t);
    EXPECT_EQ(Button(t), "确定");
}

}  // namespace
