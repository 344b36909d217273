// The per-quote alarm check with 2 000 alarms over 1 000 instruments: a quote of an instrument without
// alarms, and one of an instrument with 10 armed alarms whose five thresholds are all set and none met.
// References, measured in the same run: for the first, a look-up in a flat table of flags indexed by
// instrument (the least a check can do); for the second, the same comparisons over 10 records laid out
// side by side. The allocations counter counts operator new calls per quote (it must stay 0).
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "alarms/alarm.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"

namespace {

std::atomic<long> g_allocations{0};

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
    Fixture()
    {
        folder = std::filesystem::temp_directory_path() / ("vemo_bench_alarms_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
        market::SetUserFolder(folder.string() + "/");
        TMarketInfo info;
        info.folder = "SHFE";
        info.extension = "shf";
        info.kind = 2;
        info.capacity = 2 * kInstruments;
        info.classCount = 1;
        store = std::make_unique<TMarketData>(0, info, folder.string() + "/");
        for (int i = 0; i < 2 * kInstruments; ++i) {
            NAMETBL& n = store->Names()[i];
            n = NAMETBL{};
            std::snprintf(n.code, sizeof n.code, "c%d", i);
            n.divisor = 100;
            n.index = int16_t(i);
        }
        store->SetCount(2 * kInstruments);
        market::SetStoreAt(0, store.get());
        engine = std::make_unique<TAlarm>((folder / "ALARM.SET").string(), 0, nullptr, kAlarms);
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
        market::SetStoreAt(0, nullptr);
        store.reset();
        market::SetUserFolder({});
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    std::unique_ptr<TMarketData> store;
    std::unique_ptr<TAlarm> engine;
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void CountAllocations(benchmark::State& state, long before)
{
    state.counters["allocations/quote"] =
        benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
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
    std::vector<uint8_t> alarmed(size_t(2 * kInstruments), 0);
    for (int i = 0; i < kAlarmed; ++i)
        alarmed[size_t(i * (kInstruments / kAlarmed))] = 1;
    const REALREC q = Quote();
    volatile uint16_t index = 3;
    long fired = 0;
    for (auto _ : state) {
        if (q.last && alarmed[index])
            ++fired;
        benchmark::DoNotOptimize(fired);
    }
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

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
