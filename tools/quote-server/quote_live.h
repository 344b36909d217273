#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "market/cache_records.h"
#include "sim/sim_market.h"

// The market clock of the quote server: market time is UTC + 8 hours, shifted by a fixed offset
// (the --time option). Milliseconds since 1970-01-01 in market time.
class QuoteClock {
public:
    static constexpr int64_t kMarketOffsetMs = 8 * 3600 * 1000LL;

    int64_t NowMs() const;
    // Shifts the clock so that it reads minuteOfDay (-1: the current one) of the day `days` after
    // 1970-01-01 (-1: today, market time) now.
    void StartAt(int64_t days, int minuteOfDay);
    void SetOffsetMs(int64_t offset) { m_offsetMs = offset; }

    // Packed date-time of a market-time instant (minute resolution).
    static uint32_t Packed(int64_t ms);
    static int MinuteOfDay(int64_t ms);
    static int SecondOfMinute(int64_t ms);

private:
    int64_t m_offsetMs = 0;
};

// One instrument of the live market: its real-time record and today's 1-minute path.
struct LiveInstrument {
    uint8_t market = 0;
    uint16_t index = 0;
    const sim::SimInstrument* sim = nullptr;
    const TClassInfo* cls = nullptr;
    bool turnover = false;          // stock market: field 24 is turnover, else open interest
    REALREC real {};
    uint32_t serial = 0;            // advances on every change of the record
    std::vector<BAR32> today;       // the whole 1-minute path of the market's last trading day
    uint32_t previousClose = 0;
    market::DAYVALUES day {};       // previous day's high, low, open interest; five-day volume
    // Running sums over today's complete minute bars.
    size_t done = 0;
    double volume = 0;
    double amount = 0;
    uint32_t high = 0;
    uint32_t low = 0;
};

// The simulated market in real time. Built from the seeded sim world of the clock's day; prices
// follow the sim's 1-minute path (at the end of a minute a record equals the minute bar's close and
// the day's sums), with a jitter inside the current minute's range. A new weekday rebuilds the
// world (day roll-over). Outside the sessions nothing moves unless alwaysOpen is set.
class QuoteLive {
public:
    QuoteLive(uint64_t seed, bool alwaysOpen, sim::SimWorldSize size = sim::SimWorldSize::Small)
        : m_seed(seed), m_alwaysOpen(alwaysOpen), m_size(size)
    {
    }

    // Builds the world of ms's day and brings every record to ms.
    void Reset(int64_t ms);
    // Moves at most `moves` instruments to ms (taken in turn); the day rolls over first when ms is
    // on a later date. True when the day rolled over.
    bool Advance(int64_t ms, int moves);
    // Moves one instrument to ms; false when it did not change.
    bool Move(LiveInstrument& ins, int64_t ms);

    const sim::SimWorld& World() const { return m_world; }
    uint32_t Now() const { return QuoteClock::Packed(m_nowMs); }
    int64_t NowMs() const { return m_nowMs; }
    int Count() const { return int(m_instruments.size()); }
    LiveInstrument& At(int i) { return m_instruments[size_t(i)]; }
    const LiveInstrument* Find(int market, int index) const;
    const LiveInstrument* FindCode(int market, std::string_view code) const;
    const sim::SimMarket* Market(int number) const { return m_world.Market(number); }

    // Minute bars of the last `days` trading days (today up to the current minute), ascending.
    std::vector<BAR32> RecentMinuteBars(const LiveInstrument& ins, int days);
    // Day bars of the history, today's bar from the minutes done so far.
    std::vector<BAR32> DayBars(const LiveInstrument& ins, int days) const;
    // Today's complete minute bars, and their number.
    std::vector<BAR32> TodayDone(const LiveInstrument& ins) const;
    size_t DoneCount(const LiveInstrument& ins) const;
    // The trend day of a date (opening record + one per minute); empty for a day without trading.
    std::vector<TRENDREC> TrendDay(const LiveInstrument& ins, uint32_t date);
    // True when the world's last trading day is the clock's day (its trading is not over before
    // the day's end).
    bool TodayIsTradingDay() const { return PackedDateOf(m_nowMs) == m_world.today; }
    bool InSession(const LiveInstrument& ins, int minuteOfDay) const;

private:
    static uint32_t PackedDateOf(int64_t ms) { return QuoteClock::Packed(ms) & ~0x7FFu; }
    void Build(int64_t ms);
    void CatchUp(LiveInstrument& ins, int64_t ms);
    const std::vector<BAR32>& PastDay(const LiveInstrument& ins, uint32_t date);

    uint64_t m_seed;
    bool m_alwaysOpen;
    sim::SimWorldSize m_size;
    // Per market number: its first instrument in m_instruments and its count.
    std::vector<std::pair<size_t, size_t>> m_marketSpans;
    sim::SimWorld m_world;
    std::vector<LiveInstrument> m_instruments;
    std::map<uint64_t, std::vector<BAR32>> m_pastDays;  // (market, index, date) -> 1-minute bars
    sim::SimRandom m_random {1};
    int64_t m_nowMs = 0;
    uint32_t m_date = 0;
    size_t m_next = 0;
};
