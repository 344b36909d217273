#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "market/cache_records.h"
#include "market/market_info.h"

// A deterministic simulated market world (seeded): one futures exchange (contracts with
// months, price ticks, sessions with a break, open interest) and one stock market (an index
// and stocks, turnover), with writers for every file the terminal reads: mkinfo.cfg,
// systime.dat, nametbl / nametble / real, bar files, trend files and tick files.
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
    std::string code2;     // trading code (futures market only)
    uint8_t cls = 0;
    uint32_t divisor = 1;  // prices are in units of 1 / divisor
    uint32_t tick = 1;     // price step, in price units
    uint32_t basePrice = 0;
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
};

constexpr int kSimFuturesMarket = 3;
constexpr int kSimStockMarket = 0;

// today: a packed date (hour and minute ignored); weekends step back to the Friday.
SimWorld MakeSimWorld(uint64_t seed, uint32_t today);

// Trading days (Monday to Friday) ending with today, oldest first.
std::vector<uint32_t> SimTradingDays(uint32_t today, int count);
// Day bars of an instrument over the trading days, oldest first.
std::vector<BAR32> SimDayBars(const SimWorld& world, const SimMarket& market, int instrument, int days);
// 1-minute bars of one trading day, bar time = the minute's end (9:01 for 9:00-9:01).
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
