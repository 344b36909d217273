// Arithmetic, mathematics, colour, logic and references to other bars. None
// keeps results between calls; which arguments are evaluated, and in which
// order, is part of each function's behaviour.

#include "formula/builtins_p.h"

#include <cmath>

namespace formula::builtins {

// Eval reads a missing argument as 0, so the functions here that take one argument then give their
// value at 0: 0 for Abs, 1 for Cos and Exp.
double Abs(const EvalContext* c, Args a) { return std::fabs(Eval(a, c)); }
// Subtracting from 0 turns an input of 0 into +0, where a unary minus would give -0.
double Reverse(const EvalContext* c, Args a) { return 0.0 - Eval(a, c); }

double Sgn(const EvalContext* c, Args a)
{
    const double x = Eval(a, c);
    // A NaN fails both comparisons and gives 0.
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}

double Ceiling(const EvalContext* c, Args a) { return std::ceil(Eval(a, c)); }
double Floor(const EvalContext* c, Args a) { return std::floor(Eval(a, c)); }

double IntPart(const EvalContext* c, Args a)
{
    const double x = Eval(a, c);
    // Rounds towards zero, 2.7 to 2 and -2.7 to -2, and stays in double, so large values are not
    // cut to an integer range.
    return x >= 0 ? std::floor(x) : std::ceil(x);
}

double FracPart(const EvalContext* c, Args a)
{
    const double x = Eval(a, c);
    // The fraction keeps the sign of x: -2.75 gives -0.75.
    return x >= 0 ? x - std::floor(x) : x - std::ceil(x);
}

double Mod(const EvalContext* c, Args a)
{
    // The divisor is evaluated first; when it is 0 or NaN the dividend is not evaluated at all.
    const double b = Eval(Arg(a, 1), c);
    if (!IsTrue(b))
        return 0;
    // The result takes the sign of the dividend: -7 and 3 give -1.
    return std::fmod(Eval(a, c), b);
}

double Max(const EvalContext* c, Args a)
{
    // A NaN in the first argument stays to the end, since no comparison with it is true; a NaN in
    // a later argument is passed over. MaxColumn keeps the same rule.
    double result = Eval(a, c);
    for (Args p = a ? a->next : nullptr; p; p = p->next) {
        const double v = Eval(p, c);
        if (v > result)
            result = v;
    }
    return result;
}

double Min(const EvalContext* c, Args a)
{
    double result = Eval(a, c);
    for (Args p = a ? a->next : nullptr; p; p = p->next) {
        const double v = Eval(p, c);
        if (v < result)
            result = v;
    }
    return result;
}

double Sin(const EvalContext* c, Args a) { return std::sin(Eval(a, c)); }
double Cos(const EvalContext* c, Args a) { return std::cos(Eval(a, c)); }
double Tan(const EvalContext* c, Args a) { return std::tan(Eval(a, c)); }
double Asin(const EvalContext* c, Args a) { return std::asin(Eval(a, c)); }
double Acos(const EvalContext* c, Args a) { return std::acos(Eval(a, c)); }
double Atan(const EvalContext* c, Args a) { return std::atan(Eval(a, c)); }
double Exp(const EvalContext* c, Args a) { return std::exp(Eval(a, c)); }
double Ln(const EvalContext* c, Args a) { return std::log(Eval(a, c)); }
double Log(const EvalContext* c, Args a) { return std::log10(Eval(a, c)); }

double Sqrt(const EvalContext* c, Args a)
{
    // Negative values and NaN give 0 instead of a NaN.
    const double x = Eval(a, c);
    return x > 0 ? std::sqrt(x) : 0;
}

double Pow(const EvalContext* c, Args a)
{
    const double base = Eval(a, c);
    const double exponent = Eval(Arg(a, 1), c);
    // std::pow would give an infinity here.
    if (base == 0 && exponent < 0)
        return 0;
    return std::pow(base, exponent);
}

// Each component rounded (add 0.5, truncate), its low 8 bits kept:
// red + green * 256 + blue * 65536, the 0x00BBGGRR colour value.
double ColorRgb(const EvalContext* c, Args a)
{
    // The mask wraps and does not clamp: 300 gives 44.
    const uint32_t r = uint32_t(uint64_t(RoundSat(Eval(a, c)))) & 0xFF;
    const uint32_t g = uint32_t(uint64_t(RoundSat(Eval(Arg(a, 1), c)))) & 0xFF;
    const uint32_t b = uint32_t(uint64_t(RoundSat(Eval(Arg(a, 2), c)))) & 0xFF;
    return double(r + g * 256 + b * 65536);
}

double Not(const EvalContext* c, Args a) { return IsTrue(Eval(a, c)) ? 0 : 1; }

double If(const EvalContext* c, Args a)
{
    // Only the chosen branch is evaluated; a NaN condition takes the third argument.
    return IsTrue(Eval(a, c)) ? Eval(Arg(a, 1), c) : Eval(Arg(a, 2), c);
}

double Between(const EvalContext* c, Args a)
{
    const double x = Eval(a, c);
    const double lo = Eval(Arg(a, 1), c);
    const double hi = Eval(Arg(a, 2), c);
    // The bounds may come in either order: 5 lies between 10 and 1.
    return ((lo <= x && x <= hi) || (hi <= x && x <= lo)) ? 1 : 0;
}

double Range(const EvalContext* c, Args a)
{
    const double x = Eval(a, c);
    const double lo = Eval(Arg(a, 1), c);
    // A lower bound above x ends the test before the upper bound is evaluated. Unlike Between, the
    // order of the bounds matters: 5 with bounds 10 and 1 gives 0.
    if (lo > x)
        return 0;
    return x <= Eval(Arg(a, 2), c) ? 1 : 0;
}

// A below B at the previous bar and at or above it now.
double Cross(const EvalContext* c, Args a)
{
    const uint32_t t = c->current;
    if (t == 0)
        return 0;
    Args b = Arg(a, 1);
    const double a0 = EvalAt(a, c, t - 1);
    const double b0 = EvalAt(b, c, t - 1);
    // Negated so that a NaN on either side gives 0; the current bar is evaluated only after this
    // test passes.
    if (!(a0 < b0))
        return 0;
    return Eval(a, c) >= Eval(b, c) ? 1 : 0;
}

// A below B at each of the n bars before t, and at or above it at t.
double LongCross(const EvalContext* c, Args a)
{
    const int64_t n = TruncSat(Eval(Arg(a, 2), c));
    const uint32_t t = c->current;
    // With t at least n, the start t - n below cannot wrap under 0. For n = 3 at t = 5 the loop
    // checks bars 2, 3 and 4.
    if (n <= 0 || t < n)
        return 0;
    Args b = Arg(a, 1);
    for (uint32_t k = t - uint32_t(n); k < t; ++k) {
        if (EvalAt(a, c, k) >= EvalAt(b, c, k))
            return 0;
    }
    return Eval(a, c) >= Eval(b, c) ? 1 : 0;
}

double Ref(const EvalContext* c, Args a)
{
    const double n = Eval(Arg(a, 1), c);
    if (!(n >= 0))
        return 0;
    const int64_t back = TruncSat(n);
    const uint32_t t = c->current;
    // At t = 5 an N of 2 reads bar 3; an N of 5 or more reads bar 0, so the index never falls
    // before the series.
    return EvalAt(a, c, back >= int64_t(t) ? 0 : t - uint32_t(back));
}

double BarsLast(const EvalContext* c, Args a)
{
    const uint32_t t = c->current;
    // The current bar is not tested. At t = 10 with the condition last true at bar 7 the result is
    // 3; if it was never true the result is t, the same as for bar 0.
    for (uint32_t k = t; k-- > 0;) {
        if (IsTrue(EvalAt(a, c, k)))
            return double(t - k);
    }
    return double(t);
}

double BarsSince(const EvalContext* c, Args a)
{
    const uint32_t t = c->current;
    // Searches from the oldest bar: first true at bar 2, t = 10 gives 8. A condition first true at
    // t itself gives 0.
    for (uint32_t k = 0; k < t; ++k) {
        if (IsTrue(EvalAt(a, c, k)))
            return double(t - k);
    }
    return 0;
}

}  // namespace formula::builtins
