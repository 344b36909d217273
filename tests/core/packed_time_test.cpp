#include "core/packed_time.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t D(uint32_t y, uint32_t m, uint32_t d, uint32_t hh = 0, uint32_t mm = 0)
{
    return PackDateTime(y, m, d, hh, mm);
}

TEST(PackedTime, FieldsAndOrder)
{
    const uint32_t t = D(2024, 3, 5, 10, 20);
    EXPECT_EQ(PackedYear(t), 2024u);
    EXPECT_EQ(PackedMonth(t), 3u);
    EXPECT_EQ(PackedDay(t), 5u);
    EXPECT_EQ(PackedHour(t), 10u);
    EXPECT_EQ(PackedMinute(t), 20u);
    EXPECT_EQ(PackedDate(t), D(2024, 3, 5));
    EXPECT_LT(D(2023, 12, 31, 23, 59), D(2024, 1, 1));
}

TEST(PackedTime, DayStepsAcrossBorders)
{
    struct Case {
        uint32_t from, forward, back;
    };
    const Case cases[] = {
        {D(2008, 2, 28), D(2008, 2, 29), D(2008, 2, 27)},
        {D(2007, 2, 28), D(2007, 3, 1), D(2007, 2, 27)},
        {D(1900, 2, 28), D(1900, 3, 1), D(1900, 2, 27)},
        {D(2000, 2, 29), D(2000, 3, 1), D(2000, 2, 28)},
        {D(2009, 12, 31, 23, 59), D(2010, 1, 1, 23, 59), D(2009, 12, 30, 23, 59)},
        {D(2000, 3, 1), D(2000, 3, 2), D(2000, 2, 29)},
        {D(1900, 3, 1, 9, 30), D(1900, 3, 2, 9, 30), D(1900, 2, 28, 9, 30)},
        {D(2005, 1, 1), D(2005, 1, 2), D(2004, 12, 31)},
        {D(2024, 4, 30), D(2024, 5, 1), D(2024, 4, 29)},
        {D(2024, 5, 1), D(2024, 5, 2), D(2024, 4, 30)},
    };
    for (const Case& c : cases) {
        uint32_t f = c.from;
        StepPackedDateTime(f);
        EXPECT_EQ(f, c.forward) << std::hex << c.from;
        uint32_t b = c.from;
        StepPackedDateTimeBack(b);
        EXPECT_EQ(b, c.back) << std::hex << c.from;
        uint32_t n = c.from;
        NormalizePackedDateTime(n);
        EXPECT_EQ(n, c.back);
        EXPECT_EQ(NextPackedDay(c.from), c.forward) << std::hex << c.from;
    }
}

TEST(PackedTime, InvalidValuesAreLeftAlone)
{
    for (uint32_t bad : {D(2024, 13, 1), D(2024, 0, 5), D(2024, 5, 0), D(2024, 5, 1, 24, 0), D(2024, 5, 1, 0, 60),
                         D(2024, 4, 31)}) {
        uint32_t f = bad;
        StepPackedDateTime(f);
        uint32_t b = bad;
        StepPackedDateTimeBack(b);
        if (bad == D(2024, 4, 31)) {
            EXPECT_EQ(f, bad);  // a day past the month's end does not step forward
            EXPECT_EQ(b, D(2024, 4, 30));
        } else {
            EXPECT_EQ(f, bad) << std::hex << bad;
            EXPECT_EQ(b, bad) << std::hex << bad;
        }
    }
    EXPECT_EQ(NextPackedDay(D(2100, 2, 28)), D(2100, 3, 1));
    EXPECT_EQ(NextPackedDay(D(2024, 2, 28)), D(2024, 2, 29));
    EXPECT_EQ(NextPackedDay(D(2023, 12, 31, 15, 0)), D(2024, 1, 1, 15, 0));
}

TEST(PackedTime, ValidDatesHaveADayOfTheirMonth)
{
    struct Case {
        uint32_t t;
        bool valid;
    };
    const Case cases[] = {
        {D(2024, 2, 29, 23, 59), true}, {D(2023, 2, 29), false}, {D(2024, 2, 30), false},
        {D(2024, 2, 31), false},        {D(1900, 2, 29), false}, {D(2000, 2, 29), true},
        {D(2024, 4, 30), true},         {D(2024, 4, 31), false}, {D(2024, 12, 31), true},
        {D(2024, 1, 31), true},         {D(2024, 5, 0), false},  {D(2024, 0, 5), false},
        {D(2024, 13, 1), false},        {D(2024, 5, 1, 24, 0), false}, {D(2024, 5, 1, 0, 60), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidPackedDateTime(c.t), c.valid) << std::hex << c.t;
}

TEST(PackedTime, DayOfWeekAndWeeks)
{
    struct Case {
        uint32_t date;
        int weekday;
    };
    const Case cases[] = {
        {D(2024, 1, 1), 1}, {D(2024, 2, 29), 4}, {D(2000, 1, 1), 6}, {D(1900, 1, 1), 1},
        {D(2023, 12, 31), 0}, {D(2100, 3, 1), 1}, {D(2026, 12, 31), 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayOfWeek(c.date), c.weekday) << std::hex << c.date;

    EXPECT_EQ(WeekEndDate(D(2023, 12, 31, 8, 0)), D(2024, 1, 6, 8, 0));  // Sunday -> following Saturday
    EXPECT_EQ(WeekEndDate(D(2024, 1, 6)), D(2024, 1, 6));
    EXPECT_TRUE(IsSameWeek(D(2023, 12, 31), D(2024, 1, 6)));
    EXPECT_FALSE(IsSameWeek(D(2024, 1, 6), D(2024, 1, 7)));
    EXPECT_TRUE(IsSameMonth(D(2024, 2, 1), D(2024, 2, 29, 9, 0)));
    EXPECT_FALSE(IsSameMonth(D(2024, 2, 1), D(2023, 2, 1)));
    EXPECT_TRUE(IsSameQuarter(D(2024, 1, 1), D(2024, 3, 31)));
    EXPECT_FALSE(IsSameQuarter(D(2024, 3, 31), D(2024, 4, 1)));
    EXPECT_TRUE(IsSameDay(D(2024, 2, 1, 9, 0), D(2024, 2, 1, 15, 0)));
}

TEST(PackedTime, Comparisons)
{
    EXPECT_EQ(CompareDateTimeMinute(D(2024, 1, 2, 9, 0), D(2024, 1, 2, 15, 0)), 0);
    EXPECT_EQ(CompareDateTimeMinute(D(2024, 1, 3, 0, 0), D(2024, 1, 2, 23, 59)), 1);
    EXPECT_EQ(CompareDateTimeMinute(D(2024, 1, 1, 23, 59), D(2024, 1, 2, 0, 0)), -1);
    EXPECT_EQ(CompareUnsigned(0x80000000u, 1u), 1);
    EXPECT_EQ(CompareUnsigned(1u, 0x80000000u), -1);
    EXPECT_EQ(CompareUnsigned(7u, 7u), 0);
}

TEST(PackedTime, InRangeWrapped)
{
    struct Case {
        uint32_t start, now, span;
        bool reached;
    };
    const uint32_t nearWrap = 0u - 256u;
    const Case cases[] = {
        {nearWrap, 16, 512, false},   // end wrapped, not yet there
        {nearWrap, 256, 512, true},   // end wrapped, reached
        {nearWrap, nearWrap + 10, 512, false},
        {1000, 1500, 1000, false},
        {1000, 2000, 1000, true},
        {1000, 500, 1000, true},      // the counter wrapped since start
    };
    for (const Case& c : cases)
        EXPECT_EQ(InRangeWrapped(c.start, c.now, c.span), c.reached) << c.start << " " << c.now;
}

TEST(PackedTime, Searches)
{
    struct Bar {
        uint32_t time;
        float rest[7];
    };
    static_assert(sizeof(Bar) == 32);
    std::vector<Bar> bars(3);
    bars[0].time = 10;
    bars[1].time = 20;
    bars[2].time = 30;
    EXPECT_EQ(FindBarByTime(bars.data(), 3, 20), 1);
    EXPECT_EQ(FindBarByTime(bars.data(), 3, 25), -1);
    EXPECT_EQ(FindBarByTime(bars.data(), 3, 5), -1);
    EXPECT_EQ(FindBarByTime(bars.data(), 3, 35), -1);
    EXPECT_EQ(FindBarByTime(bars.data(), 3, 10), 0);
    EXPECT_EQ(FindBarByTime(bars.data(), 3, 30), 2);
    EXPECT_EQ(FindBarByTime(bars.data(), 0, 10), -1);

    const uint32_t v[] = {10, 20, 30, 40, 50};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FindTime(v, 5, v[i]), i);
    EXPECT_EQ(FindTime(v, 5, 45), -1);
    EXPECT_EQ(LowerBoundTime(v, 3, 25), 2u);
    EXPECT_EQ(LowerBoundTime(v, 3, 5), 0u);
    EXPECT_EQ(LowerBoundTime(v, 3, 35), 3u);
    EXPECT_EQ(LowerBoundTime(v, 3, 20), 1u);
    EXPECT_EQ(LowerBoundTime(v, 0, 20), 0u);
    EXPECT_EQ(LowerBoundTime(v, 5, 50), 4u);
}

}  // namespace
