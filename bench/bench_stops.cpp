// The per-quote stop check through the program's hook (trading::CheckStopOrders: index look-up,
// divisor from the market store, the tests) with 1 000 armed stops over 500 instruments: 100 of them
// carry 10 stops each, none met. A quote of an instrument without stops, and one of an instrument
// with 10. References, measured in the same run: a look-up in a flat table of flags indexed by
// instrument, and the same comparisons over 10 records laid out side by side. The allocations counter
// counts operator new calls per quote (it must stay 0).
#include <cstdio>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "quote_check_bench.h"
#include "trading/condition_trigger.h"
#include "trading/stop_trigger.h"
#include "trading/trading_engine.h"

namespace {

constexpr int kInstruments = 500;
constexpr int kWithStops = 100;  // every fifth instrument carries 10 stops
constexpr int kPerInstrument = 10;

REALREC Quote()
{
    REALREC q{};
    q.last = 500000;
    q.bidPrice[0] = 499980;
    q.askPrice[0] = 500020;
    return q;
}

struct Port : trading::IStopOrderPort {
    long placed = 0;
    bool LinkUp() const override { return true; }
    bool PlaceStopOrder(const trading::StopCloseOrder&) override { return ++placed, true; }
};

struct ConditionPort : trading::IConditionOrderPort {
    long placed = 0;
    bool LinkUp() const override { return true; }
    bool PlaceConditionOrder(int, const trading::ConditionOrderSaved&, double) override { return ++placed, true; }
};

struct Fixture {
    Fixture() : market("vemo_bench_stops", kInstruments), trigger(port), conditions(conditionPort)
    {
        trading::StopTriggerSettings s;
        s.lossConfirm = 1;
        trigger.SetSettings(s);
        for (int i = 0; i < kWithStops; ++i)
            for (int k = 0; k < kPerInstrument; ++k) {
                trading::ArmedStop a;
                a.stock = STKPTR(0, i * (kInstruments / kWithStops));
                std::snprintf(a.code, sizeof a.code, "c%d", i);
                a.direction = k % 2 ? '3' : '2';
                a.tick = 1;
                a.entry.volume = 1;
                a.entry.stopPrice = k % 2 ? 6000 + k : 4000 - k;
                a.entry.profitPrice = k % 2 ? 3000 : 7000;
                a.entry.trailing = k % 3 == 0 ? 1000 : 0;
                a.entry.reference = 5000;
                trigger.Add(a);
            }
        trading::SetProgramStopTrigger(&trigger);
        // 1 000 conditional orders on the same 100 instruments, none met.
        for (int i = 0; i < kWithStops; ++i)
            for (int k = 0; k < kPerInstrument; ++k) {
                trading::ConditionOrderSaved o {};
                std::snprintf(o.code, sizeof o.code, "c%d", i);
                o.direction = k % 2 ? '1' : '0';
                o.priceSource = uint8_t(k % 3);
                o.comparison = uint8_t(k % 2);
                o.triggerPrice = k % 2 ? 4000 : 6000;
                o.consecutive = 1;
                o.volume = 1;
                conditions.Add(STKPTR(0, i * (kInstruments / kWithStops)), o, 1);
            }
    }
    ~Fixture()
    {
        trading::SetProgramStopTrigger(nullptr);
    }
    ScratchMarket market;
    Port port;
    trading::TStopTrigger trigger;
    ConditionPort conditionPort;
    trading::TConditionTrigger conditions;
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_CheckStops_None(benchmark::State& state)
{
    Shared();
    const REALREC q = Quote();
    const STKPTR stock(0, 3);
    const long before = g_allocations.load();
    for (auto _ : state) {
        trading::CheckStopOrders(stock, &q);
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_CheckStops_None);

void BM_Reference_None(benchmark::State& state)
{
    RunFlatFlagLookup(state, Quote(), kInstruments, kWithStops, kInstruments / kWithStops);
}
BENCHMARK(BM_Reference_None);

void BM_CheckStops_Ten(benchmark::State& state)
{
    Fixture& f = Shared();
    const REALREC q = Quote();
    const STKPTR stock(0, 5 * (kInstruments / kWithStops));
    const long before = g_allocations.load();
    for (auto _ : state) {
        trading::CheckStopOrders(stock, &q);
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
    if (f.port.placed != 0)
        state.SkipWithError("a stop fired");
}
BENCHMARK(BM_CheckStops_Ten);

// The conditional-order check of the same quotes (its own index: 1 000 orders, 10 an instrument).
void BM_CheckConditions_None(benchmark::State& state)
{
    Fixture& f = Shared();
    const REALREC q = Quote();
    const STKPTR stock(0, 3);
    const long before = g_allocations.load();
    for (auto _ : state) {
        f.conditions.OnQuote(stock, q, 100, 0);
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_CheckConditions_None);

void BM_CheckConditions_Ten(benchmark::State& state)
{
    Fixture& f = Shared();
    const REALREC q = Quote();
    const STKPTR stock(0, 5 * (kInstruments / kWithStops));
    const long before = g_allocations.load();
    for (auto _ : state) {
        f.conditions.OnQuote(stock, q, 100, 0);
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
    if (f.conditionPort.placed != 0)
        state.SkipWithError("an order fired");
}
BENCHMARK(BM_CheckConditions_Ten);

// Quote to OrderInsert through the program's hook: a stop that fires on every quote (its answer
// comes at once, and the stop is armed again for the next iteration).
void BM_TriggerLatency(benchmark::State& state)
{
    struct TimingPort : trading::IStopOrderPort {
        bool LinkUp() const override { return true; }
        bool PlaceStopOrder(const trading::StopCloseOrder& o) override
        {
            benchmark::DoNotOptimize(o.price);
            return true;
        }
    } timing;
    Fixture& f = Shared();
    trading::TStopTrigger fire(timing);
    trading::StopTriggerSettings s;
    s.lossConfirm = 1;
    fire.SetSettings(s);
    trading::ArmedStop a;
    a.stock = STKPTR(0, 7);
    std::strcpy(a.code, "c7");
    a.tick = 1;
    a.entry.volume = 1;
    a.entry.stopPrice = 6000;  // above the quote's 5000: met at once
    const int id = fire.Add(a);
    trading::SetProgramStopTrigger(&fire);
    const REALREC q = Quote();
    for (auto _ : state) {
        trading::CheckStopOrders(a.stock, &q);
        fire.OnAnswer(id, false);
    }
    trading::SetProgramStopTrigger(&f.trigger);
}
BENCHMARK(BM_TriggerLatency);

void BM_Reference_Ten(benchmark::State& state)
{
    struct Entry {
        double stop, profit;
        char direction;
    };
    std::vector<Entry> e;
    for (int k = 0; k < kPerInstrument; ++k)
        e.push_back({k % 2 ? 6000.0 + k : 4000.0 - k, k % 2 ? 3000.0 : 7000.0, k % 2 ? '3' : '2'});
    const REALREC q = Quote();
    volatile uint32_t divisorSource = 100;
    for (auto _ : state) {
        const double divisor = divisorSource;
        const double last = q.last / divisor, bid = q.bidPrice[0] / divisor, ask = q.askPrice[0] / divisor;
        int any = 0;
        for (const Entry& x : e) {
            const bool isLong = x.direction == '2';
            any += isLong ? (last <= x.stop) + (bid >= x.profit) : (last >= x.stop) + (ask <= x.profit);
        }
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(BM_Reference_Ten);

}  // namespace
