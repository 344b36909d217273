// The per-quote alarm check with 2 000 alarms over 1 000 instruments: a quote of an instrument without
// alarms, and one of an instrument with 10 armed alarms whose five thresholds are all set and none met.
// References, measured in the same run: for the first, a look-up in a flat table of flags indexed by
// instrument (the least a check can do); for the second, the same comparisons over 10 records laid out
// side by side. The allocations counter counts operator new calls per quote (it must stay 0).
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "alarms/alarm.h"
#include "quote_check_bench.h"

namespace {

constexpr int kInstruments = 1000;
constexpr int kAlarmed = 200;  // instruments 0..199 carry 10 alarms each
constexpr int kPerInstrument = 10;
constexpr int kAlarms = kAlarmed * kPerInstrument;

REALREC Quote()
{
    REALREC q{};
    q.last = 123456;
    q.volume = 5000;
    q.value32 = 12;
    q.amountOrInterest = 80000;
    return q;
}

// One market of 2 000 instruments in a scratch user folder, and the engine over it.
struct Fixture {
    Fixture() : market("vemo_bench_alarms", 2 * kInstruments)
    {
        engine = std::make_unique<TAlarm>((market.folder / "ALARM.SET").string(), 0, nullptr, kAlarms);
        for (int k = 0; k < kPerInstrument; ++k)
            for (int i = 0; i < kAlarmed; ++i) {
                AlarmData a = alarms::NewAlarm(STKPTR(0, i * (kInstruments / kAlarmed)));
                a.priceUpper = 1e9f;
                a.priceLower = 0.5f;
                a.lastVolumeUpper = a.volumeUpper = a.amountUpper = 1e12f;
                engine->Add(a);
            }
    }
    ~Fixture()
    {
        engine.reset();
    }
    ScratchMarket market;
    std::unique_ptr<TAlarm> engine;
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_CheckQuote_NoAlarm(benchmark::State& state)
{
    Fixture& f = Shared();
    const REALREC q = Quote();
    const STKPTR stock(0, 3);  // between two alarmed instruments
    const long before = g_allocations.load();
    for (auto _ : state) {
        f.engine->CheckQuote(stock, &q);
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_CheckQuote_NoAlarm);

void BM_Reference_NoAlarm(benchmark::State& state)
{
    RunFlatFlagLookup(state, Quote(), 2 * kInstruments, kAlarmed, kInstruments / kAlarmed);
}
BENCHMARK(BM_Reference_NoAlarm);

void BM_CheckQuote_TenAlarms(benchmark::State& state)
{
    Fixture& f = Shared();
    const REALREC q = Quote();
    const STKPTR stock(0, 5 * (kInstruments / kAlarmed));
    const long before = g_allocations.load();
    for (auto _ : state) {
        f.engine->CheckQuote(stock, &q);
        benchmark::ClobberMemory();
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_CheckQuote_TenAlarms);

// The same tests on ten records side by side, the divisor known.
void BM_Reference_TenAlarms(benchmark::State& state)
{
    struct Thresholds {
        float up, low, lastVolume, volume, amount;
        uint32_t flags;
    };
    std::vector<Thresholds> t(kPerInstrument, Thresholds{1e9f, 0.5f, 1e12f, 1e12f, 1e12f, 0});
    const REALREC q = Quote();
    volatile uint32_t divisorSource = 100;
    for (auto _ : state) {
        const float price = float(double(q.last) / double(divisorSource));
        uint32_t any = 0;
        for (const Thresholds& a : t) {
            uint32_t bits = 0;
            bits |= price >= a.up ? 0x01 : 0;
            bits |= price <= a.low ? 0x02 : 0;
            bits |= q.value32 >= a.lastVolume ? 0x10 : 0;
            bits |= q.volume >= a.volume ? 0x20 : 0;
            bits |= q.amountOrInterest >= a.amount ? 0x40 : 0;
            any |= bits;
        }
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(BM_Reference_TenAlarms);

}  // namespace
