#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The order in which period cycling visits the 15 chart periods, and which of
// them take part. Text form ([Parameter] CycleOrder of SETTING.INI): items
// separated by commas, each a flag digit ("0" off, anything else on) and a
// period token, e.g. "0T,11,13,15,115,130,160,1120,1240,0Y,1D,1W,1M,1S,0X".
constexpr int kCyclePeriodCount = 15;

struct TCycleOrderData {
    uint8_t codes[kCyclePeriodCount];    // period codes 0-14 in cycle order
    uint8_t enabled[kCyclePeriodCount];  // 1 when the position takes part
    int32_t count;                       // always kCyclePeriodCount once parsed
};

namespace core {

extern const char kDefaultCycleOrder[];

// The token of period code 0-14 ("T", "1", "3", "Y", "5", "15", "30", "60", "D",
// "W", "M", "S", "X", "120", "240"); null outside.
const char* CyclePeriodToken(int code);
// The period code of a token, -1 when it is none.
int CyclePeriodCode(std::string_view token);

// At most 15 items are read; unknown tokens are skipped, a code already taken is
// dropped, then every code not named is appended, disabled, in the default order.
TCycleOrderData ParseCycleOrder(std::string_view text);
// Each entry as flag and token followed by a comma: "0T,11,...".
std::string FormatCycleOrder(const TCycleOrderData& order);

}  // namespace core
