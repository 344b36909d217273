// Indicator calculation speed: MA, EXPMA, SMA, MACD(12,26,9), RSI(6,12,24),
// KDJ(9,3,3), BOLL(20,2) (as the library ships it, and written with the
// deviation in each band) and a ten-line formula over 100 000 bars, against hand-written loops computing the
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

// Hand-written loops, one output array per line of the formula, written as a
// good library of indicators writes them: each line one pass over plain
// arrays (the averages a line combines side by side in that pass), the recursive averages in the multiply form Y = a*X + b*Y,
// the windows with running sums (the deviation's sums shifted by a value of
// the window and formed anew once the window has been replaced) and the
// extremes followed with the bar that holds them. Output and scratch arrays
// are reused between runs, as the formula's storage is.
using Lines = std::vector<std::vector<double>>;

void Shape(Lines& out, size_t lines, size_t n)
{
    out.resize(lines);
    for (auto& line : out)
        line.resize(n);
}

void Closes(const BarRecord* bars, uint32_t n, std::vector<double>& c)
{
    c.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        c[i] = Close(bars[i]);
}

// Y = a*X + b*Y from Y(0) = X(0).
void Recursive(const double* x, uint32_t n, double a, double b, double* y)
{
    double v = x[0];
    y[0] = v;
    for (uint32_t i = 1; i < n; ++i) {
        v = a * x[i] + b * v;
        y[i] = v;
    }
}

void Ema(const double* x, uint32_t n, double len, double* y)
{
    Recursive(x, n, 2 / (len + 1), (len - 1) / (len + 1), y);
}

void Sma(const double* x, uint32_t n, double len, double m, double* y)
{
    Recursive(x, n, m / len, (len - m) / len, y);
}

// The mean of the last len values (of all while fewer), a running sum.
void Ma(const double* x, uint32_t n, uint32_t len, double* y)
{
    double sum = 0;
    const uint32_t warm = std::min(len, n);
    for (uint32_t i = 0; i < warm; ++i) {
        sum += x[i];
        y[i] = sum / (double(i) + 1.0);
    }
    for (uint32_t i = warm; i < n; ++i) {
        sum -= x[i - len];
        sum += x[i];
        y[i] = sum / double(len);
    }
}

// The sample deviation of the last len values.
void Std(const double* x, uint32_t n, uint32_t len, double* y)
{
    double shift = 0, sum = 0, sumSq = 0;
    uint32_t steps = 0;
    auto form = [&](uint32_t from, uint32_t w) {
        shift = x[from];
        sum = sumSq = 0;
        for (uint32_t i = from; i < from + w; ++i) {
            const double d = x[i] - shift;
            sum += d;
            sumSq += d * d;
        }
        steps = 0;
    };
    form(0, 1);
    y[0] = 0;
    for (uint32_t i = 1; i < n; ++i) {
        const uint32_t w = i >= len ? len : i + 1;
        const double in = x[i] - shift;
        if (i >= len) {
            const double out = x[i - len] - shift;
            sum -= out;
            sumSq -= out * out;
        }
        sum += in;
        sumSq += in * in;
        if (++steps >= w)
            form(i + 1 - w, w);
        const double dw = double(w);
        const double var = (dw * sumSq - sum * sum) / (dw * (dw - 1));
        y[i] = var > 0 ? std::sqrt(var) : 0;
    }
}

// The lowest (highest) of the last len values.
template <bool Lowest>
void Extreme(const double* x, uint32_t n, uint32_t len, double* y)
{
    uint32_t at = 0;
    double best = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t s = i + 1 >= len ? i + 1 - len : 0;
        if (i == 0 || at < s) {
            at = s;
            best = x[s];
            for (uint32_t k = s + 1; k <= i; ++k) {
                if (Lowest ? x[k] <= best : x[k] >= best) {
                    at = k;
                    best = x[k];
                }
            }
        } else if (Lowest ? x[i] <= best : x[i] >= best) {
            at = i;
            best = x[i];
        }
        y[i] = best;
    }
}

// The formula's division: by 0 gives 0.
inline double Divide(double a, double b)
{
    return b == 0 ? 0 : a / b;
}

void MaLines(const BarRecord* bars, uint32_t n, Lines& out)
{
    static std::vector<double> c;
    Closes(bars, n, c);
    Shape(out, 4, n);
    const uint32_t lengths[] = {5, 10, 20, 60};
    for (int j = 0; j < 4; ++j)
        Ma(c.data(), n, lengths[j], out[j].data());
}

void EmaLines(const BarRecord* bars, uint32_t n, Lines& out)
{
    static std::vector<double> c;
    Closes(bars, n, c);
    Shape(out, 2, n);
    Ema(c.data(), n, 12, out[0].data());
    Ema(c.data(), n, 50, out[1].data());
}

void SmaLines(const BarRecord* bars, uint32_t n, Lines& out)
{
    static std::vector<double> c;
    Closes(bars, n, c);
    Shape(out, 2, n);
    Sma(c.data(), n, 6, 1, out[0].data());
    Sma(c.data(), n, 12, 2, out[1].data());
}

// The two averages of DIF side by side in one pass, then DEA and the bars.
void Macd(const BarRecord* bars, uint32_t n, Lines& out)
{
    static std::vector<double> c;
    Closes(bars, n, c);
    Shape(out, 3, n);
    const double a12 = 2.0 / 13, b12 = 11.0 / 13, a26 = 2.0 / 27, b26 = 25.0 / 27;
    double* dif = out[0].data();
    double e12 = c[0], e26 = c[0];
    dif[0] = e12 - e26;
    for (uint32_t i = 1; i < n; ++i) {
        e12 = a12 * c[i] + b12 * e12;
        e26 = a26 * c[i] + b26 * e26;
        dif[i] = e12 - e26;
    }
    Ema(dif, n, 9, out[1].data());
    for (uint32_t i = 0; i < n; ++i)
        out[2][i] = (dif[i] - out[1][i]) * 2;
}

// SMA of the rises over SMA of the moves, each period one pass with both.
void Rsi(const BarRecord* bars, uint32_t n, Lines& out)
{
    static std::vector<double> c;
    Closes(bars, n, c);
    Shape(out, 3, n);
    const double lengths[] = {6, 12, 24};
    for (int j = 0; j < 3; ++j) {
        const double a = 1 / lengths[j], b = (lengths[j] - 1) / lengths[j];
        double* y = out[j].data();
        double rise = 0, move = 0;  // no move at bar 0
        y[0] = 0;
        for (uint32_t i = 1; i < n; ++i) {
            const double d = c[i] - c[i - 1];
            rise = a * std::max(d, 0.0) + b * rise;
            move = a * std::fabs(d) + b * move;
            y[i] = Divide(rise, move) * 100;
        }
    }
}

void Kdj(const BarRecord* bars, uint32_t n, Lines& out)
{
    static std::vector<double> c, h, l, lo, hi, rsv;
    Closes(bars, n, c);
    h.resize(n);
    l.resize(n);
    lo.resize(n);
    hi.resize(n);
    rsv.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        h[i] = High(bars[i]);
        l[i] = Low(bars[i]);
    }
    Extreme<true>(l.data(), n, 9, lo.data());
    Extreme<false>(h.data(), n, 9, hi.data());
    for (uint32_t i = 0; i < n; ++i)
        rsv[i] = Divide(c[i] - lo[i], hi[i] - lo[i]) * 100;
    Shape(out, 3, n);
    Sma(rsv.data(), n, 3, 1, out[0].data());
    Sma(out[0].data(), n, 3, 1, out[1].data());
    for (uint32_t i = 0; i < n; ++i)
        out[2][i] = 3 * out[0][i] - 2 * out[1][i];
}

void Boll(const BarRecord* bars, uint32_t n, Lines& out)
{
    static std::vector<double> c, sd;
    Closes(bars, n, c);
    sd.resize(n);
    Shape(out, 3, n);
    Ma(c.data(), n, 20, out[0].data());
    Std(c.data(), n, 20, sd.data());
    for (uint32_t i = 0; i < n; ++i) {
        out[1][i] = out[0][i] + 2 * sd[i];
        out[2][i] = out[0][i] - 2 * sd[i];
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
    {"MA", "MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);MA3:MA(CLOSE,20);MA4:MA(CLOSE,60);", MaLines},
    {"EMA", "EXP1:EMA(CLOSE,12);EXP2:EMA(CLOSE,50);", EmaLines},
    {"SMA", "S1:SMA(CLOSE,6,1);S2:SMA(CLOSE,12,2);", SmaLines},
    {"MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;", Macd},
    {"RSI",
     "LC:=REF(CLOSE,1);RSI1:SMA(MAX(CLOSE-LC,0),6,1)/SMA(ABS(CLOSE-LC),6,1)*100;"
     "RSI2:SMA(MAX(CLOSE-LC,0),12,1)/SMA(ABS(CLOSE-LC),12,1)*100;"
     "RSI3:SMA(MAX(CLOSE-LC,0),24,1)/SMA(ABS(CLOSE-LC),24,1)*100;",
     Rsi},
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
constexpr int kIndicatorCount = int(sizeof(kIndicators) / sizeof(kIndicators[0]));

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

// Checks once that the loops compute what the formula computes: equal within
// 1e-12 relative after the first kWarmUp bars.
constexpr uint32_t kWarmUp = 100;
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
            if (i >= kWarmUp && !(std::fabs(a - b) <= 1e-12 * std::fabs(b))) {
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
BENCHMARK(BM_FullCalculation)->DenseRange(0, kIndicatorCount - 1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_IncrementalNewBar)->DenseRange(0, kIndicatorCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
