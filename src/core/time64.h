#pragma once

#include <compare>
#include <cstdint>

#include "platform/win_types.h"

// CTime64: 8-byte date-time value, trivially copyable. Bits of the 64-bit value:
//
//   52-63 year | 48-51 month | 43-47 day | 38-42 hour | 32-37 minute | 26-31 second | 0-25 zero
//
// The upper 32 bits are exactly the packed date-time of core/packed_time.h, so
// values compare in time order as unsigned numbers.
class CTime64 {
public:
    constexpr CTime64() = default;
    constexpr CTime64(uint32_t year, uint32_t month, uint32_t day)
        : m_value(uint64_t(year & 0xFFF) << 52 | uint64_t(month & 0xF) << 48 | uint64_t(day & 0x1F) << 43)
    {
    }

    constexpr uint64_t GetValue() const { return m_value; }
    constexpr void SetValue(uint64_t value) { m_value = value; }

    // The packed date-time (minute resolution) in the upper half.
    constexpr uint32_t GetPackedDateTime() const { return uint32_t(m_value >> 32); }
    static constexpr CTime64 FromPackedDateTime(uint32_t packed, uint32_t second = 0)
    {
        CTime64 t;
        t.m_value = uint64_t(packed) << 32 | uint64_t(second & 0x3F) << 26;
        return t;
    }

    constexpr uint32_t GetYear() const { return uint32_t(m_value >> 52); }
    constexpr uint32_t GetMonth() const { return uint32_t(m_value >> 48) & 0xF; }
    constexpr uint32_t GetDay() const { return uint32_t(m_value >> 43) & 0x1F; }
    constexpr uint32_t GetHour() const { return uint32_t(m_value >> 38) & 0x1F; }
    constexpr uint32_t GetMinute() const { return uint32_t(m_value >> 32) & 0x3F; }
    constexpr uint32_t GetSecond() const { return uint32_t(m_value >> 26) & 0x3F; }

    // The date with the time of day cleared.
    constexpr CTime64 GetDate() const { return CTime64(GetYear(), GetMonth(), GetDay()); }

    constexpr auto operator<=>(const CTime64&) const = default;

private:
    uint64_t m_value = 0;
};

static_assert(sizeof(CTime64) == 8);

// Year, month, day, hour, minute and second of st; the bits below the second are 0.
void SetTimeFromRecord(CTime64& t, const SYSTEMTIME& st);
// One calendar day forward: the last day of a month (leap years counted) rolls
// to day 1 of the next month, December to January of the next year.
void NormalizePackedTime(CTime64& t);

// Second-resolution stamp, 32 bits: 0-5 second, 6-11 minute, 12-16 hour,
// 17-21 day, 22-25 month, 26-31 year - 2000 (years 2000-2063).
uint32_t PackSecondStamp(const SYSTEMTIME& st);
// Writes the stamp of st into the 4 bytes at p (which need not be aligned).
void SetPackedDate(void* p, const SYSTEMTIME& st);
