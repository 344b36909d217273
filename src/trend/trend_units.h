#pragma once

#include <cstdint>

// Units, sessions and day arithmetic of the intraday chart.
namespace trend {

constexpr int kMaxMinutes = 1441;  // 24 x 60 + 1 minute slots of a day
constexpr int kMaxSessions = 4;

// One minute of the intraday series (28 bytes).
struct TrendMinute {
    uint32_t price;   // price units (price x divisor)
    float volume;     // of this minute
    float interest;   // open interest (futures markets)
    float amount;     // running sum of price x volume up to this minute, 0 when unknown
    uint32_t spare[3];
};
static_assert(sizeof(TrendMinute) == 28);

// 10 ^ (digits of the divisor - decimals shown - 1), at least 1.
uint32_t DisplayStep(uint32_t divisor, int decimals);

// The trading sessions of a class: minutes of day, end exclusive.
struct TrendSessions {
    int count = 0;
    uint16_t start[kMaxSessions] = {};
    uint16_t end[kMaxSessions] = {};
    int hourOffset = 0;

    bool operator==(const TrendSessions&) const = default;

    // Minutes of all sessions (at least 1, so a day always has one slot).
    int TradingMinutes() const;
    // Slots of a day: trading minutes + 1, at most kMaxMinutes.
    int Slots() const;
    // The clock minute (minute of day) a slot ends at: slot 0 the first session's start, slot L
    // the end of trading minute L - 1 (the last slot of a session its end).
    int ClockOfSlot(int slot) const;
    // The slot a trade stamped at minuteOfDay falls in (0 .. Slots() - 1).
    int SlotOf(int minuteOfDay) const;
};

// 0 Sunday .. 6 Saturday.
int Weekday(uint32_t packedDate);
// The date (time bits cleared) stepped back to the nearest weekday; unchanged when it is one.
uint32_t WeekdayOnOrBefore(uint32_t packedDate);
// The weekday before the date.
uint32_t WeekdayBefore(uint32_t packedDate);
// The weekday after the date.
uint32_t WeekdayAfter(uint32_t packedDate);

}  // namespace trend

using TrendSessions = trend::TrendSessions;
