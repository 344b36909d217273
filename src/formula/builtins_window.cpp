// Moving windows, window statistics and the recursive averages. Each call
// site keeps its window in a running-result record so that a loop over bars
// evaluates the data argument once per bar; the cached step and the fresh
// computation are the same computation.

#include "formula/builtins_p.h"

#include <cmath>

#include "formula/running_records.h"

namespace formula::builtins {

namespace {

enum class WindowKind { Llv, Hhv, Sum, Count, Ma };

RunningListId ListOf(WindowKind k)
{
    switch (k) {
    case WindowKind::Llv: return RunningListId::Llv;
    case WindowKind::Hhv: return RunningListId::Hhv;
    case WindowKind::Sum: return RunningListId::Sum;
    case WindowKind::Count: return RunningListId::Count;
    case WindowKind::Ma: return RunningListId::Ma;
    }
    return RunningListId::Sum;
}

// The value a window keeps for one bar (COUNT keeps 1 or 0).
double WindowValue(WindowKind kind, double x)
{
    return kind == WindowKind::Count ? (IsTrue(x) ? 1.0 : 0.0) : x;
}

// First value taken, replaced only by a strictly lower / higher one.
double Extreme(WindowKind kind, double best, double v)
{
    return kind == WindowKind::Llv ? (v < best ? v : best) : (v > best ? v : best);
}

bool IsExtreme(WindowKind kind)
{
    return kind == WindowKind::Llv || kind == WindowKind::Hhv;
}

double RingExtreme(WindowKind kind, const WindowRecord* r, uint32_t from, uint32_t count)
{
    double best = r->ring[from % kWindowRing];
    for (uint32_t i = 1; i < count; ++i)
        best = Extreme(kind, best, r->ring[(from + i) % kWindowRing]);
    return best;
}

// The window's number of bars n (0: cumulative); false when N < 0 or NaN.
bool WindowLength(const EvalContext* c, Args nArg, uint32_t& n)
{
    const double v = Eval(nArg, c);
    if (!(v >= 0))
        return false;
    n = ClampCount(TruncSat(v));
    return true;
}

double CachedCumulative(WindowKind kind, const EvalContext* c, Args x, WindowRecord* r)
{
    const uint32_t t = c->current;
    r->last = t;
    const double v = WindowValue(kind, Eval(x, c));
    if (IsExtreme(kind))
        r->total = Extreme(kind, r->total, v);
    else
        r->total += v;
    KeepCheckpoint(x, c, r->total);
    return kind == WindowKind::Ma ? r->total / (double(t) + 1.0) : r->total;
}

double CachedWindow(WindowKind kind, const EvalContext* c, Args x, uint32_t n, WindowRecord* r)
{
    const uint32_t t = c->current;
    const uint32_t p = r->last;
    const uint32_t s = p + 1 >= n ? p + 1 - n : 0;
    const uint32_t m = p - s + 1;
    r->last = t;
    if (m < n) {
        const double v = WindowValue(kind, Eval(x, c));
        r->ring[m % kWindowRing] = v;
        if (IsExtreme(kind))
            return RingExtreme(kind, r, 0, m + 1);
        r->total += v;
        return kind == WindowKind::Ma ? r->total / (double(m) + 1.0) : r->total;
    }
    if (!IsExtreme(kind))
        r->total -= r->ring[r->head % kWindowRing];
    r->head = (r->head + 1) % kWindowRing;
    const double v = WindowValue(kind, Eval(x, c));
    r->ring[(r->head + n - 1) % kWindowRing] = v;
    if (IsExtreme(kind))
        return RingExtreme(kind, r, r->head, n);
    r->total += v;
    return kind == WindowKind::Ma ? r->total / double(n) : r->total;
}

double FreshWindow(WindowKind kind, const EvalContext* c, Args x, uint32_t n, RunningList& list)
{
    const uint32_t t = c->current;
    const uint32_t start = (n == 0 || n > t) ? 0 : t + 1 - n;
    const uint32_t w = t - start + 1;
    WindowRecord* r = nullptr;
    if ((n == 0 || n <= kWindowRing) && !IsLastBar(c))
        r = reinterpret_cast<WindowRecord*>(list.Take(c->passNumber, x));
    double total = 0;
    const RunningCheckpoint* kept = n == 0 ? CheckpointBefore(x, c) : nullptr;
    if (kept) {
        // A cumulative window continues from the total an earlier
        // calculation kept for the bar before.
        const double v = WindowValue(kind, Eval(x, c));
        total = IsExtreme(kind) ? Extreme(kind, kept->value, v) : kept->value + v;
    } else {
        for (uint32_t k = start; k <= t; ++k) {
            const double v = WindowValue(kind, EvalAt(x, c, k));
            if (r && n != 0)
                r->ring[k - start] = v;
            if (IsExtreme(kind))
                total = k == start ? v : Extreme(kind, total, v);
            else
                total += v;
        }
    }
    if (n == 0)
        KeepCheckpoint(x, c, total);
    if (r) {
        r->last = t;
        r->head = 0;
        r->total = total;
        list.Append(&r->h);
    }
    return kind == WindowKind::Ma ? total / double(w) : total;
}

double Window(WindowKind kind, const EvalContext* c, Args args)
{
    RunningList& list = GetRunningList(ListOf(kind));
    list.BeginCall(c->passNumber);
    uint32_t n = 0;
    if (!WindowLength(c, Arg(args, 1), n))
        return 0;
    auto* r = reinterpret_cast<WindowRecord*>(list.Find(args));
    if (r && (n > kWindowRing || r->last + 1 != c->current)) {
        list.Release(&r->h);
        r = nullptr;
    }
    if (!r)
        return FreshWindow(kind, c, args, n, list);
    const double result = n == 0 ? CachedCumulative(kind, c, args, r) : CachedWindow(kind, c, args, n, r);
    if (IsLastBar(c))
        list.Release(&r->h);
    return result;
}

// Statistics over the window.

enum class StatKind { AveDev, DevSq, Var, VarP };

RunningListId ListOf(StatKind k)
{
    switch (k) {
    case StatKind::AveDev: return RunningListId::AveDev;
    case StatKind::DevSq: return RunningListId::DevSq;
    case StatKind::Var: return RunningListId::Var;
    case StatKind::VarP: return RunningListId::VarP;
    }
    return RunningListId::Var;
}

// Variance from the sums of the w values less a shift and of their squares.
double VarianceFrom(StatKind kind, uint32_t w, double sum, double sumSq)
{
    if (w <= 1)
        return 0.0;
    const double dw = double(w);
    return (dw * sumSq - sum * sum) / (kind == StatKind::Var ? dw * (dw - 1) : dw * dw);
}

// AVEDEV and DEVSQ from w values read by at(i), i = 0 .. w-1: the mean,
// then the deviations from it.
template <class At>
double StatFrom(StatKind kind, uint32_t w, At at)
{
    const double dw = double(w);
    double sum = 0;
    for (uint32_t i = 0; i < w; ++i)
        sum += at(i);
    const double mean = sum / dw;
    double acc = 0;
    for (uint32_t i = 0; i < w; ++i) {
        const double d = at(i) - mean;
        acc += kind == StatKind::AveDev ? std::fabs(d) : d * d;
    }
    return kind == StatKind::AveDev ? acc / dw : acc;
}

// VAR and VARP records: the sums formed from the w ring values from `from`,
// shifted by the first of them (the same variance, with small sums).
void FormSums(StatRecord* r, uint32_t from, uint32_t w)
{
    r->shift = r->ring[from % kStatRing];
    r->sum = 0;
    r->sumSq = 0;
    for (uint32_t i = 0; i < w; ++i) {
        const double d = r->ring[(from + i) % kStatRing] - r->shift;
        r->sum += d;
        r->sumSq += d * d;
    }
    r->steps = 0;
}

bool KeepsSums(StatKind kind)
{
    return kind == StatKind::Var || kind == StatKind::VarP;
}

double Stat(StatKind kind, const EvalContext* c, Args args)
{
    RunningList& list = GetRunningList(ListOf(kind));
    list.BeginCall(c->passNumber);
    uint32_t n = 0;
    if (!WindowLength(c, Arg(args, 1), n))
        return 0;
    const uint32_t t = c->current;
    if (n == 0)
        n = t == UINT32_MAX ? t : t + 1;
    auto* r = reinterpret_cast<StatRecord*>(list.Find(args));
    if (r && (n > kStatRing || r->last + 1 != t)) {
        list.Release(&r->h);
        r = nullptr;
    }
    if (r) {
        // Cached step.
        const uint32_t p = r->last;
        const uint32_t s = p + 1 >= n ? p + 1 - n : 0;
        const uint32_t m = p - s + 1;
        r->last = t;
        uint32_t from = 0;
        uint32_t w = 0;
        double leaving = 0;
        bool full = false;
        if (m < n) {
            r->ring[m % kStatRing] = Eval(args, c);
            w = m + 1;
        } else {
            full = true;
            leaving = r->ring[r->head % kStatRing];
            r->head = (r->head + 1) % kStatRing;
            r->ring[(r->head + n - 1) % kStatRing] = Eval(args, c);
            from = r->head;
            w = n;
        }
        double result;
        if (KeepsSums(kind)) {
            // The sums follow the window: the value that left it out, the
            // new one in. Formed anew once the whole window has changed, or
            // when a value that is not finite has passed through them.
            const double entering = r->ring[(from + w - 1) % kStatRing] - r->shift;
            if (full) {
                const double d = leaving - r->shift;
                r->sum -= d;
                r->sumSq -= d * d;
            }
            r->sum += entering;
            r->sumSq += entering * entering;
            if (++r->steps >= w || !std::isfinite(r->sum + r->sumSq))
                FormSums(r, from, w);
            result = VarianceFrom(kind, w, r->sum, r->sumSq);
        } else {
            result = StatFrom(kind, w, [&](uint32_t i) { return r->ring[(from + i) % kStatRing]; });
        }
        if (IsLastBar(c))
            list.Release(&r->h);
        return result;
    }
    const uint32_t start = n > t ? 0 : t + 1 - n;
    const uint32_t w = t - start + 1;
    if (n <= kStatRing)
        r = reinterpret_cast<StatRecord*>(list.Take(c->passNumber, args));
    if (r) {
        for (uint32_t i = 0; i < w; ++i)
            r->ring[i] = EvalAt(args, c, start + i);
        double result;
        if (KeepsSums(kind)) {
            FormSums(r, 0, w);
            result = VarianceFrom(kind, w, r->sum, r->sumSq);
        } else {
            result = StatFrom(kind, w, [&](uint32_t i) { return r->ring[i]; });
        }
        if (IsLastBar(c)) {
            list.Release(&r->h);
        } else {
            r->last = t;
            r->head = 0;
            list.Append(&r->h);
        }
        return result;
    }
    if (KeepsSums(kind)) {
        // Once over the window, in order.
        double shift = 0;
        double sum = 0;
        double sumSq = 0;
        for (uint32_t i = 0; i < w; ++i) {
            const double x = EvalAt(args, c, start + i);
            if (i == 0)
                shift = x;
            sum += x - shift;
            sumSq += (x - shift) * (x - shift);
        }
        return VarianceFrom(kind, w, sum, sumSq);
    }
    return StatFrom(kind, w, [&](uint32_t i) { return EvalAt(args, c, start + i); });
}

// The recursive averages: Y(0) = X at 0, then one step a bar. A fresh
// computation at bar t runs the steps from bar 1, unless an earlier
// calculation kept Y(t - 1) for this call site (an incremental update after a
// full calculation): then one step from it gives the same value. SMA's kept
// value counts only for the same N and M.
template <class Step>
double Smooth(RunningListId id, const EvalContext* c, Args args, double length, double weight, Step step)
{
    RunningList& list = GetRunningList(id);
    const uint32_t t = c->current;
    auto* r = reinterpret_cast<SmoothRecord*>(list.Find(args));
    if (r && r->last + 1 != t) {
        list.Release(&r->h);
        r = nullptr;
    }
    if (r) {
        r->value = step(t, r->value);
        r->last = t;
        const double result = r->value;
        KeepCheckpoint(args, c, result, length, weight);
        if (IsLastBar(c))
            list.Release(&r->h);
        return result;
    }
    double y;
    const RunningCheckpoint* kept = CheckpointBefore(args, c);
    if (kept && kept->length == length && kept->weight == weight) {
        y = step(t, kept->value);
    } else {
        y = EvalAt(args, c, 0);
        for (uint32_t k = 1; k <= t; ++k)
            y = step(k, y);
    }
    KeepCheckpoint(args, c, y, length, weight);
    if (!IsLastBar(c)) {
        if (auto* fresh = reinterpret_cast<SmoothRecord*>(list.Take(c->passNumber, args))) {
            fresh->last = t;
            fresh->value = y;
            list.Append(&fresh->h);
        }
    }
    return y;
}

}  // namespace

double Llv(const EvalContext* c, Args a) { return Window(WindowKind::Llv, c, a); }
double Hhv(const EvalContext* c, Args a) { return Window(WindowKind::Hhv, c, a); }
double Sum(const EvalContext* c, Args a) { return Window(WindowKind::Sum, c, a); }
double Count(const EvalContext* c, Args a) { return Window(WindowKind::Count, c, a); }
double Ma(const EvalContext* c, Args a) { return Window(WindowKind::Ma, c, a); }

double AveDev(const EvalContext* c, Args a) { return Stat(StatKind::AveDev, c, a); }
double DevSq(const EvalContext* c, Args a) { return Stat(StatKind::DevSq, c, a); }
double Var(const EvalContext* c, Args a) { return Stat(StatKind::Var, c, a); }
double VarP(const EvalContext* c, Args a) { return Stat(StatKind::VarP, c, a); }

double Std(const EvalContext* c, Args a)
{
    const double v = Stat(StatKind::Var, c, a);
    return v > 0 ? std::sqrt(v) : 0;
}

double StdP(const EvalContext* c, Args a)
{
    const double v = Stat(StatKind::VarP, c, a);
    return v > 0 ? std::sqrt(v) : 0;
}

double Sma(const EvalContext* c, Args a)
{
    RunningList& list = GetRunningList(RunningListId::Sma);
    list.BeginCall(c->passNumber);
    const double nValue = Eval(Arg(a, 1), c);
    const double m = Eval(Arg(a, 2), c);
    const int64_t n = TruncSat(nValue);
    if (!(nValue > 0) || n <= 0 || !(m > 0) || m > double(n))
        return 0;
    const double dn = double(n);
    const SmoothWeights w = SmaWeights(dn, m);
    return Smooth(RunningListId::Sma, c, a, dn, m,
                  [&](uint32_t k, double y) { return SmoothStep(w, EvalAt(a, c, k), y); });
}

double Dma(const EvalContext* c, Args a)
{
    GetRunningList(RunningListId::Dma).BeginCall(c->passNumber);
    Args factor = Arg(a, 1);
    return Smooth(RunningListId::Dma, c, a, 0, 0, [&](uint32_t k, double y) {
        const double f = EvalAt(factor, c, k);
        if (!(f > 0 && f <= 1))
            return y;
        return EvalAt(a, c, k) * f + (1 - f) * y;
    });
}

double Ema(const EvalContext* c, Args a)
{
    GetRunningList(RunningListId::Ema).BeginCall(c->passNumber);
    Args length = Arg(a, 1);
    return Smooth(RunningListId::Ema, c, a, 0, 0, [&](uint32_t k, double y) {
        const SmoothWeights w = EmaWeights(double(TruncSat(EvalAt(length, c, k))));
        return SmoothStep(w, EvalAt(a, c, k), y);
    });
}

}  // namespace formula::builtins
