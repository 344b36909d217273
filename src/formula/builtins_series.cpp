// Price, volume, time and bar-position functions. Without a bar (an empty
// series) every bar field reads as 0.

#include "formula/builtins_p.h"

#include "core/packed_time.h"
#include "platform/system_time.h"

namespace formula::builtins {

namespace {

// Zero-filled and of static lifetime, so BarOrEmpty can hand out a reference to it.
const BarRecord kNoBar = {};

const BarRecord& BarOrEmpty(const EvalContext* c)
{
    return HasBar(c) ? Bar(c) : kNoBar;
}

uint32_t TimeOf(const EvalContext* c)
{
    return BarOrEmpty(c).time;
}

}  // namespace

double Close(const EvalContext* c, Args) { return Price(c, BarOrEmpty(c).close); }
double Open(const EvalContext* c, Args) { return Price(c, BarOrEmpty(c).open); }
double High(const EvalContext* c, Args) { return Price(c, BarOrEmpty(c).high); }
double Low(const EvalContext* c, Args) { return Price(c, BarOrEmpty(c).low); }
double Settle(const EvalContext* c, Args) { return Price(c, BarOrEmpty(c).settle); }
// Volume and amount are returned as stored; only the price fields go through Price.
double Volume(const EvalContext* c, Args) { return BarOrEmpty(c).volume; }
double Amount(const EvalContext* c, Args) { return BarOrEmpty(c).amount; }

double Year(const EvalContext* c, Args) { return PackedYear(TimeOf(c)); }
double Month(const EvalContext* c, Args) { return PackedMonth(TimeOf(c)); }
double Day(const EvalContext* c, Args) { return PackedDay(TimeOf(c)); }
double Hour(const EvalContext* c, Args) { return PackedHour(TimeOf(c)); }
double Minute(const EvalContext* c, Args) { return PackedMinute(TimeOf(c)); }

// Encodes the date as (year - 1900) * 10000 + month * 100 + day: 15 March 2024 gives 1240315. The
// year becomes a double before the subtraction, so one below 1900 gives a negative result instead
// of wrapping.
double Date(const EvalContext* c, Args)
{
    const uint32_t t = TimeOf(c);
    return (double(PackedYear(t)) - 1900.0) * 10000.0 + PackedMonth(t) * 100.0 + PackedDay(t);
}

// 14:35 gives 143500; the seconds digits are always 0, unlike in CurrentTime.
double Time(const EvalContext* c, Args)
{
    const uint32_t t = TimeOf(c);
    return PackedHour(t) * 10000.0 + PackedMinute(t) * 100.0;
}

// Seconds since midnight: 14:35 gives 14 * 3600 + 35 * 60 = 52500.
double Time0(const EvalContext* c, Args)
{
    const uint32_t t = TimeOf(c);
    return PackedHour(t) * 3600.0 + PackedMinute(t) * 60.0;
}

double Weekday(const EvalContext* c, Args)
{
    return DayOfWeek(TimeOf(c));
}

// Reads the local clock, not the bar, in the same encoding as Date.
double CurrentDate(const EvalContext*, Args)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return (double(now.wYear) - 1900.0) * 10000.0 + now.wMonth * 100.0 + now.wDay;
}

double CurrentTime(const EvalContext*, Args)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wHour * 10000.0 + now.wMinute * 100.0 + now.wSecond;
}

// Seconds outside +-1e15 are clamped so that the products stay exact.
namespace {
int64_t WholeSeconds(double v)
{
    const int64_t s = TruncSat(v);
    // T0ToTime turns 1e15 into about 2.8e15, still below 2^53, so the conversion to double loses
    // nothing.
    constexpr int64_t kLimit = 1000000000000000;
    return s > kLimit ? kLimit : s < -kLimit ? -kLimit : s;
}
}  // namespace

// 52507 gives 143507. Hours do not wrap at 24: 90000 gives 250000.
double T0ToTime(const EvalContext* c, Args args)
{
    const int64_t s = WholeSeconds(Eval(args, c));
    return double(s / 3600 * 10000 + (s % 3600) / 60 * 100 + s % 60);
}

// Inverse of T0ToTime: 143507 gives 52507. Minute and second digits are not range-checked, so 9975
// counts as 99 minutes and 75 seconds, 6015.
double TimeToT0(const EvalContext* c, Args args)
{
    const int64_t s = WholeSeconds(Eval(args, c));
    return double(s / 10000 * 3600 + (s % 10000) / 100 * 60 + s % 100);
}

// Counts from 1. The addition is done in double, so it cannot wrap.
double BarPos(const EvalContext* c, Args) { return double(c->current) + 1.0; }

double BarStatus(const EvalContext* c, Args)
{
    // Tested first, so the bar of a one-bar series reports 1, not 2.
    if (c->current == 0)
        return 1;
    return IsLastBar(c) ? 2 : 0;
}

// The single argument selects the other overload, so this does not call itself.
double IsLastBar(const EvalContext* c, Args) { return builtins::IsLastBar(c) ? 1 : 0; }
double BarsCount(const EvalContext* c, Args) { return c->end; }

double IsUp(const EvalContext* c, Args)
{
    const BarRecord& b = BarOrEmpty(c);
    return b.close > b.open ? 1 : 0;
}

// The stored fields are compared directly. Without a bar both are 0, so this returns 1 while IsUp
// and IsDown return 0.
double IsEqual(const EvalContext* c, Args)
{
    const BarRecord& b = BarOrEmpty(c);
    return b.close == b.open ? 1 : 0;
}

double IsDown(const EvalContext* c, Args)
{
    const BarRecord& b = BarOrEmpty(c);
    return b.close < b.open ? 1 : 0;
}

}  // namespace formula::builtins
