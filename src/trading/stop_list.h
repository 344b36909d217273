#pragma once

#include <vector>

#include "trading/stop_entry.h"

// The order and the volume bound of the stop entries of one position (contract, direction and hedge).
namespace trading {

// Stable: entries with a stop-loss first (long: the higher stop first, short: the lower), then the
// take-profit-only entries (long: the lower profit first, short: the higher): the nearest first.
void SortStopEntries(std::vector<StopEntry>& entries, bool longPosition);
// Trims the stop-loss volume, then the take-profit-only volume, to the position's volume, taking the
// excess off the farthest entries first (entries that reach 0 go). True when something changed.
bool CheckStopEntries(std::vector<StopEntry>& entries, int positionVolume);

}  // namespace trading
