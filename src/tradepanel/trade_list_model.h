#pragma once

#include "tradepanel/record_list_model.h"
#include "trading/trading_records.h"

// Today's trades ("当日成交"): each trade ("成交明细"), summed by order ("按委托汇总") or by
// contract, side, open/close and hedge ("按合约汇总"). A summed row averages the two-decimal
// prices as shown and carries the time of its latest trade.
class TTradeListModel final : public TRecordListModel<Trade_Lite> {
public:
    enum Grouping { kDetail, kByOrder, kByContract };

    explicit TTradeListModel(QObject* parent = nullptr);
    void SetTrades(const EArray<Trade_Lite>* trades);
    void SetGrouping(Grouping grouping);
    Grouping CurrentGrouping() const { return m_grouping; }
    // After a change of the engine's trades.
    void Refresh();

protected:
    std::string Cell(const Trade_Lite& trade, int column) const override;
    QColor CellColour(const Trade_Lite& trade, int column) const override;

private:
    void Regroup();

    const EArray<Trade_Lite>* m_trades = nullptr;
    EArray<Trade_Lite> m_grouped {64};
    Grouping m_grouping = kDetail;
};
