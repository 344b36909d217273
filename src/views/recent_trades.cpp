/*
 * Keeps a short list of recent trade prices per instrument, derived by watching the traded volume
 * in the real-time records. PrepareRecentTrades sizes a market's table and ties it to its current
 * store; recording and reading go through HistoryOf, which refuses a market whose store has since
 * been replaced. So preparation has to come first, and again after a store change.
 */
#include "views/recent_trades.h"

#include <algorithm>
#include <array>
#include <vector>

#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_slots.h"

namespace report {

namespace {

struct History {
    float volume = 0;                            // the volume when the newest trade was taken
    uint32_t prices[kRecentTradeCount] = {};     // newest first
    uint8_t count = 0;
};

struct MarketHistory {
    // Compared with the market's current store to tell whether the entries still belong to it.
    const TMarketData* store = nullptr;
    std::vector<History> entries;
};

std::array<MarketHistory, market::kMaxMarkets>& Histories()
{
    static std::array<MarketHistory, market::kMaxMarkets> histories;
    return histories;
}

// The instrument's history when its market is prepared for the store it has now.
History* HistoryOf(STKPTR key, const REALREC** real)
{
    if (key.market >= market::kMaxMarkets)
        return nullptr;
    TMarketData* store = market::StoreAt(key.market);
    // The index is checked against both the table and the store, since the store may have grown
    // after the table was sized.
    MarketHistory& m = Histories()[key.market];
    if (!store || m.store != store || key.index >= m.entries.size() || int(key.index) >= store->Count()
        || !store->Real())
        return nullptr;
    if (real)
        *real = store->Real() + key.index;
    return &m.entries[key.index];
}

}  // namespace

void PrepareRecentTrades(uint8_t marketNumber)
{
    if (marketNumber >= market::kMaxMarkets)
        return;
    const TMarketData* store = market::StoreAt(marketNumber);
    MarketHistory& m = Histories()[marketNumber];
    if (!store) {
        m = MarketHistory();
        return;
    }
    const size_t capacity = size_t(std::max(store->Capacity(), store->Count()));
    if (m.store != store) {
        m.store = store;
        m.entries.assign(capacity, History());
    } else if (m.entries.size() < capacity) {
        // Growing for the same store keeps the histories already collected.
        m.entries.resize(capacity);
    }
}

void RecordTrade(STKPTR key)
{
    const REALREC* r = nullptr;
    History* h = HistoryOf(key, &r);
    // A null h ends the test before r is read. The negated comparison also turns away a NaN
    // volume.
    if (!h || r->last == 0 || !(r->volume > 0))
        return;
    if (h->count > 0 && r->volume == h->volume)
        return;  // seen already
    // Resetting the count is enough, as reads stop at count and the old prices stay out of reach.
    if (r->volume < h->volume)
        h->count = 0;  // the volume started again: a new trading day
    // Runs from the oldest slot so nothing is overwritten before it is copied: 11, 10 with a new
    // 12 becomes 12, 11, 10, and a sixth price drops the oldest.
    for (int i = kRecentTradeCount - 1; i > 0; --i)
        h->prices[i] = h->prices[i - 1];
    h->prices[0] = r->last;
    if (h->count < kRecentTradeCount)
        ++h->count;
    h->volume = r->volume;
}

bool RecentTradePrice(STKPTR key, int n, uint32_t& price)
{
    const History* h = HistoryOf(key, nullptr);
    if (!h || n < 0 || n >= h->count)
        return false;
    price = h->prices[n];
    return true;
}

void ClearRecentTrades()
{
    // Also drops the store pointers, so recording does nothing until the markets are prepared
    // again.
    for (MarketHistory& m : Histories())
        m = MarketHistory();
}

}  // namespace report
