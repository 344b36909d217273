/*
 * Compares the window functions and recursive averages with slow, direct computations over the
 * same bars. RandomBars makes the series, WindowValues cuts out the bars a function should see,
 * and ExpectClose compares a whole pass with the reference. The functions keep running records
 * between the bars of a pass, so the tests also vary how a pass runs: begun late, skipping bars,
 * stopped halfway or repeated. The record count belongs to no single expression, so records left
 * behind by one test would upset the counts in the next.
 */
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_builtin_fixture.h"

namespace {

using namespace builtin_test;

// Close is at least 100 and open at least 50, and low lies at most 29 below the smaller of them.
// Low is therefore 21 or more, and the unsigned subtraction cannot wrap.
Series RandomBars(uint32_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> step(-40, 40);
    Series s;
    s.divisor = 10;
    int64_t price = 5000;
    for (uint32_t i = 0; i < count; ++i) {
        price = std::max<int64_t>(100, price + step(rng));
        const uint32_t open = uint32_t(std::max<int64_t>(50, price + step(rng)));
        const uint32_t close = uint32_t(price);
        const uint32_t high = std::max(open, close) + uint32_t(rng() % 30);
        const uint32_t low = std::min(open, close) - uint32_t(rng() % 30);
        s.bars.push_back(MakeBar(close, open, high, low, float(rng() % 1000)));
    }
    return s;
}

double CloseOf(const Series& s, uint32_t k) { return s.bars[k].close / double(s.divisor); }

// Naive window of n bars ending at t (n 0: from bar 0).
std::vector<double> WindowValues(const Series& s, uint32_t t, uint32_t n)
{
    // At t = 3, n = 2 starts at bar 2, while n = 5 is cut to the four bars 0 to 3. Without the
    // test, 3 - 5 + 1 would wrap to a huge start.
    const uint32_t start = (n == 0 || n > t) ? 0 : t - n + 1;
    std::vector<double> w;
    for (uint32_t k = start; k <= t; ++k)
        w.push_back(CloseOf(s, k));
    return w;
}

using Reference = std::function<double(const std::vector<double>&)>;

double Mean(const std::vector<double>& w)
{
    double sum = 0;
    for (double x : w)
        sum += x;
    return sum / double(w.size());
}

// A failed ASSERT leaves this helper but not the test that called it, so later comparisons still
// run. n is used for the message alone.
void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, const char* what, double n)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t t = 0; t < got.size(); ++t) {
        // Relative above 1 and absolute below it: a wanted 500 may be off by 5e-5, a wanted 0 by
        // 1e-7.
        const double tol = 1e-7 * std::max(1.0, std::fabs(want[t]));
        ASSERT_NEAR(got[t], want[t], tol) << what << "(C," << n << ") at bar " << t;
    }
}

// Every bar of a pass with running records equals the naive reference, also
// for a pass that starts late and for a pass that skips bars (no record can
// continue there, each value is a fresh computation).
TEST(BuiltinWindow, CachedValuesEqualNaiveReferences)
{
    const Series s = RandomBars(300, 7);
    // ref sees just the values in the window, so a cut-off start needs no special case in it. The
    // variances and deviations are 0 below two values, which also keeps VAR and STD from dividing
    // by size - 1 = 0.
    struct Fn {
        const char* name;
        Reference ref;
        bool statistic;
    } fns[] = {
        {"LLV", [](auto& w) { double m = w[0]; for (double x : w) m = std::min(m, x); return m; }, false},
        {"HHV", [](auto& w) { double m = w[0]; for (double x : w) m = std::max(m, x); return m; }, false},
        {"SUM", [](auto& w) { return Mean(w) * double(w.size()); }, false},
        {"MA", [](auto& w) { return Mean(w); }, false},
        {"AVEDEV", [](auto& w) { double m = Mean(w), a = 0; for (double x : w) a += std::fabs(x - m); return a / double(w.size()); }, true},
        {"DEVSQ", [](auto& w) { double m = Mean(w), a = 0; for (double x : w) a += (x - m) * (x - m); return a; }, true},
        {"VAR", [](auto& w) { if (w.size() < 2) return 0.0; double m = Mean(w), a = 0; for (double x : w) a += (x - m) * (x - m); return a / double(w.size() - 1); }, true},
        {"VARP", [](auto& w) { if (w.size() < 2) return 0.0; double m = Mean(w), a = 0; for (double x : w) a += (x - m) * (x - m); return a / double(w.size()); }, true},
        {"STD", [](auto& w) { if (w.size() < 2) return 0.0; double m = Mean(w), a = 0; for (double x : w) a += (x - m) * (x - m); return std::sqrt(a / double(w.size() - 1)); }, true},
        {"STDP", [](auto& w) { if (w.size() < 2) return 0.0; double m = Mean(w), a = 0; for (double x : w) a += (x - m) * (x - m); return std::sqrt(a / double(w.size())); }, true},
    };
    for (const Fn& fn : fns) {
        // 0 means from bar 0, 17.9 must act as 17, 299 drops bar 0 at the last bar and nowhere
        // else, and 1000 is longer than the series.
        for (double n : {0.0, 1.0, 2.0, 5.0, 17.9, 64.0, 299.0, 1000.0}) {
            std::vector<double> want;
            for (uint32_t t = 0; t < s.bars.size(); ++t)
                want.push_back(fn.ref(WindowValues(s, t, uint32_t(n))));
            const Node call = F(fn.name, {kC, K(n)});
            ExpectClose(RunPass(call, s), want, fn.name, n);
            // The windows of a late pass still reach back before bar 123, so its values are the
            // tail of want and not those of a shorter series.
            ExpectClose(RunPass(call, s, 123), std::vector<double>(want.begin() + 123, want.end()), fn.name, n);

            const auto e = Build(call);
            EvalContext c = Context(s, 0);
            // The odd bars end at 299, the last one, so this pass gives its record back too and
            // the count after the loops can be 0.
            for (uint32_t t = 1; t < c.end; t += 2) {
                c.current = t;
                ASSERT_NEAR(e->Evaluate(c), want[t], 1e-7 * std::max(1.0, std::fabs(want[t])))
                    << fn.name << " skipping, bar " << t;
            }
        }
    }
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0) << "a pass that reaches the last bar keeps no record";
}

TEST(BuiltinWindow, CountCountsTrueBarsAndNanIsFalse)
{
    Series s;
    for (int i = 0; i < 30; ++i)
        s.bars.push_back(MakeBar(10 + i % 3, 11));  // C > O at every third bar
    std::vector<double> want;
    for (uint32_t t = 0; t < 30; ++t) {
        double n = 0;
        // Ten bars ending at t: at bar 9 the true bars are 2, 5 and 8, which gives 3; at bar 11
        // they are 2, 5, 8 and 11, which gives 4.
        for (uint32_t k = t >= 9 ? t - 9 : 0; k <= t; ++k)
            n += (10 + k % 3) > 11 ? 1 : 0;
        want.push_back(n);
    }
    EXPECT_EQ(RunPass(F("COUNT", {Op(kOpGreater, kC, kO), K(10)}), s), want);
    // 0 / 0 is NaN: never counted.
    EXPECT_EQ(RunPass(F("COUNT", {Op(kOpDiv, K(0), K(0)), K(0)}), s), std::vector<double>(30, 0));
    EXPECT_EQ(RunPass(F("COUNT", {K(1), K(0)}), s).back(), 30);
}

TEST(BuiltinWindow, NegativeOrNanWindowIsZero)
{
    const Series s = RandomBars(20, 3);
    // A window of 0 means all bars so far, so -1 and NaN must not be turned into 0 on the way: the
    // result is 0, not the cumulative value.
    for (const char* fn : {"HHV", "LLV", "SUM", "MA", "COUNT", "STD", "VAR", "AVEDEV"}) {
        EXPECT_EQ(RunPass(F(fn, {kH, K(-1)}), s), std::vector<double>(20, 0)) << fn;
        EXPECT_EQ(RunPass(F(fn, {kH, K(NAN)}), s), std::vector<double>(20, 0)) << fn;
    }
}

TEST(BuiltinWindow, MovingAverageEdgeCases)
{
    const Series s = Closes({1, 2, 3, 4, 5, 6, 7});
    // The first bars average what there is, (1 + 2) / 2 = 1.5 at bar 1. From bar 4 on the window
    // is full: (2 + 3 + 4 + 5 + 6) / 5 = 4 at bar 5.
    EXPECT_EQ(RunPass(F("MA", {kC, K(5)}), s), (std::vector<double>{1, 1.5, 2, 2.5, 3, 4, 5}));
    EXPECT_EQ(RunPass(F("MA", {kC, K(0)}), s), (std::vector<double>{1, 1.5, 2, 2.5, 3, 3.5, 4}));
    EXPECT_EQ(RunPass(F("SUM", {kC, K(0)}), s), (std::vector<double>{1, 3, 6, 10, 15, 21, 28}));
    EXPECT_EQ(RunPass(F("VAR", {kC, K(1)}), s), std::vector<double>(7, 0));
    EXPECT_EQ(RunPass(F("STD", {kC, K(1)}), s), std::vector<double>(7, 0));
    // A constant series: rounding may give a tiny negative variance, STD is 0.
    Series flat;
    for (int i = 0; i < 40; ++i)
        flat.bars.push_back(MakeBar(3));
    flat.divisor = 10;  // 0.3 is not exact in binary
    for (const char* fn : {"STD", "STDP"}) {
        for (double n : {0.0, 7.0}) {
            for (double v : RunPass(F(fn, {kC, K(n)}), flat)) {
                // The root of a negative variance would be NaN. It also enlarges rounding, as a
                // variance of 1e-14 becomes a deviation of 1e-7, hence the wide tolerance below.
                EXPECT_FALSE(std::isnan(v)) << fn;
                EXPECT_NEAR(v, 0, 1e-6) << fn;
            }
        }
    }
}

TEST(BuiltinWindow, TwoCallSitesKeepTheirOwnRecordsAndPassesRepeat)
{
    const Series s = RandomBars(50, 11);
    // MA(C,5) + MA(C,5): two call sites in one expression.
    const auto e = Build(Op(kOpAdd, F("MA", {kC, K(5)}), F("MA", {kC, K(5)})));
    const auto single = RunPass(F("MA", {kC, K(5)}), s);
    const auto first = RunPass(*e, s);
    // The same built expression runs again, so nothing from the first pass may carry over; the
    // results must agree to the last bit.
    const auto second = RunPass(*e, s);
    ASSERT_EQ(first.size(), single.size());
    for (size_t t = 0; t < single.size(); ++t)
        EXPECT_NEAR(first[t], 2 * single[t], 1e-9);
    EXPECT_EQ(first, second);
}

TEST(BuiltinWindow, StoppedPassLeavesRecordsUntilTheNextPass)
{
    const Series s = RandomBars(40, 5);
    const auto e = Build(F("SUM", {kC, K(5)}));
    EvalContext c = Context(s, 0);
    // Ten of 40 bars: the last bar, where a pass gives up its record, is not reached.
    for (uint32_t t = 0; t < 10; ++t) {
        c.current = t;
        e->Evaluate(c);
    }
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 1);
    RunPass(F("MA", {kC, K(3)}), s);  // another function's list: untouched
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 1);
    RunPass(*e, s);  // the next pass of this call site flushes and ends at the last bar
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0);
}

TEST(BuiltinWindow, WindowAboveTheRingKeepsNoRecordAndStaysRight)
{
    const Series s = RandomBars(1100, 9);
    // Bars 1020 to 1023 see a window cut at bar 0, bar 1024 sees the first full one, and from bar
    // 1025 on old bars drop out.
    const auto got = RunPass(F("MA", {kC, K(1025)}), s, 1020);
    for (uint32_t i = 0; i < got.size(); ++i) {
        const auto w = WindowValues(s, 1020 + i, 1025);
        ASSERT_NEAR(got[i], Mean(w), 1e-9) << i;
    }
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0);
}

// The recursive averages against their recurrences.
TEST(BuiltinWindow, RecursiveAveragesFollowTheirRecurrences)
{
    const Series s = RandomBars(200, 21);
    auto reference = [&](std::function<double(uint32_t, double)> step) {
        std::vector<double> y{CloseOf(s, 0)};
        for (uint32_t k = 1; k < s.bars.size(); ++k)
            y.push_back(step(k, y.back()));
        return y;
    };
    // SMA with 5 and 2 weighs the new value 2/5 and the result before it 3/5.
    ExpectClose(RunPass(F("SMA", {kC, K(5), K(2)}), s),
                reference([&](uint32_t k, double y) { return (CloseOf(s, k) * 2 + 3 * y) / 5; }), "SMA", 5);
    // EMA over n uses the weights 2 / (n + 1) and (n - 1) / (n + 1), for 12 these are 2/13 and
    // 11/13.
    ExpectClose(RunPass(F("EMA", {kC, K(12)}), s),
                reference([&](uint32_t k, double y) { return (2 * CloseOf(s, k) + 11 * y) / 13; }), "EMA", 12);
    // n = 0 turns the same weights into 2 and -1, and the value is still computed rather than set
    // to 0.
    ExpectClose(RunPass(F("EMA", {kC, K(0)}), s),
                reference([&](uint32_t k, double y) { return 2 * CloseOf(s, k) - y; }), "EMA", 0);
    ExpectClose(RunPass(F("DMA", {kC, K(0.25)}), s),
                reference([&](uint32_t k, double y) { return CloseOf(s, k) * 0.25 + 0.75 * y; }), "DMA", 0.25);
    // Started late: the fresh computation runs from bar 0.
    const auto late = RunPass(F("EMA", {kC, K(12)}), s, 150);
    const auto full = RunPass(F("EMA", {kC, K(12)}), s);
    for (size_t i = 0; i < late.size(); ++i)
        EXPECT_NEAR(late[i], full[150 + i], 1e-9);

    // An SMA weight above the period, or a period below 1, gives 0 throughout. DMA with a weight
    // above 1 holds the first close instead.
    EXPECT_EQ(RunPass(F("SMA", {kC, K(5), K(6)}), s), std::vector<double>(200, 0));
    EXPECT_EQ(RunPass(F("SMA", {kC, K(0.5), K(0.2)}), s), std::vector<double>(200, 0));
    EXPECT_EQ(RunPass(F("SMA", {kC, K(5), K(1)}), s)[0], CloseOf(s, 0));
    EXPECT_EQ(RunPass(F("DMA", {kC, K(1.5)}), s), std::vector<double>(200, CloseOf(s, 0)));
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0);
}

// VAR and VARP keep running sums of the window: a value that is not a number
// spoils only the windows that hold it, and over a long steep series the
// values stay those of the two-pass definition.
TEST(BuiltinWindow, VarianceSumsFollowTheWindow)
{
    auto naiveVar = [](const std::vector<double>& w, bool sample) {
        if (w.size() < 2)
            return 0.0;
        const double m = Mean(w);
        double a = 0;
        for (double x : w)
            a += (x - m) * (x - m);
        return a / double(sample ? w.size() - 1 : w.size());
    };
    const Series s = RandomBars(200, 5);
    // X is not a number at bar 12 only.
    const Node x = F("IF", {Op(kOpEqual, F("BARPOS"), K(13)), F("LN", {K(-1)}), kC});
    for (const char* fn : {"VAR", "VARP", "STD"}) {
        const auto got = RunPass(F(fn, {x, K(5)}), s);
        for (uint32_t t = 0; t < got.size(); ++t) {
            // A window of 5 ending at bars 12 to 16 holds bar 12. From bar 17 on the values must
            // be right again, and since subtracting NaN from a running sum leaves NaN, the sums
            // cannot simply be carried on.
            if (t >= 12 && t <= 16) {
                if (std::string(fn) == "STD")
                    EXPECT_EQ(got[t], 0) << "bar " << t;  // not above 0
                else
                    EXPECT_TRUE(std::isnan(got[t])) << fn << " bar " << t;
                continue;
            }
            double want = naiveVar(WindowValues(s, t, 5), std::string(fn) != "VARP");
            if (std::string(fn) == "STD")
                want = want > 0 ? std::sqrt(want) : 0;
            ASSERT_NEAR(got[t], want, 1e-9 * std::max(1.0, want)) << fn << " bar " << t;
        }
    }

    Series steep;
    steep.divisor = 100;
    std::mt19937 rng(3);
    // Prices climb by about 50 a bar to about 1,000,000, so their squares reach 1e12, while the
    // variance of 20 bars stays near 50 * 50 * 35 = 87500. A small difference of such large sums
    // loses digits, and rounding errors can pile up over 20000 bars. The largest stored price is
    // about 100 million and fits 32 bits.
    for (uint32_t i = 0; i < 20000; ++i)
        steep.bars.push_back(MakeBar(100000 + i * 5000 + uint32_t(rng() % 700)));
    const auto got = RunPass(F("VAR", {kC, K(20)}), steep);
    for (uint32_t t = 0; t < got.size(); t += 7) {
        const double want = naiveVar(WindowValues(steep, t, 20), true);
        ASSERT_NEAR(got[t], want, 1e-7 * std::max(1.0, want)) << "bar " << t;
    }
    EXPECT_EQ(formula::BuiltinRecordsInUse(), 0);
}

}  // namespace
