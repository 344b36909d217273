/*
 * Feeds order, trade, position and quote records into a logged-in panel and checks the lists it
 * shows and the orders it sends in return. Records go in through the fixture's Record, Position,
 * Quote and Reply; what the panel sends is collected in g_inserts and g_cancels, and its message
 * boxes are answered and recorded by Boxes. Actions made of two orders are tested in steps: the
 * first request goes out, the broker's record for it is fed in, and only then may the second
 * appear. Order rows run from newest to oldest, which the row numbers in the tests rely on.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableView>

#include "panel_fixture.h"
#include "platform/gbk.h"
#include "tradepanel/order_entry.h"
#include "tradepanel/order_list_model.h"
#include "tradepanel/position_list_model.h"
#include "tradepanel/trade_list_model.h"

using namespace panel_test;

namespace {

QString Cell(const QAbstractItemModel* m, int row, int column) { return m->index(row, column).data().toString(); }

// Replaces the selection with whole rows. The flags add without clearing, so the rows of one call
// pile up and the earlier selection has to be dropped first.
void Select(QTableView* view, std::initializer_list<int> rows)
{
    view->clearSelection();
    for (int r : rows)
        view->selectionModel()->select(view->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The list row that shows the order with this reference.
int RowOf(const PanelTest& t, const char* ref)
{
    // Searches by reference because the row of an order shifts with newer orders and with the
    // chosen filter.
    for (int row = 0; row < t.panel->Orders->rowCount(); ++row)
        if (trading::FieldText(t.panel->Orders->Record(row)->orderRef) == ref)
            return row;
    return -1;
}

// Finds the first sent order for a contract, for tests that should not depend on the sending
// order. The pointer goes into g_inserts, so it must be used before that list changes; null means
// nothing was sent for the code.
const Sent* SentFor(const char* code)
{
    for (const Sent& s : g_inserts)
        if (s.code == code)
            return &s;
    return nullptr;
}

// Filled opening orders 31 (SR2702 buy 4, all traded) and 32 (AP2705 sell, cancelled after 1 of 3
// traded), beside a working open 33 and a filled close 34, which the quick actions leave alone.
void FilledOrders(PanelTest& t)
{
    // Contract 0 gets bid 5700 and ask 5701, contract 1 bid 3.4 and ask 3.6. The two sides differ,
    // so the price of a sent order shows which one was used.
    t.Quote(0, 5700, 5701);
    t.Quote(1, 3.4, 3.6);
    // Shows all orders; the filter the page starts with would hide the finished ones, and they
    // could not be selected.
    t.panel->XPRadioButton1->click();
    t.Record(21, Order("31", "SR2702", '0', 4, 4));
    // The last two arguments are the ordered and the traded lots: 3 ordered and 1 traded before
    // the cancel.
    CVemoOrderField part = Order("32", "AP2705", '5', 3, 1);
    part.direction = '1';
    t.Record(21, part);
    t.Record(21, Order("33", "SR2702", '3', 2, 0));
    CVemoOrderField close = Order("34", "SR2702", '0', 1, 1);
    close.openClose = '1';
    t.Record(21, close);
}

}  // namespace

TEST(TradeLists, AFillMovesTheOrderToTradedAndUpdatesOneRowAndThePosition)
{
    PanelTest t;
    t.LogIn();
    ASSERT_EQ(t.panel->PageState(), TTradePanel::kOrderPage);
    // Fifty other rows make it visible if a fill touches more than its own row. With order 77 the
    // list holds 51.
    for (int i = 0; i < 50; ++i)
        t.Record(21, Order(std::to_string(i + 1).c_str(), "SR2702", '5', 1, 0));  // older, cancelled
    t.Record(21, Order("77", "SR2702", '3', 2, 0));
    t.panel->XPRadioButton1->click();  // "全部" (the order page starts on "可撤单")
    TOrderListModel* orders = t.panel->Orders;
    ASSERT_EQ(orders->rowCount(), 51);
    EXPECT_EQ(Cell(orders, 0, 12), "77");  // the newest first
    EXPECT_EQ(Cell(orders, 0, 8), "已申报，未成交");

    // The spies start after the list is filled, so they count only what the fill causes.
    QSignalSpy resets(orders, &QAbstractItemModel::modelReset);
    QSignalSpy changed(orders, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(orders, &QAbstractItemModel::rowsInserted);
    // The trade record and the order record together may give just one dataChanged, from row 0 to
    // row 0. A model reset would clear the selection in the attached view.
    t.Record(22, Trade("77", "SR2702", 5705, 2, "T1"));
    t.Record(21, Order("77", "SR2702", '0', 2, 2));
    EXPECT_EQ(Cell(orders, 0, 8), "已成交");
    EXPECT_EQ(Cell(orders, 0, 6), "2");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 0);

    EXPECT_EQ(t.panel->Trades->rowCount(), 1);
    EXPECT_EQ(Cell(t.panel->Trades, 0, 4), "5705.00");

    // "可撤单" hides the finished order; "全部" shows it again.
    t.panel->XPRadioButton2->click();
    EXPECT_EQ(orders->rowCount(), 0);
    t.panel->XPRadioButton1->click();
    EXPECT_EQ(orders->rowCount(), 51);

    // Two lots in all, two of them from today, so a single row for today's lots is expected and
    // none for yesterday's.
    t.Position("SR2702", '2', 2, 2, 5705);
    // Ends the position query; the rows are checked only after this closing reply.
    t.Reply(11, 0, nullptr);
    TPositionListModel* positions = t.panel->Positions;
    ASSERT_EQ(positions->rowCount(), 1);
    EXPECT_EQ(Cell(positions, 0, 0), "SR2702");
    EXPECT_EQ(Cell(positions, 0, 1), "买");
    EXPECT_EQ(Cell(positions, 0, 2), "今仓");
    EXPECT_EQ(Cell(positions, 0, 3), "2");
    EXPECT_EQ(Cell(positions, 0, 5), "5705.00");
}

TEST(TradeLists, TradesSummedByOrderAverageTheShownPrices)
{
    PanelTest t;
    t.LogIn();
    // Two trades of order 5 are to become one row: 2 lots at 10.00 and 1 at 10.50 make 30.50 / 3 =
    // 10.1666..., shown as 10.17. The row has 3 lots and carries the time of the later trade.
    t.Record(22, Trade("5", "AP2705", 10.00, 2, "T1"));
    Trade_Lite later = Trade("5", "AP2705", 10.50, 1, "T2");
    PutField(later.tradeTime, sizeof(later.tradeTime), "09:45:00");
    t.Record(22, later);
    Trade_Lite closing = Trade("6", "AP2705", 11, 1, "T3");
    closing.openClose = '1';
    t.Record(22, closing);
    t.panel->XPRadioButton4->click();
    TTradeListModel* trades = t.panel->Trades;
    ASSERT_EQ(trades->rowCount(), 2);
    // Order 5 is in row 1, because the closing trade of order 6 came in later and stands above it.
    EXPECT_EQ(Cell(trades, 1, 5), "3");
    EXPECT_EQ(Cell(trades, 1, 4), "10.17");
    EXPECT_EQ(Cell(trades, 1, 0), "09:45:00");
    t.panel->XPRadioButton5->click();  // open and close stay apart
    EXPECT_EQ(trades->rowCount(), 2);
    // Without summing, the three trades are listed one by one again.
    t.panel->XPRadioButton3->click();
    EXPECT_EQ(trades->rowCount(), 3);
}

TEST(OrderActions, CancelOfAPartlyFilledOrderAndOfOneThatCannotBe)
{
    PanelTest t;
    Boxes boxes;
    t.LogIn();
    t.Record(21, Order("11", "SR2702", '1', 5, 2));  // part traded, rest queued
    t.Record(21, Order("12", "SR2702", '0', 1, 1));  // all traded
    t.panel->XPRadioButton1->click();
    // One order that can be cancelled and one that cannot are selected together. The first is
    // still cancelled, and a single box reports that part of the request failed.
    Select(t.panel->XPListView1, {0, 1});
    t.panel->OnOrderCancelClick();
    ASSERT_EQ(g_cancels.size(), 1u);
    EXPECT_EQ(g_cancels[0], "11");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "部分委托撤单失败，委托号为空或处于不可撤状态。  ");
    EXPECT_EQ(boxes.shown[0].second, "失败");

    // The library refuses: its code in the hint, the loop stops.
    g_cancelResult = -2;
    // Only order 11 can still be cancelled. The refused call is recorded as well, so the count
    // goes from 1 to 2.
    t.panel->OnOrderCancelAllClick();
    EXPECT_EQ(g_cancels.size(), 2u);
    EXPECT_EQ(t.panel->Label13->text().toStdString(), "撤单失败 (-2) ");
}

TEST(OrderActions, ModifyKeepsTheOrderUntilOkAndCancelChangesNothing)
{
    PanelTest t;
    Boxes boxes;
    t.LogIn();
    t.Record(21, Order("21", "SR2702", '3', 4, 0));
    Select(t.panel->XPListView1, {0});
    // The call returns while the dialog is still open, so the test can fill its boxes and then
    // accept or reject it.
    t.panel->XPButton30Click();
    ASSERT_TRUE(t.panel->ModifyDlg);
    EXPECT_EQ(t.panel->Orders->rowCount(), 1);  // still listed while the dialog is open
    t.panel->ModifyDlg->reject();
    // Runs whatever the rejection left in the event queue, so a cancel or an order sent late would
    // still be noticed below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(g_cancels.empty());
    EXPECT_TRUE(g_inserts.empty());
    EXPECT_EQ(t.panel->Orders->rowCount(), 1);

    t.panel->XPButton30Click();
    ASSERT_TRUE(t.panel->ModifyDlg);
    // The price is checked before the cancel is sent. In the other order, a mistyped price would
    // cost the user the working order with nothing to replace it.
    t.panel->ModifyDlg->Edit1->setText("5703.5");  // off the tick: refused, nothing cancelled
    t.panel->ModifyDlg->accept();
    EXPECT_TRUE(g_cancels.empty());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().first, "下单价格应为 1 的倍数。  ");

    t.panel->XPButton30Click();
    t.panel->ModifyDlg->Edit1->setText("5710");
    t.panel->ModifyDlg->Edit2->setText("3");
    t.panel->ModifyDlg->accept();
    ASSERT_EQ(g_cancels.size(), 1u);
    EXPECT_TRUE(g_inserts.empty());  // the new order waits for the broker's cancel
    // The cancelled status with 0 of 4 traded releases the new order of 3 lots at 5710. Sending it
    // earlier could leave both orders working and both filled.
    t.Record(21, Order("21", "SR2702", '5', 4, 0));
    ASSERT_EQ(g_inserts.size(), 1u);
    EXPECT_EQ(g_inserts[0].price, 5710);
    EXPECT_EQ(g_inserts[0].volume, 3);
    EXPECT_EQ(g_inserts[0].buy, 1);
    EXPECT_EQ(g_inserts[0].offset, 0);
}

TEST(OrderActions, QuickCloseUsesCloseTodayForTodaysLotsAndCloseForYesterdays)
{
    PanelTest t;
    Boxes boxes;
    t.LogIn();
    // Today's opening trade of 3 lots is delivered before the positions, matching the 3 lots of
    // today in the position record below.
    t.Record(12, Trade("1", "SR2702", 5700, 3, "T1"));
    t.Reply(12, 0, nullptr);
    t.Position("SR2702", '2', 10, 3, 5698);  // 3 of today + 7 of yesterday
    t.Position("AP2705", '3', 2, 0, 3.4);
    t.Reply(11, 0, nullptr);
    // SR2702 takes two rows, 7 lots of yesterday and 3 of today, and AP2705 one. The closes below
    // go out in row order: AP2705, yesterday's lots, today's lots.
    ASSERT_EQ(t.panel->Positions->rowCount(), 3);
    t.Quote(0, 5700, 5701);
    t.Quote(1, 3.4, 3.6);
    Select(t.panel->XPListView3, {0, 1, 2});
    // One click sends three closes. They differ in offset because yesterday's and today's lots of
    // SR2702 need different instructions, so they cannot share an order.
    t.panel->OnPositionCloseClick();
    ASSERT_EQ(g_inserts.size(), 3u);
    EXPECT_EQ(g_inserts[0].code, "AP2705");
    EXPECT_EQ(g_inserts[0].buy, 1);  // a short closes with a buy, at the ask
    EXPECT_DOUBLE_EQ(g_inserts[0].price, 3.6);
    EXPECT_EQ(g_inserts[0].offset, 1);
    EXPECT_EQ(g_inserts[1].volume, 7);
    EXPECT_EQ(g_inserts[1].offset, 1);  // yesterday's lots: close
    EXPECT_EQ(g_inserts[1].buy, 0);
    EXPECT_EQ(g_inserts[2].volume, 3);
    EXPECT_EQ(g_inserts[2].offset, 2);  // today's lots: close today
    EXPECT_DOUBLE_EQ(g_inserts[2].price, 5700);  // a long closes at the bid
    EXPECT_TRUE(boxes.shown.empty());

    // Lots held by a working close order are not closed twice.
    CVemoOrderField closing = Order("40", "SR2702", '3', 3, 0);
    closing.direction = '1';
    // Order records and sent orders use different codes: close today is '3' in a record but 2 in a
    // sent order, while open is '0' and 0, and close is '1' and 1.
    closing.openClose = '3';
    t.Record(21, closing);
    g_inserts.clear();
    // Row 2 holds today's 3 lots and the working close covers all 3, so 3 - 3 = 0 are left to
    // close: no order goes out and one box says why.
    Select(t.panel->XPListView3, {2});
    t.panel->OnPositionCloseClick();
    EXPECT_TRUE(g_inserts.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "现有的平仓委托还未成交，持仓被冻结，不可平仓。");
}

TEST(OrderEntry, BuyButtonSendsTheCheckedOrderAfterTheConfirmation)
{
    PanelTest t;
    t.LogIn();
    TOrderEntry& e = *t.panel->Entry;
    e.ComboBox1001->setEditText("SR2702");
    e.ComboBox1001Exit();
    e.XPEdit1001->setText("2");
    e.XPEdit1002->setText("5703");
    {
        // Answers No to the question. The inner scope ends this object before the one that answers
        // Yes is created.
        Boxes no(IDNO);
        EXPECT_FALSE(e.XPButton1032Click(true));
        ASSERT_EQ(no.shown.size(), 1u);
        EXPECT_EQ(no.shown[0].first, "SR2702 买入 开仓 2手 价格: 5703.00，投机，确认吗？  ");
        EXPECT_TRUE(g_inserts.empty());
    }
    Boxes yes(IDYES);
    // The declined order left the entry filled in, so the same click sends it now without any
    // retyping.
    EXPECT_TRUE(e.XPButton1032Click(true));
    ASSERT_EQ(g_inserts.size(), 1u);
    EXPECT_EQ(g_inserts[0].volume, 2);
    EXPECT_EQ(g_inserts[0].price, 5703);
    e.XPEdit1002->setText("abc");
    EXPECT_FALSE(e.XPButton1033->isDown());
    // The box object would answer Yes to any question, so the price check alone stops this order,
    // and the count stays at 1.
    EXPECT_FALSE(e.XPButton1032Click(false));
    EXPECT_EQ(yes.shown.back().first, "请填入正确的下单价格。  ");
    EXPECT_EQ(g_inserts.size(), 1u);
}

TEST(OrderActions, DoubleClickCancelsAWorkingOrderAndLoadsAFilledOpeningOneAsItsClose)
{
    PanelTest t;
    Boxes boxes;
    t.LogIn();
    t.panel->XPRadioButton1->click();
    t.Record(21, Order("31", "SR2702", '3', 2, 0));  // working
    t.Record(21, Order("32", "SR2702", '0', 4, 4));  // a filled open buy
    // The status decides what a double-click does: order 31 still works and is cancelled, while
    // order 32 is filled and goes into the entry as a close of its 4 traded lots, without being
    // sent.
    t.panel->XPListView1DblClick(1);                 // the older row: order 31
    ASSERT_EQ(g_cancels.size(), 1u);
    EXPECT_EQ(g_cancels[0], "31");
    t.panel->XPListView1DblClick(0);
    EXPECT_EQ(g_cancels.size(), 1u);
    TOrderEntry& e = *t.panel->Entry;
    EXPECT_EQ(e.ComboBox1001->currentText().toStdString(), "SR2702");
    EXPECT_EQ(e.ComboBox1002->currentIndex(), tradepanel::kCloseToday);  // FUTX closes today's lots so
    EXPECT_EQ(e.XPEdit1001->text().toStdString(), "4");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(TradeLists, ALostLinkIsShownAboveThePanel)
{
    PanelTest t;
    t.LogIn();
    // The pointer argument carries a number here, not an address: -1 reports the lost link and 1
    // the restored one.
    t.Reply(2, 0, reinterpret_cast<void*>(intptr_t(-1)));
    // isHidden looks at the label's own state. isVisible would also be false merely because the
    // window around it was never shown.
    EXPECT_FALSE(t.panel->LinkLabel->isHidden());
    EXPECT_EQ(t.panel->LinkLabel->text().toStdString(), "交易服务器已断开。正在自动重连，请等待...");
    t.Reply(2, 0, reinterpret_cast<void*>(intptr_t(1)));
    EXPECT_TRUE(t.panel->LinkLabel->isHidden());
}

TEST(OrderActions, QuickReverseOpensTheOtherSideOnlyAfterTheCloseFilledAndLockIgnoresFrozenLots)
{
    PanelTest t;
    Boxes boxes;
    t.LogIn();
    t.Position("AP2705", '3', 2, 0, 3.4);  // short 2
    t.Reply(11, 0, nullptr);
    t.Quote(0, 5700, 5701);
    t.Quote(1, 3.4, 3.6);
    Select(t.panel->XPListView3, {0});
    // Reversing a short of 2 takes two buys of 2 lots, first the close and then the open. Only the
    // close may be out at this point; opening before it fills would add a long beside the short.
    t.panel->OnPositionReverseClick();
    ASSERT_EQ(g_inserts.size(), 1u);
    EXPECT_EQ(g_inserts[0].buy, 1);
    EXPECT_EQ(g_inserts[0].offset, 1);
    EXPECT_EQ(g_inserts[0].volume, 2);
    // The close (reference 101) is accepted, then fills: only then the buy open goes.
    CVemoOrderField close = Order("101", "AP2705", '3', 2, 0);
    close.openClose = '1';
    t.Record(21, close);
    EXPECT_EQ(g_inserts.size(), 1u);
    // Status and traded lots change together, as in the record of a complete fill. The same order
    // with status '3' and 0 traded did not release the open.
    close.orderStatus = '0';
    close.volumeTraded = 2;
    t.Record(21, close);
    ASSERT_EQ(g_inserts.size(), 2u);
    EXPECT_EQ(g_inserts[1].buy, 1);
    EXPECT_EQ(g_inserts[1].offset, 0);
    EXPECT_EQ(g_inserts[1].volume, 2);

    // Lock: the whole position, frozen lots included, opened on the other side.
    t.Position("SR2702", '2', 5, 0, 5700);
    t.Reply(11, 0, nullptr);
    CVemoOrderField frozen = Order("50", "SR2702", '3', 2, 0);
    frozen.direction = '1';
    frozen.openClose = '1';
    // This working close holds 2 of the 5 long lots. A lock closes nothing, so it still opens all
    // 5 on the other side, not 5 - 2 = 3.
    t.Record(21, frozen);
    g_inserts.clear();
    Select(t.panel->XPListView3, {0});
    t.panel->OnPositionLockClick();
    ASSERT_EQ(g_inserts.size(), 1u);
    EXPECT_EQ(g_inserts[0].code, "SR2702");
    EXPECT_EQ(g_inserts[0].buy, 0);
    EXPECT_EQ(g_inserts[0].volume, 5);
    EXPECT_EQ(g_inserts[0].offset, 0);
    EXPECT_TRUE(boxes.shown.empty());
}

// Manual orders leave their lines in the account's common trade log: the order, a close-today
// replaced by close, a declined confirmation and the broker's refusal (with the advice for closes).
TEST(OrderEntry, ManualOrdersWriteTheirTradeLogLines)
{
    PanelTest t;
    t.LogIn();
    TOrderEntry& e = *t.panel->Entry;
    e.ComboBox1001->setEditText("AP2705");
    e.ComboBox1001Exit();
    e.ComboBox1002->setCurrentIndex(1);  // "2.平今" on an exchange without close-today
    e.XPEdit1001->setText("1");
    e.XPEdit1002->setText("3.4");
    {
        // The declined attempt still writes three lines: the order as typed, the change from close
        // today to close, and the user giving up.
        Boxes no(IDNO);
        EXPECT_FALSE(e.XPButton1032Click(false));
    }
    // Takes the place of the fixture's insert function and refuses the order. The error text goes
    // into the caller's buffer, limited to its size and encoded in GBK as the panel expects it.
    t.dll.OrderInsert = [](const char*, const char*, double, int, int, int, int, char*, char* text) {
        PutField(text, trader_api::kOrderTextSize, Utf8ToGbk("平仓数量超过可平仓数量Server message: 31"));
        return 31;
    };
    Boxes yes(IDYES);
    e.ComboBox1002->setCurrentIndex(2);
    e.XPEdit1002->setText("3.4");
    EXPECT_FALSE(e.XPButton1032Click(false));
    ASSERT_FALSE(yes.shown.empty());
    // The box shows the text up to "Server message", followed by the advice; the tail with the
    // number is cut off, as it is in the log line checked below.
    EXPECT_NE(yes.shown.back().first.find("平仓数量超过可平仓数量  \r\n\r\n\r\n解决方法："), std::string::npos);

    std::string log;
    ASSERT_TRUE(ReadWholeFile(t.dir.path().toStdString() + "/8800/tradelog/20270104tradere" + "c.txt", 1 << 16, log));
    // The log is stored in GBK and the literals below are UTF-8, so it is converted before the
    // search.
    log = GbkToUtf8(log);
    const char* lines[] = {"> 手工下单: AP2705 卖出 平今 1手 价格: 3.40，投机。\r\n",
                           "> 市场OTHER无需使用平今，以平仓代替。\r\n", "> 用户放弃下单。\r\n",
                           "> 手工下单: AP2705 卖出 平仓 1手 价格: 3.40，投机。\r\n",
                           "> 下单失败，平仓数量超过可平仓数量\r\n"};
    // Each search starts where the previous line was found, so the lines must appear in this
    // order. The expected lines all differ, so two of them cannot match at the same place.
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
}

// A selected row keeps its cell colours on the button face while its list has no focus; with the
// focus it is drawn in the highlight colours. Unselected rows alternate white and light grey.
TEST(TradeLists, RowsAreDrawnWithTheirColoursAlsoWhenSelectedWithoutFocus)
{
    PanelTest t;
    t.LogIn();
    t.panel->XPRadioButton1->click();
    t.Record(21, Order("5", "SR2702", '3', 1, 0));
    t.Record(21, Order("6", "SR2702", '3', 1, 0));
    QTableView* view = t.panel->XPListView1;
    ASSERT_EQ(view->model()->rowCount(), 2);
    int redColumn = -1;
    // Looks for the first column with a red foreground instead of fixing a column number, so the
    // test survives a change in the column order.
    for (int c = 0; c < view->model()->columnCount() && redColumn < 0; ++c)
        if (view->model()->index(0, c).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
            redColumn = c;
    ASSERT_GE(redColumn, 0);  // the buy direction
    const QModelIndex cell = view->model()->index(0, redColumn);
    // Paints one cell through the view's own delegate into an image, so colours can be checked
    // without the view being on screen. initFrom copies the view's palette and focus state, so the
    // result changes once the view has the focus.
    const auto draw = [&](bool selected) {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = QRect(0, 0, 80, 18);
        option.widget = view;
        option.font.setPixelSize(14);
        option.fontMetrics = QFontMetrics(option.font);
        if (selected)
            option.state |= QStyle::State_Selected;
        QImage image(80, 18, QImage::Format_RGB32);
        // Starts from black, so a background the delegate failed to paint would not pass for
        // white.
        image.fill(Qt::black);
        QPainter p(&image);
        view->itemDelegate()->paint(&p, option, cell);
        return image;
    };
    const auto hasRed = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The limits leave room for smoothed text edges: pure red (255, 0, 0) passes,
                // while white fails because its green is far above 90.
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    };
    const QImage plain = draw(false);
    // A pixel next to the corner is used to read the background, away from the text.
    EXPECT_EQ(plain.pixelColor(1, 1), QColor(QRgb(0xFFFFFF)));  // row 0
    EXPECT_TRUE(hasRed(plain));
    view->clearFocus();
    const QImage unfocused = draw(true);
    EXPECT_EQ(unfocused.pixelColor(1, 1), view->palette().color(QPalette::Button));
    EXPECT_TRUE(hasRed(unfocused));
    view->window()->show();
    view->setFocus();
    // Some platforms give a test window no focus. The highlight colours are checked only if the
    // view really got it; the other checks have run by then.
    if (view->hasFocus()) {
        const QImage focused = draw(true);
        EXPECT_EQ(focused.pixelColor(1, 1), view->palette().color(QPalette::Active, QPalette::Highlight));
        EXPECT_FALSE(hasRed(focused));
    }
}

// A quote table or chart chooses the order contract: the code goes into the box, the typed price and
// a close setting are reset (simple layout), the volume is the contract's.
TEST(OrderEntry, AContractChosenElsewhereResetsTheSimpleEntry)
{
    PanelTest t;
    t.LogIn();
    TOrderEntry& e = *t.panel->Entry;
    e.ComboBox1001->setEditText("SR2702");
    e.ComboBox1001Exit();
    // Index 2 and a typed price are set first, so that there is something to reset when the other
    // contract is chosen.
    e.ComboBox1002->setCurrentIndex(2);
    e.XPEdit1002->setText("5703");
    // Kept to show that the entry's contract itself changes, not just the text in the box.
    const STKPTR before = e.Instrument();
    ASSERT_EQ(t.engine->Contracts().size(), 2u);
    e.SelectContract(t.engine->Contracts()[1]);
    EXPECT_EQ(e.ComboBox1001->currentText().toStdString(), "AP2705");
    EXPECT_FALSE(e.Instrument() == before);
    EXPECT_EQ(e.ComboBox1002->currentIndex(), 0);
    // The price box may be empty or show the current-price text; either way the typed 5703 is
    // gone, which would be a wrong price for AP2705.
    EXPECT_TRUE(e.XPEdit1002->text().isEmpty() || e.XPEdit1002->text() == QStringLiteral("当前价"));
}

TEST(OrderActions, QuickCloseOfFilledOpeningOrdersClosesTheirTradedLots)
{
    PanelTest t;
    Boxes boxes;
    t.LogIn();
    FilledOrders(t);
    // All four orders are selected, but only 31 and 32 are opening orders that have finished with
    // traded lots, so two closes are expected.
    Select(t.panel->XPListView1, {0, 1, 2, 3});
    t.panel->XPButton40Click();
    ASSERT_EQ(g_inserts.size(), 2u);
    // Looked up by contract, because the order in which the two closes are sent is not part of
    // what is tested.
    const Sent* sr = SentFor("SR2702");
    const Sent* ap = SentFor("AP2705");
    // Stops the test here if a close was not sent, since both pointers are dereferenced below.
    ASSERT_TRUE(sr && ap);
    EXPECT_EQ(sr->buy, 0);     // a buy closes with a sell, at the bid
    EXPECT_EQ(sr->offset, 2);  // FUTX: close today
    EXPECT_EQ(sr->volume, 4);
    EXPECT_DOUBLE_EQ(sr->price, 5700);
    EXPECT_EQ(ap->buy, 1);
    EXPECT_EQ(ap->offset, 1);  // close
    EXPECT_EQ(ap->volume, 1);  // only the traded lot of the cancelled order
    EXPECT_DOUBLE_EQ(ap->price, 3.6);
    const QString memo = t.panel->XPMemo1->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("对 SR2702(买,投) 快捷平仓"))) << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("对 AP2705(卖,投) 快捷平仓"))) << memo.toStdString();
    EXPECT_TRUE(boxes.shown.empty());
}

// Logged in with the orders above, the given ones selected.
struct FilledOrdersPanel {
    // The members are built before this body runs, so the message boxes are already being answered
    // when the log-in starts.
    explicit FilledOrdersPanel(std::initializer_list<const char*> refs)
    {
        t.LogIn();
        FilledOrders(t);
        t.panel->XPListView1->clearSelection();
        // Selects by reference instead of row number, so the callers do not depend on how the list
        // is sorted.
        for (const char* ref : refs)
            t.panel->XPListView1->selectionModel()->select(t.panel->Orders->index(RowOf(t, ref), 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    PanelTest t;
    Boxes boxes;
};

TEST(OrderActions, QuickReverseAndLockOfAFilledOpeningOrderAndTheBoxWhenNoneIsSelected)
{
    {
        FilledOrdersPanel p({"31"});
        // Order 31 bought 4 lots, so its reverse sells twice: a close-today of 4 now, and an open
        // of 4 after the close has filled.
        p.t.panel->XPButton26Click();
        ASSERT_EQ(g_inserts.size(), 1u);
        EXPECT_EQ(g_inserts[0].buy, 0);
        EXPECT_EQ(g_inserts[0].offset, 2);
        // The sell open goes only once the close (reference 101) filled.
        CVemoOrderField close = Order("101", "SR2702", '0', 4, 4);
        close.direction = '1';
        close.openClose = '3';
        p.t.Record(21, close);
        ASSERT_EQ(g_inserts.size(), 2u);
        EXPECT_EQ(g_inserts[1].buy, 0);
        EXPECT_EQ(g_inserts[1].offset, 0);
        EXPECT_EQ(g_inserts[1].volume, 4);
    }
    {
        // A new panel in its own scope; the count of 1 below relies on the lists of sent orders
        // starting empty with it.
        FilledOrdersPanel p({"31"});
        p.t.panel->XPButton41Click();
        ASSERT_EQ(g_inserts.size(), 1u);  // only the open on the other side
        EXPECT_EQ(g_inserts[0].buy, 0);
        EXPECT_EQ(g_inserts[0].offset, 0);
        EXPECT_EQ(g_inserts[0].volume, 4);
    }
    // Order 33 has no traded lots and order 34 is itself a close, so neither qualifies for a lock.
    // The user gets a single hint and nothing is sent.
    FilledOrdersPanel p({"33", "34"});
    p.t.panel->XPButton41Click();
    EXPECT_TRUE(g_inserts.empty());
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].first, "请先选中需要锁仓的“已成交开仓委托”。按住 Ctrl 键可进行多选。  ");
    EXPECT_EQ(p.boxes.shown[0].second, "提示");
}
