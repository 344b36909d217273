#pragma once

#include "trading/trading_records.h"

// What the program's order engines (stops) see of the trading engine's replies, beside the panel's
// view. Every call comes on the GUI thread from the reply handler.
class ITradeWatcher {
public:
    virtual ~ITradeWatcher() = default;
    virtual void OrderUpdated(const CVemoOrderField& /*order*/) {}
    virtual void Filled(const Trade_Lite& /*trade*/) {}
    // A complete position list has arrived.
    virtual void PositionsLoaded() {}
    // The session ended (positions and contracts gone).
    virtual void SessionEnded() {}
};
