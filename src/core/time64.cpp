/*
 * Converts SYSTEMTIME values to the 64-bit time and to a 32-bit second stamp, and advances a
 * 64-bit time by a day. Each field is masked to its width, so an oversized value cannot spill into
 * its neighbour.
 */
#include "core/time64.h"

#include <cstring>

#include "core/packed_time.h"

void SetTimeFromRecord(CTime64& t, const SYSTEMTIME& st)
{
    const uint32_t packed = PackDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    // The packed form stops at minutes, so the second travels separately.
    t = CTime64::FromPackedDateTime(packed, st.wSecond);
}

void NormalizePackedTime(CTime64& t)
{
    const uint64_t v = t.GetValue();
    uint32_t year = t.GetYear();
    uint32_t month = t.GetMonth();
    uint32_t day = t.GetDay();
    // A day past the month's end (not a real date) rolls over as the last day does.
    if (int(day) >= MonthLength(year, month)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    } else {
        ++day;
    }
    // The low 43 bits, hour and below, are carried over unchanged: 2023-12-31 14:30 becomes
    // 2024-01-01 14:30.
    const uint64_t low = v & ((uint64_t(1) << 43) - 1);
    t.SetValue(uint64_t(year & 0xFFF) << 52 | uint64_t(month & 0xF) << 48 | uint64_t(day & 0x1F) << 43 | low);
}

uint32_t PackSecondStamp(const SYSTEMTIME& st)
{
    return uint32_t(st.wSecond & 0x3F) | uint32_t(st.wMinute & 0x3F) << 6 | uint32_t(st.wHour & 0x1F) << 12 |
           uint32_t(st.wDay & 0x1F) << 17 | uint32_t(st.wMonth & 0xF) << 22 |
           uint32_t((st.wYear - 2000) & 0x3F) << 26;
}

void SetPackedDate(void* p, const SYSTEMTIME& st)
{
    if (!p)
        return;
    const uint32_t stamp = PackSecondStamp(st);
    std::memcpy(p, &stamp, sizeof stamp);
}
