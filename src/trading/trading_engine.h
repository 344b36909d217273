#pragma once

#include "market/cache_records.h"
#include "market/stkptr.h"
#include "platform/win_types.h"
#include "trading/trade_engine.h"

// The trading engine's services to the main window.
namespace trading {

// Binds the program folder's broker library when it is there and makes the program's engine, whose
// replies come to window as message 2566. False: no library (trading stays off; the trading panel's
// own settings loader reports a missing library when the user asks for trading).
bool LoadTradingOptions(HWND window);
// Ends the session and drops the engine (the main window's close).
void CloseTrading();
// The program's engine, or null when no library is bound.
TTradeEngine* ProgramEngine();

// The trading reply dispatcher of message 2566: reply code and error flag, and the library's reply
// block, which the dispatcher releases with the library's own free function.
void OnTradeReply(WPARAM kind, LPARAM block);

// The stop-loss, take-profit, trailing-stop and conditional orders of an instrument against its
// real-time quote record (every quote update). Not built yet: does nothing.
void CheckStopOrders(STKPTR stock, const REALREC* quote);

// When the instrument is a tradable contract the order-entry panel selects it; false otherwise.
// Not built yet (the order entry comes with the trading panel).
bool SetOrderContract(STKPTR stock);

}  // namespace trading
