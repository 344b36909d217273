/*
 * Holds the registry's store pointers in atomics, without owning them, and hides them from other
 * threads while a load runs. StoreAt checks the range, then the loading state, then the slot.
 */
#include "market/market_slots.h"

#include <atomic>
#include <thread>

#include "market/cache_records.h"

namespace market {
namespace {

std::atomic<TMarketData*> g_stores[kMaxMarkets];
std::atomic<bool> g_loading{false};
std::atomic<std::thread::id> g_loader{};

}  // namespace

TMarketData* StoreAt(int marketNumber)
{
    if (marketNumber < 0 || marketNumber >= kMaxMarkets)
        return nullptr;
    if (g_loading.load(std::memory_order_acquire) && g_loader.load(std::memory_order_acquire) != std::this_thread::get_id())
        return nullptr;
    return g_stores[marketNumber].load(std::memory_order_acquire);
}

void SetStoreAt(int marketNumber, TMarketData* store)
{
    if (marketNumber >= 0 && marketNumber < kMaxMarkets)
        g_stores[marketNumber].store(store, std::memory_order_release);
}

bool RegistryLoading() { return g_loading.load(std::memory_order_acquire); }

void SetRegistryLoading(bool loading)
{
    // The loader id is stored before the flag, so a thread that sees the flag set by this call
    // also sees which thread is loading.
    g_loader.store(loading ? std::this_thread::get_id() : std::thread::id(), std::memory_order_release);
    g_loading.store(loading, std::memory_order_release);
}

}  // namespace market
