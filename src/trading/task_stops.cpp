/*
 * Keeps the stops wanted by an opening order in an ini entry until its fill. WriteTaskStops and
 * ReadTaskStops build the key from the reference in the same way, so what one stores the other
 * finds; values come back rounded to two decimals.
 */
#include "trading/task_stops.h"

#include <cmath>
#include <cstdio>

#include "platform/profile.h"
#include "trading/stop_entry.h"
#include "trading/trade_texts.h"

namespace trading {

namespace {
std::string File(const std::string& accountFolder) { return accountFolder + "scriptorder.ini"; }
}  // namespace

bool WriteTaskStops(const std::string& accountFolder, std::string_view orderRef, const TaskStops& s)
{
    const std::string key = StripBlanks(orderRef);
    // Having nothing to store counts as success, so false is left to mean a failed write.
    if (key.empty() || (!PriceSet(s.stopLoss) && !PriceSet(s.takeProfit)))
        return true;
    char value[96];
    std::snprintf(value, sizeof value, "%.2f,%.2f,%.2f", s.stopLoss, s.trailing, s.takeProfit);
    return WritePrivateProfileString("Order", key.c_str(), value, File(accountFolder));
}

std::optional<TaskStops> ReadTaskStops(const std::string& accountFolder, std::string_view orderRef)
{
    const std::string key = StripBlanks(orderRef);
    char value[128] = {};
    if (key.empty() || GetPrivateProfileString("Order", key.c_str(), "", value, sizeof value, File(accountFolder)) == 0)
        return std::nullopt;
    TaskStops s;
    // The %lf format also accepts "inf" and "nan", so three parsed values are not enough and their
    // finiteness is tested.
    if (std::sscanf(value, "%lf,%lf,%lf", &s.stopLoss, &s.trailing, &s.takeProfit) != 3 || !std::isfinite(s.stopLoss) ||
        !std::isfinite(s.trailing) || !std::isfinite(s.takeProfit))
        return std::nullopt;
    if (!PriceSet(s.stopLoss) && !PriceSet(s.takeProfit))
        return std::nullopt;
    // A trailing step has no meaning without a stop price to move, so both are cleared together.
    if (!PriceSet(s.stopLoss))
        s.stopLoss = s.trailing = 0;
    if (!PriceSet(s.trailing))
        s.trailing = 0;
    if (!PriceSet(s.takeProfit))
        s.takeProfit = 0;
    return s;
}

}  // namespace trading
