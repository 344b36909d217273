/*
 * Gives the positions table its cell texts and colours, asking the caller's price and multiple
 * callbacks afresh for each text, so a new quote needs only a repaint of the profit column.
 */
#include "tradepanel/position_list_model.h"

#include "tradepanel/trade_row_texts.h"
#include "trading/trade_arrays.h"

using namespace tradepanel;

TPositionListModel::TPositionListModel(QObject* parent)
    : TRecordListModel(kPositionColumns, kPositionCaptions, kPositionWidths, parent, false)
{
}

void TPositionListModel::SetPricing(PriceOf price, MultipleOf multiple)
{
    m_price = std::move(price);
    m_multiple = std::move(multiple);
}

void TPositionListModel::RefreshProfits()
{
    // With no rows the last index would be row -1, which is not a valid end for the range.
    if (rowCount() > 0)
        emit dataChanged(index(0, kPosColProfit), index(rowCount() - 1, kPosColProfit));
}

std::string TPositionListModel::Cell(const InvestorPosition_Lite& p, int column) const
{
    const double last = m_price ? m_price(p) : 0;
    const int multiple = m_multiple ? m_multiple(p) : 0;
    return PositionCell(p, trading::AvailableVolume(p), last, multiple, column);
}

QColor TPositionListModel::CellColour(const InvestorPosition_Lite& p, int column) const
{
    if (column == kPosColDirection)
        return DirectionColour(p.direction == '2');
    if (column == kPosColDate)
        return p.positionDate == 0 ? QColor(QRgb(0x000000)) : p.positionDate == 2 ? QColor(QRgb(0x0000FF)) : QColor(QRgb(0xD200D2));
    if (column == kPosColProfit) {
        // The sign is read from the formatted text, so colour and figure agree; an empty text
        // counts as not negative.
        const std::string text = Cell(p, column);
        return !text.empty() && text[0] == '-' ? QColor(QRgb(0x007F00)) : QColor(QRgb(0xFF0000));
    }
    return {};
}
