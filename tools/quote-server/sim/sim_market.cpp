/*
 * Computes the price history of simulated instruments from the world's seed and writes it out as a
 * data folder. FullPath walks the daily opens, closes, volumes and open interest; SimDays hands
 * out the tail of that walk; SimDayMinutes fills one day with 1-minute bars that begin and end on
 * the day's figures; JoinDay folds those minutes back into a day bar. The getters and
 * WriteSimDataFolder draw on this same chain, so the different periods agree with one another.
 * Nothing is cached, and results do not depend on the order of the calls.
 */
#include "sim_market.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/packed_time.h"
#include "platform/files.h"
#include "market/period_bars.h"
#include "platform/gbk.h"

namespace sim {
namespace {

constexpr int kHistoryDays = 400;  // every day path starts this many trading days before today

// Stateless form of the generator: the result equals output number b + 1 of a SimRandom seeded
// with a, so Mix(a, 0) is its first number.
uint64_t Mix(uint64_t a, uint64_t b)
{
    uint64_t z = a + 0x9E3779B97F4A7C15ull * (b + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// FNV-1a of a text: seeds that stay with a code whatever its position in the table.
uint64_t TextHash(std::string_view text)
{
    uint64_t h = 1469598103934665603ull;
    for (char c : text)
        h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h;
}

bool Turnover(const SimMarket& m) { return market::IsTurnoverKind(m.info.kind); }

// A class number past the end falls back to the market's last class; with no classes the index is
// 0.
const TClassInfo& ClassOf(const SimMarket& m, const SimInstrument& ins)
{
    return m.info.classes[std::min<int>(ins.cls, std::max(m.info.classCount - 1, 0))];
}

// Rounds to the nearest whole number of ticks, with a floor of 20 ticks so that a price cannot
// reach zero. With tick 5, 13007 is 2601.4 steps and becomes 13005, while 30 becomes 100. The tick
// must not be 0.
uint32_t OnTick(double price, uint32_t tick)
{
    const double steps = std::max(20.0, std::round(price / tick));
    return uint32_t(steps) * tick;
}

// Months from a packed date to a contract's expiry month (0 in the month itself).
int MonthsTo(uint32_t date, int expiry)
{
    // Both sides count months as year * 12 + month - 1: from November 2026 (24322) to an expiry in
    // February 2027 (24325) makes 3. The subtraction is done in int, so that a month already past
    // gives 0.
    return std::max(0, expiry - int(PackedYear(date) * 12 + PackedMonth(date) - 1));
}

// The day path over the whole history (kHistoryDays + 1 days ending today).
std::vector<SimDay> FullPath(const SimWorld& world, const SimMarket& m, int instrument)
{
    const SimInstrument& ins = m.instruments[size_t(instrument)];
    const TClassInfo& cls = ClassOf(m, ins);
    // The random streams below start at the oldest date, which moves with today. The price of a
    // given date therefore depends on today as well as on the seed.
    const std::vector<uint32_t> dates = SimTradingDays(world.today, kHistoryDays + 1);
    const bool futures = !ins.group.empty();
    // The price level: a commodity's months share it; everything else walks alone.
    SimRandom level(Mix(world.seed, TextHash(futures ? "group:" + ins.group : "code:" + ins.code) + uint64_t(m.number)));
    // Basis, opening gap, volume and open interest come from this second stream, so the months of
    // a commodity differ here while sharing the level. An added or reordered draw changes the
    // later values of the path.
    SimRandom own(Mix(world.seed ^ 0x5151, TextHash(ins.code) + uint64_t(m.number)));
    const double dayMove = futures ? 0.011 : 0.016;
    double price = ins.basePrice;
    double basis = 0;
    float interest = ins.interest;
    uint32_t previousClose = 0;
    std::vector<SimDay> out;
    out.reserve(dates.size());
    for (uint32_t date : dates) {
        // Pulled back towards the base once it strays more than 25 %, so that prices stay plausible.
        const double pull = std::clamp((double(ins.basePrice) - price) / double(ins.basePrice), -0.25, 0.25) * 0.02;
        // The pull grows with the distance: base 10000 and price 12000 give -0.2 * 0.02, or -0.4 %
        // a day, and from 25 % on it stays at 0.5 %. The level itself is not rounded to ticks, so
        // rounding errors do not build up from day to day.
        price = std::max(price * (1.0 + dayMove * level.Normal() + pull), double(ins.tick) * 50);
        // Four fifths of yesterday's basis carries over, so a contract's distance from the level
        // fades within days instead of drifting. Its deviation settles near 0.0015 / 0.6, about
        // 0.25 %.
        basis = 0.8 * basis + 0.0015 * own.Normal();
        // Shrinks as the expiry comes nearer and is 0 in the expiry month: a carry of 0.003 with
        // three months to go adds 0.9 %.
        const double premium = futures ? ins.carry * MonthsTo(date, ins.expiry) : 0.0;
        SimDay day;
        day.date = date;
        day.close = OnTick(price * (1.0 + premium + basis), ins.tick);
        const double gap = 0.003 * own.Normal();
        // The first day has no previous close, so its open starts from its own close. SimDays
        // trims that day away.
        day.open = OnTick((previousClose ? previousClose : day.close) * (1.0 + gap), ins.tick);
        const double activity = std::clamp(1.0 + 0.3 * own.Normal(), 0.3, 2.5);
        day.volume = float(std::max(1.0, std::round(ins.liquidity * cls.tradingMinutes * activity)));
        // Turnover markets skip this draw and their interest stays 0. Elsewhere it walks by about
        // 2 % a day and cannot fall below 100.
        if (!Turnover(m))
            interest = float(std::max(100.0, std::round(double(interest) * (1.0 + 0.02 * own.Normal()))));
        day.interest = Turnover(m) ? 0.0f : interest;
        previousClose = day.close;
        out.push_back(day);
    }
    return out;
}

BAR32 JoinDay(const SimMarket& m, uint32_t date, const std::vector<BAR32>& minutes, uint32_t previousClose)
{
    BAR32 d{};
    d.time = date;
    // The previous close travels in extra; WriteSimDataFolder passes it on as the reference price
    // of the real file.
    d.extra = previousClose;
    if (minutes.empty())
        return d;
    d.open = minutes.front().open;
    d.close = minutes.back().close;
    d.high = minutes.front().high;
    d.low = minutes.front().low;
    for (const BAR32& b : minutes) {
        d.high = std::max(d.high, b.high);
        d.low = std::min(d.low, b.low);
        d.volume += b.volume;
        // Turnover is summed over the minutes, while open interest is a standing figure, so the
        // last minute's value wins.
        d.amountOrInterest = Turnover(m) ? d.amountOrInterest + b.amountOrInterest : b.amountOrInterest;
    }
    return d;
}

struct DayPath {
    uint32_t date = 0;
    std::vector<BAR32> minutes;
};

// The minutes of the last `days` trading days ending today.
std::vector<DayPath> Walk(const SimWorld& world, const SimMarket& m, int instrument, int days)
{
    // One day more than asked, because SimDayMinutes takes the starting open interest from the day
    // before. path[0] serves that purpose and gets no minutes. As SimDays stops at 400 days, at
    // most 399 come back.
    const std::vector<SimDay> path = SimDays(world, m, instrument, days + 1);
    std::vector<DayPath> out;
    for (size_t d = 1; d < path.size(); ++d)
        out.push_back(DayPath{path[d].date, SimDayMinutes(world, m, instrument, path, d)});
    return out;
}

std::string Join(const std::string& a, const std::string& b) { return a + b; }

}  // namespace

uint64_t SimRandom::Next()
{
    m_state += 0x9E3779B97F4A7C15ull;
    uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
// result is 1 - 2^-53, so 1 is not reached.
double SimRandom::Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

// An empty or reversed range returns lo without drawing, which leaves the sequence where it was.
int SimRandom::Range(int lo, int hi) { return hi <= lo ? lo : lo + int(Next() % uint64_t(hi - lo + 1)); }

double SimRandom::Normal()
{
    // Four uniforms, scaled to deviation 1.
    double s = 0;
    for (int i = 0; i < 4; ++i)
        s += Uniform();
    // The sum has mean 2 and variance 4/12, hence the 2 and the root of 3. Results stay within
    // about 3.46 either way, which bounds the daily move: 0.011 * 3.46 is 3.8 %.
    return (s - 2.0) * 1.7320508075688772;
}

// Searches by number, since numbers may have gaps (the small world has 0 and 3). The pointer leads
// into the markets vector and goes stale when that vector grows.
const SimMarket* SimWorld::Market(int number) const
{
    for (const SimMarket& m : markets)
        if (m.number == number)
            return &m;
    return nullptr;
}

int SimWorld::InstrumentCount() const
{
    int n = 0;
    for (const SimMarket& m : markets)
        n += int(m.instruments.size());
    return n;
}

uint32_t SimLastTradingDay(uint32_t date)
{
    date = PackedDate(date);
    // 0 is Sunday and 6 is Saturday. Holidays are not known here, so a weekday counts as a trading
    // day.
    while (DayOfWeek(date) == 0 || DayOfWeek(date) == 6)
        StepPackedDateTimeBack(date);
    return date;
}

std::vector<uint32_t> SimTradingDays(uint32_t today, int count)
{
    std::vector<uint32_t> days;
    uint32_t d = SimLastTradingDay(today);
    while (int(days.size()) < count) {
        const int dow = DayOfWeek(d);
        if (dow >= 1 && dow <= 5)
            days.push_back(d);
        StepPackedDateTimeBack(d);
    }
    std::reverse(days.begin(), days.end());
    return days;
}

std::vector<SimDay> SimDays(const SimWorld& world, const SimMarket& market, int instrument, int days)
{
    if (instrument < 0 || size_t(instrument) >= market.instruments.size())
        return {};
    std::vector<SimDay> path = FullPath(world, market, instrument);
    // The whole history is walked whatever the number asked for, so a day has the same figures in
    // a short and a long path. 401 days are built and at most 400 kept; a negative count gives an
    // empty path.
    const size_t keep = size_t(std::clamp(days, 0, kHistoryDays));
    path.erase(path.begin(), path.end() - long(std::min(keep, path.size())));
    return path;
}

std::vector<BAR32> SimDayMinutes(const SimWorld& world, const SimMarket& m, int instrument,
                                 const std::vector<SimDay>& days, size_t d)
{
    if (instrument < 0 || size_t(instrument) >= m.instruments.size() || d >= days.size())
        return {};
    const SimInstrument& ins = m.instruments[size_t(instrument)];
    const TClassInfo& cls = ClassOf(m, ins);
    const SimDay& day = days[d];
    const int n = cls.tradingMinutes;
    if (n <= 0)
        return {};
    // The date is part of the seed, so a day's minutes do not depend on how many days were asked
    // for. The draws follow a fixed order: the walk, the weights, then the bars.
    SimRandom rnd(Mix(Mix(world.seed, TextHash(ins.code) + uint64_t(m.number)), day.date));
    // A Brownian bridge from the open to the close.
    const double step = std::max(double(ins.tick) * 0.6, double(day.open) * 0.0006);
    // A free random walk over the n + 1 minute boundaries; priceAt later takes out its drift so
    // that it ends on the close. The step is 0.06 % of the open but at least 0.6 ticks: 42 for an
    // open of 70000 with tick 10.
    std::vector<double> walk(size_t(n) + 1, 0.0);
    for (int t = 1; t <= n; ++t)
        walk[size_t(t)] = walk[size_t(t) - 1] + rnd.Normal() * step;
    std::vector<double> weights(static_cast<size_t>(n), 0.0);
    double total = 0;
    for (int t = 0; t < n; ++t) {
        // Busier at the open and towards the close.
        const double x = (t + 0.5) / n;
        // The first factor is about 2.5 at both ends of the day and 1 in the middle; the second
        // varies it between 0.4 and 1.4.
        weights[size_t(t)] = (1.0 + 1.5 * (x - 0.5) * (x - 0.5) * 4) * (0.4 + rnd.Uniform());
        total += weights[size_t(t)];
    }
    // The first day of a path has no earlier day, so its interest starts at its own closing
    // figure.
    const float startInterest = d > 0 ? days[d - 1].interest : day.interest;
    auto priceAt = [&](int t) {
        if (t == 0)
            return day.open;
        if (t == n)
            return day.close;
        const double f = double(t) / n;
        // A straight line from open to close plus the walk, less the share of the walk's end point
        // due by now. Open 1000, close 1100, half way, walk 30 now and 40 at the end: 1000 + 50 +
        // 30 - 20 = 1060.
        return OnTick(day.open + (double(day.close) - day.open) * f + walk[size_t(t)] - walk[size_t(n)] * f, ins.tick);
    };
    std::vector<BAR32> out;
    out.reserve(size_t(n));
    double volumeLeft = day.volume;
    int t = 0;
    for (int s = 0; s < cls.sessionCount; ++s) {
        // t counts trading minutes straight across breaks, so a session opens at the price where
        // the one before closed. Session lengths must add up to tradingMinutes, as MakeClass makes
        // them, for the last bar to reach the day's close.
        for (int minute = cls.start[s]; minute < cls.end[s] && t < n; ++minute, ++t) {
            BAR32 b{};
            const int end = minute + 1;
            b.time = PackDateTime(PackedYear(day.date), PackedMonth(day.date), PackedDay(day.date), uint32_t(end / 60),
                                  uint32_t(end % 60));
            const uint32_t open = priceAt(t);
            const uint32_t close = priceAt(t + 1);
            b.open = open;
            b.close = close;
            b.high = std::max(open, close) + uint32_t(rnd.Range(0, 2)) * ins.tick;
            const uint32_t down = uint32_t(rnd.Range(0, 2)) * ins.tick;
            const uint32_t lower = std::min(open, close);
            // Prices are unsigned, so the lower shadow is dropped where it would leave a tick or
            // less.
            b.low = lower > down + ins.tick ? lower - down : lower;
            // Shares are rounded down and the last minute takes what is left: a volume of 10 over
            // three equal weights gives 3, 3 and 4.
            const double v = t == n - 1 ? volumeLeft : std::floor(double(day.volume) * weights[size_t(t)] / total);
            b.volume = float(std::max(0.0, v));
            volumeLeft -= b.volume;
            if (Turnover(m)) {
                // Prices are in 1 / divisor units: 1000 shares at 1250 with divisor 100 make
                // 12500.
                b.amountOrInterest = float(double(b.volume) * double(b.close) / ins.divisor);
            } else {
                const double f = double(t + 1) / n;
                // The last minute gets no noise, so the day ends on day.interest, the figure from
                // which the next day starts.
                const double noise = t == n - 1 ? 0.0 : std::round(rnd.Normal() * 20.0);
                b.amountOrInterest = float(std::max(
                    100.0, std::round(startInterest + (double(day.interest) - startInterest) * f) + noise));
            }
            out.push_back(b);
        }
    }
    return out;
}

std::vector<BAR32> SimDayBars(const SimWorld& world, const SimMarket& market, int instrument, int days)
{
    // path[0] lends its close and open interest to the first bar and gets no bar itself, so a
    // request for 400 days returns 399.
    const std::vector<SimDay> path = SimDays(world, market, instrument, days + 1);
    std::vector<BAR32> out;
    for (size_t d = 1; d < path.size(); ++d)
        out.push_back(JoinDay(market, path[d].date, SimDayMinutes(world, market, instrument, path, d), path[d - 1].close));
    return out;
}

std::vector<BAR32> SimMinuteBars(const SimWorld& world, const SimMarket& market, int instrument, uint32_t date)
{
    const std::vector<SimDay> path = SimDays(world, market, instrument, kHistoryDays);
    for (size_t d = 0; d < path.size(); ++d)
        if (path[d].date == PackedDate(date))
            return SimDayMinutes(world, market, instrument, path, d);
    return {};
}

std::vector<TRENDREC> SimTrendDay(const SimWorld& world, const SimMarket& market, int instrument, uint32_t date)
{
    const std::vector<BAR32> minutes = SimMinuteBars(world, market, instrument, date);
    std::vector<TRENDREC> out;
    if (minutes.empty())
        return out;
    // The extra first record holds the open with no volume, so record k is the close of minute k.
    out.push_back(TRENDREC{minutes.front().open, 0.0f, Turnover(market) ? 0.0f : minutes.front().amountOrInterest});
    for (const BAR32& b : minutes)
        out.push_back(TRENDREC{b.close, b.volume, b.amountOrInterest});
    return out;
}

std::vector<TICK20> SimTicks(const SimWorld& world, const SimMarket& market, int instrument, uint32_t date, int count)
{
    const std::vector<BAR32> minutes = SimMinuteBars(world, market, instrument, date);
    std::vector<TICK20> out;
    for (int i = 0; i < count && !minutes.empty(); ++i) {
        const BAR32& b = minutes[size_t(i) % minutes.size()];
        TICK20 t{};
        std::memcpy(t.bytes, &b.time, 4);
        std::memcpy(t.bytes + 4, &b.close, 4);
        const float v = b.volume / 4;
        std::memcpy(t.bytes + 8, &v, 4);
        out.push_back(t);
    }
    return out;
}

bool WriteRecords(const std::string& path, const void* data, size_t bytes)
{
    // The structs' memory layout and byte order are the file format, so changing a field of a
    // record type changes the files.
    return WriteFileAtomic(path, std::string_view(static_cast<const char*>(data), bytes));
}

bool WriteMarketInfo(const std::string& path, const SimWorld& world)
{
    int count = 0;
    for (const SimMarket& m : world.markets)
        count = std::max(count, m.number + 1);
    // Records sit at the position of their market number and unused numbers stay zero: the small
    // world's markets 0 and 3 give four records, with 1 and 2 blank.
    std::string bytes(size_t(count) * market::mkinfo::kRecordSize, '\0');
    for (const SimMarket& m : world.markets)
        market::EncodeMarketRecord(m.info, reinterpret_cast<uint8_t*>(bytes.data()) +
                                               size_t(m.number) * market::mkinfo::kRecordSize);
    return WriteFileAtomic(path, bytes);
}

bool WriteSystemTime(const std::string& path, const SimWorld& world)
{
    using namespace market::systime;
    std::string bytes(kFileSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    auto zone = [&](size_t offset, int hours, const char* nameUtf8) {
        p[offset] = uint8_t(int8_t(hours));
        const std::string name = Utf8ToGbk(nameUtf8);
        std::memcpy(p + offset + 1, name.data(), std::min<size_t>(name.size(), 31));
    };
    market::StoreLE32(p, 3);
    market::StoreLE32(p + 4, 0);
    for (const SimMarket& m : world.markets) {
        p[kMarketOffsets + size_t(m.number)] = 8;
        // Slots are laid out for kMaxClasses classes per market, so market 1 starts at slot
        // kMaxClasses however few classes market 0 has.
        for (int c = 0; c < m.info.classCount; ++c)
            zone(kBaseClasses + (size_t(m.number) * market::kMaxClasses + size_t(c)) * kZoneRecordSize, 0, "交易所时间");
    }
    zone(kZones + 0 * kZoneRecordSize, 0, "市场时间");
    zone(kZones + 1 * kZoneRecordSize, 8, "北京时间");
    zone(kZones + 2 * kZoneRecordSize, 0, "格林尼治时间");
    return WriteFileAtomic(path, bytes);
}

bool WriteNameTable(const std::string& userFolder, const SimMarket& m)
{
    const std::string folder = userFolder + "data/" + m.info.folder + "/";
    if (!CreateDirectoryPath(folder))
        return false;
    std::vector<NAMETBL> names(m.instruments.size());
    std::vector<CODE2> codes(m.instruments.size());
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        const SimInstrument& ins = m.instruments[i];
        // Record i belongs to instrument i here, in the code table and in the real file, so the
        // three must keep the same order.
        NAMETBL& r = names[i];
        r.market = uint8_t(m.number);
        r.cls = ins.cls;
        std::memcpy(r.code, ins.code.data(), std::min<size_t>(ins.code.size(), 6));
        // Converted before it is cut, because the limit of 8 counts GBK bytes.
        const std::string name = GbkCut(Utf8ToGbk(ins.nameUtf8), 8);
        std::memcpy(r.name, name.data(), name.size());
        r.divisor = ins.divisor;
        r.index = int16_t(i);
        std::memcpy(codes[i].code, ins.code2.data(), std::min<size_t>(ins.code2.size(), 6));
    }
    if (!WriteRecords(folder + "nametbl." + m.info.extension, names.data(), names.size() * sizeof(NAMETBL)))
        return false;
    if (m.number == 3 &&
        !WriteRecords(folder + "nametble." + m.info.extension, codes.data(), codes.size() * sizeof(CODE2)))
        return false;
    return true;
}

bool WriteBarFile(const std::string& path, const std::vector<BAR32>& bars)
{
    return WriteRecords(path, bars.data(), bars.size() * sizeof(BAR32));
}

bool WriteTrendFile(const std::string& path, uint32_t slotCount, const std::vector<uint32_t>& dates,
                    const std::vector<std::vector<TRENDREC>>& days)
{
    std::string bytes(4, '\0');
    market::StoreLE32(reinterpret_cast<uint8_t*>(bytes.data()), slotCount);
    for (size_t d = 0; d < dates.size() && d < days.size(); ++d) {
        char date[4];
        market::StoreLE32(reinterpret_cast<uint8_t*>(date), dates[d]);
        bytes.append(date, 4);
        std::vector<TRENDREC> recs = days[d];
        // Gives the blocks a fixed size: short days are padded with the last price and no volume,
        // longer ones are cut, an empty one becomes zeros. Block d thus starts at 4 + d * (4 +
        // slotCount * sizeof(TRENDREC)).
        recs.resize(slotCount, recs.empty() ? TRENDREC{} : TRENDREC{recs.back().price, 0.0f, 0.0f});
        bytes.append(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TRENDREC));
    }
    return WriteFileAtomic(path, bytes);
}

bool WriteSimDataFolder(const std::string& cfgFolder, const std::string& userFolder, const SimWorld& world,
                        const SimFolderOptions& options)
{
    if (!CreateDirectoryPath(cfgFolder) || !CreateDirectoryPath(userFolder))
        return false;
    const std::string cfg = cfgFolder.back() == '/' ? cfgFolder : cfgFolder + "/";
    const std::string user = userFolder.back() == '/' ? userFolder : userFolder + "/";
    if (!WriteMarketInfo(cfg + "mkinfo.cfg", world) || !WriteSystemTime(cfg + "systime.dat", world))
        return false;
    for (const SimMarket& m : world.markets) {
        if (!WriteNameTable(user, m))
            return false;
        const std::string folder = user + "data/" + m.info.folder + "/";
        for (const char* sub : {"day", "min1", "min", "hour", "trend", "tick"})
            if (!CreateDirectoryPath(folder + sub))
                return false;
        std::vector<REALREC> real(m.instruments.size());
        for (size_t i = 0; i < m.instruments.size(); ++i) {
            const int ins = int(i);
            const std::string& code = m.instruments[i].code;
            // One walk serves the three lengths. The extra day gives the first day bar its
            // previous close: the defaults 260, 3 and 5 ask for 261 days and leave 260 bars.
            const std::vector<DayPath> path = Walk(world, m, ins, std::max({options.dayBars, options.minuteDays,
                                                                            options.trendDays}) + 1);
            std::vector<BAR32> days;
            for (size_t d = 1; d < path.size(); ++d)
                days.push_back(JoinDay(m, path[d].date, path[d].minutes, path[d - 1].minutes.back().close));
            // Needed when minuteDays or trendDays is larger than dayBars and made the walk longer.
            if (int(days.size()) > options.dayBars)
                days.erase(days.begin(), days.end() - options.dayBars);
            if (!WriteBarFile(Join(folder, "day/" + code + ".day"), days))
                return false;
            std::vector<BAR32> m1;
            // The min keeps the unsigned start index from wrapping when the walk is shorter than
            // the days wanted.
            for (size_t d = path.size() - size_t(std::min<int>(options.minuteDays, int(path.size()))); d < path.size(); ++d)
                m1.insert(m1.end(), path[d].minutes.begin(), path[d].minutes.end());
            // A merged bar takes at least one minute bar, so m1's length is room enough; the
            // counts returned in n5 and n60 then cut off the rest.
            std::vector<BAR32> m5(m1.size());
            std::vector<BAR32> h1(m1.size());
            int n5 = 0;
            int n60 = 0;
            market::BuildMinuteBars(market::kPeriodMin5, 0, m1.data(), int(m1.size()), m5.data(), int(m5.size()), n5,
                                    m.info.kind);
            market::BuildMinuteBars(market::kPeriodMin60, 0, m1.data(), int(m1.size()), h1.data(), int(h1.size()),
                                    n60, m.info.kind);
            m5.resize(size_t(n5));
            h1.resize(size_t(n60));
            if (!WriteBarFile(Join(folder, "min1/" + code + ".m1"), m1) ||
                !WriteBarFile(Join(folder, "min/" + code + ".min"), m5) ||
                !WriteBarFile(Join(folder, "hour/" + code + ".hr"), h1))
                return false;
            std::vector<uint32_t> dates;
            std::vector<std::vector<TRENDREC>> trend;
            const TClassInfo& cls = m.info.classes[m.instruments[i].cls];
            for (size_t d = path.size() - size_t(std::min<int>(options.trendDays, int(path.size()))); d < path.size(); ++d) {
                dates.push_back(path[d].date);
                std::vector<TRENDREC> recs;
                recs.push_back(TRENDREC{path[d].minutes.front().open, 0.0f, 0.0f});
                for (const BAR32& b : path[d].minutes)
                    recs.push_back(TRENDREC{b.close, b.volume, b.amountOrInterest});
                trend.push_back(std::move(recs));
            }
            if (!WriteTrendFile(Join(folder, "trend/" + code + ".trn"), uint32_t(cls.tradingMinutes) + 1, dates, trend))
                return false;
            if (options.ticks) {
                const std::vector<TICK20> ticks = SimTicks(world, m, ins, world.today, 200);
                if (!WriteRecords(Join(folder, "tick/" + code + ".tik"), ticks.data(), ticks.size() * sizeof(TICK20)))
                    return false;
            }
            // The snapshot copies the last day bar, so the real file and the .day file agree;
            // without day bars the record stays zero.
            if (!days.empty()) {
                const BAR32& last = days.back();
                real[i].reference = last.extra;
                real[i].open = last.open;
                real[i].high = last.high;
                real[i].low = last.low;
                real[i].last = last.close;
                real[i].volume = last.volume;
                real[i].amountOrInterest = last.amountOrInterest;
            }
        }
        if (!WriteRecords(folder + "real." + m.info.extension, real.data(), real.size() * sizeof(REALREC)))
            return false;
    }
    return true;
}

}  // namespace sim
