/*
 * Converts the cycling order between its settings text and a table of period codes with on/off
 * flags. Parsing yields each of the 15 codes exactly once, whatever the text holds, so the table
 * can be used without further checks.
 */
#include "core/cycle_order.h"

#include <cstring>

namespace {

// The index is the period code stored in TCycleOrderData, so moving a token changes what existing
// codes mean.
constexpr const char* kTokens[kCyclePeriodCount] = {
    "T", "1", "3", "Y", "5", "15", "30", "60", "D", "W", "M", "S", "X", "120", "240",
};

// Codes in the order of the default text.
constexpr uint8_t kDefaultOrder[kCyclePeriodCount] = {0, 1, 2, 4, 5, 6, 7, 13, 14, 3, 8, 9, 10, 11, 12};

}  // namespace

namespace core {

const char kDefaultCycleOrder[] = "0T,11,13,15,115,130,160,1120,1240,0Y,1D,1W,1M,1S,0X";

const char* CyclePeriodToken(int code)
{
    return code >= 0 && code < kCyclePeriodCount ? kTokens[code] : nullptr;
}

int CyclePeriodCode(std::string_view token)
{
    for (int i = 0; i < kCyclePeriodCount; ++i)
        if (token == kTokens[i])
            return i;
    return -1;
}

TCycleOrderData ParseCycleOrder(std::string_view text)
{
    TCycleOrderData order{};
    bool taken[kCyclePeriodCount] = {};
    int n = 0;
    // Empty, unknown and repeated entries use up one of the 15 turns too.
    for (int item = 0; item < kCyclePeriodCount && !text.empty(); ++item) {
        const size_t comma = text.find(',');
        const std::string_view entry = text.substr(0, comma);
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
        if (entry.empty())
            continue;
        // The first character is the flag: "115" is on with token "15", code 5. A lone "1" leaves
        // an empty token and is skipped.
        const int code = CyclePeriodCode(entry.substr(1));
        if (code < 0 || taken[code])
            continue;
        taken[code] = true;
        order.codes[n] = uint8_t(code);
        order.enabled[n] = entry[0] != '0';
        ++n;
    }
    // taken needs no update here, as kDefaultOrder names each code once; n ends at 15.
    for (uint8_t code : kDefaultOrder) {
        if (taken[code])
            continue;
        order.codes[n] = code;
        order.enabled[n] = 0;
        ++n;
    }
    order.count = n;
    return order;
}

std::string FormatCycleOrder(const TCycleOrderData& order)
{
    std::string out;
    // Keeps a table filled in by other means from running past the arrays.
    const int n = order.count < 0 ? 0 : (order.count > kCyclePeriodCount ? kCyclePeriodCount : order.count);
    for (int i = 0; i < n; ++i) {
        const char* token = CyclePeriodToken(order.codes[i]);
        if (!token)
            continue;
        out += order.enabled[i] ? '1' : '0';
        out += token;
        out += ',';
    }
    return out;
}

}  // namespace core
