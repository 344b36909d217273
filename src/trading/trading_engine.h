#pragma once

#include <functional>

#include "market/cache_records.h"
#include "market/stkptr.h"
#include "platform/win_types.h"
#include "trading/condition_trigger.h"
#include "trading/stop_trigger.h"
#include "trading/trade_engine.h"

class TOrderScriptRunner;
class TStopOrderDesk;

// The trading engine's services to the main window.
namespace trading {

// Binds the program folder's broker library when it is there and makes the program's engine, whose
// replies come to window as message 2566. False: no library (trading stays off; the trading panel's
// own settings loader reports a missing library when the user asks for trading).
bool LoadTradingOptions(HWND window);
// Ends the session and drops the engine (the main window's close); the blocks of replies still queued
// then are released.
void CloseTrading();
// The program's engine, or null when no library is bound.
TTradeEngine* ProgramEngine();
// The stops of the program's engine (null with it).
TStopOrderDesk* ProgramStops();
// The order tasks of the program's engine (null with it).
TOrderScriptRunner* ProgramScripts();

// The trading reply dispatcher of message 2566: reply code and error flag, and the library's reply
// block, which the dispatcher releases with the library's own free function.
void OnTradeReply(WPARAM kind, LPARAM block);

// The stop-loss, take-profit, trailing-stop and conditional orders of an instrument against its
// real-time quote record (every quote update), through the program's stop engine.
void CheckStopOrders(STKPTR stock, const REALREC* quote);
// The stop engine the quotes go to (null: none).
void SetProgramStopTrigger(TStopTrigger* trigger);
// The conditional-order check the quotes go to (null: none).
void SetProgramConditionTrigger(TConditionTrigger* trigger);

// When the instrument is a tradable contract of the session, the order entry's handler selects it
// and true is returned; false otherwise.
bool SetOrderContract(STKPTR stock);
void SetOrderContractHandler(std::function<void(const CContractInfo&)> handler);

}  // namespace trading
