/*
 * Feeds a trade table either straight from the engine's array or from m_grouped, a summed copy
 * that Regroup builds. SetTrades and SetGrouping choose which array the base class reads, and
 * Refresh brings the view up to date after the engine's array changed. The model does not own
 * m_trades, so that array must outlive its use here.
 */
#include "tradepanel/trade_list_model.h"

#include <cmath>

#include "platform/gbk.h"
#include "tradepanel/trade_row_texts.h"
#include "trading/trade_texts.h"

using namespace tradepanel;
using trading::FieldText;

namespace {

double TwoDecimals(double v) { return std::round(v * 100.0) / 100.0; }

bool SameGroup(const Trade_Lite& row, const Trade_Lite& t, TTradeListModel::Grouping g)
{
    if (GbkCompareNoCase(FieldText(row.code), FieldText(t.code)) != 0)
        return false;
    if (g == TTradeListModel::kByOrder)
        return GbkCompareNoCase(FieldText(row.orderRef), FieldText(t.orderRef)) == 0;
    return row.direction == t.direction && row.openClose == t.openClose && row.hedge == t.hedge;
}

}  // namespace

TTradeListModel::TTradeListModel(QObject* parent)
    : TRecordListModel(kTradeColumns, kTradeCaptions, kTradeWidths, parent)
{
}

void TTradeListModel::SetTrades(const EArray<Trade_Lite>* trades)
{
    m_trades = trades;
    SetGrouping(m_grouping);
}

void TTradeListModel::SetGrouping(Grouping grouping)
{
    m_grouping = grouping;
    if (m_grouping == kDetail) {
        SetSource(m_trades);
    } else {
        Regroup();
        SetSource(&m_grouped);
    }
}

void TTradeListModel::Refresh()
{
    if (m_grouping == kDetail) {
        Sync();
    } else {
        // The groups are cleared and refilled, so the rows are rebuilt rather than synced.
        Regroup();
        Rebuild();
    }
}

void TTradeListModel::Regroup()
{
    m_grouped.Clear();
    if (!m_trades)
        return;
    for (const Trade_Lite& t : *m_trades) {
        int match = -1;
        // The search runs from the newest group back and stops at the first match.
        for (int i = m_grouped.Count() - 1; i >= 0 && match < 0; --i)
            if (SameGroup(m_grouped[i], t, m_grouping))
                match = i;
        if (match < 0) {
            Trade_Lite row = t;
            row.price = TwoDecimals(row.price);
            if (m_grouped.Add(row) < 0)
                return;
            continue;
        }
        Trade_Lite& row = m_grouped[match];
        const int volume = row.volume + t.volume;
        // The price is weighted with the volume before this trade, so row.volume changes only
        // afterwards. For example, 2 lots at 100.00 and 1 at 103.00 give 303 / 3 = 101.00. A zero
        // total leaves the price alone and avoids the division.
        if (volume > 0)
            row.price = TwoDecimals((row.volume * row.price + t.volume * t.price) / volume);
        row.volume = volume;
        std::memcpy(row.tradeTime, t.tradeTime, sizeof(row.tradeTime));
    }
}

std::string TTradeListModel::Cell(const Trade_Lite& trade, int column) const { return TradeCell(trade, column); }

QColor TTradeListModel::CellColour(const Trade_Lite& trade, int column) const
{
    if (column == kTradeColDirection)
        return DirectionColour(trade.direction == '0');
    if (column == kTradeColOffset)
        return OffsetColour(trade.openClose);
    return {};
}
