/*
 * Checks the built-ins that read a bar's fields, convert times or tell a bar's place in the
 * series. At evaluates a call at one bar, while RunPass evaluates it bar by bar and returns the
 * list of results, which suits the position functions because their values depend on where the
 * series begins and ends.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/packed_time.h"
#include "test_builtin_fixture.h"

namespace {

using namespace builtin_test;

TEST(BuiltinSeries, PricesUseTheDivisorVolumeDoesNot)
{
    Series s;
    BarRecord b = MakeBar(12345, 12000, 12400, 11900, 777.5f);
    b.settle = 12300;
    s.bars = {b};
    s.divisor = 100;
    EXPECT_DOUBLE_EQ(At(F("CLOSE"), s, 0), 123.45);
    EXPECT_DOUBLE_EQ(At(F("C"), s, 0), 123.45);
    EXPECT_DOUBLE_EQ(At(F("O"), s, 0), 120.0);
    EXPECT_DOUBLE_EQ(At(F("H"), s, 0), 124.0);
    EXPECT_DOUBLE_EQ(At(F("L"), s, 0), 119.0);
    EXPECT_DOUBLE_EQ(At(F("SETTLE"), s, 0), 123.0);
    // Volume and amount are not prices: dividing by 100 would give 7.775 here.
    EXPECT_DOUBLE_EQ(At(F("VOL"), s, 0), 777.5);
    EXPECT_DOUBLE_EQ(At(F("AMOUNT"), s, 0), 7775.0);
}

TEST(BuiltinSeries, DateAndTimeFields)
{
    // TIME writes the clock as HHMMSS, so 13:01 gives 130100; TIME0 counts seconds from midnight,
    // 13 * 3600 + 60 = 46860. DATE counts years from 1900: (2006 - 1900) * 10000 + 101 = 1060101.
    // WEEKDAY is 0 on Sunday, which 1 January 2006 was.
    struct Case {
        uint32_t time;
        const char* fn;
        double expected;
    } cases[] = {
        {PackDateTime(2006, 1, 1, 13, 1), "TIME", 130100}, {PackDateTime(2006, 1, 1, 13, 1), "TIME0", 46860},
        {PackDateTime(2006, 1, 1, 13, 1), "HOUR", 13},     {PackDateTime(2006, 1, 1, 13, 1), "MINUTE", 1},
        {PackDateTime(2006, 1, 1, 0, 0), "TIME", 0},       {PackDateTime(2006, 1, 1, 0, 0), "TIME0", 0},
        {PackDateTime(2006, 1, 1, 0, 0), "DATE", 1060101}, {PackDateTime(2006, 1, 2, 0, 0), "WEEKDAY", 1},
        {PackDateTime(2006, 1, 1, 0, 0), "WEEKDAY", 0},    {PackDateTime(2006, 7, 9, 0, 0), "YEAR", 2006},
        {PackDateTime(2006, 7, 9, 0, 0), "MONTH", 7},      {PackDateTime(2006, 7, 9, 0, 0), "DAY", 9},
    };
    for (const Case& c : cases) {
        Series s;
        s.bars = {MakeBar(1, 1, 1, 1, 0, c.time)};
        EXPECT_DOUBLE_EQ(At(F(c.fn), s, 0), c.expected) << c.fn;
    }
}

TEST(BuiltinSeries, TimeConversionsDropTheFraction)
{
    const Series s = Closes({1});
    EXPECT_DOUBLE_EQ(At(F("T0TOTIME", {K(46860)}), s, 0), 130100);
    EXPECT_DOUBLE_EQ(At(F("TIMETOT0", {K(130100)}), s, 0), 46860);
    // The .9 is lost: 13:01:59 gives 46800 + 60 + 59 = 46919.
    EXPECT_DOUBLE_EQ(At(F("TIMETOT0", {K(130159.9)}), s, 0), 46919);
    // Beyond any time: saturates instead of overflowing.
    EXPECT_TRUE(std::isfinite(At(F("T0TOTIME", {K(1e300)}), s, 0)));
    EXPECT_DOUBLE_EQ(At(F("T0TOTIME", {K(NAN)}), s, 0), 0);
}

TEST(BuiltinSeries, BarPositionOverAPass)
{
    Series s = Closes(std::vector<uint32_t>(100, 5));
    const auto pos = RunPass(F("BARPOS"), s);
    // The argument 7 does not limit the count: 100 is expected at bar 0 too.
    const auto count = RunPass(F("BARSCOUNT", {K(7)}), s);
    const auto status = RunPass(F("BARSTATUS"), s);
    const auto last = RunPass(F("ISLASTBAR"), s);
    for (uint32_t t = 0; t < 100; ++t) {
        EXPECT_EQ(pos[t], t + 1);
        EXPECT_EQ(count[t], 100);
        EXPECT_EQ(status[t], t == 0 ? 1 : t == 99 ? 2 : 0);
        EXPECT_EQ(last[t], t == 99 ? 1 : 0);
    }
    // A single bar is first and last at once; first wins, so 1 and not 2.
    EXPECT_EQ(RunPass(F("BARSTATUS"), Closes({3})), std::vector<double>{1});
}

TEST(BuiltinSeries, UpEqualDownCompareTheStoredIntegers)
{
    Series s;
    // MakeBar takes the close first, so these bars close above, at and below an open of 10.
    s.bars = {MakeBar(11, 10), MakeBar(10, 10), MakeBar(9, 10)};
    EXPECT_EQ(RunPass(F("ISUP"), s), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(RunPass(F("ISEQUAL"), s), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(RunPass(F("ISDOWN"), s), (std::vector<double>{0, 0, 1}));
}

}  // namespace
