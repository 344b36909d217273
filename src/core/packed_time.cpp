/*
 * Does calendar arithmetic, comparisons and searches directly on packed 32-bit times. The With
 * helpers replace one field and leave the rest, so day steps keep the time of day. Week logic
 * builds on DayOfWeek and NextPackedDay, while the searches rely on packed values sorting in time
 * order and need ascending input.
 */
#include "core/packed_time.h"

#include <cstring>

namespace {

uint32_t WithDay(uint32_t t, uint32_t day) { return (t & ~(0x1Fu << 11)) | (day & 0x1F) << 11; }
uint32_t WithMonth(uint32_t t, uint32_t month) { return (t & ~(0xFu << 16)) | (month & 0xF) << 16; }
// The year is masked to 12 bits, so stepping past 4095 wraps to 0.
uint32_t WithYear(uint32_t t, uint32_t year) { return (t & 0xFFFFF) | (year & 0xFFF) << 20; }

uint32_t BarTime(const void* bars32, int i)
{
    uint32_t t;
    std::memcpy(&t, static_cast<const unsigned char*>(bars32) + size_t(i) * 32, sizeof t);
    return t;
}

// Closed-interval search shared by FindBarByTime and FindTime. The first test rejects keys outside
// the first and last value; among duplicates the index returned is whichever the halving meets
// first.
template <class Get>
int FindExact(int count, uint32_t key, Get get)
{
    if (count <= 0)
        return -1;
    int lo = 0;
    int hi = count - 1;
    if (key < get(lo) || key > get(hi))
        return -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const uint32_t v = get(mid);
        if (v == key)
            return mid;
        if (key < v)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

// Every field in its range, the day only not 0: what the day steps accept.
bool FieldsInRange(uint32_t t)
{
    const uint32_t m = PackedMonth(t);
    return m >= 1 && m <= 12 && PackedDay(t) >= 1 && PackedHour(t) <= 23 && PackedMinute(t) <= 59;
}

}  // namespace

bool IsValidPackedDateTime(uint32_t t)
{
    return FieldsInRange(t) && int(PackedDay(t)) <= MonthLength(PackedYear(t), PackedMonth(t));
}

int DayOfWeek(uint32_t t)
{
    int m = int(PackedMonth(t));
    int y = int(PackedYear(t));
    const int d = int(PackedDay(t));
    // January and February count as months 13 and 14 of the previous year, which puts the leap day
    // at the end of the counted year.
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const int yy = y % 100;
    const int c = y / 100;
    const int w = d + (13 * m - 27) / 5 + yy + yy / 4 + c / 4 - 2 * c;
    // The sum can be negative and % keeps the sign, hence the + 7. For 2024-03-01 it is 1 + 2 + 24
    // + 6 + 5 - 40 = -2, which becomes 5, Friday.
    return (w % 7 + 7) % 7;
}

// A day already past the month's end rolls to day 1 of the next month, whereas StepPackedDateTime
// leaves such a value alone.
uint32_t NextPackedDay(uint32_t t)
{
    const uint32_t day = PackedDay(t) + 1;
    if (day <= 31 && int(day) <= MonthLength(PackedYear(t), PackedMonth(t)))
        return WithDay(t, day);
    uint32_t month = PackedMonth(t) + 1;
    uint32_t year = PackedYear(t);
    if (month > 12) {
        month = 1;
        ++year;
    }
    return WithYear(WithMonth(WithDay(t, 1), month), year);
}

uint32_t WeekEndDate(uint32_t t)
{
    // Sunday takes six steps and Saturday none. From Monday 2024-12-30 five steps reach
    // 2025-01-04, across the month and year ends.
    for (int n = 6 - DayOfWeek(t); n > 0; --n)
        t = NextPackedDay(t);
    return t;
}

// Weeks run Sunday to Saturday and are identified by their Saturday, so a week spanning New Year
// still compares equal.
bool IsSameWeek(uint32_t a, uint32_t b) { return IsSameDay(WeekEndDate(a), WeekEndDate(b)); }

bool IsSameMonth(uint32_t a, uint32_t b)
{
    return PackedYear(a) == PackedYear(b) && PackedMonth(a) == PackedMonth(b);
}

bool IsSameQuarter(uint32_t a, uint32_t b)
{
    // (month + 2) / 3 maps 1-3 to 1, 4-6 to 2 and so on: December gives 14 / 3 = 4.
    return PackedYear(a) == PackedYear(b) && (PackedMonth(a) + 2) / 3 == (PackedMonth(b) + 2) / 3;
}

bool IsSameDay(uint32_t a, uint32_t b) { return PackedDate(a) == PackedDate(b); }

int CompareDateTimeMinute(uint32_t a, uint32_t b)
{
    // a's date is given b's time of day, so any remaining difference comes from the date.
    return CompareUnsigned(PackedDate(a) | (b & kPackedTimeOfDayMask), b);
}

int CompareUnsigned(uint32_t a, uint32_t b)
{
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

// Without overflow, start 100 and span 50 give false for 120 and true for 150, and also for 99,
// which is taken as a counter that has wrapped. With start 0xFFFFFFF0 and span 0x20 the end wraps
// to 0x10: 5 is still inside the span, 0x10 has reached its end.
bool InRangeWrapped(uint32_t start, uint32_t now, uint32_t span)
{
    const uint32_t end = start + span;
    if (end >= start)
        return now < start || now >= end;
    return now < start && now >= end;
}

void StepPackedDateTime(uint32_t& t)
{
    if (!FieldsInRange(t))
        return;
    const uint32_t day = PackedDay(t);
    const uint32_t len = uint32_t(MonthLength(PackedYear(t), PackedMonth(t)));
    if (day < len) {
        t = WithDay(t, day + 1);
    } else if (day == len) {
        uint32_t month = PackedMonth(t) + 1;
        uint32_t year = PackedYear(t);
        if (month > 12) {
            month = 1;
            ++year;
        }
        t = WithYear(WithMonth(WithDay(t, 1), month), year);
    }
}

void StepPackedDateTimeBack(uint32_t& t)
{
    if (!FieldsInRange(t))
        return;
    const uint32_t day = PackedDay(t);
    if (day > 1) {
        t = WithDay(t, day - 1);
        return;
    }
    uint32_t month = PackedMonth(t);
    uint32_t year = PackedYear(t);
    if (month == 1) {
        month = 12;
        --year;
    } else {
        --month;
    }
    // The length is that of the month being entered, in its own year: 1 March 2024 goes back to 29
    // February.
    t = WithYear(WithMonth(WithDay(t, uint32_t(MonthLength(year, month))), month), year);
}

int FindBarByTime(const void* bars32, int count, uint32_t time)
{
    if (!bars32)
        return -1;
    return FindExact(count, time, [bars32](int i) { return BarTime(bars32, i); });
}

int FindTime(const uint32_t* values, int count, uint32_t key)
{
    if (!values)
        return -1;
    return FindExact(count, key, [values](int i) { return values[i]; });
}

// Half-open search: hi starts at count, so count itself can be the answer, and with duplicates the
// first one is found.
uint32_t LowerBoundTime(const uint32_t* values, uint32_t count, uint32_t key)
{
    if (!values || count == 0)
        return 0;
    uint32_t lo = 0;
    uint32_t hi = count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (values[mid] < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
