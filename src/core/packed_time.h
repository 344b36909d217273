#pragma once

#include <cstdint>

// Packed date-time, 32 bits unsigned, minute resolution:
//
//   bits 20-31 year (full year) | 16-19 month 1-12 | 11-15 day 1-31
//        6-10 hour 0-23         | 0-5 minute 0-59
//
// With the year on top, two values compare in time order as unsigned numbers;
// with the low 11 bits cleared a value is a calendar day.

constexpr uint32_t kPackedTimeOfDayMask = 0x7FF;

constexpr uint32_t PackDateTime(uint32_t year, uint32_t month, uint32_t day, uint32_t hour = 0,
                                uint32_t minute = 0)
{
    return (year & 0xFFF) << 20 | (month & 0xF) << 16 | (day & 0x1F) << 11 | (hour & 0x1F) << 6 |
           (minute & 0x3F);
}

constexpr uint32_t PackedYear(uint32_t t) { return t >> 20; }
constexpr uint32_t PackedMonth(uint32_t t) { return (t >> 16) & 0xF; }
constexpr uint32_t PackedDay(uint32_t t) { return (t >> 11) & 0x1F; }
constexpr uint32_t PackedHour(uint32_t t) { return (t >> 6) & 0x1F; }
constexpr uint32_t PackedMinute(uint32_t t) { return t & 0x3F; }
// The calendar day of t (hour and minute cleared).
constexpr uint32_t PackedDate(uint32_t t) { return t & ~kPackedTimeOfDayMask; }

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gregorian: divisible by 400, or by 4 and not by 100.
constexpr bool IsLeapYear(uint32_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }
// Days of the month (February 29 in leap years); 0 for a month outside 1-12.
constexpr int MonthLength(uint32_t year, uint32_t month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return kMonthDays[month - 1];
}
// Days since 1970-01-01 of a packed date (month 1-12); any day bits count on from the month's start.
constexpr int64_t DayNumber(uint32_t t)
{
    int64_t y = PackedYear(t);
    const int64_t m = PackedMonth(t);
    const int64_t d = PackedDay(t);
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
// Month 1-12, a day of that month (31 February is none; leap years Gregorian), hour <= 23,
// minute <= 59.
bool IsValidPackedDateTime(uint32_t t);

// 0 = Sunday ... 6 = Saturday (Zeller's congruence).
int DayOfWeek(uint32_t t);
// The next calendar day, hour and minute kept.
uint32_t NextPackedDay(uint32_t t);
// The Saturday of t's week (t itself when it is a Saturday).
uint32_t WeekEndDate(uint32_t t);

bool IsSameWeek(uint32_t a, uint32_t b);
bool IsSameMonth(uint32_t a, uint32_t b);
bool IsSameQuarter(uint32_t a, uint32_t b);
bool IsSameDay(uint32_t a, uint32_t b);

// Compares the date parts only: 1, 0 or -1.
int CompareDateTimeMinute(uint32_t a, uint32_t b);
// 0 when equal, -1 when a < b, 1 otherwise (unsigned).
int CompareUnsigned(uint32_t a, uint32_t b);
// True when now has reached start + span on a 32-bit counter that wraps
// (tick counts in milliseconds).
bool InRangeWrapped(uint32_t start, uint32_t now, uint32_t span);

// One calendar day forward / back in place, time of day kept; a value whose month, hour or
// minute is out of range, or whose day is 0, is left unchanged (a day past the month's end steps
// back to a real one, never forward).
void StepPackedDateTime(uint32_t& t);
void StepPackedDateTimeBack(uint32_t& t);
inline void NormalizePackedDateTime(uint32_t& t) { StepPackedDateTimeBack(t); }

// Exact-match binary searches over ascending times: the index, or -1.
// FindBarByTime reads the time from the first 32-bit field of 32-byte bar records.
int FindBarByTime(const void* bars32, int count, uint32_t time);
int FindTime(const uint32_t* values, int count, uint32_t key);
// The first position whose value is not below key (count when all are below).
uint32_t LowerBoundTime(const uint32_t* values, uint32_t count, uint32_t key);
