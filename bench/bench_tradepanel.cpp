// The order and trade lists with 5 000 orders and 5 000 trades: a new reply (an order changed, a
// fill added) updates its row and the grid repaints. The reference is the same grid's repaint
// without the new row; the ratio is the cost of the update.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include "offscreen_app.h"
#include "tradepanel/order_list_model.h"
#include "tradepanel/trade_list_model.h"
#include "tradepanel/trade_row_delegate.h"
#include "trading/trade_texts.h"

namespace {

constexpr int kRows = 5000;

CVemoOrderField MakeOrder(int i)
{
    CVemoOrderField o {};
    trading::PutField(o.orderRef, sizeof(o.orderRef), std::to_string(i + 1));
    trading::PutField(o.code, sizeof(o.code), "SR2702");
    trading::PutField(o.insertTime, sizeof(o.insertTime), "09:30:00");
    o.direction = i % 2 ? '1' : '0';
    o.openClose = '0';
    o.hedge = '1';
    o.submitStatus = '3';
    o.orderStatus = '3';
    o.priceType = '2';
    o.limitPrice = 5700 + i % 20;
    o.volume = 2;
    return o;
}

Trade_Lite MakeTrade(int i)
{
    Trade_Lite t {};
    trading::PutField(t.orderRef, sizeof(t.orderRef), std::to_string(i + 1));
    trading::PutField(t.code, sizeof(t.code), "SR2702");
    trading::PutField(t.tradeTime, sizeof(t.tradeTime), "09:31:00");
    t.direction = '0';
    t.openClose = '0';
    t.hedge = '1';
    t.price = 5700 + i % 20;
    t.volume = 1;
    return t;
}

// One grid over its model, painted into an image as the screen would.
template <class Model>
struct Grid {
    Grid()
    {
        view.setModel(&model);
        view.setItemDelegate(&rows);
        view.resize(900, 240);
        view.verticalHeader()->setDefaultSectionSize(18);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->hide();
        view.show();
    }
    void Paint()
    {
        QPainter p(&image);
        view.render(&p);
    }
    Model model;
    TTradeRowDelegate rows {nullptr};
    QTableView view;
    QImage image {900, 240, QImage::Format_RGB32};
};

void BM_OrdersRepaint(benchmark::State& state)
{
    EArray<CVemoOrderField> orders(kRows + 16);
    for (int i = 0; i < kRows; ++i)
        orders.Add(MakeOrder(i));
    Grid<TOrderListModel> grid;
    grid.model.SetSource(&orders);
    for (auto _ : state)
        grid.Paint();
}
BENCHMARK(BM_OrdersRepaint)->Unit(benchmark::kMicrosecond);

// A push of an order that was already listed (its state changes) and the repaint.
void BM_OrdersReplyAndRepaint(benchmark::State& state)
{
    EArray<CVemoOrderField> orders(kRows + 16);
    for (int i = 0; i < kRows; ++i)
        orders.Add(MakeOrder(i));
    Grid<TOrderListModel> grid;
    grid.model.SetSource(&orders);
    int n = 0;
    for (auto _ : state) {
        CVemoOrderField& o = orders[kRows - 1];
        o.volumeTraded = ++n % 2;
        o.orderStatus = o.volumeTraded ? '1' : '3';
        grid.model.Sync();
        grid.Paint();
    }
}
BENCHMARK(BM_OrdersReplyAndRepaint)->Unit(benchmark::kMicrosecond);

void BM_TradesRepaint(benchmark::State& state)
{
    EArray<Trade_Lite> trades(2 * kRows);
    for (int i = 0; i < kRows; ++i)
        trades.Add(MakeTrade(i));
    Grid<TTradeListModel> grid;
    grid.model.SetTrades(&trades);
    for (auto _ : state)
        grid.Paint();
}
BENCHMARK(BM_TradesRepaint)->Unit(benchmark::kMicrosecond);

// A fill: one trade more at the top of the list, then the repaint.
void BM_TradesFillAndRepaint(benchmark::State& state)
{
    EArray<Trade_Lite> trades(kRows + (1 << 17));
    for (int i = 0; i < kRows; ++i)
        trades.Add(MakeTrade(i));
    Grid<TTradeListModel> grid;
    grid.model.SetTrades(&trades);
    int n = kRows;
    for (auto _ : state) {
        trades.Add(MakeTrade(n++));
        grid.model.Refresh();
        grid.Paint();
    }
}
BENCHMARK(BM_TradesFillAndRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
