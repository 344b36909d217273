/*
 * Keeps one position's stop entries in nearest-first order and cuts their lots to what the
 * position holds. The cutting relies on that order, since it works from the back of the list.
 */
#include "trading/stop_list.h"

#include <algorithm>

namespace trading {

void SortStopEntries(std::vector<StopEntry>& entries, bool longPosition)
{
    std::stable_sort(entries.begin(), entries.end(), [longPosition](const StopEntry& a, const StopEntry& b) {
        const bool sa = PriceSet(a.stopPrice), sb = PriceSet(b.stopPrice);
        if (sa != sb)
            return sa;
        if (sa)
            return longPosition ? a.stopPrice > b.stopPrice : a.stopPrice < b.stopPrice;
        return longPosition ? a.profitPrice < b.profitPrice : a.profitPrice > b.profitPrice;
    });
}

namespace {

// With a total of 4 and entries of 3, 2 and 2 lots the excess is 3: the last entry drops to 0 and
// is erased, the middle one to 1, and the first keeps 3.
bool Trim(std::vector<StopEntry>& entries, int total, bool stops)
{
    const auto counts = [stops](const StopEntry& e) {
        return stops ? PriceSet(e.stopPrice) : !PriceSet(e.stopPrice) && PriceSet(e.profitPrice);
    };
    long long volume = 0;
    for (const StopEntry& e : entries)
        if (counts(e))
            volume += e.volume;
    long long excess = volume - std::max(total, 0);
    if (excess <= 0)
        return false;
    // The farthest entries give up their lots first: the nearest stay whole.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        StopEntry& e = *it;
        if (excess <= 0)
            break;
        if (!counts(e))
            continue;
        const long long take = std::min<long long>(excess, e.volume);
        e.volume -= int(take);
        excess -= take;
    }
    std::erase_if(entries, [](const StopEntry& e) { return e.volume < 1; });
    return true;
}

}  // namespace

bool CheckStopEntries(std::vector<StopEntry>& entries, int positionVolume)
{
    // Both calls run before the results are joined, as a short-circuit would skip the second group
    // whenever the first was cut.
    const bool a = Trim(entries, positionVolume, true);
    const bool b = Trim(entries, positionVolume, false);
    return a || b;
}

}  // namespace trading
