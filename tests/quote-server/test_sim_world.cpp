// The simulated worlds: the full one of the program's run and how the months of a commodity and
// the stocks of a market hang together.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/packed_time.h"
#include "market/market_info.h"
#include "platform/gbk.h"
#include "quote_live.h"
#include "sim/sim_market.h"

namespace {

constexpr uint32_t kToday = PackDateTime(2026, 12, 30);  // a Wednesday

std::string MarketName(const sim::SimMarket& m)
{
    const std::string gbk(reinterpret_cast<const char*>(m.info.raw.data() + 2), 14);
    return GbkToUtf8(gbk.substr(0, gbk.find('\0')));
}

TEST(SimWorld, TheFullWorldHasTheMarketsOfTheChineseExchanges)
{
    const sim::SimWorld world = sim::MakeSimWorld(1, kToday, sim::SimWorldSize::Full);
    int stocks = 0, contracts = 0, stockMarkets = 0, futuresMarkets = 0;
    std::set<std::string> commodities, names, marketNames;
    for (const sim::SimMarket& m : world.markets) {
        marketNames.insert(MarketName(m));
        const bool turnover = market::IsTurnoverKind(m.info.kind);
        (turnover ? stockMarkets : futuresMarkets) += 1;
        EXPECT_LE(int(m.instruments.size()), m.info.capacity) << m.info.folder;
        std::set<std::string> codes;
        for (const sim::SimInstrument& ins : m.instruments) {
            EXPECT_TRUE(codes.insert(ins.code).second) << "one code once: " << ins.code;
            EXPECT_LE(ins.code.size(), 6u) << ins.code;
            EXPECT_LE(Utf8ToGbk(ins.nameUtf8).size(), 8u) << ins.nameUtf8;
            EXPECT_LT(ins.cls, m.info.classCount) << ins.code;
            if (turnover && ins.cls > 0) {
                ++stocks;
                EXPECT_TRUE(names.insert(ins.nameUtf8).second) << "one company name once: " << ins.nameUtf8;
            }
            if (!turnover) {
                ++contracts;
                commodities.insert(m.info.folder + ":" + ins.group);
            }
        }
    }
    // The ranking view ranks class 1 (A股) of the stock markets: every market's A shares are there.
    for (int number : {0, 1}) {
        const sim::SimMarket* m = world.Market(number);
        ASSERT_NE(m, nullptr);
        const char* raw = reinterpret_cast<const char*>(m->info.raw.data() + market::mkinfo::kClasses +
                                                        market::mkinfo::kClassSize);
        EXPECT_EQ(GbkToUtf8(std::string(raw, strnlen(raw, 9))), "A股");
        EXPECT_GE(std::count_if(m->instruments.begin(), m->instruments.end(),
                                [](const sim::SimInstrument& ins) { return ins.cls == 1; }),
                  1300);
    }
    EXPECT_EQ(stockMarkets, 2);
    EXPECT_EQ(futuresMarkets, 4);
    EXPECT_GE(stocks, 3800);
    EXPECT_LE(stocks, 4400);
    EXPECT_GE(contracts, 550);
    EXPECT_LE(contracts, 750);
    EXPECT_GE(commodities.size(), 55u);
    for (const char* name : {"上海期货交易所", "大连商品交易所", "郑州商品交易所", "金融期货交易所", "上海证券交易所",
                             "深圳证券交易所"})
        EXPECT_EQ(marketNames.count(name), 1u) << name;
    // The default page's two tabs.
    ASSERT_NE(world.Market(sim::kSimFuturesMarket), nullptr);
    EXPECT_EQ(world.Market(sim::kSimFuturesMarket)->info.folder, "futx");
    EXPECT_EQ(world.Market(sim::kSimStockMarket)->info.folder, "stka");
}

// The months of one commodity lie within a few per cent of each other on every day, and the two
// front months trade most.
TEST(SimWorld, MonthsOfACommodityMoveTogetherAndTheFrontTradesMost)
{
    for (const sim::SimWorldSize size : {sim::SimWorldSize::Small, sim::SimWorldSize::Full}) {
        const sim::SimWorld world = sim::MakeSimWorld(3, kToday, size);
        int checked = 0;
        for (const sim::SimMarket& m : world.markets) {
            if (market::IsTurnoverKind(m.info.kind))
                continue;
            std::map<std::string, std::vector<int>> months;
            for (size_t i = 0; i < m.instruments.size(); ++i)
                months[m.instruments[i].group].push_back(int(i));
            for (const auto& [group, members] : months) {
                if (size == sim::SimWorldSize::Full && checked > 30)
                    break;  // a sample is enough
                std::vector<std::vector<sim::SimDay>> paths;
                for (int i : members)
                    paths.push_back(sim::SimDays(world, m, i, 120));
                for (size_t d = 0; d < paths[0].size(); d += 7) {
                    uint32_t lo = paths[0][d].close, hi = lo;
                    for (const auto& p : paths) {
                        lo = std::min(lo, p[d].close);
                        hi = std::max(hi, p[d].close);
                    }
                    ASSERT_LE(double(hi - lo) / lo, 0.08) << group << " day " << d;
                }
                double front = 0, back = 0;
                for (size_t k = 0; k < paths.size(); ++k)
                    for (const sim::SimDay& day : paths[k])
                        (k < 2 ? front : back) += day.volume / (k < 2 ? 2.0 : double(paths.size() - 2));
                if (paths.size() > 2) {
                    EXPECT_GT(front, 2 * back) << group;
                }
                ++checked;
            }
        }
        EXPECT_GT(checked, 4);
    }
}

// A day's minutes start at its open, end at its close, and add up to its volume; the next day
// starts from that close (the reference).
TEST(SimWorld, MinutesJoinTheDayPath)
{
    const sim::SimWorld world = sim::MakeSimWorld(5, kToday);
    for (const sim::SimMarket& m : world.markets) {
        for (int i = 0; i < int(m.instruments.size()); i += 3) {
            const std::vector<sim::SimDay> days = sim::SimDays(world, m, i, 3);
            ASSERT_EQ(days.size(), 3u);
            EXPECT_EQ(days.back().date, world.today);
            for (size_t d = 0; d < days.size(); ++d) {
                const std::vector<BAR32> minutes = sim::SimDayMinutes(world, m, i, days, d);
                ASSERT_FALSE(minutes.empty());
                EXPECT_EQ(minutes.front().open, days[d].open);
                EXPECT_EQ(minutes.back().close, days[d].close);
                double volume = 0;
                for (const BAR32& b : minutes) {
                    EXPECT_LE(b.low, std::min(b.open, b.close));
                    EXPECT_GE(b.high, std::max(b.open, b.close));
                    volume += b.volume;
                }
                EXPECT_DOUBLE_EQ(volume, days[d].volume);
                if (!market::IsTurnoverKind(m.info.kind)) {
                    EXPECT_FLOAT_EQ(minutes.back().amountOrInterest, days[d].interest);
                }
            }
            const std::vector<BAR32> bars = sim::SimDayBars(world, m, i, 2);
            ASSERT_EQ(bars.size(), 2u);
            EXPECT_EQ(bars.back().extra, days[1].close) << "yesterday's close is today's reference";
        }
    }
}

// The live market carries the day values the terminal's computed columns need.
TEST(SimWorld, LiveInstrumentsCarryTheirDayValues)
{
    QuoteLive live(2, false, sim::SimWorldSize::Full);
    live.Reset(int64_t(20817) * 86400000 + 10 * 3600000);  // 2026-12-30 10:00, market time
    ASSERT_EQ(live.World().today, kToday);
    ASSERT_GT(live.Count(), 4500);
    for (int i = 0; i < live.Count(); i += 97) {
        const LiveInstrument& ins = live.At(i);
        EXPECT_EQ(live.Find(ins.market, ins.index), &ins);
        ASSERT_EQ(ins.day.present, 1u);
        EXPECT_GE(ins.day.previousHigh, ins.day.previousLow);
        EXPECT_GE(ins.day.previousHigh, ins.previousClose);
        EXPECT_LE(ins.day.previousLow, ins.previousClose);
        EXPECT_GT(ins.day.averageVolume, 0.0f);
        EXPECT_EQ(ins.turnover, ins.day.previousInterest == 0.0f) << ins.sim->code;
    }
    EXPECT_EQ(live.Find(0, 60000), nullptr);
    EXPECT_EQ(live.Find(47, 0), nullptr);
}

}  // namespace
