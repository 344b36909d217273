/*
 * Checks how short bars are joined into longer ones: calendar weeks, months and quarters, any
 * number of days, and minute periods. The source bars carry values that follow from their position
 * or minute, so each expected field can be worked out by hand. Build wraps BuildPeriodBars for
 * most tests, and Times reduces the result to its closing times, which show where each group ends.
 * BuildMinuteBars is called directly with a caller-sized array. The last test compares the
 * calendar periods with a simple model written out in the test itself.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/packed_time.h"
#include "market/period_bars.h"
#include "market_fixture.h"

using namespace market;

namespace {

uint32_t Day(uint32_t y, uint32_t m, uint32_t d) { return PackDateTime(y, m, d); }
uint32_t Minute(uint32_t y, uint32_t m, uint32_t d, uint32_t h, uint32_t mi) { return PackDateTime(y, m, d, h, mi); }

// Day bars whose prices follow their position: open 100 + 10i, close 105 + 10i, high 110 + 10i,
// low 95 + 10i; volume 1 + i; field 24 = 1000 + i; field 28 = 7000 + i.
std::vector<BAR32> DayBars(const std::vector<uint32_t>& dates)
{
    std::vector<BAR32> out;
    for (size_t i = 0; i < dates.size(); ++i) {
        const uint32_t k = uint32_t(i) * 10;
        out.push_back(Bar(dates[i], 100 + k, 110 + k, 95 + k, 105 + k, float(1 + i), float(1000 + i),
                          uint32_t(7000 + i)));
    }
    return out;
}

// dest has room for one bar more than the source, which is enough when nothing is joined and never
// an empty vector. count starts at -1, so a call that leaves it alone makes resize throw instead
// of passing for an empty result.
std::vector<BAR32> Build(int code, int n, const std::vector<BAR32>& source, int kind, int& lastComplete)
{
    std::vector<BAR32> dest(source.size() + 1);
    int count = -1;
    BuildPeriodBars(code, n, source.data(), int(source.size()), dest.data(), int(dest.size()), count, kind,
                    lastComplete);
    dest.resize(size_t(count));
    return dest;
}

std::vector<uint32_t> Times(const std::vector<BAR32>& bars)
{
    std::vector<uint32_t> out;
    for (const BAR32& b : bars)
        out.push_back(b.time);
    return out;
}

}  // namespace

// Which calendar group each day bar falls in, for week, month and quarter bars.
TEST(PeriodBars, CalendarGroupsFollowTheCalendarNotTheBarCount)
{
    // The expected times fix the number of bars as well as their ends. In the months row February
    // 2024 is followed directly by February 2025; comparing the month without the year would join
    // them.
    struct Case {
        const char* what;
        int code;
        std::vector<uint32_t> days;
        std::vector<uint32_t> closesAt;  // the time of each built bar (its last day)
    } cases[] = {
        {"Mon..Fri and the next Monday", kPeriodWeek,
         {Day(2024, 3, 4), Day(2024, 3, 5), Day(2024, 3, 6), Day(2024, 3, 7), Day(2024, 3, 8), Day(2024, 3, 11)},
         {Day(2024, 3, 8), Day(2024, 3, 11)}},
        // A holiday week: Monday 30 September, then Tuesday 8 October (a later weekday of the
        // next week but one) must not join the Monday.
        {"National Day holiday", kPeriodWeek,
         {Day(2024, 9, 26), Day(2024, 9, 27), Day(2024, 9, 30), Day(2024, 10, 8), Day(2024, 10, 9)},
         {Day(2024, 9, 27), Day(2024, 9, 30), Day(2024, 10, 9)}},
        // Same weekday exactly one week apart: two weeks.
        {"Wednesday to Wednesday", kPeriodWeek, {Day(2024, 5, 8), Day(2024, 5, 15)}, {Day(2024, 5, 8), Day(2024, 5, 15)}},
        // A week that spans the turn of the year is one week.
        {"week across new year", kPeriodWeek,
         {Day(2024, 12, 30), Day(2024, 12, 31), Day(2025, 1, 2), Day(2025, 1, 3), Day(2025, 1, 6)},
         {Day(2025, 1, 3), Day(2025, 1, 6)}},
        {"months", kPeriodMonth,
         {Day(2024, 1, 30), Day(2024, 1, 31), Day(2024, 2, 1), Day(2024, 2, 29), Day(2025, 2, 3)},
         {Day(2024, 1, 31), Day(2024, 2, 29), Day(2025, 2, 3)}},
        {"quarters", kPeriodQuarter,
         {Day(2024, 1, 2), Day(2024, 3, 29), Day(2024, 4, 1), Day(2024, 6, 28), Day(2024, 7, 1), Day(2025, 1, 2)},
         {Day(2024, 3, 29), Day(2024, 6, 28), Day(2024, 7, 1), Day(2025, 1, 2)}},
    };
    for (const Case& c : cases) {
        int complete = -1;
        const std::vector<BAR32> out = Build(c.code, 0, DayBars(c.days), 2, complete);
        EXPECT_EQ(Times(out), c.closesAt) << c.what;
        // Calendar groups report a complete last bar even when it holds a single day, such as
        // Monday 11 March 2024 in the first row.
        EXPECT_EQ(complete, 1) << c.what;
    }
}

TEST(PeriodBars, JoinedBarTakesEachFieldFromTheRightSourceBar)
{
    // Mon..Fri + next Monday: the week bar has the Friday's time, close and field 28, the
    // Monday's open, the extremes of the week and the summed volume.
    const std::vector<BAR32> days = DayBars({Day(2024, 3, 4), Day(2024, 3, 5), Day(2024, 3, 6), Day(2024, 3, 7),
                                             Day(2024, 3, 8), Day(2024, 3, 11)});
    struct Case {
        int kind;
        float field24;  // summed for turnover markets (1, 6), the last value elsewhere
    } cases[] = {{1, 1000 + 1001 + 1002 + 1003 + 1004}, {6, 5010}, {2, 1004}, {0, 1004}, {5, 1004}};
    for (const Case& c : cases) {
        int complete = 0;
        const std::vector<BAR32> out = Build(kPeriodWeek, 0, days, c.kind, complete);
        ASSERT_EQ(out.size(), 2u);
        // Friday is position 4: close 105 + 40 = 145, high 110 + 40 = 150, extra 7000 + 4. Prices
        // only rise here, so the low of 95 is Monday's, like the open.
        const BAR32& w = out[0];
        EXPECT_EQ(w.time, Day(2024, 3, 8));
        EXPECT_EQ(w.open, 100u);
        EXPECT_EQ(w.close, 145u);
        EXPECT_EQ(w.high, 150u);
        EXPECT_EQ(w.low, 95u);
        EXPECT_FLOAT_EQ(w.volume, 1 + 2 + 3 + 4 + 5);
        EXPECT_FLOAT_EQ(w.amountOrInterest, c.field24) << c.kind;
        EXPECT_EQ(w.extra, 7004u);
        EXPECT_EQ(out[1].open, 150u);  // the next Monday starts afresh
    }
    // The extremes are the group's, wherever they lie.
    std::vector<BAR32> spiky = DayBars({Day(2024, 3, 4), Day(2024, 3, 5), Day(2024, 3, 6)});
    // In rising prices the high is in the last bar and the low in the first, so taking them from
    // the ends would pass above. Putting both in the middle bar rules that out.
    spiky[1].high = 999;
    spiky[1].low = 3;
    int complete = 0;
    const std::vector<BAR32> out = Build(kPeriodWeek, 0, spiky, 2, complete);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].high, 999u);
    EXPECT_EQ(out[0].low, 3u);
}

TEST(PeriodBars, AnyNDaysCountsBarsAndMarksAShortLastBar)
{
    // Twelve bars by five make 5 + 5 + 2, so three bars with the last one short and complete 0;
    // ten make two full ones and complete 1. An n of 1, 0 or below joins nothing, and the copy
    // counts as complete.
    struct Case {
        int n;
        int sourceBars;
        size_t bars;
        int complete;
    } cases[] = {{5, 12, 3, 0}, {5, 10, 2, 1}, {5, 4, 1, 0}, {5, 1, 1, 0}, {3, 9, 3, 1}, {2, 7, 4, 0},
                 {1, 7, 7, 1}, {0, 7, 7, 1}, {-3, 7, 7, 1}};
    for (const Case& c : cases) {
        std::vector<uint32_t> dates;
        uint32_t d = Day(2024, 1, 1);
        for (int i = 0; i < c.sourceBars; ++i, StepPackedDateTime(d))
            dates.push_back(d);
        int complete = -1;
        const std::vector<BAR32> source = DayBars(dates);
        const std::vector<BAR32> out = Build(kPeriodDayN, c.n, source, 2, complete);
        EXPECT_EQ(out.size(), c.bars) << c.n << "/" << c.sourceBars;
        EXPECT_EQ(complete, c.complete) << c.n << "/" << c.sourceBars;
        if (c.n > 1 && !out.empty()) {
            EXPECT_EQ(out.back().time, source.back().time);
            EXPECT_EQ(out[0].open, source[0].open);
            // The first group may itself be short: with n 5 and 4 source bars its close is that of
            // position 3, with 12 source bars that of position 4.
            EXPECT_EQ(out[0].close, source[size_t(std::min(c.n, c.sourceBars)) - 1].close);
        }
    }
}

TEST(PeriodBars, MinutePeriodsNeverJoinAcrossDays)
{
    // 1-minute bars 14:55..15:00 of one day and 9:01..9:05 of the next.
    std::vector<BAR32> m1;
    // The counter runs on to 60 so that the prices keep rising by one; the time of that bar has to
    // be written as 15:00.
    for (uint32_t mi = 55; mi <= 60; ++mi)
        m1.push_back(Bar(mi == 60 ? Minute(2024, 3, 5, 15, 0) : Minute(2024, 3, 5, 14, mi), mi, mi + 1, mi - 1, mi));
    for (uint32_t mi = 1; mi <= 5; ++mi)
        m1.push_back(Bar(Minute(2024, 3, 6, 9, mi), 200 + mi, 201 + mi, 199 + mi, 200 + mi));

    // Counting starts again with each day. For 3 minutes, 14:55 to 14:57 and 14:58 to 15:00 are
    // full groups, then 9:01 to 9:03, and 9:04 and 9:05 stay a short one. For 5 minutes, 15:00 is
    // left alone because the next bar belongs to another day.
    struct Case {
        const char* what;
        int code;
        int n;
        std::vector<uint32_t> times;
    } cases[] = {
        {"10 minutes", kPeriodMinN, 10, {Minute(2024, 3, 5, 15, 0), Minute(2024, 3, 6, 9, 5)}},
        {"3 minutes", kPeriodMin3, 0,
         {Minute(2024, 3, 5, 14, 57), Minute(2024, 3, 5, 15, 0), Minute(2024, 3, 6, 9, 3), Minute(2024, 3, 6, 9, 5)}},
        {"5 minutes", kPeriodMin5, 0,
         {Minute(2024, 3, 5, 14, 59), Minute(2024, 3, 5, 15, 0), Minute(2024, 3, 6, 9, 5)}},
        {"60 minutes", kPeriodMin60, 0, {Minute(2024, 3, 5, 15, 0), Minute(2024, 3, 6, 9, 5)}},
        {"any 1 minute", kPeriodMinN, 1, Times(m1)},
        {"1 minute", kPeriodMin1, 0, Times(m1)},
    };
    for (const Case& c : cases) {
        std::vector<BAR32> dest(m1.size());
        int count = -1;
        BuildMinuteBars(c.code, c.n, m1.data(), int(m1.size()), dest.data(), int(dest.size()), count, 1);
        // A count left at -1 gives an empty list and a readable mismatch rather than a huge
        // resize.
        dest.resize(size_t(std::max(count, 0)));
        EXPECT_EQ(Times(dest), c.times) << c.what;
    }
    std::vector<BAR32> dest(m1.size());
    int count = 0;
    BuildMinuteBars(kPeriodMinN, 10, m1.data(), int(m1.size()), dest.data(), int(dest.size()), count, 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(dest[0].open, 55u);
    EXPECT_EQ(dest[0].close, 60u);
    EXPECT_EQ(dest[1].open, 201u);

    // From 5-minute bars (the .min file): any 10 minutes joins pairs of the same day.
    std::vector<BAR32> m5 = {Bar(Minute(2024, 3, 5, 14, 50), 1, 2, 1, 2), Bar(Minute(2024, 3, 5, 14, 55), 2, 3, 2, 3),
                             Bar(Minute(2024, 3, 5, 15, 0), 3, 4, 3, 4), Bar(Minute(2024, 3, 6, 9, 5), 9, 9, 9, 9),
                             Bar(Minute(2024, 3, 6, 9, 10), 8, 8, 8, 8)};
    int complete = 0;
    // Ten minutes are two 5-minute bars: 14:50 and 14:55 join, 15:00 stays alone at the day's end,
    // and 9:05 joins 9:10.
    EXPECT_EQ(Times(Build(kPeriodMinN, 10, m5, 2, complete)),
              (std::vector<uint32_t>{Minute(2024, 3, 5, 14, 55), Minute(2024, 3, 5, 15, 0), Minute(2024, 3, 6, 9, 10)}));
    // Fifteen minutes take three bars, so the first day becomes one full bar and the second a
    // short one of two.
    EXPECT_EQ(Times(Build(kPeriodMin15, 0, m5, 2, complete)),
              (std::vector<uint32_t>{Minute(2024, 3, 5, 15, 0), Minute(2024, 3, 6, 9, 10)}));
}

TEST(PeriodBars, SourceFilesAndCopiedPeriods)
{
    // kind is the bar file here, not the kind passed to Build. bars follows from the bar length of
    // that file: 7 minutes take seven 1-minute bars, 10 take two 5-minute bars and 120 take two
    // 60-minute bars. Codes that name no period, 15 and -1, fall back to file 0 with one bar.
    struct Source {
        int code;
        int n;
        int kind;   // bar file
        int bars;   // source bars per built bar (0: calendar)
    } sources[] = {{kPeriodMin1, 0, 1, 1},    {kPeriodMin3, 0, 1, 3},    {kPeriodMinN, 7, 1, 7},
                   {kPeriodMinN, 10, 4, 2},   {kPeriodMinN, 120, 7, 2},  {kPeriodMinN, 0, 7, 1},
                   {kPeriodMin5, 0, 4, 1},    {kPeriodMin15, 0, 4, 3},   {kPeriodMin30, 0, 4, 6},
                   {kPeriodMin60, 0, 7, 1},   {kPeriodMin120, 0, 7, 2},  {kPeriodMin240, 0, 7, 4},
                   {kPeriodDay, 0, 8, 1},     {kPeriodWeek, 0, 8, 0},    {kPeriodMonth, 0, 8, 0},
                   {kPeriodQuarter, 0, 8, 0}, {kPeriodDayN, 5, 8, 5},    {kPeriodTick, 0, 0, 1},
                   {15, 0, 0, 1},             {-1, 0, 0, 1}};
    for (const Source& s : sources) {
        EXPECT_EQ(PeriodSourceKind(s.code, s.n), s.kind) << s.code << "/" << s.n;
        EXPECT_EQ(PeriodSourceBars(s.code, s.n), s.bars) << s.code << "/" << s.n;
    }

    // Bars of the same day that copied periods must not join.
    std::vector<BAR32> same;
    for (uint32_t i = 0; i < 4; ++i)
        same.push_back(Bar(Minute(2024, 3, 5, 10, i), i, i, i, i));
    // An any-minutes period of 1, 5 or 60 equals the bar length of a minute file, so its bars are
    // copied as they are, even though these four lie a minute apart on one day.
    struct Copy {
        int code;
        int n;
    } copies[] = {{kPeriodTick, 0}, {kPeriodMin1, 0}, {kPeriodMin5, 0}, {kPeriodMin60, 0}, {kPeriodDay, 0},
                  {kPeriodDayN, 1}, {kPeriodMinN, 1}, {kPeriodMinN, 5}, {kPeriodMinN, 60}};
    for (const Copy& c : copies) {
        int complete = 0;
        EXPECT_EQ(Times(Build(c.code, c.n, same, 2, complete)), Times(same)) << c.code << "/" << c.n;
    }
    int complete = 0;
    // An unknown code must set count to 0, since Build hands it in as -1.
    EXPECT_TRUE(Build(99, 0, same, 2, complete).empty());
}

TEST(PeriodBars, DestinationIsNeverOverrun)
{
    std::vector<BAR32> days;
    uint32_t d = Day(2024, 1, 1);
    for (int i = 0; i < 40; ++i, StepPackedDateTime(d))
        days.push_back(Bar(d, 1, 1, 1, 1));
    struct Case {
        int code;
        int n;
    } cases[] = {{kPeriodDay, 0}, {kPeriodWeek, 0}, {kPeriodMonth, 0}, {kPeriodDayN, 3}, {kPeriodMin3, 0}};
    for (const Case& c : cases) {
        // Four bars are allocated but only three are offered, so a write one too far lands in
        // owned memory and shows up as a changed guard. The 40 days would need 40 day bars, 6
        // weeks or 14 groups of three; the two months fit.
        std::vector<BAR32> dest(3 + 1);
        dest[3].time = 0xDEADBEEF;  // a guard just past the room given
        int count = -1;
        int complete = 0;
        BuildPeriodBars(c.code, c.n, days.data(), int(days.size()), dest.data(), 3, count, 2, complete);
        EXPECT_LE(count, 3) << c.code;
        EXPECT_EQ(dest[3].time, 0xDEADBEEFu) << c.code;
        BuildMinuteBars(c.code, c.n, days.data(), int(days.size()), dest.data(), 3, count, 2);
        EXPECT_LE(count, 3) << c.code;
        EXPECT_EQ(dest[3].time, 0xDEADBEEFu) << c.code;
    }
    int count = -1;
    int complete = 0;
    BuildPeriodBars(kPeriodDay, 0, nullptr, 5, days.data(), 5, count, 2, complete);
    EXPECT_EQ(count, 0);
    // A negative length is treated like the null source above: nothing is read and count is 0.
    BuildPeriodBars(kPeriodDay, 0, days.data(), -5, days.data() + 10, 5, count, 2, complete);
    EXPECT_EQ(count, 0);
}

// The calendar periods against the plain rule (a bar joins while it lies in the same week,
// month or quarter as the group's latest bar), over days with gaps of 1 to 12 days that
// cross weekends, month, quarter and year ends and leap days.
TEST(PeriodBars, CalendarPeriodsMatchThePlainRule)
{
    std::vector<BAR32> days;
    uint32_t d = Day(1999, 12, 20);
    // The fixed seed gives the same dates on every run, so a failure can be repeated. The unsigned
    // product wraps by definition, and the step is drawn from the upper bits because the low bits
    // of such a generator repeat after a short cycle.
    uint64_t state = 7;
    for (uint32_t i = 0; i < 3000; ++i) {
        // Lows run from 62 to 80, opens and closes from 100 to 128, highs from 130, so each bar is
        // consistent. The remainders have different cycle lengths, which moves the extremes to
        // varying places within a group.
        days.push_back(Bar(d, 100 + i % 17, 130 + i % 23, 80 - i % 19, 100 + i % 29, float(i % 7 + 1), float(i)));
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        for (uint64_t step = 1 + (state >> 33) % 12; step > 0; --step)
            StepPackedDateTime(d);
    }
    struct Rule {
        int code;
        bool (*same)(uint32_t, uint32_t);
    } rules[] = {{kPeriodWeek, IsSameWeek}, {kPeriodMonth, IsSameMonth}, {kPeriodQuarter, IsSameQuarter}};
    for (const Rule& r : rules) {
        // Kind 1 sums field 24 over the group and kind 2 keeps the last value, so both ways are
        // compared.
        for (int kind : {1, 2}) {
            std::vector<BAR32> want;
            for (const BAR32& b : days) {
                if (!want.empty() && r.same(want.back().time, b.time)) {
                    BAR32& g = want.back();
                    // The group's time moves on with each bar, so the next comparison is against
                    // its latest day, not its first.
                    g.time = b.time;
                    g.close = b.close;
                    g.extra = b.extra;
                    g.high = std::max(g.high, b.high);
                    g.low = std::min(g.low, b.low);
                    g.volume += b.volume;
                    g.amountOrInterest = kind == 1 ? g.amountOrInterest + b.amountOrInterest : b.amountOrInterest;
                } else {
                    want.push_back(b);
                }
            }
            int complete = 0;
            const std::vector<BAR32> got = Build(r.code, 0, days, kind, complete);
            ASSERT_EQ(got.size(), want.size()) << r.code;
            // The bytes can be compared because the float sums are exact: a quarter has at most 92
            // days and i stays below 3000, so a sum is a whole number of at most 92 * 2999 =
            // 275908, well under the 2^24 up to which float holds every integer. The size check
            // above keeps the index inside want.
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(BAR32)), 0) << r.code << " bar " << i;
        }
    }
}
