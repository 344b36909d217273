/*
 * Supplies order text and cell colours to a record list and lets it switch between two views, the
 * one with a filter built on IsOrderWorking.
 */
#include "tradepanel/order_list_model.h"

#include "tradepanel/trade_row_texts.h"
#include "trading/trade_texts.h"

using namespace tradepanel;

TOrderListModel::TOrderListModel(QObject* parent)
    : TRecordListModel(kOrderColumns, kOrderCaptions, kOrderWidths, parent)
{
}

void TOrderListModel::SetWorkingOnly(bool on)
{
    m_workingOnly = on;
    // Switching off passes an empty std::function, not a predicate that accepts each order.
    SetFilter(on ? std::function<bool(const CVemoOrderField&)>(trading::IsOrderWorking) : nullptr);
}

std::string TOrderListModel::Cell(const CVemoOrderField& order, int column) const { return OrderCell(order, column); }

QColor TOrderListModel::CellColour(const CVemoOrderField& order, int column) const
{
    // Direction is compared with the character '0', not the number 0.
    if (column == kOrderColDirection)
        return DirectionColour(order.direction == '0');
    if (column == kOrderColOffset)
        return OffsetColour(order.openClose);
    // Other columns get a default-constructed QColor, which is invalid, so isValid() tells "no
    // colour chosen" from black.
    return {};
}
