#include "market/market_slots.h"

#include <atomic>

#include "market/cache_records.h"

namespace market {
namespace {

std::atomic<TMarketData*> g_stores[kMaxMarkets];
std::atomic<bool> g_loading{false};

}  // namespace

TMarketData* StoreAt(int marketNumber)
{
    if (marketNumber < 0 || marketNumber >= kMaxMarkets || g_loading.load(std::memory_order_acquire))
        return nullptr;
    return g_stores[marketNumber].load(std::memory_order_acquire);
}

void SetStoreAt(int marketNumber, TMarketData* store)
{
    if (marketNumber >= 0 && marketNumber < kMaxMarkets)
        g_stores[marketNumber].store(store, std::memory_order_release);
}

bool RegistryLoading() { return g_loading.load(std::memory_order_acquire); }
void SetRegistryLoading(bool loading) { g_loading.store(loading, std::memory_order_release); }

}  // namespace market
