#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "core/packed_time.h"
#include "market/data_agent.h"
#include "market/market_requests.h"
#include "market_fixture.h"
#include "platform/test_app.h"

namespace {

constexpr uint32_t Packed(uint32_t y, uint32_t mo, uint32_t d, uint32_t h = 0, uint32_t mi = 0)
{
    return y << 20 | mo << 16 | d << 11 | h << 6 | mi;
}
constexpr uint32_t kToday = Packed(2026, 12, 30);  // a Wednesday

// Records kept in memory, counted reads.
class FakeSource final : public IAgentSource {
public:
    bool ReadRecords(int type, STKPTR key, std::vector<uint8_t>& out, int& count, bool request, uint32_t) override
    {
        ++reads[type];
        if (request)
            ++requests;
        out = records[{key.index, type}];
        count = int(out.size() / (type == 3 ? 28 : 20));
        return true;
    }
    bool ReadBars(STKPTR key, int periodCode, int n, std::vector<BAR32>& out, int wanted, bool, uint32_t,
                  int& lastComplete) override
    {
        ++barReads;
        lastPeriod = periodCode;
        lastN = n;
        out = bars[key.index];
        if (int(out.size()) > wanted)
            out.resize(size_t(wanted));
        lastComplete = 1;
        return true;
    }
    uint32_t ReferencePrice(STKPTR) const override { return reference; }
    int MarketKind(int) const override { return kind; }
    void WidenRange(STKPTR, uint32_t low, uint32_t high) override { widened.push_back({low, high}); }
    uint32_t TradingDay(STKPTR) const override { return kToday; }
    bool ClassDayOver(STKPTR) const override { return dayOver; }

    std::map<std::pair<int, int>, std::vector<uint8_t>> records;
    std::map<int, std::vector<BAR32>> bars;
    std::map<int, int> reads;
    int barReads = 0;
    int requests = 0;
    int lastPeriod = -1;
    int lastN = -1;
    uint32_t reference = 1000;
    bool dayOver = false;
    int kind = 1;
    std::vector<std::pair<uint32_t, uint32_t>> widened;
};

void AddTrade(std::vector<uint8_t>& file, uint32_t time, uint32_t price, float volume, float turnover = 0)
{
    uint8_t t[28] = {};
    std::memcpy(t, &time, 4);
    std::memcpy(t + 8, &price, 4);
    std::memcpy(t + 12, &volume, 4);
    std::memcpy(t + 16, &turnover, 4);
    file.insert(file.end(), t, t + 28);
}

float FloatAt(const uint8_t* series, int i, int size, int offset)
{
    float v;
    std::memcpy(&v, series + size_t(i) * size_t(size) + size_t(offset), 4);
    return v;
}

// The sum of a field over a series of trade records.
double SumOf(const uint8_t* series, int len, int offset)
{
    double sum = 0;
    for (int i = 0; i < len; ++i)
        sum += FloatAt(series, i, 28, offset);
    return sum;
}

void AddTick(std::vector<uint8_t>& file, uint32_t time, uint32_t price)
{
    uint8_t t[20] = {};
    std::memcpy(t, &time, 4);
    std::memcpy(t + 4, &price, 4);
    file.insert(file.end(), t, t + 20);
}

uint32_t PriceAt(const uint8_t* series, int i, int size, int offset)
{
    uint32_t v;
    std::memcpy(&v, series + size_t(i) * size_t(size) + size_t(offset), 4);
    return v;
}

// A chart window: records the 2559 messages it gets and runs an action inside the first one.
class Chart final : public IMessageTarget {
public:
    Chart() : hwnd(RegisterMessageTarget(this)) {}
    ~Chart() override { UnregisterMessageTarget(hwnd); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_AGENT_DATA)
            return 0;
        got.push_back({wParam, int(lParam)});
        if (action) {
            auto a = std::move(action);
            action = nullptr;
            a();
        }
        return 0;
    }
    uintptr_t Id() const { return uintptr_t(hwnd); }
    HWND hwnd;
    std::vector<std::pair<WPARAM, int>> got;
    std::function<void()> action;
};

class Requests final : public IMarketRequests {
public:
    int DownloadNameTable(int) override { return 0; }
    void RequestTicks(int, int, uint32_t) override {}
    void RequestTickDetail(int, int, int, uint32_t) override {}
    void RequestTrades(int, int, uint32_t) override {}
    void RequestTrendDay(int, int, uint32_t) override {}
    void RequestHistory(int market, int index, int zero, int period, int length, int kind, int flag) override
    {
        calls.push_back({market, index, zero, period, length, kind, flag});
    }
    std::vector<std::vector<int>> calls;
};

class DataAgents : public MarketFolder {
protected:
    void SetUp() override
    {
        MarketFolder::SetUp();
        if (!QCoreApplication::instance())
            TestAppEnvironment::Get();
        CDataAgent::Clear();
        CDataAgent::SetSource(&source);
    }
    void TearDown() override
    {
        CDataAgent::Clear();
        CDataAgent::SetSource(nullptr);
        MarketFolder::TearDown();
    }
    static STKPTR Key(int index) { return STKPTR(uint8_t(0), index); }
    FakeSource source;
};

TEST(DataAgentPeriods, PeriodParamsAndBackToTheWirePeriod)
{
    struct Case {
        int code;
        uint32_t n;
        uint8_t type;
        uint32_t agentN;
        int backCode;   // the history reader's period
        int wire;       // the request's period and length
        int length;
    };
    const Case cases[] = {
        {1, 0, 6, 1, 1, 1, 1},      {2, 0, 6, 3, 2, 1, 3},      {3, 7, 6, 7, 3, 1, 7},
        {3, 10, 6, 10, 3, 4, 2},    {4, 0, 6, 5, 4, 4, 1},      {5, 0, 6, 15, 5, 4, 3},
        {6, 0, 6, 30, 6, 4, 6},     {7, 0, 6, 60, 7, 7, 1},     {13, 0, 6, 120, 13, 7, 2},
        {14, 0, 6, 240, 14, 7, 4},  {8, 0, 7, 1, 8, 8, 1},      {12, 3, 7, 3, 12, 8, 3},
        {9, 0, 8, 1, 9, 9, 1},      {10, 0, 9, 1, 10, 10, 1},   {11, 0, 10, 1, 11, 11, 1},
        {0, 0, 7, 1, 8, 8, 1},  // any other code (the tick chart has no bar agent): day bars
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const CDataAgent::Params p = CDataAgent::PeriodParams(c.code, c.n);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.n, c.agentN);
        EXPECT_EQ(CDataAgent::PeriodCodeOf(p.type, p.n).type, c.backCode);
        int wire = 0;
        int length = 0;
        ASSERT_TRUE(CDataAgent::RequestPeriod(p.type, p.n, wire, length));
        EXPECT_EQ(wire, c.wire);
        EXPECT_EQ(length, c.length);
    }
    int wire = 0;
    int length = 0;
    EXPECT_FALSE(CDataAgent::RequestPeriod(CDataAgent::kTrades, 0, wire, length));
}

TEST_F(DataAgents, SharedAgentAndItsBaseEndWithTheirLastSubscriber)
{
    Chart a, b;
    const int first = CDataAgent::Subscribe(Key(3), 6, 5, a.Id(), 0);
    const int second = CDataAgent::Subscribe(Key(3), 6, 5, b.Id(), 0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(first, second);
    const int base = CDataAgent::At(first)->Base();
    ASSERT_GE(base, 0);
    EXPECT_EQ(CDataAgent::At(base)->AgentType(), CDataAgent::kTrades);
    EXPECT_EQ(CDataAgent::At(base)->DependentCount(), 1);

    // A second bar agent of the same instrument shares the trade-record agent.
    Chart c;
    const int tenMinutes = CDataAgent::Subscribe(Key(3), 6, 10, c.Id(), 0);
    EXPECT_NE(tenMinutes, first);
    EXPECT_EQ(CDataAgent::At(tenMinutes)->Base(), base);
    EXPECT_EQ(CDataAgent::At(base)->DependentCount(), 2);

    CDataAgent::Unsubscribe(first, a.Id(), 0);
    EXPECT_TRUE(CDataAgent::IsLive(first));
    CDataAgent::Unsubscribe(first, b.Id(), 0);
    EXPECT_FALSE(CDataAgent::IsLive(first));
    EXPECT_TRUE(CDataAgent::IsLive(base));
    CDataAgent::Unsubscribe(tenMinutes, c.Id(), 0);
    EXPECT_FALSE(CDataAgent::IsLive(tenMinutes));
    EXPECT_FALSE(CDataAgent::IsLive(base));

    // Dead places are reused, with a new id.
    Chart d;
    const int again = CDataAgent::Subscribe(Key(4), CDataAgent::kTicks, 0, d.Id(), 0);
    EXPECT_LT(again, CDataAgent::Count());
    EXPECT_LE(again, std::max(first, tenMinutes));
}

TEST_F(DataAgents, The65thWindowGetsASecondAgentAndTheTableGrows)
{
    std::vector<std::unique_ptr<Chart>> charts;
    int firstAgent = -1;
    for (int i = 0; i < CDataAgent::kMaxWindows + 1; ++i) {
        charts.push_back(std::make_unique<Chart>());
        const int n = CDataAgent::Subscribe(Key(1), CDataAgent::kTicks, 0, charts.back()->Id(), 0);
        if (i == 0)
            firstAgent = n;
        if (i < CDataAgent::kMaxWindows) {
            EXPECT_EQ(n, firstAgent);
        } else {
            EXPECT_NE(n, firstAgent);
        }
    }
    // More agents than one growth step: numbers stay valid while the table grows.
    std::vector<std::unique_ptr<Chart>> more;
    std::vector<int> numbers;
    for (int i = 0; i < CDataAgent::kGrowStep * 2; ++i) {
        more.push_back(std::make_unique<Chart>());
        numbers.push_back(CDataAgent::Subscribe(Key(100 + i), CDataAgent::kTicks, 0, more.back()->Id(), 0));
    }
    for (int i = 0; i < int(numbers.size()); ++i)
        EXPECT_EQ(CDataAgent::At(numbers[size_t(i)])->Key().index, 100 + i);
}

TEST_F(DataAgents, SubscribingInsideANotificationKeepsTheNumbersRight)
{
    // The handler subscribes many new bar agents (each with a base): the table grows under the
    // notification that is running.
    Chart a;
    const int agent = CDataAgent::Subscribe(Key(2), CDataAgent::kTicks, 0, a.Id(), 0);
    std::vector<std::unique_ptr<Chart>> others;
    a.action = [&] {
        for (int i = 0; i < CDataAgent::kGrowStep + 5; ++i) {
            others.push_back(std::make_unique<Chart>());
            CDataAgent::Subscribe(Key(500 + i), 6, 1, others.back()->Id(), 0);
        }
    };
    CDataAgent::Rebuild(agent);
    ASSERT_EQ(a.got.size(), 1u);
    EXPECT_EQ(a.got[0], std::make_pair(WPARAM(100), agent));
    EXPECT_TRUE(CDataAgent::IsLive(agent));
    EXPECT_EQ(CDataAgent::At(agent)->Key().index, 2);
}

TEST_F(DataAgents, UnsubscribeInsideANotification)
{
    Chart a, b, c;
    const int agent = CDataAgent::Subscribe(Key(2), CDataAgent::kTicks, 0, a.Id(), 0);
    CDataAgent::Subscribe(Key(2), CDataAgent::kTicks, 0, b.Id(), 0);
    CDataAgent::Subscribe(Key(2), CDataAgent::kTicks, 0, c.Id(), 0);
    // a leaves and takes b with it: b is not told any more, c still is.
    a.action = [&] {
        CDataAgent::Unsubscribe(agent, a.Id(), 0);
        CDataAgent::Unsubscribe(agent, b.Id(), 0);
    };
    CDataAgent::Rebuild(agent);
    EXPECT_EQ(a.got.size(), 1u);
    EXPECT_TRUE(b.got.empty());
    EXPECT_EQ(c.got.size(), 1u);

    // The last subscriber leaves inside its notification: the agent ends, nothing else runs.
    c.action = [&] { CDataAgent::Unsubscribe(agent, c.Id(), 0); };
    CDataAgent::Rebuild(agent);
    EXPECT_EQ(c.got.size(), 2u);
    EXPECT_FALSE(CDataAgent::IsLive(agent));
}

TEST_F(DataAgents, DispatchUpdateRouting)
{
    struct Sub {
        uint8_t type;
        uint32_t n;
    };
    const Sub subs[] = {{6, 1}, {6, 3}, {6, 5}, {6, 10}, {6, 15}, {6, 60}, {6, 120}, {7, 1}, {8, 1}, {9, 1},
                        {1, 0}, {2, 0}};
    std::vector<std::unique_ptr<Chart>> charts;
    std::map<std::pair<int, int>, Chart*> byKind;
    for (const Sub& s : subs) {
        charts.push_back(std::make_unique<Chart>());
        CDataAgent::Subscribe(Key(7), s.type, s.n, charts.back()->Id(), 0);
        byKind[{s.type, int(s.n)}] = charts.back().get();
    }
    // Another instrument's agents are never touched.
    Chart other;
    CDataAgent::Subscribe(Key(8), 6, 5, other.Id(), 0);

    struct Route {
        int t;
        uint32_t n;
        std::vector<std::pair<int, int>> told;
    };
    const Route routes[] = {
        {7, 0, {{7, 1}, {8, 1}, {9, 1}}},
        {6, 60, {{6, 60}, {6, 120}}},
        {6, 5, {{6, 5}, {6, 10}, {6, 15}}},  // 10-minute bars follow the 5-minute file, 120 do not
        {6, 1, {{6, 1}, {6, 3}}},
        {1, 0, {{1, 0}}},
        {2, 9, {{2, 0}}},
        {8, 1, {{8, 1}}},
        {9, 2, {}},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(testing::Message() << r.t << "/" << r.n);
        for (auto& c : charts)
            c->got.clear();
        CDataAgent::DispatchUpdate(Key(7), r.t, r.n, 5);
        for (const auto& [kind, chart] : byKind) {
            const bool expected = std::find(r.told.begin(), r.told.end(), kind) != r.told.end();
            EXPECT_EQ(!chart->got.empty(), expected) << kind.first << "/" << kind.second;
            if (expected && !chart->got.empty()) {
                EXPECT_EQ(chart->got.front().first, WPARAM(5));
            }
        }
        EXPECT_TRUE(other.got.empty());
    }
}

TEST_F(DataAgents, BarsFollowTheTradesOfTheirBaseAgent)
{
    // History: two 5-minute bars of yesterday; today's trades make two more.
    source.bars[5] = {Bar(Packed(2026, 12, 29, 9, 35), 10, 12, 9, 11), Bar(Packed(2026, 12, 29, 9, 40), 11, 13, 10, 12)};
    auto& trades = source.records[{5, 3}];
    AddTrade(trades, Packed(2026, 12, 30, 9, 31), 20, 1);
    AddTrade(trades, Packed(2026, 12, 30, 9, 32), 25, 2);
    AddTrade(trades, Packed(2026, 12, 30, 9, 36), 22, 1);
    Chart chart;
    const int agent = CDataAgent::Subscribe(Key(5), 6, 5, chart.Id(), 0);
    EXPECT_EQ(source.lastPeriod, 4);
    int len = 0;
    const auto* bars = reinterpret_cast<const BAR32*>(CDataAgent::GetData(agent, len));
    ASSERT_GE(len, 3);
    EXPECT_EQ(bars[0].close, 11u);
    EXPECT_EQ(bars[1].close, 12u);
    EXPECT_EQ(bars[2].open, 20u);
    EXPECT_EQ(bars[2].high, 25u);
    EXPECT_EQ(bars[len - 1].close, 22u);
    const int before = len;

    // A quote that trades appends to the base agent and rebuilds the bars (wParam 0).
    const int base = CDataAgent::At(agent)->Base();
    const int readsBefore = source.barReads;
    REALREC q{};
    q.last = 30;
    q.volume = 100;
    CDataAgent::DispatchQuote(Key(5), q, Packed(2026, 12, 30, 9, 50));  // sets the running totals
    q.volume = 104;
    CDataAgent::DispatchQuote(Key(5), q, Packed(2026, 12, 30, 9, 50));
    EXPECT_EQ(CDataAgent::At(base)->Len(), 4);
    ASSERT_FALSE(chart.got.empty());
    EXPECT_EQ(chart.got.back().first, WPARAM(0));
    bars = reinterpret_cast<const BAR32*>(CDataAgent::GetData(agent, len));
    EXPECT_EQ(len, before + 1);
    EXPECT_EQ(bars[len - 1].close, 30u);
    EXPECT_FLOAT_EQ(bars[len - 1].volume, 4);
    EXPECT_EQ(source.barReads, readsBefore);  // a quote reads no file

    // A merged reply re-reads the history.
    CDataAgent::DispatchUpdate(Key(5), 6, 5, 100);
    EXPECT_EQ(source.barReads, readsBefore + 1);
    EXPECT_EQ(chart.got.back().first, WPARAM(100));
}

TEST_F(DataAgents, BarsBuiltOverQuotesEqualTheBarsBuiltInOneGo)
{
    struct Case {
        uint8_t type;
        uint32_t n;
    };
    const Case cases[] = {{CDataAgent::kMinuteBars, 1}, {CDataAgent::kMinuteBars, 5},
                          {CDataAgent::kDayBars, 1}, {CDataAgent::kWeekBars, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " n " << c.n);
        CDataAgent::Clear();
        source.bars[7] = {Bar(Packed(2026, 12, 28), 10, 12, 9, 11), Bar(Packed(2026, 12, 29, 9, 35), 10, 12, 9, 11)};
        auto& trades = source.records[{7, 3}];
        trades.clear();
        AddTrade(trades, Packed(2026, 12, 29, 14, 59), 18, 1);
        AddTrade(trades, Packed(2026, 12, 30, 9, 31), 20, 1);
        AddTrade(trades, Packed(2026, 12, 30, 9, 33), 25, 2);
        Chart chart;
        const int agent = CDataAgent::Subscribe(Key(7), c.type, c.n, chart.Id(), 0);
        // Quotes in the last minute, in a new one, out of order and of another day.
        REALREC q{};
        q.last = 30;
        q.volume = 100;
        CDataAgent::DispatchQuote(Key(7), q, Packed(2026, 12, 30, 9, 33));  // sets the running totals
        const std::pair<uint32_t, uint32_t> quotes[] = {
            {Packed(2026, 12, 30, 9, 33), 27}, {Packed(2026, 12, 30, 9, 33), 19}, {Packed(2026, 12, 30, 9, 36), 31},
            {Packed(2026, 12, 30, 9, 34), 40}, {Packed(2026, 12, 31, 9, 30), 50}, {Packed(2026, 12, 30, 9, 41), 26}};
        for (const auto& [time, price] : quotes) {
            q.last = price;
            q.volume += 3;
            q.amountOrInterest += 7;
            CDataAgent::DispatchQuote(Key(7), q, time);
        }
        int len = 0;
        const uint8_t* data = CDataAgent::GetData(agent, len);
        ASSERT_GT(len, 0);
        const std::vector<uint8_t> overQuotes(data, data + size_t(len) * sizeof(BAR32));

        CDataAgent::Rebuild(agent);  // the same records, folded from the first
        data = CDataAgent::GetData(agent, len);
        EXPECT_EQ(std::vector<uint8_t>(data, data + size_t(len) * sizeof(BAR32)), overQuotes);
    }
}

TEST_F(DataAgents, DayBarsJoinTodayIntoTheLastWeek)
{
    // Monday of the same week in the history; today (Wednesday) joins it.
    source.bars[6] = {Bar(Packed(2026, 12, 28), 10, 12, 9, 11)};
    auto& trades = source.records[{6, 3}];
    AddTrade(trades, Packed(2026, 12, 30, 10, 0), 15, 3);
    AddTrade(trades, Packed(2026, 12, 30, 10, 1), 8, 2);
    Chart week, day;
    const int w = CDataAgent::Subscribe(Key(6), CDataAgent::kWeekBars, 1, week.Id(), 0);
    const int d = CDataAgent::Subscribe(Key(6), CDataAgent::kDayBars, 1, day.Id(), 0);
    int len = 0;
    const auto* bars = reinterpret_cast<const BAR32*>(CDataAgent::GetData(w, len));
    ASSERT_EQ(len, 1);
    EXPECT_EQ(bars[0].high, 15u);
    EXPECT_EQ(bars[0].low, 8u);
    EXPECT_EQ(bars[0].close, 8u);
    bars = reinterpret_cast<const BAR32*>(CDataAgent::GetData(d, len));
    ASSERT_EQ(len, 2);
    EXPECT_EQ(bars[1].time, kToday);
    EXPECT_FLOAT_EQ(bars[1].volume, 5);

    // Quotes rebuild today's part; the week bar takes today once, not once per quote.
    REALREC q{};
    q.last = 9;
    for (float v : {10.f, 12.f, 13.f})
        q.volume = v, CDataAgent::DispatchQuote(Key(6), q, Packed(2026, 12, 30, 10, 5));
    bars = reinterpret_cast<const BAR32*>(CDataAgent::GetData(w, len));
    ASSERT_EQ(len, 1);
    EXPECT_FLOAT_EQ(bars[0].volume, 1 + 5 + 3);  // Monday's bar, the two trades, the quotes' growth
    EXPECT_EQ(bars[0].close, 9u);
    EXPECT_EQ(bars[0].high, 15u);
}

TEST_F(DataAgents, TodayOnlyMinutesSkipTheHistory)
{
    source.bars[9] = {Bar(Packed(2026, 12, 29, 9, 35), 10, 12, 9, 11)};
    source.dayOver = true;
    Write(UserFile("defui.ini"), "[UI]\r\nTodayMinOnly=1\r\n");
    Chart a, b;
    const int fiveMinutes = CDataAgent::Subscribe(Key(9), 6, 5, a.Id(), 0);
    EXPECT_TRUE(CDataAgent::At(fiveMinutes)->TodayOnly());
    EXPECT_EQ(source.barReads, 0);
    const int hour = CDataAgent::Subscribe(Key(9), 6, 60, b.Id(), 0);
    EXPECT_EQ(source.barReads, 1);
    int len = 0;
    CDataAgent::GetData(hour, len);
    EXPECT_EQ(len, 1);
}

TEST_F(DataAgents, TickSeriesIsCleanedKeepsAppendedRecordsAndGrows)
{
    auto& ticks = source.records[{4, 1}];
    AddTick(ticks, Packed(2026, 12, 30, 9, 30), 0);  // takes the reference price
    AddTick(ticks, Packed(2026, 12, 30, 9, 31), 1010);
    AddTick(ticks, Packed(2026, 12, 30, 9, 32), 0);  // takes the one before
    Chart chart;
    const int agent = CDataAgent::Subscribe(Key(4), CDataAgent::kTicks, 0, chart.Id(), 0);
    int len = 0;
    const uint8_t* s = CDataAgent::GetData(agent, len);
    ASSERT_EQ(len, 3);
    EXPECT_EQ(PriceAt(s, 0, 20, 4), 1000u);
    EXPECT_EQ(PriceAt(s, 2, 20, 4), 1010u);

    // Quotes beyond one buffer: the series grows instead of writing past it.
    REALREC q{};
    q.last = 1020;
    for (int i = 0; i <= CDataAgent::kMinTickCapacity + 10; ++i) {
        q.volume = float(i + 1);
        CDataAgent::DispatchQuote(Key(4), q, Packed(2026, 12, 30, 10, 0));
    }
    CDataAgent::GetData(agent, len);
    EXPECT_EQ(len, 3 + CDataAgent::kMinTickCapacity + 10);
    EXPECT_EQ(int(CDataAgent::At(agent)->Appended()), CDataAgent::kMinTickCapacity + 10);
    // A quote without new volume appends nothing and tells nobody.
    const size_t told = chart.got.size();
    CDataAgent::DispatchQuote(Key(4), q, Packed(2026, 12, 30, 10, 1));
    EXPECT_EQ(chart.got.size(), told);

    // A rebuild keeps the appended records that lie beyond the file.
    CDataAgent::Rebuild(agent);
    CDataAgent::GetData(agent, len);
    EXPECT_EQ(len, 3 + CDataAgent::kMinTickCapacity + 10);
    EXPECT_EQ(chart.got.back().first, WPARAM(100));
}

// The cleaning rules: cumulative volume and turnover never fall, a zero price takes the one before
// (no trade of its own), and the real-time range widens to the traded prices.
TEST_F(DataAgents, TradeSeriesKeepsItsRunningSumsAndWidensTheRealTimeRange)
{
    auto& trades = source.records[{3, 3}];
    AddTrade(trades, Packed(2026, 12, 30, 9, 30), 0, 2, 20);  // takes the reference price 1000
    AddTrade(trades, Packed(2026, 12, 30, 9, 31), 1020, -4, -40);
    AddTrade(trades, Packed(2026, 12, 30, 9, 32), 990, 3, 30);
    AddTrade(trades, Packed(2026, 12, 30, 9, 33), 1005, std::nanf(""), 10);
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        CDataAgent::Clear();
        source.kind = kind;
        source.widened.clear();
        Chart chart;
        const int agent = CDataAgent::Subscribe(Key(3), CDataAgent::kTrades, 0, chart.Id(), 0);
        int len = 0;
        const uint8_t* s = CDataAgent::GetData(agent, len);
        ASSERT_EQ(len, 4);
        EXPECT_EQ(PriceAt(s, 0, 28, 8), 1000u);
        EXPECT_FLOAT_EQ(FloatAt(s, 1, 28, 12), 0);
        EXPECT_FLOAT_EQ(FloatAt(s, 3, 28, 12), 0);
        EXPECT_DOUBLE_EQ(SumOf(s, len, 12), 5);
        // Turnover is cleaned where the field is one (kinds 1 and 6), left alone elsewhere.
        EXPECT_FLOAT_EQ(FloatAt(s, 1, 28, 16), kind == 1 ? 0.0f : -40.0f);
        ASSERT_EQ(source.widened.size(), 1u);
        EXPECT_EQ(source.widened[0], (std::pair<uint32_t, uint32_t>{990, 1020}));  // not the reference
    }
}

// A quote appended to a trade series carries the fields of a .trd record: for futures the contract's
// turnover at 16 and the open interest change at 24, for stocks the turnover at 16.
TEST_F(DataAgents, AppendedTradesCarryTurnoverAndOpenInterestChange)
{
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        CDataAgent::Clear();
        source.kind = kind;
        Chart chart;
        const int agent = CDataAgent::Subscribe(Key(12), CDataAgent::kTrades, 0, chart.Id(), 0);
        REALREC q{};
        q.last = 1000;
        q.volume = 10;
        q.amountOrInterest = kind == 1 ? 10000 : 500;  // turnover, or open interest
        q.value28 = kind == 1 ? 0 : 100000;
        CDataAgent::DispatchQuote(Key(12), q, Packed(2026, 12, 30, 9, 40));
        q.volume = 13;
        q.amountOrInterest = kind == 1 ? 13000 : 498;
        q.value28 = kind == 1 ? 0 : 130000;
        CDataAgent::DispatchQuote(Key(12), q, Packed(2026, 12, 30, 9, 41));
        int len = 0;
        const uint8_t* s = CDataAgent::GetData(agent, len);
        ASSERT_EQ(len, 1);
        EXPECT_FLOAT_EQ(FloatAt(s, 0, 28, 12), 3);
        EXPECT_FLOAT_EQ(FloatAt(s, 0, 28, 16), kind == 1 ? 3000.0f : 30000.0f);
        EXPECT_FLOAT_EQ(FloatAt(s, 0, 28, 24), kind == 1 ? 0.0f : -2.0f);
    }
}

// Quotes appended in the file's last minute go back after a rebuild only for what the file does not
// hold yet: a record is counted once, and one the file holds in part keeps the rest.
TEST_F(DataAgents, RebuildReappendsOnlyWhatLiesBeyondTheFilesVolume)
{
    const uint32_t minute = Packed(2026, 12, 30, 9, 31);
    struct Case {
        float fileHolds;  // of the appended volume (records of 1, then 2): what the newer file holds
        int len;
        float lastVolume;
    };
    for (const Case c : {Case{0, 4, 2}, Case{1, 4, 2}, Case{2, 4, 1}, Case{3, 3, 3}}) {
        SCOPED_TRACE(c.fileHolds);
        CDataAgent::Clear();
        auto& trades = source.records[{8, 3}];
        trades.clear();
        AddTrade(trades, Packed(2026, 12, 30, 9, 30), 1000, 2, 2000);
        AddTrade(trades, minute, 1010, 3, 3030);
        Chart chart;
        const int agent = CDataAgent::Subscribe(Key(8), CDataAgent::kTrades, 0, chart.Id(), 0);
        REALREC q{};
        q.last = 1010;
        q.volume = 5;
        CDataAgent::DispatchQuote(Key(8), q, minute);  // the running totals: what the file holds
        q.volume = 6;
        q.amountOrInterest = 1010;
        CDataAgent::DispatchQuote(Key(8), q, minute);
        q.volume = 8;
        q.amountOrInterest = 3030;
        CDataAgent::DispatchQuote(Key(8), q, minute);
        int len = 0;
        CDataAgent::GetData(agent, len);
        ASSERT_EQ(len, 4);
        // The records appended since the build do not make it another series.
        Chart second;
        EXPECT_EQ(CDataAgent::Subscribe(Key(8), CDataAgent::kTrades, 0, second.Id(), 0), agent);

        // The server's newer file holds the first fileHolds units of the appended volume.
        if (c.fileHolds > 0)
            AddTrade(trades, minute, 1010, c.fileHolds, c.fileHolds * 1010);
        CDataAgent::DispatchUpdate(Key(8), CDataAgent::kTrades, 0, CDataAgent::kRebuilt);
        const uint8_t* s = CDataAgent::GetData(agent, len);
        EXPECT_EQ(len, c.len);
        EXPECT_DOUBLE_EQ(SumOf(s, len, 12), 8);  // the quote's cumulative volume, counted once
        EXPECT_FLOAT_EQ(FloatAt(s, len - 1, 28, 12), c.lastVolume);
        EXPECT_NEAR(SumOf(s, len, 16), 2000 + 3030 + 3 * 1010, 1e-3);  // and so is the turnover
    }
}

TEST_F(DataAgents, RequestOlderAsksForThePeriodWithTheAgentsId)
{
    Requests client;
    market::SetMarketRequests(&client);
    Chart a, b;
    const int tenMinutes = CDataAgent::Subscribe(Key(11), 6, 10, a.Id(), 0);
    const int ticks = CDataAgent::Subscribe(Key(11), CDataAgent::kTicks, 0, b.Id(), 0);
    CDataAgent::RequestOlder(tenMinutes);
    CDataAgent::RequestOlder(ticks);
    market::SetMarketRequests(nullptr);
    ASSERT_EQ(client.calls.size(), 1u);
    EXPECT_EQ(client.calls[0], (std::vector<int>{0, 11, 0, 4, 2, 1, CDataAgent::At(tenMinutes)->Id()}));
}

TEST_F(DataAgents, ResetMarketRebuildsOnlyThatMarket)
{
    Chart a, b;
    CDataAgent::Subscribe(STKPTR(uint8_t(0), 1), CDataAgent::kTicks, 0, a.Id(), 0);
    CDataAgent::Subscribe(STKPTR(uint8_t(1), 1), CDataAgent::kTicks, 0, b.Id(), 0);
    CDataAgent::ResetMarket(1, 255);
    EXPECT_TRUE(a.got.empty());
    ASSERT_EQ(b.got.size(), 1u);
    EXPECT_EQ(b.got[0].first, WPARAM(100));
    CDataAgent::ResetMarket(255, 255);
    EXPECT_EQ(a.got.size(), 1u);
    EXPECT_EQ(b.got.size(), 2u);
}

}  // namespace
