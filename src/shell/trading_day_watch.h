#pragma once

#include <cstdint>

#include "market/cache_records.h"
#include "market/market_info.h"

// When a trading class begins a new trading day. A class's day ends at its day-end minute; the next
// one begins at the first session that starts after it (wrapping round the day: a night session at
// 21:00 after a 15:00 end, else the morning session), on Monday to Friday of the market's own time.
// The server clock is minutes since 1970-01-01 00:00 UTC; a market's time is UTC+8 shifted by its
// hour offset. The first clock of a class only notes whether its day has begun yet.
class TTradingDayWatch {
public:
    // The minute of day at which the class's trading day begins; -1 without sessions.
    static int DayStartMinute(const TClassInfo& cls);

    // True once for every new trading day of (market, class) that this clock has reached.
    bool Advance(uint32_t serverMinutes, int market, int cls, int hourOffset, const TClassInfo& info);

private:
    // The market day (days since 1970-01-01) of the last day start seen passed, plus one; 0 unknown.
    uint32_t m_begun[market::kMaxMarkets][market::kMaxClasses] = {};
};
