/*
 * Checks the tick counter and the calendar clock by running them on sources that return chosen
 * values. An installed source outlives the call that sets it, so each test puts an empty one back
 * at its end. Real time is checked only within wide bounds.
 */
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/system_time.h"
#include "platform/tick.h"

namespace {

TEST(Clock, TickCountIsMonotonicAndReplaceable)
{
    const DWORD a = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const DWORD b = GetTickCount();
    EXPECT_GE(DWORD(b - a), 15u);
    EXPECT_LT(DWORD(b - a), 5000u);

    DWORD fake = 0xFFFFFFF0u;
    // The lambda holds a reference to fake, so the source must be reset before fake goes out of
    // scope.
    SetTickCountSource([&] { return fake; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    fake += 0x20;  // wraps as the 32-bit counter does
    EXPECT_EQ(GetTickCount(), 0x10u);
    SetTickCountSource({});
    EXPECT_LT(DWORD(GetTickCount() - b), 5000u);
}

TEST(Clock, SystemTimeFromSource)
{
    // 2024-03-05 10:20:30.123 UTC, a Tuesday
    SetSystemTimeSource([] { return int64_t(1709634030123); });
    SYSTEMTIME st {};
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(st.wDayOfWeek, 2);
    EXPECT_EQ(st.wHour, 10);
    EXPECT_EQ(st.wMinute, 20);
    EXPECT_EQ(st.wSecond, 30);
    EXPECT_EQ(st.wMilliseconds, 123);

    const char* oldTz = std::getenv("TZ");
    // A copy, since setenv may overwrite the text getenv points to.
    const std::string saved = oldTz ? oldTz : "";
    // POSIX offsets count west of UTC, so -8 is eight hours ahead: 10:20 becomes 18:20 on the same
    // day.
    setenv("TZ", "CST-8", 1);  // China Standard Time, no daylight saving
    GetLocalTime(&st);
    EXPECT_EQ(st.wHour, 18);
    EXPECT_EQ(st.wDay, 5);
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");

    SetSystemTimeSource([] { return int64_t(-1); });  // 1969-12-31 23:59:59.999
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 1969);
    EXPECT_EQ(st.wMilliseconds, 999);
    SetSystemTimeSource({});
    GetSystemTime(&st);
    EXPECT_GE(st.wYear, 2024);
}

}  // namespace
