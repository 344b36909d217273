#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "market/cache_records.h"
#include "market/market_info.h"

// A deterministic simulated market world (seeded): futures exchanges (contracts of a commodity in
// its listed months, price ticks, sessions with a break, open interest) and stock markets (indexes
// and securities by class: A shares, B shares, funds, bonds, the growth board; turnover), with writers for every file the terminal reads:
// mkinfo.cfg, systime.dat, nametbl / nametble / real, bar files, trend files and tick files.
// The same seed and date always give the same bytes.
namespace sim {

// splitmix64: the one random source, so that every platform draws the same numbers.
class SimRandom {
public:
    explicit SimRandom(uint64_t seed) : m_state(seed) {}
    uint64_t Next();
    double Uniform();                  // [0, 1)
    int Range(int lo, int hi);         // [lo, hi]
    double Normal();                   // mean 0, deviation 1 (sum of uniforms)

private:
    uint64_t m_state;
};

struct SimInstrument {
    std::string code;      // nametbl code (ASCII, at most 6 characters)
    std::string nameUtf8;  // at most 4 Chinese characters, or 8 ASCII bytes
    std::string code2;     // trading code (futures market 3 only)
    uint8_t cls = 0;
    uint32_t divisor = 1;  // prices are in units of 1 / divisor
    uint32_t tick = 1;     // price step, in price units
    uint32_t basePrice = 0;  // the price level the walk starts from (a commodity's, for futures)
    // Futures: the months of one commodity follow one price level (seeded by the commodity), each
    // with a carry per month to its expiry; stocks and indexes walk alone.
    std::string group;       // the commodity's code root; empty for stocks and indexes
    int expiry = 0;          // year * 12 + month - 1 of a futures contract
    double carry = 0;        // price premium per month to expiry (0.003: 0.3 %)
    double liquidity = 1;    // average volume per trading minute
    float interest = 0;      // open interest the walk starts from (futures)
};

struct SimMarket {
    int number = 0;  // market number (index in mkinfo.cfg)
    TMarketInfo info;
    std::vector<SimInstrument> instruments;
};

struct SimWorld {
    uint64_t seed = 0;
    uint32_t today = 0;  // packed date of the last trading day written
    std::vector<SimMarket> markets;

    const SimMarket* Market(int number) const;
    int InstrumentCount() const;
};

// The futures market and the stock market of both worlds (the default page's two tabs).
constexpr int kSimFuturesMarket = 3;
constexpr int kSimStockMarket = 0;

// Small: one futures exchange of 5 commodities (20 contracts) and one stock market of an index and
// 10 stocks (the tests' world). Full: four futures exchanges of some 70 commodities in their listed
// months (about 650 contracts) and two stock markets of about 4 000 stocks with indexes and
// classes.
enum class SimWorldSize { Small, Full };

// today: a packed date (hour and minute ignored); weekends step back to the Friday.
SimWorld MakeSimWorld(uint64_t seed, uint32_t today, SimWorldSize size = SimWorldSize::Small);

// One trading day of an instrument's day path.
struct SimDay {
    uint32_t date = 0;     // packed date
    uint32_t open = 0;
    uint32_t close = 0;
    float volume = 0;      // the day's volume (its minute volumes add up to it)
    float interest = 0;    // open interest at the close (futures)
};

// The date, or the Friday before when it falls on a weekend (packed date).
uint32_t SimLastTradingDay(uint32_t date);
// Trading days (Monday to Friday) ending with today, oldest first.
std::vector<uint32_t> SimTradingDays(uint32_t today, int count);
// The day path of the last `days` trading days ending today, oldest first (at most 400).
std::vector<SimDay> SimDays(const SimWorld& world, const SimMarket& market, int instrument, int days);
// The 1-minute bars of days[d] (days from SimDays; the day before d gives the open interest it
// starts from): bar time = the minute's end (9:01 for 9:00-9:01); the first bar opens at the day's
// open, the last closes at its close.
std::vector<BAR32> SimDayMinutes(const SimWorld& world, const SimMarket& market, int instrument,
                                 const std::vector<SimDay>& days, size_t d);
// Day bars of an instrument over the trading days, oldest first.
std::vector<BAR32> SimDayBars(const SimWorld& world, const SimMarket& market, int instrument, int days);
// 1-minute bars of one trading day (empty for a day outside the last 400).
std::vector<BAR32> SimMinuteBars(const SimWorld& world, const SimMarket& market, int instrument, uint32_t date);
// The day's minute records for a trend file: trading minutes + 1 records.
std::vector<TRENDREC> SimTrendDay(const SimWorld& world, const SimMarket& market, int instrument, uint32_t date);
// 20-byte tick records of a day (their layout belongs to the clients; here: time, price, volume).
std::vector<TICK20> SimTicks(const SimWorld& world, const SimMarket& market, int instrument, uint32_t date, int count);

// Writers (each replaces its file atomically; false when a write fails).
bool WriteMarketInfo(const std::string& path, const SimWorld& world);
bool WriteSystemTime(const std::string& path, const SimWorld& world);
bool WriteNameTable(const std::string& userFolder, const SimMarket& market);
bool WriteBarFile(const std::string& path, const std::vector<BAR32>& bars);
// A .trn with one block per date: header slotCount, then date + records.
bool WriteTrendFile(const std::string& path, uint32_t slotCount, const std::vector<uint32_t>& dates,
                    const std::vector<std::vector<TRENDREC>>& days);
bool WriteRecords(const std::string& path, const void* data, size_t bytes);

struct SimFolderOptions {
    int dayBars = 260;    // day bars per instrument
    int minuteDays = 3;   // days of 1-minute, 5-minute and hour bars
    int trendDays = 5;    // days in each .trn
    bool ticks = false;   // today's .tik files (stale once the day is over)
};

// Writes cfgFolder/mkinfo.cfg, cfgFolder/systime.dat and userFolder/data/<market>/...
bool WriteSimDataFolder(const std::string& cfgFolder, const std::string& userFolder, const SimWorld& world,
                        const SimFolderOptions& options = SimFolderOptions());

}  // namespace sim
