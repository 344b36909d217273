#pragma once

#include <functional>

#include "tradepanel/record_list_model.h"
#include "trading/trading_records.h"

// The open positions ("持仓"), always in array order (row = array index).
class TPositionListModel final : public TRecordListModel<InvestorPosition_Lite> {
public:
    // The latest price and the volume multiple of a position's contract (0 when unknown).
    using PriceOf = std::function<double(const InvestorPosition_Lite&)>;
    using MultipleOf = std::function<int(const InvestorPosition_Lite&)>;

    explicit TPositionListModel(QObject* parent = nullptr);
    void SetPricing(PriceOf price, MultipleOf multiple);
    // Rebuilt in array order after every positions reply.
    void Refresh() { Rebuild(); }
    // The profit column of every row (a quote of a held contract).
    void RefreshProfits();

protected:
    std::string Cell(const InvestorPosition_Lite& position, int column) const override;
    QColor CellColour(const InvestorPosition_Lite& position, int column) const override;

private:
    PriceOf m_price;
    MultipleOf m_multiple;
};
