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

constexpr int kHistoryDays = 400;  // every walk starts this many trading days before today

uint64_t Mix(uint64_t a, uint64_t b)
{
    uint64_t z = a + 0x9E3779B97F4A7C15ull * (b + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

TClassInfo MakeClass(std::initializer_list<std::pair<int, int>> sessions, int dayEnd)
{
    TClassInfo c;
    int total = 0;
    for (const auto& [start, end] : sessions) {
        c.start[c.sessionCount] = uint16_t(start);
        c.end[c.sessionCount] = uint16_t(end);
        total += end - start;
        ++c.sessionCount;
    }
    c.tradingMinutes = uint16_t(total);
    c.dayEnd = uint16_t(dayEnd);
    return c;
}

TMarketInfo MakeInfo(uint8_t kind, const char* folder, const char* ext, int hourOffset, int capacity,
                     std::initializer_list<TClassInfo> classes)
{
    TMarketInfo info;
    info.kind = kind;
    info.folder = folder;
    info.extension = ext;
    info.hourOffset = hourOffset;
    info.capacity = capacity;
    for (const TClassInfo& c : classes)
        info.classes[info.classCount++] = c;
    return info;
}

// The market's name (record bytes 2-16) and its classes' names (bytes 0-9 of each class record), GBK,
// as the main window's sector menu shows them.
void SetNames(TMarketInfo& info, const char* marketUtf8, std::initializer_list<const char*> classesUtf8)
{
    using namespace market::mkinfo;
    const std::string name = GbkCut(Utf8ToGbk(marketUtf8), 14);
    std::memcpy(info.raw.data() + 2, name.data(), name.size());
    size_t c = 0;
    for (const char* cls : classesUtf8) {
        const std::string text = GbkCut(Utf8ToGbk(cls), 9);
        std::memcpy(info.raw.data() + kClasses + c * kClassSize, text.data(), text.size());
        ++c;
    }
}

uint32_t LastTradingDay(uint32_t date)
{
    date = PackedDate(date);
    while (DayOfWeek(date) == 0 || DayOfWeek(date) == 6)
        StepPackedDateTimeBack(date);
    return date;
}

struct DayPath {
    uint32_t date = 0;
    std::vector<BAR32> minutes;
};

bool Turnover(const SimMarket& m) { return market::IsTurnoverKind(m.info.kind); }

// One day's 1-minute walk from price, interest carried in and out.
std::vector<BAR32> WalkDay(const SimWorld& world, const SimMarket& m, int instrument, uint32_t date, uint32_t& price,
                           float& interest)
{
    const SimInstrument& ins = m.instruments[size_t(instrument)];
    const TClassInfo& cls = m.info.classes[ins.cls];
    SimRandom rnd(Mix(Mix(world.seed, uint64_t(m.number) << 32 | uint32_t(instrument)), date));
    const double step = std::max(1.0, double(price) * 0.0007 / ins.tick);
    const uint32_t floor = ins.tick * 20;
    // Opening gap.
    int64_t p = int64_t(price) + int64_t(std::lround(rnd.Normal() * step * 3)) * ins.tick;
    std::vector<BAR32> out;
    out.reserve(cls.tradingMinutes);
    for (int s = 0; s < cls.sessionCount; ++s) {
        for (int minute = cls.start[s]; minute < cls.end[s]; ++minute) {
            BAR32 b{};
            const int end = minute + 1;
            b.time = PackDateTime(PackedYear(date), PackedMonth(date), PackedDay(date), uint32_t(end / 60),
                                  uint32_t(end % 60));
            const int64_t open = std::max<int64_t>(p, floor);
            p = std::max<int64_t>(open + int64_t(std::lround(rnd.Normal() * step)) * ins.tick, floor);
            b.open = uint32_t(open);
            b.close = uint32_t(p);
            b.high = uint32_t(std::max(open, p) + int64_t(rnd.Range(0, 2)) * ins.tick);
            b.low = uint32_t(std::max<int64_t>(std::min(open, p) - int64_t(rnd.Range(0, 2)) * ins.tick, floor / 2));
            if (Turnover(m)) {
                b.volume = float(rnd.Range(10, 900) * 100);
                b.amountOrInterest = float(double(b.volume) * double(b.close) / ins.divisor);
            } else {
                b.volume = float(rnd.Range(5, 400));
                interest = std::max(1000.0f, interest + float(rnd.Range(-60, 60)));
                b.amountOrInterest = interest;
            }
            out.push_back(b);
        }
    }
    price = uint32_t(p);
    return out;
}

// The walk of the last `days` trading days ending today (each starting kHistoryDays back).
std::vector<DayPath> Walk(const SimWorld& world, const SimMarket& m, int instrument, int days)
{
    const std::vector<uint32_t> dates = SimTradingDays(world.today, kHistoryDays);
    const SimInstrument& ins = m.instruments[size_t(instrument)];
    uint32_t price = ins.basePrice;
    float interest = 50000.0f + float(instrument) * 1000.0f;
    std::vector<DayPath> out;
    const size_t first = dates.size() - size_t(std::clamp(days, 0, kHistoryDays));
    for (size_t d = 0; d < dates.size(); ++d) {
        std::vector<BAR32> minutes = WalkDay(world, m, instrument, dates[d], price, interest);
        if (d >= first)
            out.push_back(DayPath{dates[d], std::move(minutes)});
    }
    return out;
}

BAR32 JoinDay(const SimMarket& m, uint32_t date, const std::vector<BAR32>& minutes, uint32_t previousClose)
{
    BAR32 d{};
    d.time = date;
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
        d.amountOrInterest = Turnover(m) ? d.amountOrInterest + b.amountOrInterest : b.amountOrInterest;
    }
    return d;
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

double SimRandom::Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

int SimRandom::Range(int lo, int hi) { return hi <= lo ? lo : lo + int(Next() % uint64_t(hi - lo + 1)); }

double SimRandom::Normal()
{
    double s = 0;
    for (int i = 0; i < 12; ++i)
        s += Uniform();
    return s - 6.0;
}

const SimMarket* SimWorld::Market(int number) const
{
    for (const SimMarket& m : markets)
        if (m.number == number)
            return &m;
    return nullptr;
}

std::vector<uint32_t> SimTradingDays(uint32_t today, int count)
{
    std::vector<uint32_t> days;
    uint32_t d = LastTradingDay(today);
    while (int(days.size()) < count) {
        const int dow = DayOfWeek(d);
        if (dow >= 1 && dow <= 5)
            days.push_back(d);
        StepPackedDateTimeBack(d);
    }
    std::reverse(days.begin(), days.end());
    return days;
}

SimWorld MakeSimWorld(uint64_t seed, uint32_t today)
{
    SimWorld world;
    world.seed = seed;
    world.today = LastTradingDay(today);
    SimRandom rnd(Mix(seed, 7));

    SimMarket stocks;
    stocks.number = kSimStockMarket;
    const TClassInfo stockDay = MakeClass({{570, 690}, {780, 900}}, 900);
    stocks.info = MakeInfo(1, "stka", "sa", 0, 64, {stockDay, stockDay});
    SetNames(stocks.info, "沪深股票", {"指数", "A股"});
    stocks.instruments.push_back({"000001", "综合指数", "", 0, 100, 1, uint32_t(rnd.Range(280000, 360000))});
    static const char* const kStockNames[] = {"江北钢铁", "东海银行", "华中电力", "远洋航运", "青山水泥",
                                              "南方电子", "北方煤业", "西部药业", "天成地产", "长河汽车"};
    for (int i = 0; i < 10; ++i) {
        char code[8];
        std::snprintf(code, sizeof(code), "6%05d", 10 + i * 7);
        stocks.instruments.push_back({code, kStockNames[i], "", 1, 100, 1, uint32_t(rnd.Range(300, 4000))});
    }

    SimMarket futures;
    futures.number = kSimFuturesMarket;
    const TClassInfo withBreak = MakeClass({{540, 615}, {630, 690}, {810, 900}}, 900);
    const TClassInfo plain = MakeClass({{540, 690}, {810, 900}}, 900);
    futures.info = MakeInfo(2, "futx", "fx", 0, 64, {withBreak, withBreak, plain});
    SetNames(futures.info, "商品期货", {"有色金属", "橡胶", "农产品"});
    struct Commodity {
        const char* root;
        const char* name;
        uint8_t cls;
        uint32_t tick;
        int lo;
        int hi;
    };
    static const Commodity kCommodities[] = {{"CU", "铜", 0, 10, 55000, 65000},
                                             {"AL", "铝", 0, 5, 16000, 19000},
                                             {"RU", "橡胶", 1, 5, 13000, 16000},
                                             {"SR", "白糖", 2, 1, 3800, 4600},
                                             {"CF", "棉花", 2, 5, 13000, 15500}};
    for (const Commodity& c : kCommodities) {
        const uint32_t base = uint32_t(rnd.Range(c.lo, c.hi)) / c.tick * c.tick;
        uint32_t y = PackedYear(world.today);
        uint32_t mo = PackedMonth(world.today);
        for (int k = 0; k < 4; ++k) {
            mo += (k == 0 ? 1 : 2);
            while (mo > 12) {
                mo -= 12;
                ++y;
            }
            char code[8];
            std::snprintf(code, sizeof(code), "%s%02u%02u", c.root, y % 100, mo);
            char month[8];
            std::snprintf(month, sizeof(month), "%02u%02u", y % 100, mo);
            futures.instruments.push_back({code, std::string(c.name) + month, code, c.cls, 1, c.tick,
                                           base + uint32_t(k) * c.tick * 10});
        }
    }
    world.markets.push_back(std::move(stocks));
    world.markets.push_back(std::move(futures));
    return world;
}

std::vector<BAR32> SimDayBars(const SimWorld& world, const SimMarket& market, int instrument, int days)
{
    const std::vector<DayPath> path = Walk(world, market, instrument, days + 1);
    std::vector<BAR32> out;
    for (size_t d = 1; d < path.size(); ++d)
        out.push_back(JoinDay(market, path[d].date, path[d].minutes, path[d - 1].minutes.back().close));
    return out;
}

std::vector<BAR32> SimMinuteBars(const SimWorld& world, const SimMarket& market, int instrument, uint32_t date)
{
    for (DayPath& day : Walk(world, market, instrument, kHistoryDays))
        if (day.date == PackedDate(date))
            return std::move(day.minutes);
    return {};
}

std::vector<TRENDREC> SimTrendDay(const SimWorld& world, const SimMarket& market, int instrument, uint32_t date)
{
    const std::vector<BAR32> minutes = SimMinuteBars(world, market, instrument, date);
    std::vector<TRENDREC> out;
    if (minutes.empty())
        return out;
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
    return WriteFileAtomic(path, std::string_view(static_cast<const char*>(data), bytes));
}

bool WriteMarketInfo(const std::string& path, const SimWorld& world)
{
    int count = 0;
    for (const SimMarket& m : world.markets)
        count = std::max(count, m.number + 1);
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
        NAMETBL& r = names[i];
        r.market = uint8_t(m.number);
        r.cls = ins.cls;
        std::memcpy(r.code, ins.code.data(), std::min<size_t>(ins.code.size(), 6));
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
            const std::vector<DayPath> path = Walk(world, m, ins, std::max({options.dayBars, options.minuteDays,
                                                                            options.trendDays}) + 1);
            std::vector<BAR32> days;
            for (size_t d = 1; d < path.size(); ++d)
                days.push_back(JoinDay(m, path[d].date, path[d].minutes, path[d - 1].minutes.back().close));
            if (int(days.size()) > options.dayBars)
                days.erase(days.begin(), days.end() - options.dayBars);
            if (!WriteBarFile(Join(folder, "day/" + code + ".day"), days))
                return false;
            std::vector<BAR32> m1;
            for (size_t d = path.size() - size_t(std::min<int>(options.minuteDays, int(path.size()))); d < path.size(); ++d)
                m1.insert(m1.end(), path[d].minutes.begin(), path[d].minutes.end());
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
