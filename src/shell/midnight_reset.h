#pragma once

#include <cstdint>

// The daily reset of the alarms' triggered state. The server clock (minutes since 1970-01-01 00:00 UTC)
// is read as a calendar day in UTC+8; every change of that day resets once, also when the clock jumps
// past midnight because the program was offline then. The first clock only sets the day.
class TMidnightReset {
public:
    static constexpr uint32_t kMinutesPerDay = 1440;
    static constexpr uint32_t kZoneOffsetMinutes = 480;  // UTC+8

    // True when this clock lies on another calendar day than the one before.
    bool Advance(uint32_t serverMinutes);

    static uint32_t CalendarDay(uint32_t serverMinutes)
    {
        return uint32_t((uint64_t(serverMinutes) + kZoneOffsetMinutes) / kMinutesPerDay);
    }

private:
    uint32_t m_day = 0;
    bool m_known = false;
};
