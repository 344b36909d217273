// The array forms of the built-ins. Each runs the arithmetic of its built-in's
// running step bar after bar from bar 0 (the step a loop over bars takes with
// the running record from bar 0 on), so that its values are the values of the
// walk; the recursive averages and the cumulative windows also keep the
// running results of the last bars for the next incremental calculation.

#include "formula/builtin_columns.h"

#include <algorithm>
#include <cmath>

#include "formula/builtins_p.h"
#include "formula/running_records.h"

namespace formula {

namespace {

using builtins::ClampCount;
using builtins::IsTrue;
using builtins::TruncSat;

// Keeps the running result of each of the last bars that the next
// incremental calculation may continue from.
template <class Value>
void KeepLastBars(const ColumnCall& call, Value value, double length = 0, double weight = 0)
{
    const uint32_t n = call.bars;
    const uint32_t from = n > CVmIndexFunctionParam::kCheckpoints ? n - CVmIndexFunctionParam::kCheckpoints : 0;
    EvalContext at = *call.context;
    for (uint32_t t = from; t < n; ++t) {
        at.current = t;
        builtins::KeepCheckpoint(call.key, &at, value(t), length, weight);
    }
}

void Fill(const ColumnCall& call, double v)
{
    for (uint32_t t = 0; t < call.bars; ++t)
        call.out[t] = v;
}

template <class Field>
bool BarField(const ColumnCall& call, Field field)
{
    const BarRecord* bars = call.context->bars;
    if (!bars) {
        Fill(call, 0);
        return true;
    }
    for (uint32_t t = 0; t < call.bars; ++t)
        call.out[t] = field(bars[t]);
    return true;
}

double Divisor(const ColumnCall& call)
{
    return double(call.context->priceDivisor ? call.context->priceDivisor : 1);
}

bool CloseColumn(const ColumnCall& c)
{
    const double d = Divisor(c);
    return BarField(c, [d](const BarRecord& b) { return double(b.close) / d; });
}
bool OpenColumn(const ColumnCall& c)
{
    const double d = Divisor(c);
    return BarField(c, [d](const BarRecord& b) { return double(b.open) / d; });
}
bool HighColumn(const ColumnCall& c)
{
    const double d = Divisor(c);
    return BarField(c, [d](const BarRecord& b) { return double(b.high) / d; });
}
bool LowColumn(const ColumnCall& c)
{
    const double d = Divisor(c);
    return BarField(c, [d](const BarRecord& b) { return double(b.low) / d; });
}
bool SettleColumn(const ColumnCall& c)
{
    const double d = Divisor(c);
    return BarField(c, [d](const BarRecord& b) { return double(b.settle) / d; });
}
bool VolumeColumn(const ColumnCall& c)
{
    return BarField(c, [](const BarRecord& b) { return double(b.volume); });
}
bool AmountColumn(const ColumnCall& c)
{
    return BarField(c, [](const BarRecord& b) { return double(b.amount); });
}

// The window's number of bars (0: cumulative); false when N < 0 or NaN.
bool WindowLength(double v, uint32_t& n)
{
    if (!(v >= 0))
        return false;
    n = ClampCount(TruncSat(v));
    return true;
}

// How a column over a window of at most kWindowRing bars begins, N read into `n`: N < 0 or NaN
// fills the column with 0 (done), a longer window is left to the walk (refused), else the loop runs.
enum class RingWindowStart { Loop, FilledWithZero, TooLong };

RingWindowStart StartRingWindow(const ColumnCall& call, uint32_t& n)
{
    if (!WindowLength(call.uniform[0], n)) {
        Fill(call, 0);
        return RingWindowStart::FilledWithZero;
    }
    return n > kWindowRing ? RingWindowStart::TooLong : RingWindowStart::Loop;
}

// SUM and MA: the running total, the value leaving the window out before the
// one entering it in.
template <bool Mean>
bool SumColumn(const ColumnCall& call)
{
    uint32_t n = 0;
    const RingWindowStart start = StartRingWindow(call, n);
    if (start != RingWindowStart::Loop)
        return start == RingWindowStart::FilledWithZero;
    const double* x = call.series[0];
    double* y = call.out;
    double total = 0;
    if (n == 0) {
        double kept[CVmIndexFunctionParam::kCheckpoints] = {};
        for (uint32_t t = 0; t < call.bars; ++t) {
            total += x[t];
            y[t] = Mean ? total / (double(t) + 1.0) : total;
            kept[t % CVmIndexFunctionParam::kCheckpoints] = total;
        }
        KeepLastBars(call, [&](uint32_t t) { return kept[t % CVmIndexFunctionParam::kCheckpoints]; });
        return true;
    }
    const uint32_t warm = std::min(n, call.bars);
    for (uint32_t t = 0; t < warm; ++t) {
        total += x[t];
        y[t] = Mean ? total / (double(t) + 1.0) : total;
    }
    const double dn = double(n);
    for (uint32_t t = warm; t < call.bars; ++t) {
        total -= x[t - n];
        total += x[t];
        y[t] = Mean ? total / dn : total;
    }
    return true;
}

// LLV and HHV: the first value of the window, replaced only by a strictly
// lower (higher) one.
template <bool Lowest>
bool ExtremeColumn(const ColumnCall& call)
{
    uint32_t n = 0;
    const RingWindowStart start = StartRingWindow(call, n);
    if (start != RingWindowStart::Loop)
        return start == RingWindowStart::FilledWithZero;
    const double* x = call.series[0];
    double* y = call.out;
    auto better = [](double v, double best) { return Lowest ? v < best : v > best; };
    if (n == 0) {
        double best = 0;
        for (uint32_t t = 0; t < call.bars; ++t) {
            best = t == 0 || better(x[t], best) ? x[t] : best;
            y[t] = best;
        }
        KeepLastBars(call, [&](uint32_t t) { return y[t]; });
        return true;
    }
    bool numbers = true;
    for (uint32_t t = 0; t < call.bars; ++t)
        numbers = numbers && !std::isnan(x[t]);
    if (!numbers) {
        // A window that starts with a NaN keeps it: the walk's rule, bar by bar.
        for (uint32_t t = 0; t < call.bars; ++t) {
            const uint32_t s = t + 1 >= n ? t + 1 - n : 0;
            double best = x[s];
            for (uint32_t k = s + 1; k <= t; ++k)
                best = better(x[k], best) ? x[k] : best;
            y[t] = best;
        }
        return true;
    }
    // Numbers only: the extreme is the window's minimum (maximum), followed
    // with the last bar that holds it; the window is searched again only when
    // that bar leaves it.
    uint32_t at = 0;
    double best = 0;
    bool held = false;
    for (uint32_t t = 0; t < call.bars; ++t) {
        const uint32_t s = t + 1 >= n ? t + 1 - n : 0;
        if (!held || at < s) {
            at = s;
            best = x[s];
            for (uint32_t k = s + 1; k <= t; ++k) {
                if (!better(best, x[k])) {
                    at = k;
                    best = x[k];
                }
            }
            held = true;
        } else if (!better(best, x[t])) {
            at = t;
            best = x[t];
        }
        y[t] = best;
    }
    return true;
}

// STD (and so VAR's sums): the sums of the window's values less a shift (the
// first value of the window when they were last formed) and of their squares,
// following the window, formed anew once the whole window has been replaced
// or when a value that is not finite has passed through them.
bool StdColumn(const ColumnCall& call)
{
    uint32_t n = 0;
    if (!WindowLength(call.uniform[0], n)) {
        Fill(call, 0);
        return true;
    }
    if (n == 0 || n > kStatRing)
        return false;
    const double* x = call.series[0];
    double* y = call.out;
    double shift = 0;
    double sum = 0;
    double sumSq = 0;
    uint32_t steps = 0;
    auto form = [&](uint32_t from, uint32_t w) {
        shift = x[from];
        sum = 0;
        sumSq = 0;
        for (uint32_t i = 0; i < w; ++i) {
            const double d = x[from + i] - shift;
            sum += d;
            sumSq += d * d;
        }
        steps = 0;
    };
    auto deviation = [&](uint32_t w) {
        if (w <= 1)
            return 0.0;
        const double dw = double(w);
        const double v = (dw * sumSq - sum * sum) / (dw * (dw - 1));
        return v > 0 ? std::sqrt(v) : 0.0;
    };
    if (call.bars == 0)
        return true;
    form(0, 1);
    y[0] = deviation(1);
    for (uint32_t t = 1; t < call.bars; ++t) {
        const bool full = t >= n;
        const uint32_t w = full ? n : t + 1;
        const uint32_t from = t + 1 - w;
        const double entering = x[t] - shift;
        if (full) {
            const double d = x[t - n] - shift;
            sum -= d;
            sumSq -= d * d;
        }
        sum += entering;
        sumSq += entering * entering;
        if (++steps >= w || !std::isfinite(sum + sumSq))
            form(from, w);
        y[t] = deviation(w);
    }
    return true;
}

bool EmaForm(const double* uniform, SmoothForm& form)
{
    const builtins::SmoothWeights w = builtins::EmaWeights(double(TruncSat(uniform[0])));
    form = {w.a, w.b, 0, 0};
    return true;
}

bool SmaForm(const double* uniform, SmoothForm& form)
{
    const double nValue = uniform[0];
    const double m = uniform[1];
    const int64_t n = TruncSat(nValue);
    if (!(nValue > 0) || n <= 0 || !(m > 0) || m > double(n))
        return false;
    const double dn = double(n);
    const builtins::SmoothWeights w = builtins::SmaWeights(dn, m);
    form = {w.a, w.b, dn, m};
    return true;
}

template <SmoothFormImpl Form>
bool SmoothColumn(const ColumnCall& call)
{
    SmoothForm form{};
    if (!Form(call.uniform, form)) {
        Fill(call, 0);
        return true;
    }
    SmoothRun run;
    run.Add(call.context, call.key, form);
    run.Advance(0, call.bars, call.series, &call.out);
    run.Finish();
    return true;
}

bool RefColumn(const ColumnCall& call)
{
    const double n = call.uniform[0];
    if (!(n >= 0)) {
        Fill(call, 0);
        return true;
    }
    if (call.bars == 0)
        return true;
    // Bars up to N take bar 0; the rest bar t - N.
    const int64_t back = TruncSat(n);
    const double* x = call.series[0];
    const uint32_t head = back >= int64_t(call.bars) ? call.bars : uint32_t(back) + 1;
    std::fill(call.out, call.out + std::min(head, call.bars), x[0]);
    for (uint32_t t = head; t < call.bars; ++t)
        call.out[t] = x[t - uint32_t(back)];
    return true;
}

bool AbsColumn(const ColumnCall& call)
{
    const double* x = call.series[0];
    for (uint32_t t = 0; t < call.bars; ++t)
        call.out[t] = std::fabs(x[t]);
    return true;
}

template <bool Largest>
bool MaxColumn(const ColumnCall& call)
{
    const double* x = call.series[0];
    for (uint32_t t = 0; t < call.bars; ++t)
        call.out[t] = x[t];
    for (uint32_t j = 1; j < call.seriesCount; ++j) {
        const double* v = call.series[j];
        for (uint32_t t = 0; t < call.bars; ++t)
            call.out[t] = (Largest ? v[t] > call.out[t] : v[t] < call.out[t]) ? v[t] : call.out[t];
    }
    return true;
}

bool IfColumn(const ColumnCall& call)
{
    const double* c = call.series[0];
    const double* a = call.series[1];
    const double* b = call.series[2];
    for (uint32_t t = 0; t < call.bars; ++t)
        call.out[t] = IsTrue(c[t]) ? a[t] : b[t];
    return true;
}

}  // namespace

bool SmoothRun::Add(const EvalContext* context, const CVmIndexFunctionParam* key, const SmoothForm& form)
{
    if (Full())
        return false;
    m_averages[m_count++] = Average{context, key, form, 0, {}};
    return true;
}

template <uint32_t K>
void SmoothRun::AdvanceSideBySide(uint32_t from, uint32_t count, const double* const* xs, double* const* out)
{
    const double* x[K];
    double a[K];
    double b[K];
    double y[K];
    for (uint32_t j = 0; j < K; ++j) {
        x[j] = xs[j];
        a[j] = m_averages[j].form.a;
        b[j] = m_averages[j].form.b;
        y[j] = m_averages[j].y;
    }
    uint32_t i = 0;
    if (from == 0 && count) {
        for (uint32_t j = 0; j < K; ++j) {
            y[j] = x[j][0];
            out[j][0] = y[j];
        }
        i = 1;
    }
    for (; i < count; ++i) {
        for (uint32_t j = 0; j < K; ++j) {
            y[j] = builtins::SmoothStep({a[j], b[j]}, x[j][i], y[j]);
            out[j][i] = y[j];
        }
    }
    for (uint32_t j = 0; j < K; ++j)
        m_averages[j].y = y[j];
}

void SmoothRun::Advance(uint32_t from, uint32_t count, const double* const* x, double* const* out)
{
    switch (m_count) {
    case 1: AdvanceSideBySide<1>(from, count, x, out); break;
    case 2: AdvanceSideBySide<2>(from, count, x, out); break;
    case 3: AdvanceSideBySide<3>(from, count, x, out); break;
    case 4: AdvanceSideBySide<4>(from, count, x, out); break;
    case 5: AdvanceSideBySide<5>(from, count, x, out); break;
    case 6: AdvanceSideBySide<6>(from, count, x, out); break;
    case 7: AdvanceSideBySide<7>(from, count, x, out); break;
    case 8: AdvanceSideBySide<8>(from, count, x, out); break;
    default: return;
    }
    // The values of the last bars of the series, for Finish.
    constexpr uint32_t kept = CVmIndexFunctionParam::kCheckpoints;
    for (uint32_t j = 0; j < m_count; ++j) {
        const uint32_t end = m_averages[j].context->end;
        for (uint32_t t = std::max(from, end > kept ? end - kept : 0); t < from + count; ++t)
            m_averages[j].last[t % kept] = out[j][t - from];
    }
}

void SmoothRun::Finish()
{
    for (uint32_t j = 0; j < m_count; ++j) {
        const Average& v = m_averages[j];
        const ColumnCall call{v.context, v.key, nullptr, 0, nullptr, v.context->end, nullptr};
        KeepLastBars(
            call, [&](uint32_t t) { return v.last[t % CVmIndexFunctionParam::kCheckpoints]; }, v.form.length,
            v.form.weight);
    }
}

namespace {

const ColumnBuiltin kColumnBuiltins[] = {
    {builtins::Close, CloseColumn, 0, 0, 0, nullptr, false, false},
    {builtins::Open, OpenColumn, 0, 0, 1, nullptr, false, false},
    {builtins::High, HighColumn, 0, 0, 2, nullptr, false, false},
    {builtins::Low, LowColumn, 0, 0, 3, nullptr, false, false},
    {builtins::Settle, SettleColumn, 0, 0, 4, nullptr, false, false},
    {builtins::Volume, VolumeColumn, 0, 0, 5, nullptr, false, false},
    {builtins::Amount, AmountColumn, 0, 0, 6, nullptr, false, false},
    {builtins::Sum, SumColumn<false>, 1, 1, -1, nullptr, true, false},
    {builtins::Ma, SumColumn<true>, 1, 1, -1, nullptr, true, false},
    {builtins::Llv, ExtremeColumn<true>, 1, 1, -1, nullptr, true, false},
    {builtins::Hhv, ExtremeColumn<false>, 1, 1, -1, nullptr, true, false},
    {builtins::Std, StdColumn, 1, 1, -1, nullptr, false, false},
    {builtins::Ema, SmoothColumn<EmaForm>, 1, 1, -1, EmaForm, false, false},
    {builtins::Sma, SmoothColumn<SmaForm>, 1, 2, -1, SmaForm, false, false},
    {builtins::Ref, RefColumn, 1, 1, -1, nullptr, false, false},
    {builtins::Abs, AbsColumn, 1, 0, -1, nullptr, false, true},
    {builtins::Max, MaxColumn<true>, -1, 0, -1, nullptr, false, true},
    {builtins::Min, MaxColumn<false>, -1, 0, -1, nullptr, false, true},
    {builtins::If, IfColumn, 3, 0, -1, nullptr, false, true},
};

}  // namespace

const ColumnBuiltin* FindColumnBuiltin(BuiltinFunctionImpl scalar)
{
    if (!scalar)
        return nullptr;
    for (const ColumnBuiltin& row : kColumnBuiltins) {
        if (row.scalar == scalar)
            return &row;
    }
    return nullptr;
}

}  // namespace formula
