#pragma once

#include <vector>

#include "trading/trading_records.h"

class QWidget;
class TStopOrderDesk;
class TTradeEngine;

// The position list's "止损止盈" action: opens the stop-order dialog for a position.
namespace trading {

// The first selected record (indices into the engine's positions); with none selected while the list
// has rows, asks the user to select one.
void EditSelectedPositionStops(TStopOrderDesk* desk, const TTradeEngine& engine, const std::vector<int>& selected,
                               int rows, QWidget* parent);
// Only for a long or short position with lots; a contract that is not tradable is refused with a box.
// Shows the dialog modally; false when it was not shown.
bool EditPositionStops(TStopOrderDesk& desk, const TTradeEngine& engine, const InvestorPosition_Lite& position,
                       QWidget* parent);

}  // namespace trading
