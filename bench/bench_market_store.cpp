// The market store's two hot paths, each against its reference measured in the same run:
//
//   period building: 15 000 source bars joined into 5-minute and 60-minute bars (from
//   1-minute bars) and into week and month bars (from day bars), against copying the same
//   15 000 records (the memory-bound limit). Counter vs_copy = build time / copy time.
//
//   find by code: each of 10 000 instrument codes looked up in a store of 10 000
//   instruments, against std::unordered_map<std::string, int> lookups of the same codes.
//   Counter vs_map = store time / map time.
//
// Each iteration times both sides back to back; the ratio is taken from the fastest run
// of each, which a busy machine disturbs least.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/packed_time.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_info.h"
#include "market/period_bars.h"

namespace {

// Two kinds of comparison share one pattern: prepare the input outside the clock, time the store's
// code and its reference one after the other in each iteration, keep the minimum of each, and
// publish the quotient as a counter. AgainstCopy does this for the period builders, which are
// passed in as lambdas over bar series made once. CodeTable fills the store and a hash map with
// the same codes at the same positions, so the lookup benchmark can also check that both give
// equal sums.
constexpr int kRecords = 15000;
constexpr int kInstruments = 10000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

BAR32 MakeBar(uint32_t time, uint32_t i)
{
    BAR32 b{};
    b.time = time;
    // The different moduli vary the fields independently while keeping each bar consistent: open
    // and close stay within 1000 to 1040, high is at least 1050 and low at most 950.
    b.open = 1000 + i % 37;
    b.close = 1000 + i % 41;
    b.high = 1050 + i % 13;
    b.low = 950 - i % 11;
    b.volume = float(100 + i % 50);
    b.amountOrInterest = float(5000 + i % 70);
    b.extra = i;
    return b;
}

// 1-minute bars of consecutive weekdays, 240 a day (9:31..11:30, 13:01..15:00).
std::vector<BAR32> MinuteBars()
{
    std::vector<BAR32> out;
    uint32_t day = PackDateTime(2020, 1, 6);
    // 15 000 bars are 62 full days and 120 bars more, so the inner loop needs the limit too and
    // the last day ends at 11:30.
    while (int(out.size()) < kRecords) {
        for (int m = 0; m < 240 && int(out.size()) < kRecords; ++m) {
            // Minutes since midnight, with the midday break skipped: m = 119 gives 690, which is
            // 11:30, and m = 120 gives 781, which is 13:01.
            const int minute = m < 120 ? 9 * 60 + 31 + m : 13 * 60 + 1 + (m - 120);
            const uint32_t t = PackDateTime(PackedYear(day), PackedMonth(day), PackedDay(day), uint32_t(minute / 60),
                                            uint32_t(minute % 60));
            out.push_back(MakeBar(t, uint32_t(out.size())));
        }
        // Steps at least once, then on past days 0 and 6, the weekend, so a Friday is followed by
        // Monday.
        do
            StepPackedDateTime(day);
        while (DayOfWeek(day) == 0 || DayOfWeek(day) == 6);
    }
    return out;
}

// Day bars of consecutive weekdays.
std::vector<BAR32> DayBars()
{
    std::vector<BAR32> out;
    // The start is a Monday and 15 000 weekdays make 3000 whole weeks, so the series ends on a
    // Friday some 57 years later.
    uint32_t day = PackDateTime(1965, 1, 4);
    while (int(out.size()) < kRecords) {
        out.push_back(MakeBar(day, uint32_t(out.size())));
        do
            StepPackedDateTime(day);
        while (DayOfWeek(day) == 0 || DayOfWeek(day) == 6);
    }
    return out;
}

const std::vector<BAR32>& Minutes()
{
    // Built on the first call and then shared. Callers evaluate it as an argument of AgainstCopy,
    // so building the series is never inside the timed part.
    static const std::vector<BAR32> bars = MinuteBars();
    return bars;
}

const std::vector<BAR32>& Days()
{
    static const std::vector<BAR32> bars = DayBars();
    return bars;
}

// build receives source, source count, destination and destination capacity, and returns the
// number of bars written. It must not keep state between calls, since it runs once per iteration
// over the same buffers.
template <class Build>
void AgainstCopy(benchmark::State& state, const std::vector<BAR32>& source, Build build)
{
    std::vector<BAR32> dest(source.size() + 16);
    std::vector<BAR32> copy(source.size());
    double bestBuild = std::numeric_limits<double>::max();
    double bestCopy = std::numeric_limits<double>::max();
    int built = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        built = build(source.data(), int(source.size()), dest.data(), int(dest.size()));
        // Together with the clobber below, this makes the compiler treat the output as read, so
        // the writes cannot be dropped or moved past the t1 reading.
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), source.data(), source.size() * sizeof(BAR32));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        bestBuild = std::min(bestBuild, Seconds(t0, t1));
        bestCopy = std::min(bestCopy, Seconds(t1, t2));
        // Only the build time goes to the library; the copy shows up in the counters alone. This
        // needs UseManualTime at registration.
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["bars_out"] = built;
    // Both figures are per source record, not per bar produced: a best build of 30 microseconds
    // over 15 000 records is 2 ns.
    state.counters["build_ns_per_record"] = bestBuild * 1e9 / double(source.size());
    state.counters["copy_ns_per_record"] = bestCopy * 1e9 / double(source.size());
    state.counters["vs_copy"] = bestBuild / bestCopy;
}

void BM_Build5MinutesFrom1Minute(benchmark::State& state)
{
    AgainstCopy(state, Minutes(), [](const BAR32* s, int n, BAR32* d, int cap) {
        int count = 0;
        market::BuildMinuteBars(market::kPeriodMin5, 0, s, n, d, cap, count, 1);
        return count;
    });
}

void BM_Build60MinutesFrom1Minute(benchmark::State& state)
{
    AgainstCopy(state, Minutes(), [](const BAR32* s, int n, BAR32* d, int cap) {
        int count = 0;
        market::BuildMinuteBars(market::kPeriodMin60, 0, s, n, d, cap, count, 1);
        return count;
    });
}

void BM_BuildWeeksFromDays(benchmark::State& state)
{
    AgainstCopy(state, Days(), [](const BAR32* s, int n, BAR32* d, int cap) {
        int count = 0;
        // Filled by the call as a second result, but only count is handed back and shown as
        // bars_out.
        int complete = 0;
        market::BuildPeriodBars(market::kPeriodWeek, 0, s, n, d, cap, count, 2, complete);
        return count;
    });
}

void BM_BuildMonthsFromDays(benchmark::State& state)
{
    AgainstCopy(state, Days(), [](const BAR32* s, int n, BAR32* d, int cap) {
        int count = 0;
        int complete = 0;
        market::BuildPeriodBars(market::kPeriodMonth, 0, s, n, d, cap, count, 2, complete);
        return count;
    });
}

// Any 10 minutes from 5-minute bars, the reader's path for code 3 with N = 10.
void BM_Build10MinutesFrom5Minute(benchmark::State& state)
{
    AgainstCopy(state, Minutes(), [](const BAR32* s, int n, BAR32* d, int cap) {
        int count = 0;
        int complete = 0;
        market::BuildPeriodBars(market::kPeriodMinN, 10, s, n, d, cap, count, 1, complete);
        return count;
    });
}

// With manual time the library also picks the iteration count from the build time alone, so the
// real run takes longer than reported by the copies.
BENCHMARK(BM_Build5MinutesFrom1Minute)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Build60MinutesFrom1Minute)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildWeeksFromDays)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildMonthsFromDays)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Build10MinutesFrom5Minute)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A store of 10 000 instruments with codes of 4 to 6 characters in shuffled order.
struct CodeTable {
    std::string folder;
    // Owned by this struct and deleted in the destructor, so a CodeTable must not be copied.
    TMarketData* store = nullptr;
    std::vector<std::string> codes;
    std::unordered_map<std::string, int> map;

    CodeTable()
    {
        // The random suffix gives each process its own folder, which the destructor can then
        // remove whole.
        folder = (std::filesystem::temp_directory_path() / ("vemo_bench_store_" + std::to_string(std::random_device()()))).string() + "/";
        TMarketInfo info;
        info.folder.append("bench");
        info.extension.push_back('b');
        info.capacity = kInstruments;
        info.classCount = 1;
        store = new TMarketData(0, info, folder);
        uint64_t state = 12345;
        for (int i = 0; i < kInstruments; ++i) {
            static const char* const roots[] = {"CU", "SR", "A", "RB", "IF", "600", "000", "M"};
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            char code[8];
            // The longest result is a three-letter root and four digits, which with the terminator
            // just fills the 8 bytes.
            std::snprintf(code, sizeof code, "%s%u", roots[i % 8], unsigned(i));
            // Cuts the code to 6 characters: i = 1005 gives "6001005" and is stored as "600100".
            // Different i can therefore end up with the same code, as 1021 and 1029 both do with
            // "600102".
            code[6] = 0;
            codes.push_back(code);
        }
        // Shuffle the table order so that lookups do not walk it in sequence.
        std::vector<int> order(kInstruments);
        for (int i = 0; i < kInstruments; ++i)
            order[size_t(i)] = i;
        // Fisher-Yates shuffle: position i swaps with one from 0 to i. The index comes from the
        // high bits of state, because the low bits of such a generator repeat with short periods.
        for (int i = kInstruments - 1; i > 0; --i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            std::swap(order[size_t(i)], order[size_t(state >> 33) % size_t(i + 1)]);
        }
        NAMETBL* names = store->Names();
        for (int i = 0; i < kInstruments; ++i) {
            NAMETBL& r = names[i];
            // Clearing the record first also puts zeros after a short code, which the string built
            // from r.code further down relies on to find its end.
            std::memset(&r, 0, sizeof r);
            const std::string& code = codes[size_t(order[size_t(i)])];
            std::memcpy(r.code, code.data(), std::min<size_t>(code.size(), 6));
        }
        store->SetCount(kInstruments);
        // emplace ignores a code it already holds, so a repeated code keeps its lowest position in
        // the map.
        for (int i = 0; i < kInstruments; ++i)
            map.emplace(std::string(names[i].code), i);
    }
    ~CodeTable()
    {
        // The store goes before its folder. The error_code overload reports a failed removal
        // without throwing, which in a destructor would end the program.
        delete store;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_FindCodeAgainstUnorderedMap(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the table is filled once, before the loop.
    static CodeTable table;
    double bestStore = std::numeric_limits<double>::max();
    double bestMap = std::numeric_limits<double>::max();
    int64_t mismatches = 0;
    for (auto _ : state) {
        int64_t sumStore = 0;
        int64_t sumMap = 0;
        const auto t0 = Clock::now();
        for (const std::string& code : table.codes)
            sumStore += table.store->FindCode(code);
        benchmark::DoNotOptimize(sumStore);
        const auto t1 = Clock::now();
        for (const std::string& code : table.codes) {
            const auto it = table.map.find(code);
            // A miss counts as -1, so it lowers the sum instead of passing as position 0.
            sumMap += it == table.map.end() ? -1 : it->second;
        }
        benchmark::DoNotOptimize(sumMap);
        const auto t2 = Clock::now();
        // Counts iterations whose sums differ, not single lookups. For a repeated code the sums
        // agree only if the store also answers with the lowest position, or if differences happen
        // to cancel out.
        mismatches += sumStore != sumMap;
        bestStore = std::min(bestStore, Seconds(t0, t1));
        bestMap = std::min(bestMap, Seconds(t1, t2));
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["store_ns_per_lookup"] = bestStore * 1e9 / kInstruments;
    state.counters["map_ns_per_lookup"] = bestMap * 1e9 / kInstruments;
    // A value below 1 means the store's fastest pass beat the map's.
    state.counters["vs_map"] = bestStore / bestMap;
    state.counters["mismatches"] = double(mismatches);
}

BENCHMARK(BM_FindCodeAgainstUnorderedMap)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
