/*
 * Publishes the installed client through one atomic pointer; the release store and acquire load
 * let readers see what was written before installation. The pointer is not owned here.
 */
#include "market/market_requests.h"

#include <atomic>

namespace market {
namespace {
std::atomic<IMarketRequests*> g_client{nullptr};
}

IMarketRequests* MarketRequests() { return g_client.load(std::memory_order_acquire); }
void SetMarketRequests(IMarketRequests* client) { g_client.store(client, std::memory_order_release); }

}  // namespace market
