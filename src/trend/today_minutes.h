#pragma once

#include <cstdint>
#include <vector>

#include "trend/trend_units.h"

// Folds the day's trade records (28 bytes: packed time, seconds, price, volume, turnover,
// direction, open-interest change) into the minute slots of today's series. A quote appends
// records: only those are folded; fewer records than before, another block or another day
// start the fold again.
class TTodayMinutes {
public:
    static constexpr int kTradeSize = 28;

    // Folds into out (kMaxMinutes slots). finalInterest: the open interest of the real-time
    // record (futures), from which the minutes' open interest is counted back. Answers the
    // number of slots up to the newest trade.
    int Fold(const uint8_t* trades, int count, const trend::TrendSessions& sessions, uint32_t day, bool futures,
             float finalInterest, trend::TrendMinute* out);
    void Reset();
    int Folded() const { return m_folded; }
    // The slot of the first folded trade, -1 before any.
    int FirstSlot() const { return m_firstSlot; }
    // The first slot the last Fold wrote a new value into (kMaxMinutes when it changed none).
    int ChangedFrom() const { return m_changedFrom; }

private:
    const uint8_t* m_from = nullptr;
    int m_folded = 0;
    uint32_t m_day = 0;
    int m_slots = 0;  // slots filled
    int m_lastSlot = -1;
    int m_firstSlot = -1;
    int m_changedFrom = 0;
    double m_amount = 0;
    std::vector<double> m_interestChange;  // running open-interest change at each slot
};
