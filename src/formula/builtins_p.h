#pragma once

#include <cmath>
#include <cstdint>

#include "formula/bar_record.h"
#include "formula/eval_context.h"
#include "formula/vm_index_expression.h"

// Shared by the built-in function sources: argument access, bar access and
// the conversions every built-in uses.
namespace formula::builtins {

using Args = const CVmIndexFunctionParam*;

// The n-th argument (0 first), null past the last.
inline Args Arg(Args first, int n)
{
    while (first && n-- > 0)
        first = first->next;
    return first;
}

// An argument at the current bar; a missing argument is 0.
inline double Eval(Args arg, const EvalContext* c)
{
    return arg ? arg->Evaluate(*c) : 0.0;
}

// An argument with the current bar set to bar.
inline double EvalAt(Args arg, const EvalContext* c, uint32_t bar)
{
    if (!arg)
        return 0.0;
    EvalContext at = *c;
    at.current = bar;
    return arg->Evaluate(at);
}

// Neither 0 nor a NaN.
inline bool IsTrue(double v)
{
    return v != 0.0 && !std::isnan(v);
}

// Truncation towards zero that saturates at the int64 range; NaN gives 0.
inline int64_t TruncSat(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2e18)
        return INT64_MAX;
    if (v <= -9.2e18)
        return INT64_MIN;
    return int64_t(v);
}

// Add 0.5, then truncate towards zero, saturating.
inline int64_t RoundSat(double v)
{
    return TruncSat(v + 0.5);
}

// A non-negative count clamped to 32 bits (bar counts, windows).
inline uint32_t ClampCount(int64_t n)
{
    return n <= 0 ? 0u : n >= int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(n);
}

inline const BarRecord& Bar(const EvalContext* c)
{
    return c->bars[c->current];
}

inline bool HasBar(const EvalContext* c)
{
    return c->bars && c->current < c->end;
}

inline double Price(const EvalContext* c, uint32_t raw)
{
    return double(raw) / double(c->priceDivisor ? c->priceDivisor : 1);
}

inline bool IsLastBar(const EvalContext* c)
{
    return c->current + 1 == c->end;
}

// The running result this call site kept at bar current - 1 in an earlier
// calculation of the same generation, when the context lets it be continued
// (the bar lies before the first bar of this incremental calculation).
inline const RunningCheckpoint* CheckpointBefore(Args key, const EvalContext* c)
{
    const uint32_t t = c->current;
    if (!key || c->generation == 0 || t == 0 || t > c->reuseBefore)
        return nullptr;
    const RunningCheckpoint& cp = key->checkpoints[(t - 1) % CVmIndexFunctionParam::kCheckpoints];
    return cp.generation == c->generation && cp.bar == t - 1 ? &cp : nullptr;
}

// Keeps the running result at the current bar when it is one of the last bars
// of the calculation (where the next incremental calculation starts).
inline void KeepCheckpoint(Args key, const EvalContext* c, double value, double length = 0, double weight = 0)
{
    if (!key || c->generation == 0 || uint64_t(c->current) + CVmIndexFunctionParam::kCheckpoints < c->end)
        return;
    RunningCheckpoint& cp = key->checkpoints[c->current % CVmIndexFunctionParam::kCheckpoints];
    cp.generation = c->generation;
    cp.bar = c->current;
    cp.value = value;
    cp.length = length;
    cp.weight = weight;
}

// The weights of one step of the recursive averages, Y = a * X + b * Y: the
// same multiply form in the step bar by bar and in the array forms.
struct SmoothWeights {
    double a;
    double b;
};

// EMA of length n (a negative length counts as 0): a = 2 / (n + 1).
inline SmoothWeights EmaWeights(double n)
{
    const double dn = n < 0 ? 0.0 : n;
    return {2 / (dn + 1), (dn - 1) / (dn + 1)};
}

// SMA of length n and weight m: a = m / n.
inline SmoothWeights SmaWeights(double n, double m)
{
    return {m / n, (n - m) / n};
}

inline double SmoothStep(const SmoothWeights& w, double x, double y)
{
    return w.a * x + w.b * y;
}

// Reports a built-in that got no memory: through the context's flag, else a
// message box once (at bar 0).
void ReportOutOfMemory(const EvalContext* c);

}  // namespace formula::builtins

// Implementations, one per family source.
#define VEMO_BUILTIN(name) double name(const EvalContext* context, const CVmIndexFunctionParam* args)
namespace formula::builtins {
// builtins_series.cpp
VEMO_BUILTIN(Close);
VEMO_BUILTIN(Open);
VEMO_BUILTIN(High);
VEMO_BUILTIN(Low);
VEMO_BUILTIN(Settle);
VEMO_BUILTIN(Volume);
VEMO_BUILTIN(Amount);
VEMO_BUILTIN(Year);
VEMO_BUILTIN(Month);
VEMO_BUILTIN(Day);
VEMO_BUILTIN(Hour);
VEMO_BUILTIN(Minute);
VEMO_BUILTIN(Date);
VEMO_BUILTIN(Time);
VEMO_BUILTIN(Time0);
VEMO_BUILTIN(Weekday);
VEMO_BUILTIN(CurrentDate);
VEMO_BUILTIN(CurrentTime);
VEMO_BUILTIN(T0ToTime);
VEMO_BUILTIN(TimeToT0);
VEMO_BUILTIN(BarPos);
VEMO_BUILTIN(BarStatus);
VEMO_BUILTIN(IsLastBar);
VEMO_BUILTIN(BarsCount);
VEMO_BUILTIN(IsUp);
VEMO_BUILTIN(IsEqual);
VEMO_BUILTIN(IsDown);
// builtins_math.cpp
VEMO_BUILTIN(Abs);
VEMO_BUILTIN(Reverse);
VEMO_BUILTIN(Sgn);
VEMO_BUILTIN(Ceiling);
VEMO_BUILTIN(Floor);
VEMO_BUILTIN(IntPart);
VEMO_BUILTIN(FracPart);
VEMO_BUILTIN(Mod);
VEMO_BUILTIN(Max);
VEMO_BUILTIN(Min);
VEMO_BUILTIN(Sin);
VEMO_BUILTIN(Cos);
VEMO_BUILTIN(Tan);
VEMO_BUILTIN(Asin);
VEMO_BUILTIN(Acos);
VEMO_BUILTIN(Atan);
VEMO_BUILTIN(Exp);
VEMO_BUILTIN(Ln);
VEMO_BUILTIN(Log);
VEMO_BUILTIN(Sqrt);
VEMO_BUILTIN(Pow);
VEMO_BUILTIN(ColorRgb);
VEMO_BUILTIN(Not);
VEMO_BUILTIN(If);
VEMO_BUILTIN(Between);
VEMO_BUILTIN(Range);
VEMO_BUILTIN(Cross);
VEMO_BUILTIN(LongCross);
VEMO_BUILTIN(Ref);
VEMO_BUILTIN(BarsLast);
VEMO_BUILTIN(BarsSince);
// builtins_window.cpp
VEMO_BUILTIN(Llv);
VEMO_BUILTIN(Hhv);
VEMO_BUILTIN(Sum);
VEMO_BUILTIN(Count);
VEMO_BUILTIN(Ma);
VEMO_BUILTIN(AveDev);
VEMO_BUILTIN(DevSq);
VEMO_BUILTIN(Var);
VEMO_BUILTIN(VarP);
VEMO_BUILTIN(Std);
VEMO_BUILTIN(StdP);
VEMO_BUILTIN(Sma);
VEMO_BUILTIN(Dma);
VEMO_BUILTIN(Ema);
// builtins_path.cpp
VEMO_BUILTIN(Sar);
VEMO_BUILTIN(SarVemo);
VEMO_BUILTIN(Zig);
VEMO_BUILTIN(BackSet);
VEMO_BUILTIN(Filter);
}  // namespace formula::builtins
#undef VEMO_BUILTIN
