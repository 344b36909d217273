// Stop-and-reverse, zigzag and the signal functions: whole-series functions
// that follow a path through the bars.

#include "formula/builtins_p.h"

#include <algorithm>
#include <cstring>

#include "core/mem_alloc.h"
#include "formula/running_records.h"
#include "platform/message_box.h"

namespace formula::builtins {

void ReportOutOfMemory(const EvalContext* c)
{
    if (c->outOfMemory) {
        *c->outOfMemory = true;
        return;
    }
    // A failed allocation leaves no record behind, so later bars try again and fail again; testing
    // for bar 0 keeps a walk from showing a box at each of them.
    if (c->current == 0)
        MessageBox(0, "内存不足，无法计算指标。  ", "错误", MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

namespace {

// Highest high / lowest low of bars from .. to (real prices).
double HighestHigh(const EvalContext* c, uint32_t from, uint32_t to)
{
    // Compares the raw integer prices and divides once at the end. The bar at from is read
    // unconditionally, so from must be a valid bar.
    uint32_t best = c->bars[from].high;
    for (uint32_t k = from + 1; k <= to; ++k)
        best = std::max(best, c->bars[k].high);
    return Price(c, best);
}

double LowestLow(const EvalContext* c, uint32_t from, uint32_t to)
{
    uint32_t best = c->bars[from].low;
    for (uint32_t k = from + 1; k <= to; ++k)
        best = std::min(best, c->bars[k].low);
    return Price(c, best);
}

// S and M of the stop functions, each evaluated at t when first needed.
struct SarSteps {
    const EvalContext* c;
    Args step;
    Args limit;
    // Flags mark what has been read, because 0 is itself a possible step or limit.
    bool haveStep = false;
    bool haveLimit = false;
    double s = 0;
    double m = 0;

    double Step()
    {
        if (!haveStep) {
            // The argument is a percentage: 2 becomes a factor of 0.02. The limit is scaled the
            // same way.
            s = Eval(step, c) * 0.01;
            haveStep = true;
        }
        return s;
    }
    double Limit()
    {
        if (!haveLimit) {
            m = Eval(limit, c) * 0.01;
            haveLimit = true;
        }
        return m;
    }
    double Initial() { return std::min(Step(), Limit()); }
    // The factor grows by one step up to the limit: with step 0.02 and limit 0.2, 0.19 becomes
    // 0.2.
    double Accelerate(double af) { return std::min(af + Step(), Limit()); }
};

// Bars c to p are the window before t, which leaves out t itself except at t = 0, where all three
// are 0.
struct SarWindow {
    uint32_t t;
    uint32_t c;  // start of the look-back window
    uint32_t p;  // the bar before t (0 at t = 0)
};

// n truncated from N at t; false when the function is 0 at this bar.
bool SarSetup(const EvalContext* c, Args args, SarWindow& w)
{
    const double nValue = Eval(args, c);
    const int64_t n = TruncSat(nValue);
    if (!(nValue > 0) || n <= 0)
        return false;
    w.t = c->current;
    // For n = 4 at t = 10 the window is bars 6 to 9. With fewer than n bars before t it starts at
    // bar 0.
    w.c = n < int64_t(w.t) ? w.t - uint32_t(n) : 0;
    w.p = w.t == 0 ? 0 : w.t - 1;
    return true;
}

// Bars min(c + 1, t) .. t.
uint32_t ExtremeFrom(const SarWindow& w)
{
    // Drops the oldest bar of the window and takes in t: for n = 4 at t = 10, bars 7 to 10. The
    // minimum keeps the start from passing t when t = 0.
    return std::min(w.c + 1, w.t);
}

// Starts a rising run with the stop at the lowest low before t. State 2 means rising and -2
// falling; 1 and -1 mean that the next bar turns to rising or falling. A low already under the
// stop gives -1 and leaves factor and extreme alone, since they are set again on entering 2 or -2,
// the states that read them.
void SarTurnRising(const EvalContext* c, const SarWindow& w, SarSteps& steps, SarRecord& s)
{
    s.stop = LowestLow(c, w.c, w.p);
    if (Price(c, c->bars[w.t].low) >= s.stop) {
        s.state = 2;
        s.factor = steps.Initial();
        s.extreme = HighestHigh(c, ExtremeFrom(w), w.t);
    } else {
        s.state = -1;
    }
}

void SarTurnFalling(const EvalContext* c, const SarWindow& w, SarSteps& steps, SarRecord& s)
{
    s.stop = HighestHigh(c, w.c, w.p);
    // Strict, unlike the rising test: a high equal to the stop keeps the falling run, just as a
    // low equal to the stop keeps the rising one.
    if (Price(c, c->bars[w.t].high) > s.stop) {
        s.state = 1;
    } else {
        s.state = -2;
        s.factor = steps.Initial();
        s.extreme = LowestLow(c, ExtremeFrom(w), w.t);
    }
}

void SarFresh(const EvalContext* c, const SarWindow& w, SarSteps& steps, SarRecord& s)
{
    // Without a previous state the window decides: a last close below the first open starts
    // falling, anything else rising. Both prices are raw, so no divisor is needed.
    if (c->bars[w.p].close < c->bars[w.c].open)
        SarTurnFalling(c, w, steps, s);
    else
        SarTurnRising(c, w, steps, s);
}

// One step of the classic stop from the previous bar's state.
bool SarStep(const EvalContext* c, const SarWindow& w, SarSteps& steps, SarRecord& s)
{
    const double high = Price(c, c->bars[w.t].high);
    const double low = Price(c, c->bars[w.t].low);
    switch (s.state) {
    case 1:
        SarTurnRising(c, w, steps, s);
        return true;
    case -1:
        SarTurnFalling(c, w, steps, s);
        return true;
    case 2: {
        // The stop moves towards the extreme by the factor, both as the previous bar left them:
        // stop 10, extreme 12 and factor 0.02 give 10.04.
        const double stop = s.stop + (s.extreme - s.stop) * s.factor;
        if (stop <= low) {
            // Must come before the extreme is replaced, since only a high above the old extreme
            // speeds up the stop.
            if (high > s.extreme)
                s.factor = steps.Accelerate(s.factor);
            // Taken afresh from the recent bars, so the extreme can also fall when an old high
            // leaves the window.
            s.extreme = HighestHigh(c, ExtremeFrom(w), w.t);
        } else {
            // The stop that was crossed is still stored as this bar's result; the next bar sets
            // the one for the other side.
            s.state = -1;
        }
        s.stop = stop;
        return true;
    }
    case -2: {
        const double stop = s.stop + (s.extreme - s.stop) * s.factor;
        if (high > stop) {
            s.state = 1;
        } else {
            if (low < s.extreme)
                s.factor = steps.Accelerate(s.factor);
            s.extreme = LowestLow(c, ExtremeFrom(w), w.t);
        }
        s.stop = stop;
        return true;
    }
    default:
        // Tells StopAndReverse that there is no state to continue from, so it starts the record
        // anew.
        return false;
    }
}

void VemoRising(const EvalContext* c, const SarWindow& w, SarSteps& steps, SarRecord& s, double hh, double ll)
{
    // The stop starts inside the range rather than at its edge: with ll = 10, hh = 20 and a factor
    // of 0.02 it is 10.2. The falling form starts at 19.8. Here the close, not the low or high,
    // decides whether the run holds.
    s.stop = ll + steps.Initial() * (hh - ll);
    s.state = Price(c, c->bars[w.t].close) >= s.stop ? 2 : -1;
    s.factor = steps.Initial();
}

void VemoFalling(const EvalContext* c, const SarWindow& w, SarSteps& steps, SarRecord& s, double hh, double ll)
{
    s.stop = hh + steps.Initial() * (ll - hh);
    s.state = Price(c, c->bars[w.t].close) > s.stop ? 1 : -2;
    s.factor = steps.Initial();
}

bool VemoStep(const EvalContext* c, const SarWindow& w, SarSteps& steps, SarRecord& s, double hh, double ll)
{
    const BarRecord* b = c->bars;
    const double close = Price(c, b[w.t].close);
    switch (s.state) {
    case 1:
        VemoRising(c, w, steps, s, hh, ll);
        return true;
    case -1:
        VemoFalling(c, w, steps, s, hh, ll);
        return true;
    case 2:
        // Compares with the previous bar's high, not with a kept extreme. The factor grows before
        // the stop moves, so it already counts at this bar, whereas SarStep moves the stop with
        // the old factor first.
        if (w.t == 0 || b[w.t].high > b[w.t - 1].high)
            s.factor = steps.Accelerate(s.factor);
        // The target is the highest high of the window before t, passed in for each bar, so the
        // extreme field is not used here.
        s.stop = s.stop + s.factor * (hh - s.stop);
        s.state = close >= s.stop ? 2 : -1;
        return true;
    case -2:
        if (w.t == 0 || b[w.t].low < b[w.t - 1].low)
            s.factor = steps.Accelerate(s.factor);
        s.stop = s.stop + s.factor * (ll - s.stop);
        s.state = close > s.stop ? 1 : -2;
        return true;
    default:
        return false;
    }
}

template <class Fresh, class Step>
double StopAndReverse(RunningListId id, const EvalContext* c, Args args, Fresh fresh, Step step)
{
    RunningList& list = GetRunningList(id);
    list.BeginCall(c->passNumber);
    SarWindow w{};
    // A bar whose N is not positive gives 0 and does not advance the record, so the next bar with
    // a valid N sees a gap and starts afresh.
    if (!HasBar(c) || !SarSetup(c, args, w))
        return 0;
    SarSteps steps{c, Arg(args, 1), Arg(args, 2)};
    auto* r = reinterpret_cast<SarRecord*>(list.Find(args));
    // A record continues only from the bar directly before t: one that ended at bar 7 serves t =
    // 8. A jump, or a second call at the same bar, discards it.
    if (r && r->last + 1 != w.t) {
        list.Release(&r->h);
        r = nullptr;
    }
    if (r) {
        if (!step(w, steps, *r))
            fresh(w, steps, *r);
        r->last = w.t;
        // Copied out first, because the record must not be read after its release.
        const double result = r->stop;
        if (IsLastBar(c))
            list.Release(&r->h);
        return result;
    }
    SarRecord s{};
    fresh(w, steps, s);
    // The last bar has no successor, so nothing is kept. If no record can be had at another bar,
    // this result still stands and the next bar starts afresh.
    if (!IsLastBar(c)) {
        if (auto* kept = reinterpret_cast<SarRecord*>(list.Take(c->passNumber, args))) {
            // The assignment of the whole struct would overwrite the list's own header in the
            // record, so the header is saved and put back before Append.
            const RunningRecord h = kept->h;
            *kept = s;
            kept->h = h;
            kept->last = w.t;
            list.Append(&kept->h);
        }
    }
    return s.stop;
}

}  // namespace

double Sar(const EvalContext* c, Args args)
{
    return StopAndReverse(
        RunningListId::Sar, c, args,
        [c](const SarWindow& w, SarSteps& steps, SarRecord& s) { SarFresh(c, w, steps, s); },
        [c](const SarWindow& w, SarSteps& steps, SarRecord& s) { return SarStep(c, w, steps, s); });
}

double SarVemo(const EvalContext* c, Args args)
{
    auto range = [c](const SarWindow& w, double& hh, double& ll) {
        // Bar t is left out, so its close is judged against earlier bars only.
        hh = HighestHigh(c, w.c, w.p);
        ll = LowestLow(c, w.c, w.p);
    };
    return StopAndReverse(
        RunningListId::SarVemo, c, args,
        [c, range](const SarWindow& w, SarSteps& steps, SarRecord& s) {
            double hh, ll;
            range(w, hh, ll);
            if (c->bars[w.c].open > c->bars[w.p].close)
                VemoFalling(c, w, steps, s, hh, ll);
            else
                VemoRising(c, w, steps, s, hh, ll);
        },
        [c, range](const SarWindow& w, SarSteps& steps, SarRecord& s) {
            double hh, ll;
            range(w, hh, ll);
            return VemoStep(c, w, steps, s, hh, ll);
        });
}

// Zigzag.

namespace {

struct ZigScan {
    const BarRecord* bars;
    uint32_t kind;  // 0 open, 1 high, 2 low, 3 close, 4 high as a peak / low as a trough

    uint32_t Plain(uint32_t i) const
    {
        switch (kind) {
        case 0: return bars[i].open;
        case 1: return bars[i].high;
        case 2: return bars[i].low;
        // Kind 3, and also kind 4 where no direction is known yet, as in a series of fewer than
        // three bars.
        default: return bars[i].close;
        }
    }
    uint32_t Peak(uint32_t i) const { return kind == 4 ? bars[i].high : Plain(i); }
    uint32_t Trough(uint32_t i) const { return kind == 4 ? bars[i].low : Plain(i); }
};

// (a - b) / e >= threshold; a reference extreme of 0 reverses on any move
// away from it, and never on none.
bool Reverses(double a, double b, double e, double threshold)
{
    // Handled apart because the ratio below would divide by 0.
    if (e == 0)
        return a - b > 0;
    return (a - b) / e >= threshold;
}

// Runs the zigzag over all bars; writes the points when out is not null.
// Returns the number of points.
uint32_t ScanZig(const ZigScan& z, uint32_t end, double threshold, ZigPoint* out)
{
    // Counted the same way with or without out, so that a first run can size the array a second
    // run fills.
    uint32_t count = 0;
    auto append = [&](uint32_t bar, uint32_t price) {
        if (out)
            out[count] = {bar, price};
        ++count;
    };
    auto setLast = [&](uint32_t bar, uint32_t price) {
        // Needs a point to replace; two are appended before the loop that calls this.
        if (out)
            out[count - 1] = {bar, price};
    };
    // One or two bars are all points, and the threshold is not used.
    if (end < 3) {
        for (uint32_t i = 0; i < end; ++i)
            append(i, z.Plain(i));
        return count;
    }
    const BarRecord* b = z.bars;
    if (z.kind == 4) {
        // The first two closes set the direction, so that a falling start joins a high to a low
        // and a rising one a low to a high.
        if (b[1].close < b[0].close) {
            append(0, b[0].high);
            append(1, b[1].low);
        } else {
            append(0, b[0].low);
            append(1, b[1].high);
        }
    } else {
        append(0, z.Plain(0));
        append(1, z.Plain(1));
    }
    // p and q are the bars of the last two turning points; q is the extreme that can still move.
    // The loop adds at most one point per bar, so there are never more points than bars.
    uint32_t p = 0;
    uint32_t q = 1;
    for (uint32_t i = 2; i < end; ++i) {
        // The direction comes from the closes at p and q, whichever price the points themselves
        // use.
        const bool rising = b[p].close <= b[q].close;
        const bool last = i + 1 == end;
        if (rising) {
            const double e = z.Peak(q);
            // The fall is measured against the peak: from 1000 to 940 is 0.06, which reaches a
            // threshold of 0.05 and makes bar i the new trough.
            if (Reverses(e, z.Trough(i), e, threshold)) {
                append(i, z.Trough(i));
                p = q;
                q = i;
            } else if (z.Peak(i) >= e) {
                // A peak as high or higher moves the last point forward instead of adding one, so
                // of equal peaks the latest counts.
                setLast(i, z.Peak(i));
                if (!last)
                    q = i;
            } else if (last) {
                // Ends the line at the last bar even without a reversal; this point is provisional
                // and can change when bars are added.
                append(i, z.Trough(i));
            }
        } else {
            const double e = z.Trough(q);
            // The rise is measured against the trough, not the peak: 1000 to 1050 is 0.05.
            if (Reverses(z.Peak(i), e, e, threshold)) {
                append(i, z.Peak(i));
                p = q;
                q = i;
            } else if (z.Trough(i) <= e) {
                setLast(i, z.Trough(i));
                if (!last)
                    q = i;
            } else if (last) {
                append(i, z.Peak(i));
            }
        }
    }
    return count;
}

// Gives the height of the line at bar t. The points must be in ascending bar order, as ScanZig
// writes them, for the binary search to work.
double ZigValue(const ZigRecord* r, uint32_t t, uint32_t divisor)
{
    const ZigPoint* pts = r->points;
    const uint32_t n = r->count;
    double price = 0;
    if (n == 0) {
        price = 0;
    } else if (t <= pts[0].bar) {
        price = pts[0].price;
    } else if (t >= pts[n - 1].bar) {
        price = pts[n - 1].price;
    } else {
        // First point after t; the one before it is at or before t.
        const ZigPoint* after =
            std::upper_bound(pts, pts + n, t, [](uint32_t bar, const ZigPoint& pt) { return bar < pt.bar; });
        // The tests above put t strictly between the first and last points, so both neighbours
        // exist.
        const ZigPoint* before = after - 1;
        if (before->bar == t) {
            price = before->price;
        } else {
            // Between points (4, 1000) and (9, 1100), bar 6 gives 1000 + 2 * 100 / 5 = 1040. The
            // prices become doubles before the subtraction, since an unsigned difference would
            // wrap on a falling leg.
            price = double(before->price) + double(t - before->bar) *
                                                (double(after->price) - double(before->price)) /
                                                double(after->bar - before->bar);
        }
    }
    return price / double(divisor ? divisor : 1);
}

void ReleaseAtLast(RunningList& list, RunningRecord* r, const EvalContext* c)
{
    // Callers read their result first, as the record is gone afterwards.
    if (IsLastBar(c))
        list.Release(r);
}

}  // namespace

double Zig(const EvalContext* c, Args args)
{
    RunningList& list = GetRunningList(RunningListId::Zig);
    list.BeginCall(c->passNumber);
    auto* r = reinterpret_cast<ZigRecord*>(list.Find(args));
    // The first call scans the whole series with the arguments as they are at its bar; later calls
    // only look up the points. A value can therefore depend on bars after the current one.
    if (!r) {
        if (c->end == 0 || !c->bars)
            return 0;
        int64_t kind = RoundSat(Eval(args, c));
        // A kind out of range falls back to the close.
        if (kind < 0 || kind > 4)
            kind = 3;
        double threshold = 0;
        if (c->end >= 3)
            threshold = Eval(Arg(args, 1), c) * 0.01;
        const ZigScan z{c->bars, uint32_t(kind)};
        const uint32_t count = ScanZig(z, c->end, threshold, nullptr);
        r = reinterpret_cast<ZigRecord*>(list.Take(c->passNumber, args));
        ZigPoint* points = r ? static_cast<ZigPoint*>(core::MemAllocArray(count, sizeof(ZigPoint))) : nullptr;
        // There is at least one bar and so at least one point, hence null here means failure, not
        // an empty result. A record already taken is given back.
        if (!points) {
            if (r)
                list.Release(&r->h);
            ReportOutOfMemory(c);
            return 0;
        }
        ScanZig(z, c->end, threshold, points);
        r->count = count;
        r->points = points;
        // Appended only once its count and points are set.
        list.Append(&r->h);
    }
    const double result = ZigValue(r, c->current, c->priceDivisor);
    ReleaseAtLast(list, &r->h, c);
    return result;
}

// Signal functions: a bit per bar, made at the first call of the pass.

namespace {

SignalRecord* NewSignal(RunningList& list, const EvalContext* c, Args args)
{
    auto* r = reinterpret_cast<SignalRecord*>(list.Take(c->passNumber, args));
    // One bit per bar, rounded up to whole bytes: 10 bars take 2. The sum is formed in 64 bits so
    // that it cannot wrap.
    uint8_t* bits = r ? static_cast<uint8_t*>(MemAlloc(int32_t((uint64_t(c->end) + 7) / 8))) : nullptr;
    if (!bits) {
        if (r)
            list.Release(&r->h);
        ReportOutOfMemory(c);
        return nullptr;
    }
    r->barCount = c->end;
    r->bits = bits;
    list.Append(&r->h);
    return r;
}

void SetBit(uint8_t* bits, uint32_t k)
{
    // Bar 10 is bit 2 of byte 1.
    bits[k / 8] |= uint8_t(1u << (k % 8));
}

double SignalAt(RunningList& list, SignalRecord* r, const EvalContext* c)
{
    const uint32_t t = c->current;
    // The count is tested first, so a bar beyond the buffer gives 0 without a read.
    const double result = t < r->barCount && (r->bits[t / 8] >> (t % 8) & 1) ? 1 : 0;
    ReleaseAtLast(list, &r->h, c);
    return result;
}

// The signal of the call at the current bar: its bits are set by mark(bits) when the call's
// record is made; 0 when there are no bars or no memory for them.
template <class Mark>
double Signal(RunningListId id, const EvalContext* c, Args args, Mark mark)
{
    RunningList& list = GetRunningList(id);
    list.BeginCall(c->passNumber);
    auto* r = reinterpret_cast<SignalRecord*>(list.Find(args));
    if (!r) {
        // The upper bound keeps the bar count plus 7 within the int32 range.
        if (c->end == 0 || c->end > uint32_t(INT32_MAX) - 7)
            return 0;
        r = NewSignal(list, c, args);
        if (!r)
            return 0;
        // Runs once per record and fills in the bits of the whole series; later calls only read
        // them.
        mark(r->bits);
    }
    return SignalAt(list, r, c);
}

}  // namespace

double BackSet(const EvalContext* c, Args args)
{
    return Signal(RunningListId::BackSet, c, args, [&](uint8_t* bits) {
        for (uint32_t k = 0; k < c->end; ++k) {
            if (!IsTrue(EvalAt(args, c, k)))
                continue;
            // The condition is tested at bar k, but the span is read at the bar of the call that
            // makes the record.
            const int64_t span = RoundSat(Eval(Arg(args, 1), c));
            // The span counts k itself: k = 9 with a span of 3 marks bars 7 to 9. One longer than
            // the bars available starts at bar 0, and one of 0 or less marks nothing.
            const uint32_t lowest = span <= 0 ? k + 1 : span > int64_t(k) ? 0 : k + 1 - uint32_t(span);
            for (uint32_t j = lowest; j <= k && span > 0; ++j)
                SetBit(bits, j);
        }
    });
}

// A rounded N below 1 skips no bar.
double Filter(const EvalContext* c, Args args)
{
    return Signal(RunningListId::Filter, c, args, [&](uint8_t* bits) {
        // 64 bits wide, so that adding a skip near the 32-bit limit cannot wrap and restart the
        // loop.
        uint64_t k = 0;
        while (k < c->end) {
            if (IsTrue(EvalAt(args, c, uint32_t(k)))) {
                SetBit(bits, uint32_t(k));
                const int64_t skip = RoundSat(Eval(Arg(args, 1), c));
                // A signal at bar 5 with a skip of 3 makes bar 9 the next one tested. Limiting the
                // skip to the bar count still ends the loop and keeps the sum small.
                if (skip > 0)
                    k += uint64_t(std::min<int64_t>(skip, c->end));
            }
            ++k;
        }
    });
}

}  // namespace formula::builtins
