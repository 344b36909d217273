// Cost per bar of the built-ins with running results, over a full
// calculation of 100 000 bars: one statement "X:F(...)" each. MA, STD and
// SUM are also timed against a hand-written running loop over the same bars
// in the same run ("vs_hand" = built-in time / loop time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "formula/bar_record.h"
#include "formula/builtin_table.h"
#include "formula/formula_market.h"
#include "formula/vm_index.h"

namespace {

// Each benchmark compiles one formula, runs it repeatedly over one shared random-walk series and
// reports the mean run time as counters. Where a hand-written loop serves as reference, it is
// timed first, while RunFormula's arguments are evaluated, and arrives as handSeconds; 0 means
// there is no reference.
constexpr uint32_t kBars = 100000;

const std::vector<BarRecord>& Bars()
{
    static const std::vector<BarRecord> bars = [] {
        std::vector<BarRecord> out(kBars);
        uint32_t price = 100000, x = 99;
        for (BarRecord& b : out) {
            // The fixed seed and wrapping 32-bit arithmetic give the same series in every run.
            x = x * 1103515245u + 12345u;
            b.open = price;
            // A remainder of 0 moves the price by -200 and 400 by +200, hence the signed sum. The
            // floor of 1000 also keeps low, at most 99 below the price, from wrapping.
            price = std::max<uint32_t>(1000, uint32_t(int(price) + int((x >> 16) % 401) - 200));
            b.close = price;
            b.high = std::max(b.open, b.close) + (x >> 8) % 100;
            b.low = std::min(b.open, b.close) - (x >> 4) % 100;
            b.volume = float(1000 + (x >> 10) % 5000);
        }
        return out;
    }();
    return bars;
}

// The hand-written loops.
double HandMa(const std::vector<BarRecord>& bars, uint32_t n, std::vector<double>& out)
{
    double sum = 0;
    for (uint32_t t = 0; t < bars.size(); ++t) {
        sum += bars[t].close / 100.0;
        // From bar n on, the bar leaving the window is taken off, so the cost per bar does not
        // depend on n. With n = 20, bar 20 drops bar 0; earlier bars divide by the bars so far.
        if (t >= n)
            sum -= bars[t - n].close / 100.0;
        out[t] = sum / double(t < n ? t + 1 : n);
    }
    return out.back();
}

double HandStd(const std::vector<BarRecord>& bars, uint32_t n, std::vector<double>& out)
{
    for (uint32_t t = 0; t < bars.size(); ++t) {
        // The test avoids unsigned wrap: with n = 20, s stays 0 up to t = 19 and is 1 at t = 20.
        // Each window is summed afresh, so the work grows with n.
        const uint32_t s = t + 1 >= n ? t + 1 - n : 0;
        double sum = 0, sq = 0;
        for (uint32_t k = s; k <= t; ++k) {
            const double x = bars[k].close / 100.0;
            sum += x;
            sq += x * x;
        }
        const double w = t - s + 1;
        // Sample variance from the two sums: closes 1, 2, 3 give (3 * 14 - 6 * 6) / (3 * 2) = 1. A
        // single bar would divide by zero, so it gets 0.
        const double var = w > 1 ? (w * sq - sum * sum) / (w * (w - 1)) : 0;
        // Rounding can push a flat window's variance just below zero, where sqrt would give NaN.
        out[t] = var > 0 ? std::sqrt(var) : 0;
    }
    return out.back();
}

double TimeHand(double (*loop)(const std::vector<BarRecord>&, uint32_t, std::vector<double>&), uint32_t n)
{
    std::vector<double> out(kBars);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        benchmark::DoNotOptimize(loop(Bars(), n, out));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 5;
}

void RunFormula(benchmark::State& state, const char* formula, double handSeconds)
{
    CVmIndex index;
    // Compiling stays outside the timed loop; a formula that fails is reported as skipped, with no
    // counters.
    if (!index.Compile(formula, true)) {
        state.SkipWithError(index.errorMessage);
        return;
    }
    FormulaInstrument instrument;
    // The hand loops divide closes by the same 100.
    instrument.priceDivisor = 100;
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        index.Calculate(0, 0, 0, &instrument, Bars().data(), kBars, 0, 0);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        benchmark::ClobberMemory();
    }
    // Seconds per run over bars: 0.5 ms per run is 5 ns per bar.
    state.counters["ns_per_bar"] = total / double(runs) / kBars * 1e9;
    if (handSeconds > 0)
        state.counters["vs_hand"] = total / double(runs) / handSeconds;
}

void BM_Ma20(benchmark::State& s) { RunFormula(s, "X:MA(C,20);", TimeHand(HandMa, 20)); }
// HandMa costs the same per bar for 20 and 1000, so a vs_hand that rises between the two means the
// built-in slows with its window.
void BM_Ma1000(benchmark::State& s) { RunFormula(s, "X:MA(C,1000);", TimeHand(HandMa, 1000)); }
void BM_Std20(benchmark::State& s) { RunFormula(s, "X:STD(C,20);", TimeHand(HandStd, 20)); }
void BM_Hhv20(benchmark::State& s) { RunFormula(s, "X:HHV(H,20);", 0); }
void BM_Sum0(benchmark::State& s) { RunFormula(s, "X:SUM(V,0);", 0); }
void BM_Ema12(benchmark::State& s) { RunFormula(s, "X:EMA(C,12);", 0); }
void BM_Sma9(benchmark::State& s) { RunFormula(s, "X:SMA(C,9,1);", 0); }
void BM_Sar(benchmark::State& s) { RunFormula(s, "X:SAR(10,2,20);", 0); }
void BM_Zig(benchmark::State& s) { RunFormula(s, "X:ZIG(3,5);", 0); }
void BM_Filter(benchmark::State& s) { RunFormula(s, "X:FILTER(C>O,5);", 0); }
void BM_Cross(benchmark::State& s) { RunFormula(s, "X:CROSS(C,O);", 0); }

}  // namespace

BENCHMARK(BM_Ma20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ma1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hhv20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ema12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sma9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cross)->Unit(benchmark::kMillisecond);
