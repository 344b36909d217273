#pragma once

#include <cstdint>
#include <functional>

#include "platform/win_types.h"

// Wall-clock time as SYSTEMTIME records.
void GetSystemTime(SYSTEMTIME* st);  // UTC
void GetLocalTime(SYSTEMTIME* st);   // the local time zone (TZ)

// Tests replace the clock with milliseconds since 1970-01-01 UTC; an empty function restores it.
void SetSystemTimeSource(std::function<int64_t()> msSinceEpochUtc);

// Conversions used by the above; false for times outside the SYSTEMTIME range.
bool SystemTimeFromEpochMs(int64_t ms, bool local, SYSTEMTIME* st);
