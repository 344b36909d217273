#pragma once

#include <cstdint>

// One bar of a price series, oldest first, as the chart data agents deliver it.
// Prices are integers; the real price is the integer divided by the
// instrument's price divisor.
//
//   0 time    packed date-time (day bars carry hour and minute 0)
//   4 close   8 open   12 high   16 low
//  20 volume  float32
//  24 amount  float32 (open interest for futures, turnover for stocks)
//  28 settle
struct BarRecord {
    uint32_t time;
    uint32_t close;
    uint32_t open;
    uint32_t high;
    uint32_t low;
    float volume;
    float amount;
    uint32_t settle;
};
static_assert(sizeof(BarRecord) == 32, "BarRecord is the 32-byte bar of the cache files");

// Tower-line state of one bar (TOWERSTICK): state 0-6, then four raw prices.
struct TowerRecord {
    uint32_t state;
    uint32_t a;
    uint32_t b;
    uint32_t c;
    uint32_t d;
};
static_assert(sizeof(TowerRecord) == 20, "TowerRecord is five 32-bit words");
