// Indicator calculation speed: MACD(12,26,9), KDJ(9,3,3), BOLL(20,2) (as the
// library ships it, and written with the deviation in each band) and a
// ten-line formula over 100 000 bars, against hand-written loops computing the
// same values in the same run ("vs_hand" = formula time / loop time, the
// fastest run of each), and the incremental update after one new bar.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <vector>

#include "formula/bar_record.h"
#include "formula/formula_market.h"
#include "formula/vm_index.h"

namespace {

constexpr uint32_t kBars = 100000;
constexpr double kDivisor = 100.0;

std::vector<BarRecord> MakeBars(uint32_t n)
{
    std::vector<BarRecord> bars(n);
    uint32_t price = 100000;
    uint32_t x = 12345;
    for (uint32_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        const int step = static_cast<int>((x >> 16) % 401) - 200;
        const uint32_t open = price;
        price = static_cast<uint32_t>(static_cast<int>(price) + step);
        if (price < 1000)
            price = 1000;
        BarRecord& b = bars[i];
        b.time = 1000 + i;
        b.open = open;
        b.close = price;
        b.high = (open > price ? open : price) + (x >> 8) % 100;
        b.low = (open < price ? open : price) - (x >> 4) % 100;
        b.volume = static_cast<float>(1000 + (x >> 10) % 5000);
        b.amount = b.volume * static_cast<float>(price);
    }
    return bars;
}

const std::vector<BarRecord>& Bars()
{
    static const std::vector<BarRecord> bars = MakeBars(kBars + 1);
    return bars;
}

double Close(const BarRecord& b) { return b.close / kDivisor; }
double High(const BarRecord& b) { return b.high / kDivisor; }
double Low(const BarRecord& b) { return b.low / kDivisor; }

// Hand-written loops, one output array per line of the formula. Output and
// scratch arrays are reused between runs, as the formula's storage is.
using Lines = std::vector<std::vector<double>>;

void Shape(Lines& out, size_t lines, size_t n)
{
    out.resize(lines);
    for (auto& line : out)
        line.resize(n);
}

void Ema(const std::vector<double>& x, double n, std::vector<double>& y)
{
    y.resize(x.size());
    double v = x[0];
    y[0] = v;
    for (size_t i = 1; i < x.size(); ++i) {
        v = (2 * x[i] + (n - 1) * v) / (n + 1);
        y[i] = v;
    }
}

void Sma(const std::vector<double>& x, double n, double m, std::vector<double>& y)
{
    y.resize(x.size());
    double v = x[0];
    y[0] = v;
    for (size_t i = 1; i < x.size(); ++i) {
        v = (x[i] * m + (n - m) * v) / n;
        y[i] = v;
    }
}

void Macd(const BarRecord* bars, uint32_t n, Lines& out)
{
    static std::vector<double> c, e12, e26, dea;
    c.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        c[i] = Close(bars[i]);
    Ema(c, 12, e12);
    Ema(c, 26, e26);
    Shape(out, 3, n);
    for (uint32_t i = 0; i < n; ++i)
        out[0][i] = e12[i] - e26[i];
    Ema(out[0], 9, dea);
    for (uint32_t i = 0; i < n; ++i) {
        out[1][i] = dea[i];
        out[2][i] = (out[0][i] - dea[i]) * 2;
    }
}

void Kdj(const BarRecord* bars, uint32_t n, Lines& out)
{
    static std::vector<double> rsv;
    rsv.resize(n);
    Shape(out, 3, n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t from = i >= 8 ? i - 8 : 0;
        double lo = Low(bars[from]);
        double hi = High(bars[from]);
        for (uint32_t k = from + 1; k <= i; ++k) {
            lo = std::min(lo, Low(bars[k]));
            hi = std::max(hi, High(bars[k]));
        }
        const double range = hi - lo;
        rsv[i] = range == 0 ? 0 : (Close(bars[i]) - lo) / range * 100;
    }
    Sma(rsv, 3, 1, out[0]);
    Sma(out[0], 3, 1, out[1]);
    for (uint32_t i = 0; i < n; ++i)
        out[2][i] = 3 * out[0][i] - 2 * out[1][i];
}

void Boll(const BarRecord* bars, uint32_t n, Lines& out)
{
    Shape(out, 3, n);
    double sum = 0;
    double sumSq = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double x = Close(bars[i]);
        sum += x;
        sumSq += x * x;
        if (i >= 20) {
            const double old = Close(bars[i - 20]);
            sum -= old;
            sumSq -= old * old;
        }
        const double w = i + 1 < 20 ? double(i + 1) : 20.0;
        const double mid = sum / w;
        const double var = w <= 1 ? 0 : (w * sumSq - sum * sum) / (w * (w - 1));
        const double sd = var > 0 ? std::sqrt(var) : 0;
        out[0][i] = mid;
        out[1][i] = mid + 2 * sd;
        out[2][i] = mid - 2 * sd;
    }
}

void TenLines(const BarRecord* bars, uint32_t n, Lines& out)
{
    static Lines b, m, k;
    Boll(bars, n, b);
    Macd(bars, n, m);
    Kdj(bars, n, k);
    Shape(out, 9, 0);
    for (int j = 0; j < 3; ++j) {
        out[j].swap(b[j]);
        out[3 + j].swap(m[j]);
        out[6 + j].swap(k[j]);
    }
}

struct Indicator {
    const char* name;
    const char* formula;
    void (*hand)(const BarRecord*, uint32_t, Lines&);
};

const Indicator kIndicators[] = {
    {"MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;", Macd},
    {"KDJ",
     "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;", Kdj},
    // As the library ships it: the deviation once, as an intermediate line.
    {"BOLL", "MID:MA(CLOSE,20);SD:=STD(CLOSE,20);UPPER:MID+2*SD;LOWER:MID-2*SD;", Boll},
    // Written with the deviation in each band.
    {"BOLL2STD", "MID:MA(CLOSE,20);UPPER:MID+2*STD(CLOSE,20);LOWER:MID-2*STD(CLOSE,20);", Boll},
    {"TEN",
     "MID:MA(C,20);UPPER:MID+2*STD(C,20);LOWER:MID-2*STD(C,20);"
     "DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;"
     "RSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
     TenLines},
};

FormulaInstrument TheInstrument()
{
    FormulaInstrument i;
    i.market = 0;
    i.index = 1;
    i.priceDivisor = static_cast<uint32_t>(kDivisor);
    return i;
}

bool CompileOrDie(CVmIndex& index, const char* formula)
{
    if (index.Compile(formula, true))
        return true;
    std::fprintf(stderr, "compile failed: %s at %d\n", index.errorMessage, index.errorPosition);
    std::abort();
}

// Checks once that the loops compute what the formula computes.
void CheckSame(const Indicator& ind)
{
    CVmIndex index;
    CompileOrDie(index, ind.formula);
    const FormulaInstrument instrument = TheInstrument();
    index.Calculate(0, 7, 1, &instrument, Bars().data(), kBars, 0, 0);
    Lines hand;
    ind.hand(Bars().data(), kBars, hand);
    // The drawn lines in order against the loop's lines.
    uint32_t line = 0;
    for (uint32_t v = 0; v < index.VariableCount() && line < hand.size(); ++v) {
        const CVmIndexVariable* variable = index.VariableAt(int32_t(v));
        if (!(variable->flags & CVmIndexVariable::Drawn))
            continue;
        for (uint32_t i = 0; i < kBars; ++i) {
            const double a = variable->ValueAt(i);
            const double b = hand[line][i];
            if (std::fabs(a - b) > 1e-6 * (1 + std::fabs(b))) {
                std::fprintf(stderr, "%s line %u bar %u: formula %.10g, loop %.10g\n", ind.name, line, i, a, b);
                std::abort();
            }
        }
        ++line;
    }
}

// Each iteration runs the formula and then the loop over the same bars; the
// ratio is taken from the fastest run of each, which a busy machine disturbs
// least.
void BM_FullCalculation(benchmark::State& state)
{
    const Indicator& ind = kIndicators[state.range(0)];
    state.SetLabel(ind.name);
    CheckSame(ind);
    const BarRecord* bars = Bars().data();
    Lines hand;
    ind.hand(bars, kBars, hand);  // arrays in place
    CVmIndex index;
    CompileOrDie(index, ind.formula);
    const FormulaInstrument instrument = TheInstrument();
    index.Calculate(0, 7, 1, &instrument, bars, kBars, 0, 0);  // storage in place

    double bestFormula = 1e9;
    double bestHand = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        index.Calculate(0, 7, 1, &instrument, bars, kBars, 0, 0);
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        ind.hand(bars, kBars, hand);
        benchmark::DoNotOptimize(hand.data());
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        const double f = std::chrono::duration<double>(t1 - t0).count();
        bestFormula = std::min(bestFormula, f);
        bestHand = std::min(bestHand, std::chrono::duration<double>(t2 - t1).count());
        state.SetIterationTime(f);
    }
    state.counters["best_ms"] = bestFormula * 1e3;
    state.counters["hand_ms"] = bestHand * 1e3;
    state.counters["vs_hand"] = bestFormula / bestHand;
}
BENCHMARK(BM_FullCalculation)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond);

// One new bar after a calculation of kBars: what a chart does on each new bar.
void BM_IncrementalNewBar(benchmark::State& state)
{
    const Indicator& ind = kIndicators[state.range(0)];
    state.SetLabel(ind.name);
    const BarRecord* bars = Bars().data();
    CVmIndex index;
    CompileOrDie(index, ind.formula);
    const FormulaInstrument instrument = TheInstrument();
    index.Calculate(0, 7, 1, &instrument, bars, kBars + 1, 0, 0);  // storage for kBars + 1
    for (auto _ : state) {
        index.computedCount = kBars;  // the state after kBars bars
        index.Calculate(0, 7, 1, &instrument, bars, kBars + 1, 0, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IncrementalNewBar)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
