#pragma once

#include <cstdint>

#include "market/stkptr.h"

// The last five trade prices of each instrument (quote table columns "前成一".."前成五"), taken
// from the real-time record as the quotes move it: a record whose volume has grown since it was
// last seen brings a trade at its last price; a smaller volume (a new trading day) starts the
// history again. Seeing the same record twice adds nothing, so every reader may record.
namespace report {

constexpr int kRecentTradeCount = 5;

// Makes room for the instruments of a market (allocates; call outside the per-quote paths). A
// market whose store changed starts empty.
void PrepareRecentTrades(uint8_t market);
// Takes the instrument's real-time record into its history. Allocates nothing; does nothing
// for a market that was not prepared.
void RecordTrade(STKPTR key);
// The n-th most recent trade price (0 = newest) in the instrument's raw price units; false when
// fewer trades were seen.
bool RecentTradePrice(STKPTR key, int n, uint32_t& price);
// Forgets every history (tests, a reconnect).
void ClearRecentTrades();

}  // namespace report
