/*
 * Checks arithmetic, logic, colour, crossing and look-back functions against values worked out by
 * hand. Most cases compare either one bar or a whole pass, so both ways of evaluating are
 * exercised. Where the set of evaluated arguments matters, a probe takes the place of an argument
 * and logs the bars it is asked for. That log is global, so it has to be cleared before each check
 * that reads it.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "test_builtin_fixture.h"

namespace {

using namespace builtin_test;

TEST(BuiltinMath, ValuesOfConstantArguments)
{
    // One bar is enough, because constant arguments do not depend on the series.
    const Series s = Closes({1});
    // Several rows fix edge rules. MOD keeps the sign of the dividend (-13 by 10 gives -3) and
    // gives 0 for a zero or NaN divisor. NaN counts as false in IF and NOT. BETWEEN takes its
    // bounds in either order, so 5 lies between 6 and 4, and RANGE includes its bounds. COLORRGB
    // puts red lowest, so blue 255 is 255 * 65536 = 16711680; a part of 0.5 counts as 1 and 256 as
    // 0.
    struct Case {
        Node call;
        double expected;
    } cases[] = {
        {F("MOD", {K(13), K(10)}), 3},         {F("MOD", {K(-13), K(10)}), -3},
        {F("MOD", {K(5), K(0)}), 0},           {F("MOD", {K(5), K(NAN)}), 0},
        {F("POW", {K(0), K(-1)}), 0},          {F("POW", {K(0), K(0)}), 1},
        {F("POW", {K(2), K(10)}), 1024},       {F("SQRT", {K(-4)}), 0},
        {F("SQRT", {K(16)}), 4},               {F("SGN", {K(NAN)}), 0},
        {F("SGN", {K(-3)}), -1},               {F("SGN", {K(0.1)}), 1},
        {F("NOT", {K(NAN)}), 1},               {F("NOT", {K(2)}), 0},
        {F("INTPART", {K(-2.8)}), -2},         {F("INTPART", {K(2.8)}), 2},
        {F("CEILING", {K(-2.8)}), -2},         {F("FLOOR", {K(-2.8)}), -3},
        {F("ABS", {K(-2.5)}), 2.5},            {F("REVERSE", {K(3)}), -3},
        {F("LOG", {K(100)}), 2},               {F("LN", {K(1)}), 0},
        {F("COLORRGB", {K(255), K(0), K(0)}), 255},
        {F("COLORRGB", {K(0), K(0), K(255)}), 16711680},
        {F("COLORRGB", {K(256), K(0), K(0)}), 0},
        {F("COLORRGB", {K(0.5), K(0), K(0)}), 1},
        {F("COLORRGB", {K(1e300), K(NAN), K(-1e300)}), 255 + 0 * 256 + 0 * 65536},
        {F("RANGE", {K(5), K(5), K(5)}), 1},   {F("RANGE", {K(4), K(5), K(6)}), 0},
        {F("BETWEEN", {K(5), K(6), K(4)}), 1}, {F("BETWEEN", {K(7), K(6), K(4)}), 0},
        {F("MAX", {K(1), K(7), K(3), K(7), K(-2)}), 7},
        {F("MIN", {K(1), K(7), K(-3), K(7), K(-2)}), -3},
        {F("IF", {K(NAN), K(1), K(2)}), 2},    {F("IF", {K(-1), K(1), K(2)}), 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(At(c.call, s, 0), c.expected) << c.call.name;
    // Compared with a tolerance because 2.8 has no exact binary form, so removing its whole part
    // leaves a value slightly off 0.8.
    EXPECT_NEAR(At(F("FRACPART", {K(2.8)}), s, 0), 0.8, 1e-12);
    EXPECT_NEAR(At(F("FRACPART", {K(-2.8)}), s, 0), -0.8, 1e-12);
    // Domain errors give the C library's values, without a trap.
    EXPECT_TRUE(std::isnan(At(F("ASIN", {K(2)}), s, 0)));
    EXPECT_TRUE(std::isinf(At(F("LN", {K(0)}), s, 0)));
}

// Records every bar at which it is evaluated; returns its argument.
std::vector<uint32_t> g_probeBars;
// Has the signature of a built-in, so Probe can install it in a call. The bar is logged before the
// argument is evaluated, which keeps the log in call order; without an argument the result is 0.
double ProbeBars(const EvalContext* c, const CVmIndexFunctionParam* args)
{
    g_probeBars.push_back(c->current);
    return args ? args->Evaluate(*c) : 0;
}

TEST(BuiltinMath, IfAndModEvaluateOnlyWhatTheyNeed)
{
    const Series s = Closes({1, 2});
    g_probeBars.clear();
    EXPECT_EQ(At(F("IF", {K(1), K(10), Probe(ProbeBars, {K(20)})}), s, 1), 10);
    EXPECT_TRUE(g_probeBars.empty());
    EXPECT_EQ(At(F("IF", {K(0), Probe(ProbeBars, {K(10)}), K(20)}), s, 1), 20);
    EXPECT_TRUE(g_probeBars.empty());
    // The divisor has to be evaluated first: when it is 0 the result is known and the dividend is
    // not needed.
    EXPECT_EQ(At(F("MOD", {Probe(ProbeBars, {K(10)}), K(0)}), s, 1), 0);
    EXPECT_TRUE(g_probeBars.empty());
    // 1 already fails the lower bound 2, so the upper bound must stay unevaluated.
    EXPECT_EQ(At(F("RANGE", {K(1), K(2), Probe(ProbeBars, {K(3)})}), s, 1), 0);
    EXPECT_TRUE(g_probeBars.empty());
}

TEST(BuiltinMath, CrossAndLongCross)
{
    // A: 1 2 3 3 5, B constant 3: reaching B counts (bar 2); equal at t-1 and
    // above at t (bar 4) does not.
    const Series s = Closes({1, 2, 3, 3, 5});
    EXPECT_EQ(RunPass(F("CROSS", {kC, K(3)}), s), (std::vector<double>{0, 0, 1, 0, 0}));
    // At bar 2 the closes 1 and 2 are both below 3, which satisfies N = 2. With N = 3 that bar has
    // too few bars before it, and at bar 4 the three earlier closes 2, 3, 3 are not all below.
    EXPECT_EQ(RunPass(F("LONGCROSS", {kC, K(3), K(2)}), s), (std::vector<double>{0, 0, 1, 0, 0}));
    EXPECT_EQ(RunPass(F("LONGCROSS", {kC, K(3), K(3)}), s), (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(RunPass(F("LONGCROSS", {kC, K(0), K(0)}), s), (std::vector<double>{0, 0, 0, 0, 0}));
    // A huge N saturates: fewer earlier bars than N gives 0, never a wrapped window.
    EXPECT_EQ(RunPass(F("LONGCROSS", {kC, K(3), K(1e12)}), s), (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(RunPass(F("LONGCROSS", {kC, K(3), K(-1e12)}), s), (std::vector<double>{0, 0, 0, 0, 0}));
}

TEST(BuiltinMath, ReferencesToEarlierBars)
{
    const Series s = Closes({10, 11, 12, 13, 14});
    // An offset reaching before the first bar is held at bar 0, so bar 0 refers to itself and 1e30
    // gives 10 everywhere. A negative or NaN offset gives 0 instead, and 1.9 is cut to 1.
    EXPECT_EQ(RunPass(F("REF", {kC, K(1)}), s), (std::vector<double>{10, 10, 11, 12, 13}));
    EXPECT_EQ(RunPass(F("REF", {kC, K(-1)}), s), (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(RunPass(F("REF", {kC, K(NAN)}), s), (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(RunPass(F("REF", {kC, K(1e30)}), s), (std::vector<double>{10, 10, 10, 10, 10}));
    EXPECT_EQ(RunPass(F("REF", {kC, K(1.9)}), s), (std::vector<double>{10, 10, 11, 12, 13}));

    // X true at bars 0 and 3.
    const Series x = Closes({1, 0, 0, 1, 0, 0});
    // BARSLAST looks back from the bar before the current one, so bar 3 reports the distance 3 to
    // bar 0 although X is true there. BARSSINCE counts from the first true bar and does not
    // restart at bar 3.
    EXPECT_EQ(RunPass(F("BARSLAST", {kC}), x), (std::vector<double>{0, 1, 2, 3, 1, 2}));
    EXPECT_EQ(RunPass(F("BARSSINCE", {kC}), x), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    // True only at the current bar: the current bar is never examined.
    const Series only = Closes({0, 0, 0, 1});
    // No earlier bar is true here, so the 3 is the distance to bar 0, where the search ends, and
    // not a hit.
    EXPECT_EQ(RunPass(F("BARSLAST", {kC}), only).back(), 3);
    EXPECT_EQ(RunPass(F("BARSSINCE", {kC}), only).back(), 0);
}

TEST(BuiltinMath, CrossEvaluatesInTheStatedOrder)
{
    const Series s = Closes({5, 1, 2});
    g_probeBars.clear();
    // The return value is dropped on purpose; the order of the logged bars is the result under
    // test.
    At(F("CROSS", {Probe(ProbeBars, {kC}), K(3)}), s, 2);  // A at 1 < 3, so A at 2 too
    EXPECT_EQ(g_probeBars, (std::vector<uint32_t>{1, 2}));
    g_probeBars.clear();
    At(F("CROSS", {Probe(ProbeBars, {kC}), K(3)}), s, 1);  // A at 0 is not below: stop
    EXPECT_EQ(g_probeBars, (std::vector<uint32_t>{0}));
}

}  // namespace
