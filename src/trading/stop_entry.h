#pragma once

#include <cstddef>
#include <cstdint>

// One stop-loss / take-profit / trailing-stop entry of a position: the same 56-byte image in memory
// and in the .sto file (little-endian).
#pragma pack(push, 1)
struct StopEntry {
    uint32_t reserved0 = 0;
    uint32_t created = 0;      // seconds 0-5, minute 6-11, hour 12-16, day 17-21, month 22-25, year-2000 26-31
    int32_t volume = 0;        // lots, at least 1
    uint32_t next = 0;         // meaningless in the file
    double stopPrice = 0;      // set when above 0.0001
    double trailing = 0;       // trailing distance; only with a stop-loss price
    double profitPrice = 0;    // set when above 0.0001
    double reference = 0;      // the trailing stop's reference price
    uint32_t validDay = 0;     // 0 permanent, else the trade date yyyymmdd it holds for
    uint32_t reserved1 = 0;
};
#pragma pack(pop)
static_assert(sizeof(StopEntry) == 56);
static_assert(offsetof(StopEntry, stopPrice) == 16 && offsetof(StopEntry, validDay) == 48);

namespace trading {

constexpr bool PriceSet(double price) { return price > 0.0001; }
constexpr bool StopEntryValid(const StopEntry& e)
{
    return e.volume >= 1 && (PriceSet(e.stopPrice) || PriceSet(e.profitPrice));
}
uint32_t PackStopTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace trading
