#pragma once

#include <string>

#include "trading/trading_records.h"

// What the program's order engines (stops) see of the trading engine's replies, beside the panel's
// view. Every call comes on the GUI thread from the reply handler.
class ITradeWatcher {
public:
    virtual ~ITradeWatcher() = default;
    virtual void OrderUpdated(const CVemoOrderField& /*order*/) {}
    virtual void Filled(const Trade_Lite& /*trade*/) {}
    // The broker refused to cancel the order; true when the watcher answers it (no box is shown).
    virtual bool CancelFailed(const CVemoOrderField& /*order*/, const std::string& /*reasonUtf8*/) { return false; }
    // A complete position list has arrived.
    virtual void PositionsLoaded() {}
    // The session ended (positions and contracts gone).
    virtual void SessionEnded() {}
};
