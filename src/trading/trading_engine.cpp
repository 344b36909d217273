#include "trading/trading_engine.h"

namespace trading {

bool LoadTradingOptions() { return false; }

void OnTradeReply(WPARAM, LPARAM) {}

void CheckStopOrders(STKPTR, const REALREC*) {}

bool SetOrderContract(STKPTR) { return false; }

}  // namespace trading
