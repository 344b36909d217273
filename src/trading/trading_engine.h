#pragma once

#include "market/cache_records.h"
#include "market/stkptr.h"
#include "platform/win_types.h"

// The trading engine's services to the main window. Not built yet: each does nothing and the main
// window's list of services still to come names them.
namespace trading {

// Reads the trading options (..\CFG\TRADING.INI and the user's Consign.ini) and loads the broker
// library. False: no library (trading stays off).
bool LoadTradingOptions();

// The trading reply dispatcher of message 2566: reply kind and the library's reply block, which the
// dispatcher releases with the library's own free function.
void OnTradeReply(WPARAM kind, LPARAM block);

// The stop-loss, take-profit, trailing-stop and conditional orders of an instrument against its
// real-time quote record (every quote update).
void CheckStopOrders(STKPTR stock, const REALREC* quote);

// When the instrument is a tradable contract the order-entry panel selects it; false otherwise.
bool SetOrderContract(STKPTR stock);

}  // namespace trading
