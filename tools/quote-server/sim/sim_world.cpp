// The instruments of the simulated worlds: the small one of the tests and the full one of the
// program's run (four futures exchanges, two stock markets).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/packed_time.h"
#include "platform/gbk.h"
#include "sim_market.h"

namespace sim {
namespace {

// Same arithmetic as Mix in the market code. SmallWorld passes salt 7 and FullWorld 11, so one
// seed gives the two sizes different streams.
uint64_t Seed(uint64_t seed, uint64_t salt)
{
    uint64_t z = seed + 0x9E3779B97F4A7C15ull * (salt + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Sessions are half-open ranges of minutes from midnight, and tradingMinutes is their sum: {540,
// 615}, {630, 690}, {810, 900} is 75 + 60 + 90 = 225. SimDayMinutes relies on that sum, so the two
// must not be set apart from each other.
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

// The market's name (record bytes 2-16) and its classes' names (bytes 0-9 of each class record), GBK,
// as the main window's sector menu shows them.
void SetNames(TMarketInfo& info, const char* marketUtf8, const std::vector<const char*>& classesUtf8)
{
    using namespace market::mkinfo;
    const std::string name = GbkCut(Utf8ToGbk(marketUtf8), 14);
    std::memcpy(info.raw.data() + 2, name.data(), name.size());
    size_t c = 0;
    for (const char* cls : classesUtf8) {
        const std::string text = GbkCut(Utf8ToGbk(cls), 9);
        // Class names go to slots by position, so the list must follow the order of info.classes;
        // MakeMarket builds both in one loop.
        std::memcpy(info.raw.data() + kClasses + c * kClassSize, text.data(), text.size());
        ++c;
    }
}

// A class's number is its place in the list given here, and the commodity tables and StockClass
// refer to classes by that number. Capacity is left to the caller, since the instruments are not
// there yet.
SimMarket MakeMarket(int number, uint8_t kind, const char* folder, const char* ext, const char* nameUtf8,
                     const std::vector<std::pair<const char*, TClassInfo>>& classes)
{
    SimMarket m;
    m.number = number;
    m.info.kind = kind;
    m.info.folder = folder;
    m.info.extension = ext;
    m.info.hourOffset = 0;
    std::vector<const char*> names;
    for (const auto& [name, cls] : classes) {
        m.info.classes[m.info.classCount++] = cls;
        names.push_back(name);
    }
    SetNames(m.info, nameUtf8, names);
    return m;
}

// Room for every instrument, in steps of 64.
void FitCapacity(SimMarket& m) { m.info.capacity = std::max(64, (int(m.instruments.size()) + 63) / 64 * 64); }

// ---- futures ----

struct Commodity {
    // Also becomes the group that seeds the price level in FullPath, so it must be unique within a
    // market, or two commodities would draw the same moves.
    const char* root;
    const char* name;   // UTF-8; the contract's name is the name and its month
    uint8_t cls;
    uint32_t tick;
    // Prices in the tables are in 1 / divisor units: a row with divisor 10, range 7000 to 8500 and
    // tick 5 trades at 700.0 to 850.0 in steps of 0.5.
    uint32_t divisor;
    int lo, hi;         // price range of the level, in price units
    uint16_t months;    // listed calendar months, bit m - 1
    int listed;         // contracts listed at a time (the next listed months from this one on)
    int liquidity;      // volume per trading minute of the front contract
    int quarters = 0;   // quarter-month contracts listed after those
};

constexpr uint16_t kAllMonths = 0xFFF;
constexpr uint16_t kOddMonths = 0x555;  // 1, 3, 5, 7, 9, 11
// Binary 1001 0010 0100: bits 2, 5, 8 and 11 are set.
constexpr uint16_t kQuarterMonths = 0x924;  // 3, 6, 9, 12
// Month numbers must be 1 to 12: Months({1, 3}) sets bits 0 and 2, which is 5.
constexpr uint16_t Months(std::initializer_list<int> list)
{
    uint16_t m = 0;
    for (int x : list)
        m = uint16_t(m | 1u << (x - 1));
    return m;
}

// The next `listed` months of the mask from the month of today on (the current month until its
// contracts expire in the middle of the month), as year * 12 + month - 1.
std::vector<int> ListedMonths(uint32_t today, uint16_t mask, int listed)
{
    std::vector<int> out;
    // From the 16th on the search starts at the next month: 20 November 2026 gives 24322 + 1,
    // December. at % 12 is the month less 1, which is also its bit in the mask.
    int at = int(PackedYear(today) * 12 + PackedMonth(today) - 1) + (PackedDay(today) > 15 ? 1 : 0);
    // The guard ends the search after 60 months, so an empty mask gives a short list instead of an
    // endless loop.
    for (int guard = 0; int(out.size()) < listed && guard < 60; ++guard, ++at)
        if (mask >> (at % 12) & 1)
            out.push_back(at);
    return out;
}

// The months of a commodity: its listed ones, then its quarter months after them.
std::vector<int> ContractMonths(uint32_t today, const Commodity& c)
{
    std::vector<int> out = ListedMonths(today, c.months, c.listed);
    // Starts behind the last listed month, so a quarter month already listed is not added twice.
    // With January and February listed, two quarters add March and June; with February and March
    // listed, June and September.
    int at = out.empty() ? int(PackedYear(today) * 12 + PackedMonth(today) - 1) : out.back() + 1;
    for (int added = 0; added < c.quarters; ++at)
        if (kQuarterMonths >> (at % 12) & 1) {
            out.push_back(at);
            ++added;
        }
    return out;
}

// Traders' month codes: four digits (CU2702), or three at the exchange that writes the year's last
// digit only (SR702).
std::string ContractCode(const char* root, int month, bool threeDigits)
{
    char code[12];
    // Splits the month count: 24325 is year 2027 and month 2, which gives CU2702 or SR702. A
    // two-letter root with four digits just fills the six characters of a nametbl code.
    const int year = month / 12;
    const int mm = month % 12 + 1;
    if (threeDigits)
        std::snprintf(code, sizeof code, "%s%d%02d", root, year % 10, mm);
    else
        std::snprintf(code, sizeof code, "%s%02d%02d", root, year % 100, mm);
    return code;
}

// The name with the month: "铜2702", or "棕榈油09" where the four digits would not fit in 8 bytes.
std::string ContractName(const char* name, int month)
{
    char digits[8];
    const std::string gbk = Utf8ToGbk(name);
    // The length is measured in GBK, where a Chinese character takes two bytes: 铜 needs 2 + 4 = 6
    // and gets the year too, while 棕榈油 would need 10 and gets the month alone, which makes exactly
    // 8.
    if (gbk.size() + 4 <= 8)
        std::snprintf(digits, sizeof digits, "%02d%02d", month / 12 % 100, month % 12 + 1);
    else
        std::snprintf(digits, sizeof digits, "%02d", month % 12 + 1);
    return std::string(name) + digits;
}

// Liquidity by a contract's place in its listing: the two front months trade most.
double FrontFactor(size_t rank)
{
    static const double kFactors[] = {1.0, 0.8, 0.35, 0.16, 0.08, 0.05};
    // Contracts from the seventh on share 0.03. With a liquidity of 400 the first trades 400 a
    // minute, the second 320 and the seventh 12, before the random factor in AddCommodities.
    return rank < std::size(kFactors) ? kFactors[rank] : 0.03;
}

// Draws from a generator shared by the whole world: three numbers per commodity, then one per
// contract. Inserting or moving a row therefore changes the prices of the rows and markets after
// it.
void AddCommodities(SimMarket& m, SimRandom& rnd, uint32_t today, const Commodity* list, size_t count,
                    bool threeDigits)
{
    for (size_t k = 0; k < count; ++k) {
        const Commodity& c = list[k];
        // Integer division rounds down to a whole tick: 61237 with tick 10 becomes 61230.
        const uint32_t base = uint32_t(rnd.Range(c.lo, c.hi)) / c.tick * c.tick;
        // Contango or backwardation of up to 0.3 % a month: the months lie within a few per cent.
        const double carry = (rnd.Uniform() - 0.4) * 0.005;
        const float interest = float(rnd.Range(20, 300) * 1000);
        const std::vector<int> months = ContractMonths(today, c);
        for (size_t r = 0; r < months.size(); ++r) {
            SimInstrument ins;
            ins.code = ContractCode(c.root, months[r], threeDigits);
            ins.nameUtf8 = ContractName(c.name, months[r]);
            // Filled for market 3 alone, the one for which WriteNameTable writes a second table of
            // trading codes.
            ins.code2 = m.number == kSimFuturesMarket ? ins.code : std::string();
            ins.cls = c.cls;
            ins.divisor = c.divisor;
            ins.tick = c.tick;
            // Base, tick and group are the same for the months of a commodity, because FullPath
            // must repeat one level walk for each of them. The months then differ by their carry
            // and their own noise.
            ins.basePrice = base;
            ins.group = c.root;
            ins.expiry = months[r];
            // Lies between -0.2 % and 0.3 % a month, so carry moves a contract eleven months out
            // by at most 3.3 % from the level.
            ins.carry = carry;
            // The floor keeps thin contracts trading: liquidity 1 in seventh place would be about
            // 0.03 and is raised to 0.2 a minute, 45 over a day of 225 minutes.
            ins.liquidity = std::max(0.2, c.liquidity * FrontFactor(r) * (0.7 + 0.6 * rnd.Uniform()));
            ins.interest = float(std::max(200.0, std::round(interest * FrontFactor(r))));
            m.instruments.push_back(std::move(ins));
        }
    }
}

// ---- stocks ----

// Made-up company names: a first and a second syllable, then an industry word.
constexpr const char* kFirst[] = {"东", "西", "南", "北", "江", "河", "湖", "海", "山", "川", "云", "星",
                                  "青", "白", "丹", "紫", "金", "玉", "松", "桐"};
constexpr const char* kSecond[] = {"岭", "屿", "帆", "桥", "陵", "澜", "岳", "麓", "汀", "屏"};

struct Industry {
    const char* name;
    std::vector<const char*> words;
};

// Built on the first call and kept. The order and number of the words decide what CompanyName
// returns, so a new word renames companies.
const std::vector<Industry>& Industries()
{
    static const std::vector<Industry> kIndustries = {
        {"银行", {"银行"}},           {"证券", {"证券"}},
        {"保险", {"保险", "人寿"}},   {"地产", {"地产", "置业", "发展"}},
        {"钢铁", {"钢铁", "特钢"}},   {"煤炭", {"煤业", "能源"}},
        {"有色", {"矿业", "铝业", "铜业"}}, {"化工", {"化工", "化学", "新材"}},
        {"电力", {"电力", "水电"}},   {"汽车", {"汽车", "汽配"}},
        {"医药", {"药业", "医药", "生物"}}, {"食品", {"食品", "酒业", "乳业"}},
        {"电子", {"电子", "光电", "微电"}}, {"计算机", {"科技", "软件", "信息", "网络"}},
    };
    return kIndustries;
}

// Company i: its name, a made-up first part and an industry word (unique up to 200 x 34 names).
std::string CompanyName(size_t i)
{
    const std::vector<Industry>& industries = Industries();
    size_t words = 0;
    for (const Industry& in : industries)
        words += in.words.size();
    const size_t prefixes = std::size(kFirst) * std::size(kSecond);
    // A walk through every (prefix, word) pair.
    const size_t pair = (i * 7919) % (prefixes * words);
    const size_t prefix = pair % prefixes;
    size_t word = pair / prefixes;
    for (const Industry& in : industries) {
        // word counts through the industries' lists as if they were joined: word 5 passes the
        // lists of 1, 1 and 2 words and becomes index 1 of the fourth.
        if (word < in.words.size())
            return std::string(kFirst[prefix % std::size(kFirst)]) + kSecond[prefix / std::size(kFirst)] + in.words[word];
        word -= in.words.size();
    }
    return {};
}

// The first part of a name alone (funds, bonds and B shares take a word of their own after it).
std::string NamePrefix(size_t i)
{
    // 37 shares no factor with 200, so 200 numbers in a row give different prefixes.
    const size_t prefix = (i * 37) % (std::size(kFirst) * std::size(kSecond));
    return std::string(kFirst[prefix % std::size(kFirst)]) + kSecond[prefix / std::size(kFirst)];
}

SimInstrument Stock(std::string code, std::string name, uint8_t cls, SimRandom& rnd)
{
    SimInstrument ins;
    ins.code = std::move(code);
    ins.nameUtf8 = std::move(name);
    ins.cls = cls;
    ins.divisor = 100;
    ins.tick = 1;
    // Prices of 3 to 75 yuan, more of them cheap.
    const double u = rnd.Uniform();
    // Squaring u favours low prices: u = 0.5 gives 300 * 25^0.25 = 670, or 6.70 yuan, so about
    // half the stocks lie below that, while u near 1 gives close to 75 yuan.
    ins.basePrice = uint32_t(300 * std::pow(25.0, u * u));
    // The product of two uniforms leans towards 0: volumes run from 2000 to 62000 a minute with an
    // average near 17000.
    ins.liquidity = std::round(2000 + 60000 * rnd.Uniform() * rnd.Uniform());
    return ins;
}

SimInstrument Index(const char* code, const char* name, SimRandom& rnd)
{
    SimInstrument ins;
    ins.code = code;
    ins.nameUtf8 = name;
    ins.cls = 0;
    ins.divisor = 100;
    ins.tick = 1;
    ins.basePrice = uint32_t(rnd.Range(250000, 1100000));
    ins.liquidity = 1.5e5;  // a five-day volume below the 1e8 that 量比 takes
    return ins;
}

// The stock markets' classes: 0 指数, 1 A股, 2 B股, 3 基金, 4 债券, 5 the growth board (创业板 or
// 科创板): the class numbers the rights, the ranking view and the sector menu know.
enum StockClass : uint8_t { kIndexes = 0, kShares = 1, kBShares = 2, kFunds = 3, kBonds = 4, kGrowth = 5 };

// A run of count consecutive codes from first on. The ranges of a market must not overlap, because
// the code names an instrument's files and seeds its prices.
struct CodeRange {
    uint8_t cls;
    int first;
    int count;
};

// firstName: the number of the market's first company among the names (no two share one).
SimMarket StockMarket(int number, const char* folder, const char* ext, const char* nameUtf8, const char* growthUtf8,
                      const std::vector<std::pair<const char*, const char*>>& indexes,
                      const std::vector<CodeRange>& ranges, size_t firstName, SimRandom& rnd)
{
    const TClassInfo day = MakeClass({{570, 690}, {780, 900}}, 900);
    // The class list must stand in StockClass order, since the enum values are used as positions
    // in it.
    SimMarket m = MakeMarket(number, 1, folder, ext, nameUtf8,
                             {{"指数", day}, {"A股", day}, {"B股", day}, {"基金", day}, {"债券", day}, {growthUtf8, day}});
    for (const auto& [code, name] : indexes)
        m.instruments.push_back(Index(code, name, rnd));
    // Companies and the other securities count separately from the same start, so adding a fund or
    // a bond does not rename a company.
    size_t company = firstName;
    size_t other = firstName;
    for (const CodeRange& r : ranges) {
        for (int k = 0; k < r.count; ++k) {
            char code[8];
            // Pads with zeros, so first = 1 gives 000001. An index of the other market has that
            // code too; the market number added to the seed keeps their price paths apart.
            std::snprintf(code, sizeof code, "%06d", r.first + k);
            std::string name;
            switch (r.cls) {
            case kBShares: name = NamePrefix(other++) + "B股"; break;
            case kFunds: name = NamePrefix(other++) + "ETF"; break;
            case kBonds: name = NamePrefix(other++) + "转债"; break;
            default: name = CompanyName(company++); break;
            }
            SimInstrument ins = Stock(code, name, r.cls, rnd);
            // Replaces the price drawn in Stock, whose draws still count in the sequence.
            if (r.cls == kBonds)
                ins.basePrice = uint32_t(rnd.Range(10000, 13000));  // around par, 100 yuan
            m.instruments.push_back(std::move(ins));
        }
    }
    // Has to run after the last instrument is added: 2333 instruments give (2333 + 63) / 64 * 64 =
    // 2368.
    FitCapacity(m);
    return m;
}

SimWorld SmallWorld(uint64_t seed, uint32_t today)
{
    SimWorld world;
    world.seed = seed;
    world.today = SimLastTradingDay(today);
    SimRandom rnd(Seed(seed, 7));

    const TClassInfo stockDay = MakeClass({{570, 690}, {780, 900}}, 900);
    SimMarket stocks = MakeMarket(kSimStockMarket, 1, "stka", "sa", "沪深股票", {{"指数", stockDay}, {"A股", stockDay}});
    stocks.info.capacity = 64;
    stocks.instruments.push_back(Index("000001", "综合指数", rnd));
    static const char* const kStockNames[] = {"江北钢铁", "东海银行", "华中电力", "远洋航运", "青山水泥",
                                              "南方电子", "北方煤业", "西部药业", "天成地产", "长河汽车"};
    for (int i = 0; i < 10; ++i) {
        char code[8];
        std::snprintf(code, sizeof(code), "6%05d", 10 + i * 7);
        stocks.instruments.push_back(Stock(code, kStockNames[i], 1, rnd));
    }

    const TClassInfo withBreak = MakeClass({{540, 615}, {630, 690}, {810, 900}}, 900);
    const TClassInfo plain = MakeClass({{540, 690}, {810, 900}}, 900);
    SimMarket futures = MakeMarket(kSimFuturesMarket, 2, "futx", "fx", "商品期货",
                                   {{"有色金属", withBreak}, {"橡胶", withBreak}, {"农产品", plain}});
    futures.info.capacity = 64;
    static const Commodity kCommodities[] = {
        {"CU", "铜", 0, 10, 1, 55000, 65000, 0xAAA, 4, 300}, {"AL", "铝", 0, 5, 1, 16000, 19000, 0xAAA, 4, 200},
        {"RU", "橡胶", 1, 5, 1, 13000, 16000, 0xAAA, 4, 150}, {"SR", "白糖", 2, 1, 1, 3800, 4600, 0xAAA, 4, 250},
        {"CF", "棉花", 2, 5, 1, 13000, 15500, 0xAAA, 4, 120}};
    // The next four even months after today's.
    uint32_t next = world.today;
    // Moves to the first of the next month, with the year carried after December. Day 1 stays
    // clear of the mid-month shift in ListedMonths, so the current month is left out whatever the
    // day: 20 November 2026 lists December, February, April and June.
    next = PackDateTime(PackedMonth(next) == 12 ? PackedYear(next) + 1 : PackedYear(next),
                        PackedMonth(next) % 12 + 1, 1);
    // Futures draw after the stocks, so a change to the number of stocks above changes the
    // futures' prices too.
    AddCommodities(futures, rnd, next, kCommodities, std::size(kCommodities), false);
    world.markets.push_back(std::move(stocks));
    world.markets.push_back(std::move(futures));
    return world;
}

SimWorld FullWorld(uint64_t seed, uint32_t today)
{
    SimWorld world;
    world.seed = seed;
    world.today = SimLastTradingDay(today);
    SimRandom rnd(Seed(seed, 11));

    world.markets.push_back(StockMarket(kSimStockMarket, "stka", "sa", "上海证券交易所", "科创板",
                                        {{"000001", "综合指数"}, {"000002", "A股指数"}, {"000010", "成份指数"}},
                                        {{kShares, 600000, 1700},
                                         {kShares, 603000, 300},
                                         {kBShares, 900901, 40},
                                         {kFunds, 510010, 20},
                                         {kBonds, 110001, 20},
                                         {kGrowth, 688001, 250}},
                                        0, rnd));
    // 2250 is the number of companies in the market above: 1700 + 300 + 250. It must grow with
    // those ranges, or company names repeat. This market adds 1900, and the total of 4150 stays
    // below the 6800 names available.
    world.markets.push_back(StockMarket(1, "stkb", "sb", "深圳证券交易所", "创业板",
                                        {{"399001", "成份指数"}, {"399006", "创新指数"}, {"399106", "综合指数"}},
                                        {{kShares, 1, 900},
                                         {kShares, 2001, 500},
                                         {kBShares, 200011, 40},
                                         {kFunds, 159901, 20},
                                         {kBonds, 127001, 20},
                                         {kGrowth, 300001, 500}},
                                        2250, rnd));

    const TClassInfo withBreak = MakeClass({{540, 615}, {630, 690}, {810, 900}}, 900);
    const TClassInfo indexDay = MakeClass({{570, 690}, {780, 900}}, 900);
    // The afternoon runs to 15:15, which makes 120 + 135 = 255 minutes, so the trend files of
    // these contracts have 256 slots.
    const TClassInfo bonds = MakeClass({{570, 690}, {780, 915}}, 915);

    SimMarket dce = MakeMarket(2, 2, "dce", "dc", "大连商品交易所",
                               {{"农产品", withBreak}, {"化工", withBreak}, {"黑色", withBreak}});
    // The third column is a position in the class list just above, so the two must change
    // together.
    static const Commodity kDce[] = {
        {"A", "豆一", 0, 1, 1, 3900, 4500, kOddMonths, 6, 120},
        {"B", "豆二", 0, 1, 1, 3600, 4200, kAllMonths, 12, 60},
        {"M", "豆粕", 0, 1, 1, 2700, 3300, Months({1, 3, 5, 7, 8, 9, 11, 12}), 8, 900},
        {"Y", "豆油", 0, 2, 1, 7400, 8400, Months({1, 3, 5, 7, 8, 9, 11, 12}), 8, 400},
        {"P", "棕榈油", 0, 2, 1, 7800, 9200, kAllMonths, 12, 500},
        {"C", "玉米", 0, 1, 1, 2200, 2500, kOddMonths, 6, 500},
        {"CS", "淀粉", 0, 1, 1, 2500, 2900, kOddMonths, 6, 150},
        {"JD", "鸡蛋", 0, 1, 1, 3200, 4200, kAllMonths, 12, 200},
        {"LH", "生猪", 0, 5, 1, 13000, 16000, kOddMonths, 6, 80},
        {"L", "塑料", 1, 1, 1, 7600, 8400, kAllMonths, 12, 300},
        {"V", "PVC", 1, 1, 1, 5200, 6200, kAllMonths, 12, 400},
        {"PP", "聚丙烯", 1, 1, 1, 7200, 7800, kAllMonths, 12, 350},
        {"EG", "乙二醇", 1, 1, 1, 4200, 4800, kAllMonths, 12, 300},
        {"EB", "苯乙烯", 1, 1, 1, 7800, 9000, kAllMonths, 12, 250},
        {"PG", "液化气", 1, 1, 1, 4300, 5200, kAllMonths, 12, 150},
        {"I", "铁矿石", 2, 5, 10, 7000, 8500, kAllMonths, 12, 600},
        {"J", "焦炭", 2, 5, 10, 18000, 22000, kAllMonths, 12, 100},
        {"JM", "焦煤", 2, 5, 10, 11000, 14000, kAllMonths, 12, 250},
    };
    AddCommodities(dce, rnd, world.today, kDce, std::size(kDce), false);
    FitCapacity(dce);
    world.markets.push_back(std::move(dce));

    SimMarket shfe = MakeMarket(kSimFuturesMarket, 2, "futx", "fx", "上海期货交易所",
                                {{"有色金属", withBreak}, {"贵金属", withBreak}, {"黑色金属", withBreak},
                                 {"能源化工", withBreak}});
    // AU has divisor 100, so 54000 is 540.00 and tick 2 is 0.02. RU has no contracts for February
    // and December, hence 10 listed months instead of 12.
    static const Commodity kShfe[] = {
        {"CU", "铜", 0, 10, 1, 70000, 80000, kAllMonths, 12, 400},
        {"AL", "铝", 0, 5, 1, 18500, 20500, kAllMonths, 12, 300},
        {"ZN", "锌", 0, 5, 1, 22000, 25000, kAllMonths, 12, 250},
        {"PB", "铅", 0, 5, 1, 16000, 17500, kAllMonths, 12, 80},
        {"NI", "镍", 0, 10, 1, 120000, 135000, kAllMonths, 12, 300},
        {"SN", "锡", 0, 10, 1, 220000, 260000, kAllMonths, 12, 80},
        {"AO", "氧化铝", 0, 1, 1, 3000, 3600, kAllMonths, 12, 200},
        {"AU", "黄金", 1, 2, 100, 54000, 62000, Months({2, 4, 6, 8, 10, 12}), 6, 300},
        {"AG", "白银", 1, 1, 1, 7000, 8200, kAllMonths, 12, 500},
        {"RB", "螺纹钢", 2, 1, 1, 3100, 3600, kAllMonths, 12, 1200},
        {"HC", "热卷", 2, 1, 1, 3200, 3700, kAllMonths, 12, 500},
        {"WR", "线材", 2, 1, 1, 3500, 4000, kAllMonths, 12, 2},
        {"SS", "不锈钢", 2, 5, 1, 12800, 14000, kAllMonths, 12, 150},
        {"RU", "橡胶", 3, 5, 1, 14000, 17000, Months({1, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 10, 300},
        {"NR", "20号胶", 3, 5, 1, 11500, 13500, kAllMonths, 12, 60},
        {"BR", "丁二烯", 3, 5, 1, 11000, 14000, kAllMonths, 12, 80},
        {"BU", "沥青", 3, 1, 1, 3200, 3800, kAllMonths, 12, 300},
        {"FU", "燃油", 3, 1, 1, 2800, 3400, kAllMonths, 12, 400},
        {"LU", "低硫", 3, 1, 1, 3700, 4400, kAllMonths, 12, 120},
        {"SC", "原油", 3, 1, 10, 5200, 6200, kAllMonths, 12, 250},
        {"SP", "纸浆", 3, 2, 1, 5400, 6200, kAllMonths, 12, 200},
    };
    AddCommodities(shfe, rnd, world.today, kShfe, std::size(kShfe), false);
    FitCapacity(shfe);
    world.markets.push_back(std::move(shfe));

    SimMarket czce = MakeMarket(4, 2, "czce", "zc", "郑州商品交易所", {{"农产品", withBreak}, {"化工", withBreak}});
    static const Commodity kCzce[] = {
        {"SR", "白糖", 0, 1, 1, 5500, 6300, kOddMonths, 6, 400},
        {"CF", "棉花", 0, 5, 1, 13500, 15500, kOddMonths, 6, 400},
        {"CY", "棉纱", 0, 5, 1, 19500, 21500, kAllMonths, 12, 20},
        {"AP", "苹果", 0, 1, 1, 7000, 9000, Months({1, 3, 4, 5, 10, 11, 12}), 7, 200},
        {"CJ", "红枣", 0, 5, 1, 9500, 12500, Months({1, 3, 5, 7, 9, 12}), 6, 80},
        {"PK", "花生", 0, 2, 1, 8000, 9500, Months({1, 3, 4, 10, 11, 12}), 6, 60},
        {"RM", "菜粕", 0, 1, 1, 2300, 2800, Months({1, 3, 5, 7, 8, 9, 11}), 7, 600},
        {"OI", "菜油", 0, 1, 1, 8500, 9800, kOddMonths, 6, 250},
        {"WH", "强麦", 0, 1, 1, 2400, 2800, kOddMonths, 6, 3},
        {"RI", "早稻", 0, 1, 1, 2600, 3000, kOddMonths, 6, 1},
        {"TA", "PTA", 1, 2, 1, 4800, 5600, kAllMonths, 12, 900},
        {"MA", "甲醇", 1, 1, 1, 2300, 2800, kAllMonths, 12, 800},
        {"FG", "玻璃", 1, 1, 1, 1100, 1600, kAllMonths, 12, 600},
        {"SA", "纯碱", 1, 1, 1, 1500, 2200, kAllMonths, 12, 700},
        {"UR", "尿素", 1, 1, 1, 1700, 2200, kAllMonths, 12, 200},
        {"SF", "硅铁", 1, 2, 1, 6000, 7000, kAllMonths, 12, 100},
        {"SM", "锰硅", 1, 2, 1, 6000, 7000, kAllMonths, 12, 150},
        {"ZC", "动力煤", 1, 2, 10, 7500, 9000, kAllMonths, 12, 1},
        {"PF", "短纤", 1, 2, 1, 6800, 7500, kAllMonths, 12, 120},
        {"SH", "烧碱", 1, 1, 1, 2300, 3000, kAllMonths, 12, 250},
        {"PX", "PX", 1, 2, 1, 7500, 9000, kAllMonths, 12, 200},
    };
    // true selects the codes with one year digit, such as SR702; the other exchanges pass false.
    AddCommodities(czce, rnd, world.today, kCzce, std::size(kCzce), true);
    FitCapacity(czce);
    world.markets.push_back(std::move(czce));

    SimMarket cffex = MakeMarket(5, 2, "cffex", "cf", "金融期货交易所", {{"股指期货", indexDay}, {"国债期货", bonds}});
    // Index futures: the two next months and the next two quarter months.
    static const Commodity kIndexes[] = {
        {"IF", "IF", 0, 2, 10, 35000, 42000, kAllMonths, 2, 400, 2},
        {"IH", "IH", 0, 2, 10, 24000, 29000, kAllMonths, 2, 150, 2},
        {"IC", "IC", 0, 2, 10, 52000, 62000, kAllMonths, 2, 250, 2},
        {"IM", "IM", 0, 2, 10, 56000, 66000, kAllMonths, 2, 300, 2},
    };
    // Two listed months and two quarter months give four contracts a row, sixteen in this call.
    AddCommodities(cffex, rnd, world.today, kIndexes, std::size(kIndexes), false);
    // From here on kBonds names this table and hides the StockClass value, so the stock ranges
    // that use the enum value have to stand above it. With divisor 1000, 101000 is 101.000 and
    // tick 5 is 0.005.
    static const Commodity kBonds[] = {
        {"TS", "二债", 1, 2, 1000, 101000, 102500, kQuarterMonths, 3, 150},
        {"TF", "五债", 1, 5, 1000, 103000, 106000, kQuarterMonths, 3, 200},
        {"T", "十债", 1, 5, 1000, 104000, 109000, kQuarterMonths, 3, 300},
        {"TL", "三十债", 1, 10, 1000, 110000, 122000, kQuarterMonths, 3, 250},
    };
    AddCommodities(cffex, rnd, world.today, kBonds, std::size(kBonds), false);
    FitCapacity(cffex);
    world.markets.push_back(std::move(cffex));

    // Puts the markets in number order however they were built. The order of building matters for
    // another reason: it sets the order of the draws.
    std::sort(world.markets.begin(), world.markets.end(),
              [](const SimMarket& a, const SimMarket& b) { return a.number < b.number; });
    return world;
}

}  // namespace

// Both builders first move today back to a trading day, so the contract months are worked out from
// the adjusted date.
SimWorld MakeSimWorld(uint64_t seed, uint32_t today, SimWorldSize size)
{
    return size == SimWorldSize::Full ? FullWorld(seed, today) : SmallWorld(seed, today);
}

}  // namespace sim
