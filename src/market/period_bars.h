#pragma once

#include <cstdint>

#include "market/cache_records.h"

// Chart period codes and the joining of source bars into a period's bars.
//
//   0 tick  1 1 min  2 3 min  3 any N minutes  4 5 min  5 15 min  6 30 min  7 60 min
//   8 day   9 week  10 month  11 quarter  12 any N days  13 120 min  14 240 min
namespace market {

enum PeriodCode : int {
    kPeriodTick = 0,
    kPeriodMin1 = 1,
    kPeriodMin3 = 2,
    kPeriodMinN = 3,
    kPeriodMin5 = 4,
    kPeriodMin15 = 5,
    kPeriodMin30 = 6,
    kPeriodMin60 = 7,
    kPeriodDay = 8,
    kPeriodWeek = 9,
    kPeriodMonth = 10,
    kPeriodQuarter = 11,
    kPeriodDayN = 12,
    kPeriodMin120 = 13,
    kPeriodMin240 = 14,
};

// The bar file a period is built from (1 .m1, 4 .min, 7 .hr, 8 .day; 0 none) and how many
// source bars make one bar (0 for week, month and quarter).
int PeriodSourceKind(int periodCode, int n);
int PeriodSourceBars(int periodCode, int n);
// The folder and extension of a bar file kind (1 min1/.m1, 4 min/.min, 7 hour/.hr, 8 day/.day);
// null folder and extension for any other kind.
const char* BarFolder(int kind, const char*& ext);

// Joins source bars into the period's bars: count := bars written to dest (room for
// destCapacity; never more than count). lastComplete := 0 when an any-N-days period ends
// in a short group. marketKind 1 and 6 sum the field at 24, others keep the last value.
void BuildPeriodBars(int periodCode, int n, const BAR32* source, int sourceCount, BAR32* dest, int destCapacity,
                     int& count, int marketKind, int& lastComplete);
// Joins today's 1-minute bars into a minute period.
void BuildMinuteBars(int periodCode, int n, const BAR32* source, int sourceCount, BAR32* dest, int destCapacity,
                     int& count, int marketKind);

}  // namespace market
