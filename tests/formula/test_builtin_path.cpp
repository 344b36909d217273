/*
 * Tests the functions whose value at a bar depends on a path through other bars: stops that carry
 * a trend forward, and zigzag, back-set and filter results that come from a scan of the series.
 * Stops are compared with a plain loop over random bars, the others with short series worked out
 * by hand. Most tests end by checking that no built-in records remain in use, which relies on the
 * expressions having been destroyed by then. The last test makes allocation fail and expects a
 * zero and a raised flag.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/mem_alloc.h"
#include "test_builtin_fixture.h"

namespace {

using namespace builtin_test;

// The fixed seed makes a failure repeatable. The close moves by -100 to 100 and is held at 500 or
// more; open lies within 30 of it and low at most 39 below both, so low stays at 431 or above and
// the unsigned subtraction cannot wrap.
Series RandomWalk(uint32_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    Series s;
    s.divisor = 100;
    int64_t price = 10000;
    for (uint32_t i = 0; i < count; ++i) {
        price = std::max<int64_t>(500, price + int64_t(rng() % 201) - 100);
        const uint32_t open = uint32_t(price + int64_t(rng() % 61) - 30);
        const uint32_t close = uint32_t(price);
        s.bars.push_back(MakeBar(close, open, std::max(open, close) + uint32_t(rng() % 40),
                                 std::min(open, close) - uint32_t(rng() % 40)));
    }
    return s;
}

// The classic stop written out as one loop over all bars.
std::vector<double> NaiveSar(const Series& s, uint32_t n, double step, double limit)
{
    const auto& b = s.bars;
    const double d = s.divisor;
    auto hh = [&](uint32_t f, uint32_t t) { uint32_t m = 0; for (uint32_t k = f; k <= t; ++k) m = std::max(m, b[k].high); return m / d; };
    auto ll = [&](uint32_t f, uint32_t t) { uint32_t m = UINT32_MAX; for (uint32_t k = f; k <= t; ++k) m = std::min(m, b[k].low); return m / d; };
    // A limit below the step caps the very first factor too: step 2 with limit 1 starts at 0.01.
    const double af0 = std::min(step, limit) * 0.01;
    int state = 0;
    double ep = 0, af = 0, stop = 0;
    std::vector<double> out;
    for (uint32_t t = 0; t < b.size(); ++t) {
        // c is the start of the window, p the previous bar, and e the start for extremes, one
        // later than c. For n = 4 and t = 10 the stop comes from bars 6 to 9 and the extreme from
        // bars 7 to 10. At t = 0 all three are 0.
        const uint32_t c = n < t ? t - n : 0, p = t ? t - 1 : 0, e = std::min(c + 1, t);
        const double high = b[t].high / d, low = b[t].low / d;
        // A new trend can fail at once: if the low is already under the window's lowest low, the
        // state flips to -1 and no extreme is set. Touching the stop does not break it, here or in
        // the falling case.
        auto rising = [&] { stop = ll(c, p); if (low >= stop) { state = 2; af = af0; ep = hh(e, t); } else state = -1; };
        auto falling = [&] { stop = hh(c, p); if (high > stop) state = 1; else { state = -2; af = af0; ep = ll(e, t); } };
        if (t == 0) {
            // With c and p both 0, this compares the first bar's own close and open to choose the
            // starting direction.
            if (b[p].close < b[c].open) falling(); else rising();
        } else if (state == 1) {
            rising();
        } else if (state == -1) {
            falling();
        } else if (state == 2) {
            // The stop moves with the extreme and factor left by the previous bar: stop 100,
            // extreme 110 and factor 0.02 give 100.2. Both are updated only afterwards, and the
            // factor grows only on a new high. The moved stop is output even on the bar that
            // breaks it.
            const double next = stop + (ep - stop) * af;
            if (next <= low) { if (high > ep) af = std::min(af + step * 0.01, limit * 0.01); ep = hh(e, t); } else state = -1;
            stop = next;
        } else {
            const double next = stop + (ep - stop) * af;
            if (high > next) state = 1; else { if (low < ep) af = std::min(af + step * 0.01, limit * 0.01); ep = ll(e, t); }
            stop = next;
        }
        out.push_back(stop);
    }
    return out;
}

TEST(BuiltinPath, SarChainEqualsTheRecurrence)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        const Series s = RandomWalk(400, seed);
        // The second set has a limit below the step; the third has a window of one bar, where c
        // equals p and the extreme is the current bar's own.
        for (auto [n, st, lim] : {std::tuple{10, 2.0, 20.0}, {4, 2.0, 1.0}, {1, 5.0, 50.0}}) {
            const auto want = NaiveSar(s, n, st, lim);
            const auto got = RunPass(F("SAR", {K(n), K(st), K(lim)}), s);
            for (size_t t = 0; t < want.size(); ++t)
                ASSERT_NEAR(got[t], want[t], 1e-9) << "seed " << seed << " n " << n << " bar " << t;
        }
    }
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0);
}

// In a steady rise the stop closes in by AF of the distance to the extreme:
// AF runs 0.02, 0.04 ... and stops at the limit.
TEST(BuiltinPath, SarAccelerationStepsUpToTheLimit)
{
    Series s;
    // Every price rises by 10 per bar, so each bar sets a new high and the factor can grow each
    // time. The divisor stays 1, which lets raw highs be compared with stops directly.
    for (uint32_t i = 0; i < 40; ++i)
        s.bars.push_back(MakeBar(1000 + 10 * i, 995 + 10 * i, 1005 + 10 * i, 990 + 10 * i));
    for (auto [limit, expectedMax] : {std::pair{20.0, 0.2}, {1.0, 0.01}}) {
        const auto stop = RunPass(F("SAR", {K(10), K(2), K(limit)}), s);
        std::vector<double> factors;
        for (uint32_t t = 1; t + 1 < 40; ++t) {
            const uint32_t c = 10 < t ? t - 10 : 0;
            double ep = 0;
            for (uint32_t k = std::min(c + 1, t); k <= t; ++k)
                ep = std::max(ep, double(s.bars[k].high));
            // Solves the stop's recurrence for the factor used between bars t and t + 1. The first
            // one is 0.04 because bar 1 has already made a new high and added a step to 0.02.
            factors.push_back((stop[t + 1] - stop[t]) / (ep - stop[t]));
        }
        EXPECT_NEAR(factors.front(), std::min(0.04, expectedMax), 1e-9);
        EXPECT_NEAR(*std::max_element(factors.begin(), factors.end()), expectedMax, 1e-9);
        EXPECT_NEAR(factors.back(), expectedMax, 1e-9);
    }
    // A window below 1 gives 0 at every bar instead of a stop.
    EXPECT_EQ(RunPass(F("SAR", {K(0), K(2), K(20)}), s), std::vector<double>(40, 0));
    EXPECT_EQ(RunPass(F("SAR", {K(-3), K(2), K(20)}), s), std::vector<double>(40, 0));
    EXPECT_EQ(RunPass(F("SAR_VEMO", {K(0.5), K(2), K(20)}), s), std::vector<double>(40, 0));
}

TEST(BuiltinPath, SarVemoChainEqualsBarByBarRestarts)
{
    // A pass that skips bars computes each bar as a fresh start; a chained pass
    // at the first bar must agree with it.
    const Series s = RandomWalk(200, 4);
    const auto chained = RunPass(F("SAR_VEMO", {K(8), K(2), K(20)}), s);
    // Bar 0 has no earlier trend to continue, so a lone computation must match exactly. Later bars
    // are not compared this way because they carry the trend.
    EXPECT_EQ(chained[0], At(F("SAR_VEMO", {K(8), K(2), K(20)}), s, 0));
    for (double v : chained)
        EXPECT_TRUE(std::isfinite(v) && v > 0);
    EXPECT_EQ(RunPass(F("SAR_VEMO", {K(8), K(2), K(20)}), s), chained);
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0);
}

TEST(BuiltinPath, ZigTurnsAtTheThreshold)
{
    const Series s = Closes({10, 11, 12, 10, 9, 12});
    const auto zig = RunPass(F("ZIG", {K(3), K(10)}), s);
    // The turns are the peak 12 at bar 2 and the trough 9 at bar 4, a fall of 25% against the
    // threshold of 10%. Bar 3 lies on the straight line between them: (12 + 9) / 2 = 10.5, not its
    // close of 10.
    const std::vector<double> want{10, 11, 12, 10.5, 9, 12};
    for (size_t t = 0; t < want.size(); ++t)
        EXPECT_NEAR(zig[t], want[t], 1e-12) << t;
    EXPECT_EQ(RunPass(F("ZIG", {K(7), K(10)}), s), zig) << "K out of range uses closes";

    Series two;
    // With two bars both are end points of the line, so the output shows directly which price K
    // picks: 0 the open, 1 the high, 4 the close.
    two.bars = {MakeBar(10, 8, 12, 7), MakeBar(11, 9, 13, 6)};
    EXPECT_EQ(RunPass(F("ZIG", {K(0), K(10)}), two), (std::vector<double>{8, 9}));
    EXPECT_EQ(RunPass(F("ZIG", {K(1), K(10)}), two), (std::vector<double>{12, 13}));
    EXPECT_EQ(RunPass(F("ZIG", {K(4), K(10)}), two), (std::vector<double>{10, 11}));
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0);
}

TEST(BuiltinPath, ZigWithAZeroExtremeStaysFinite)
{
    Series s = Closes({0, 0, 0, 5, 0, 0, 7, 7});
    // Set here because MakeBar would replace a zero low by the smaller of open and close.
    for (auto& b : s.bars)
        b.low = 0;
    for (int k : {2, 3, 4})
        for (double v : RunPass(F("ZIG", {K(k), K(10)}), s))
            EXPECT_TRUE(std::isfinite(v)) << k;
    // From a trough at 0 any rise turns the leg.
    const auto zig = RunPass(F("ZIG", {K(3), K(10)}), s);
    EXPECT_EQ(zig[3], 5);
}

TEST(BuiltinPath, WholeSeriesFunctionsScanEverythingFromOneBar)
{
    const Series s = Closes({10, 11, 12, 10, 9, 12});
    // A pass that evaluates only the last bar.
    EXPECT_EQ(RunPass(F("ZIG", {K(3), K(10)}), s, 5), std::vector<double>{12});
    // Bar 3 needs the peak before it and the trough after it, so a pass starting there must still
    // read bars outside its own range on both sides.
    EXPECT_EQ(RunPass(F("ZIG", {K(3), K(10)}), s, 3), (std::vector<double>{10.5, 9, 12}));

    std::vector<uint32_t> x(20, 0);
    x[10] = 1;
    const Series sig = Closes(x);
    std::vector<double> want(20, 0);
    // The signal at bar 10 with N = 3 marks that bar and the two before it. N = 0 marks nothing,
    // not even the signal bar, and a huge N marks everything back to bar 0.
    want[8] = want[9] = want[10] = 1;
    EXPECT_EQ(RunPass(F("BACKSET", {kC, K(3)}), sig), want);
    EXPECT_EQ(RunPass(F("BACKSET", {kC, K(3)}), sig, 9), std::vector<double>(want.begin() + 9, want.end()));
    EXPECT_EQ(RunPass(F("BACKSET", {kC, K(0)}), sig), std::vector<double>(20, 0));
    EXPECT_EQ(RunPass(F("BACKSET", {kC, K(1e300)}), sig), (std::vector<double>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                                0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0);
}

TEST(BuiltinPath, FilterSkipsNBarsAfterEachSignal)
{
    std::vector<uint32_t> x(12, 0);
    // The condition holds at bars 0 to 9. With N = 2, the signal at bar 0 hides bars 1 and 2, bar
    // 3 passes again, and so on up to bar 9.
    std::fill(x.begin(), x.begin() + 10, 1);
    const Series s = Closes(x);
    EXPECT_EQ(RunPass(F("FILTER", {kC, K(2)}), s), (std::vector<double>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
    // A rounded N below 1 skips nothing and ends; a huge N skips the rest.
    const std::vector<double> every{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
    EXPECT_EQ(RunPass(F("FILTER", {kC, K(-5)}), s), every);
    EXPECT_EQ(RunPass(F("FILTER", {kC, K(0.2)}), s), every);
    EXPECT_EQ(RunPass(F("FILTER", {kC, K(NAN)}), s), every);
    EXPECT_EQ(RunPass(F("FILTER", {kC, K(1e300)}), s), (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BuiltinPath, NoMemoryGivesZeroAndIsReported)
{
    const Series s = Closes({10, 11, 12, 10, 9, 12});
    for (const char* fn : {"ZIG", "BACKSET", "FILTER"}) {
        bool outOfMemory = false;
        EvalContext c = Context(s, 0);
        c.outOfMemory = &outOfMemory;
        // Built before allocation is made to fail, so the failure hits the evaluation alone. For
        // BACKSET and FILTER the 3 is a condition that is true at every bar, so bar 0 would not be
        // 0 if memory were available.
        const auto e = Build(F(fn, {K(3), K(10)}));
        core::SetMemAllocFailAfter(0);
        const double v = e->Evaluate(c);
        // Restored before the checks, so that they and the next round can allocate again.
        core::SetMemAllocFailAfter(-1);
        EXPECT_EQ(v, 0) << fn;
        EXPECT_TRUE(outOfMemory) << fn;
    }
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0);
}

}  // namespace
