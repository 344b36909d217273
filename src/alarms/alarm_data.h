#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "market/stkptr.h"
#include "platform/win_types.h"

// One price alarm, 304 bytes, as the engine and the alarm windows keep it.
//
//   0 STKPTR instrument   4 u32 trigger flags (0 armed)   8 5 x f32 thresholds (unset: 0xFFFFFFFF)
//  28 char[260] sound file (empty: the default sound)   288 SYSTEMTIME trigger time (zero while armed)
#pragma pack(push, 1)
struct AlarmData {
    STKPTR stock;
    uint32_t triggerFlags;
    float priceUpper;
    float priceLower;
    float lastVolumeUpper;  // the last trade's volume (现手)
    float volumeUpper;
    float amountUpper;      // amount or open interest
    char sound[260];
    SYSTEMTIME triggerTime;
};
#pragma pack(pop)
static_assert(sizeof(AlarmData) == 304);

namespace alarms {

// Trigger-flag bits; 0x04 and 0x08 are never set.
constexpr uint32_t kFiredPriceUpper = 0x01;
constexpr uint32_t kFiredPriceLower = 0x02;
constexpr uint32_t kFiredLastVolume = 0x10;
constexpr uint32_t kFiredVolume = 0x20;
constexpr uint32_t kFiredAmount = 0x40;

constexpr uint32_t kUnsetBits = 0xFFFFFFFFu;
constexpr int kMaxAlarms = 100;

inline float Unset() { return std::bit_cast<float>(kUnsetBits); }
inline bool IsSet(float threshold) { return !std::isnan(threshold); }

// A new alarm of an instrument: armed, no sound, all five thresholds unset.
AlarmData NewAlarm(STKPTR stock);
// Flags and trigger time cleared.
void Rearm(AlarmData& alarm);

}  // namespace alarms
