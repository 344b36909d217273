/*
 * Holds the simulated market of one trading day and plays it along a clock that can be shifted.
 * Build creates the world and each instrument's bars for the whole day at once; the time passed in
 * then decides how much of them shows. Advance gives the instruments their turns in Move, which
 * first lets CatchUp fold in the minutes that have ended and then invents a quote. The history
 * methods cut today's bars at DoneCount and take earlier days from the PastDay cache. Times are
 * milliseconds since 1970 in market time, so days and minutes follow by plain division.
 */
#include "quote_live.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QDate>
#include <QDateTime>

#include "core/packed_time.h"
#include "market/wire_frame.h"

namespace {

constexpr int64_t kDayMs = 86400000;
constexpr size_t kMaxCachedDays = 4096;

// Rounds down for negative values as well, so a time before 1970 falls on the right day: -1 ms
// gives day -1, where plain division gives 0. b must be positive.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A bar carries the time at which its minute ends: the bar stamped 09:01 gives 541 and covers
// minute 540.
int EndMinute(const BAR32& b) { return int(PackedHour(b.time) * 60 + PackedMinute(b.time)); }

}  // namespace

int64_t QuoteClock::NowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + kMarketOffsetMs + m_offsetMs;
}

void QuoteClock::StartAt(int64_t days, int minuteOfDay)
{
    // NowMs adds the offset, so it has to be 0 while the real time is read; otherwise a second
    // call would measure from the shifted clock.
    m_offsetMs = 0;
    const int64_t now = NowMs();
    const int64_t today = FloorDiv(now, kDayMs);
    // A negative argument keeps that part of the real time. At 10:00:30, days = -1 with minute 540
    // gives an offset of -3630000 ms, and the clock runs on from 09:00:00 today.
    const int64_t timeOfDay = minuteOfDay >= 0 ? int64_t(minuteOfDay) * 60000 : now - today * kDayMs;
    m_offsetMs = (days >= 0 ? days : today) * kDayMs + timeOfDay - now;
}

uint32_t QuoteClock::Packed(int64_t ms)
{
    const int64_t days = FloorDiv(ms, kDayMs);
    // 2440588 is the Julian day of 1 January 1970, day 0 of this clock.
    const QDate date = QDate::fromJulianDay(2440588 + days);
    const int minute = MinuteOfDay(ms);
    return PackDateTime(uint32_t(date.year()), uint32_t(date.month()), uint32_t(date.day()), uint32_t(minute / 60),
                        uint32_t(minute % 60));
}

int QuoteClock::MinuteOfDay(int64_t ms) { return int((ms - FloorDiv(ms, kDayMs) * kDayMs) / 60000); }

int QuoteClock::SecondOfMinute(int64_t ms) { return int((ms - FloorDiv(ms, 60000) * 60000) / 1000); }

void QuoteLive::Reset(int64_t ms) { Build(ms); }

void QuoteLive::Build(int64_t ms)
{
    m_nowMs = ms;
    m_date = PackedDateOf(ms);
    m_world = sim::MakeSimWorld(m_seed, m_date, m_size);
    // Seeded from the seed and the date, so the same day starts with the same random sequence
    // again.
    m_random = sim::SimRandom(m_seed ^ m_date);
    // The cached days were made from the world just replaced.
    m_pastDays.clear();
    // Pointers obtained from Find or FindCode are invalid from here on. The new entries point into
    // m_world, so the world and the instruments have to be replaced together.
    m_instruments.clear();
    m_marketSpans.clear();
    m_next = 0;
    m_instruments.reserve(size_t(m_world.InstrumentCount()));
    for (const sim::SimMarket& m : m_world.markets) {
        // Spans are looked up by market number. Numbers that no market uses keep a count of 0, for
        // which Find returns null.
        if (m.number >= 0 && size_t(m.number) >= m_marketSpans.size())
            m_marketSpans.resize(size_t(m.number) + 1, {0, 0});
        m_marketSpans[size_t(m.number)] = {m_instruments.size(), m.instruments.size()};
        for (size_t i = 0; i < m.instruments.size(); ++i) {
            LiveInstrument ins;
            ins.market = uint8_t(m.number);
            ins.index = uint16_t(i);
            ins.sim = &m.instruments[i];
            // A class number outside the table is moved to the nearest valid one.
            ins.cls = &m.info.classes[std::clamp<int>(m.instruments[i].cls, 0, std::max(m.info.classCount - 1, 0))];
            ins.turnover = market::IsTurnoverKind(m.info.kind);
            // Today and the five trading days before it.
            const std::vector<sim::SimDay> days = sim::SimDays(m_world, m, int(i), 6);
            if (days.size() >= 2) {
                ins.today = sim::SimDayMinutes(m_world, m, int(i), days, days.size() - 1);
                const sim::SimDay& previous = days[days.size() - 2];
                ins.previousClose = previous.close;
                const std::vector<BAR32> yesterday = sim::SimDayMinutes(m_world, m, int(i), days, days.size() - 2);
                ins.day.present = 1;
                ins.day.previousHigh = 0;
                ins.day.previousLow = 0;
                for (const BAR32& b : yesterday) {
                    ins.day.previousHigh = std::max(ins.day.previousHigh, b.high);
                    // A low of 0 means none seen yet; without this test the minimum would stay at
                    // 0.
                    ins.day.previousLow = ins.day.previousLow ? std::min(ins.day.previousLow, b.low) : b.low;
                }
                ins.day.previousInterest = ins.turnover ? 0.0f : previous.interest;
                double volume = 0;
                // Stops before the last entry, so today's volume, which is not known yet at this
                // time of the clock, stays out of the average. Six days give the sum of five
                // volumes divided by 5.
                for (size_t d = 0; d + 1 < days.size(); ++d)
                    volume += days[d].volume;
                ins.day.averageVolume = float(volume / double(days.size() - 1));
            } else {
                // With fewer than two days there are no bars for today, and the base price stands
                // in for the previous close.
                ins.previousClose = ins.sim->basePrice;
            }
            ins.real.reference = ins.previousClose;
            m_instruments.push_back(std::move(ins));
        }
    }
    for (LiveInstrument& ins : m_instruments)
        CatchUp(ins, ms);  // the record as of the last minute that has ended
}

// The returned reference points into the cache. A later call may empty the cache, so use or copy
// the bars before asking for another day.
const std::vector<BAR32>& QuoteLive::PastDay(const LiveInstrument& ins, uint32_t date)
{
    // The date takes the low 32 bits, the index the next 16 and the market the bits from 48 up, so
    // two different days or instruments never share a key.
    const uint64_t key = uint64_t(ins.market) << 48 | uint64_t(ins.index) << 32 | date;
    const auto it = m_pastDays.find(key);
    if (it != m_pastDays.end())
        return it->second;
    if (m_pastDays.size() >= kMaxCachedDays)
        m_pastDays.clear();
    const sim::SimMarket* m = m_world.Market(ins.market);
    // For an unknown market an empty list is cached and returned.
    return m_pastDays[key] = m ? sim::SimMinuteBars(m_world, *m, ins.index, date) : std::vector<BAR32>();
}

const LiveInstrument* QuoteLive::Find(int market, int index) const
{
    if (market < 0 || size_t(market) >= m_marketSpans.size() || index < 0)
        return nullptr;
    const auto& [first, count] = m_marketSpans[size_t(market)];
    return size_t(index) < count ? &m_instruments[first + size_t(index)] : nullptr;
}

const LiveInstrument* QuoteLive::FindCode(int market, std::string_view code) const
{
    if (market < 0 || size_t(market) >= m_marketSpans.size())
        return nullptr;
    const auto& [first, count] = m_marketSpans[size_t(market)];
    for (size_t i = first; i < first + count; ++i)
        if (m_instruments[i].sim->code == code)
            return &m_instruments[i];
    return nullptr;
}

// The start minute belongs to the session and the end minute does not: with 540 to 690, minute 689
// is inside and 690 is outside.
bool QuoteLive::InSession(const LiveInstrument& ins, int minuteOfDay) const
{
    for (int s = 0; s < ins.cls->sessionCount; ++s)
        if (minuteOfDay >= ins.cls->start[s] && minuteOfDay < ins.cls->end[s])
            return true;
    return false;
}

// Folds today's minute bars that have ended by ms into the running sums.
void QuoteLive::CatchUp(LiveInstrument& ins, int64_t ms)
{
    const uint32_t date = PackedDateOf(ms);
    const int minute = QuoteClock::MinuteOfDay(ms);
    const bool changed = ins.done < ins.today.size();
    // Once the clock's date is past the world's day, all bars count as ended, whatever the time of
    // day.
    while (ins.done < ins.today.size() && (date > m_world.today || EndMinute(ins.today[ins.done]) <= minute)) {
        const BAR32& b = ins.today[ins.done];
        // The first bar sets both extremes; starting from a low of 0, the minimum would never
        // rise.
        if (ins.done == 0) {
            ins.high = b.high;
            ins.low = b.low;
        }
        ins.high = std::max(ins.high, b.high);
        ins.low = std::min(ins.low, b.low);
        ins.volume += b.volume;
        // Turnover adds up over the day, but open interest is a level, so there the newest bar
        // replaces the old value.
        ins.amount = ins.turnover ? ins.amount + b.amountOrInterest : b.amountOrInterest;
        ++ins.done;
    }
    if (changed && ins.done > 0) {
        ins.real.open = ins.today.front().open;
        ins.real.high = ins.high;
        ins.real.low = ins.low;
        ins.real.last = ins.today[ins.done - 1].close;
        ins.real.volume = float(ins.volume);
        ins.real.amountOrInterest = float(ins.amount);
    }
}

bool QuoteLive::Move(LiveInstrument& ins, int64_t ms)
{
    CatchUp(ins, ms);
    const int minute = QuoteClock::MinuteOfDay(ms);
    const BAR32* current = nullptr;
    // After CatchUp the next bar ends later than this minute, so the test finds the bar that
    // covers it: minute 540 takes the bar ending at 541. During a break the next bar lies further
    // ahead and there is no current one.
    if (PackedDateOf(ms) == m_world.today && ins.done < ins.today.size() &&
        EndMinute(ins.today[ins.done]) - 1 <= minute && InSession(ins, minute))
        current = &ins.today[ins.done];
    const uint32_t tick = std::max<uint32_t>(1, ins.sim->tick);
    REALREC& r = ins.real;
    uint32_t price;
    float tradeVolume;
    if (current) {
        // f is the part of the minute gone by. Half way through a bar that opens at 1000 and
        // closes at 1010 the price is 1005, give or take two ticks, then held within the bar's low
        // and high and rounded to whole ticks.
        const double f = double(ms - FloorDiv(ms, 60000) * 60000) / 60000.0;
        double p = current->open + (double(current->close) - current->open) * f + m_random.Range(-2, 2) * double(tick);
        p = std::clamp(p, double(current->low), double(current->high));
        price = std::max<uint32_t>(tick, uint32_t(std::lround(p / tick)) * tick);
        // Whole lots (shares) traded so far; the day's volume never falls.
        const double volume = std::max(double(r.volume), std::floor(ins.volume + current->volume * f));
        tradeVolume = float(volume - r.volume);
        r.volume = float(volume);
        // Adds the turnover of the minutes that have ended to the share of this one, valued at the
        // current price.
        r.amountOrInterest = ins.turnover ? float(ins.amount + double(price) * (volume - ins.volume) / ins.sim->divisor)
                                          : current->amountOrInterest;
        if (r.open == 0)
            r.open = current->open;
    } else if (m_alwaysOpen) {
        // A random walk of one tick that is pulled back towards the reference once it strays more
        // than 3 %, so that prices stay plausible however long the market is kept open.
        const uint32_t base = r.last ? r.last : r.reference;
        const int64_t reference = r.reference ? int64_t(r.reference) : int64_t(base);
        // Never less than one tick, so that a low reference still leaves room to move. With
        // reference 1000 and tick 1 the band is 30: 1030 may still go either way, 1031 has to
        // fall.
        const int64_t band = std::max<int64_t>(reference * 3 / 100, int64_t(tick));
        int step = m_random.Range(-1, 1);
        if (int64_t(base) > reference + band)
            step = -1;
        else if (int64_t(base) < reference - band)
            step = 1;
        // Signed 64-bit arithmetic, because a downward step in uint32_t would wrap round to a huge
        // price. The price stops at one tick.
        price = uint32_t(std::max<int64_t>(tick, int64_t(base) + int64_t(step) * tick));
        tradeVolume = float(m_random.Range(1, 10) * (ins.turnover ? 100 : 1));
        r.volume += tradeVolume;
        if (ins.turnover)
            r.amountOrInterest += tradeVolume * float(price) / float(ins.sim->divisor);
        if (r.open == 0)
            r.open = price;
    } else {
        // No trading now: the book, the quote time and the serial stay as they are.
        return false;
    }
    // The record is packed: no references into it.
    const uint32_t high = r.high;
    const uint32_t low = r.low;
    r.last = price;
    r.high = high > price ? high : price;
    r.low = low == 0 || low > price ? price : low;
    if (tradeVolume > 0)
        r.value32 = tradeVolume;  // a quote without a trade keeps the last trade's volume
    r.value28 = ins.turnover ? 0.0f : float(double(r.volume) * price * 10 / ins.sim->divisor);
    // Five levels a tick apart; the last trade at the best bid or the best ask.
    const uint32_t bid = m_random.Range(0, 1) == 0 || price <= tick ? price : price - tick;
    const int lot = ins.turnover ? 100 : 1;
    for (int level = 0; level < market::kBookLevels; ++level) {
        const uint32_t away = tick * uint32_t(level);
        // Levels that would fall to 0 or below are left empty, with no volume either: bid 10 and
        // tick 5 fill two levels. The comparison comes first because the subtraction is unsigned.
        r.bidPrice[level] = bid > away ? bid - away : 0;
        r.bidVolume[level] = r.bidPrice[level] ? float(m_random.Range(1, 200) * lot) : 0.0f;
        r.askPrice[level] = bid + tick + away;
        r.askVolume[level] = float(m_random.Range(1, 200) * lot);
    }
    // Hour, minute and second in 6-bit steps: 09:30:15 gives 36864 + 1920 + 15 = 38799.
    r.quoteTime = uint32_t(minute / 60) << 12 | uint32_t(minute % 60) << 6 | uint32_t(QuoteClock::SecondOfMinute(ms));
    ++ins.serial;
    return true;
}

bool QuoteLive::Advance(int64_t ms, int moves)
{
    bool rolled = false;
    const uint32_t date = PackedDateOf(ms);
    if (date != m_date) {
        const int dow = DayOfWeek(date);
        // A new world is built only for a later date on days 1 to 5 of the week. Otherwise m_date
        // alone moves, and the old day stays up with its bars complete.
        if (date > m_date && dow >= 1 && dow <= 5) {
            Build(ms);
            rolled = true;
        }
        m_date = date;
    }
    m_nowMs = ms;
    if (m_instruments.empty())
        return rolled;
    // m_next carries over between calls, so all instruments get their turn: with three of them and
    // two moves per call, the order is 0, 1, then 2, 0.
    for (int i = 0; i < moves; ++i)
        Move(m_instruments[m_next++ % m_instruments.size()], ms);
    return rolled;
}

// Counts from the clock and not from ins.done, which moves on only at the instrument's turn and
// can lag behind.
size_t QuoteLive::DoneCount(const LiveInstrument& ins) const
{
    const uint32_t date = PackedDateOf(m_nowMs);
    if (date < m_world.today)
        return 0;
    if (date > m_world.today)
        return ins.today.size();
    const int minute = QuoteClock::MinuteOfDay(m_nowMs);
    size_t n = 0;
    while (n < ins.today.size() && EndMinute(ins.today[n]) <= minute)
        ++n;
    return n;
}

std::vector<BAR32> QuoteLive::TodayDone(const LiveInstrument& ins) const
{
    return std::vector<BAR32>(ins.today.begin(), ins.today.begin() + long(DoneCount(ins)));
}

std::vector<BAR32> QuoteLive::RecentMinuteBars(const LiveInstrument& ins, int days)
{
    std::vector<BAR32> out;
    for (uint32_t date : sim::SimTradingDays(m_world.today, days)) {
        if (date == m_world.today) {
            const std::vector<BAR32> done = TodayDone(ins);
            out.insert(out.end(), done.begin(), done.end());
        } else {
            // The bars are copied out before the next PastDay call, which may empty the cache.
            const std::vector<BAR32>& past = PastDay(ins, date);
            out.insert(out.end(), past.begin(), past.end());
        }
    }
    return out;
}

std::vector<BAR32> QuoteLive::DayBars(const LiveInstrument& ins, int days) const
{
    const sim::SimMarket* m = m_world.Market(ins.market);
    if (!m)
        return {};
    std::vector<BAR32> bars = sim::SimDayBars(m_world, *m, ins.index, days);
    // The generated bar for today covers the whole day, including minutes still to come. It is
    // rebuilt below from the minutes that have ended, or removed when there are none.
    if (bars.empty() || bars.back().time != m_world.today)
        return bars;
    const std::vector<BAR32> done = TodayDone(ins);
    if (done.empty()) {
        bars.pop_back();
        return bars;
    }
    BAR32& d = bars.back();
    d.open = done.front().open;
    d.close = done.back().close;
    d.high = done.front().high;
    d.low = done.front().low;
    d.volume = 0;
    d.amountOrInterest = 0;
    for (const BAR32& b : done) {
        d.high = std::max(d.high, b.high);
        d.low = std::min(d.low, b.low);
        d.volume += b.volume;
        d.amountOrInterest = ins.turnover ? d.amountOrInterest + b.amountOrInterest : b.amountOrInterest;
    }
    return bars;
}

std::vector<TRENDREC> QuoteLive::TrendDay(const LiveInstrument& ins, uint32_t date)
{
    // Drops the hour and minute bits, so a date that carries a time still equals m_world.today and
    // finds the same cache entry.
    date &= ~0x7FFu;
    const std::vector<BAR32> minutes = date == m_world.today ? TodayDone(ins) : PastDay(ins, date);
    std::vector<TRENDREC> out;
    if (minutes.empty())
        return out;
    // One extra point in front shows the opening price with no volume, so 240 bars give 241
    // points.
    out.push_back(TRENDREC {minutes.front().open, 0.0f, ins.turnover ? 0.0f : minutes.front().amountOrInterest});
    for (const BAR32& b : minutes)
        out.push_back(TRENDREC {b.close, b.volume, b.amountOrInterest});
    return out;
}
