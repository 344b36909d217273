/*
 * Pins the bit layout of the two packed time forms and the step to the next day. CTime64 keeps the
 * packed date and time in its upper 32 bits with the seconds just below, so comparing values
 * compares times. SetPackedDate writes a separate 32-bit stamp that includes the seconds.
 */
#include "core/time64.h"

#include <cstring>

#include <gtest/gtest.h>

#include "core/packed_time.h"

namespace {

// 5 March 2024, 10:20:30 and the milliseconds.
SYSTEMTIME March5At102030(WORD milliseconds = 0)
{
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = 10;
    st.wMinute = 20;
    st.wSecond = 30;
    st.wMilliseconds = milliseconds;
    return st;
}

TEST(CTime64, LayoutHoldsThePackedDateTimeOnTop)
{
    EXPECT_EQ(CTime64().GetValue(), 0u);
    const CTime64 day(2024, 3, 5);
    EXPECT_EQ(day.GetPackedDateTime(), PackDateTime(2024, 3, 5));
    EXPECT_EQ(day.GetValue() & 0xFFFFFFFFu, 0u);

    const SYSTEMTIME st = March5At102030(999);
    CTime64 t;
    SetTimeFromRecord(t, st);
    EXPECT_EQ(t.GetPackedDateTime(), PackDateTime(2024, 3, 5, 10, 20));
    EXPECT_EQ(t.GetSecond(), 30u);
    // The 999 milliseconds are dropped: the 26 bits below the seconds stay zero.
    EXPECT_EQ(t.GetValue() & ((1u << 26) - 1), 0u);
    EXPECT_EQ(t.GetValue() >> 26 & 0x3F, 30u);
    EXPECT_EQ(t.GetDate(), day);
    // Same date, but the time of day makes the value larger.
    EXPECT_LT(day, t);
}

TEST(CTime64, NormalizePackedTimeStepsOneDay)
{
    struct Case {
        CTime64 from, to;
    };
    // 2024 is a leap year; 2100 is not, being divisible by 100 but not by 400.
    const Case cases[] = {
        {CTime64(2024, 2, 28), CTime64(2024, 2, 29)},
        {CTime64(2024, 2, 29), CTime64(2024, 3, 1)},
        {CTime64(2023, 2, 28), CTime64(2023, 3, 1)},
        {CTime64(2100, 2, 28), CTime64(2100, 3, 1)},
        {CTime64(2023, 12, 31), CTime64(2024, 1, 1)},
        {CTime64(2024, 4, 30), CTime64(2024, 5, 1)},
        {CTime64(2024, 4, 31), CTime64(2024, 5, 1)},  // not a real date: rolls over too
    };
    for (const Case& c : cases) {
        CTime64 t = c.from;
        NormalizePackedTime(t);
        EXPECT_EQ(t, c.to) << c.from.GetYear() << "-" << c.from.GetMonth() << "-" << c.from.GetDay();
    }
    // Time of day survives the step.
    CTime64 t = CTime64::FromPackedDateTime(PackDateTime(2024, 1, 31, 23, 59), 58);
    NormalizePackedTime(t);
    EXPECT_EQ(t.GetPackedDateTime(), PackDateTime(2024, 2, 1, 23, 59));
    EXPECT_EQ(t.GetSecond(), 58u);

    // A log dated 1 November 2008 plus 30 days is 1 December.
    CTime64 log(2008, 11, 1);
    for (int i = 0; i < 30; ++i)
        NormalizePackedTime(log);
    EXPECT_EQ(log, CTime64(2008, 12, 1));
}

TEST(CTime64, SecondStamp)
{
    const SYSTEMTIME st = March5At102030();
    // The 0xEE bytes on both sides would reveal a write outside the four stamp bytes.
    unsigned char buf[6] = {0xEE, 0, 0, 0, 0, 0xEE};
    SetPackedDate(buf + 1, st);  // unaligned target
    uint32_t p;
    std::memcpy(&p, buf + 1, 4);
    // From the top: year minus 2000 in 6 bits, month 4, day 5, hour 5, minute 6 and second 6, 32
    // bits in all.
    EXPECT_EQ(p >> 26, 24u);
    EXPECT_EQ(p >> 22 & 0xF, 3u);
    EXPECT_EQ(p >> 17 & 0x1F, 5u);
    EXPECT_EQ(p >> 12 & 0x1F, 10u);
    EXPECT_EQ(p >> 6 & 0x3F, 20u);
    EXPECT_EQ(p & 0x3F, 30u);
    EXPECT_EQ(buf[0], 0xEE);
    EXPECT_EQ(buf[5], 0xEE);
}

}  // namespace
