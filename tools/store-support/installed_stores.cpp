/*
 * Builds market stores whose rows a caller's callback fills, publishes them in the global slots by
 * number, and owns them until Clear.
 */
#include "store-support/installed_stores.h"

#include "market/market_slots.h"

namespace store_support {

TMarketData& InstalledStores::Install(int number, const TMarketInfo& info, const std::string& userFolder, int count,
                                      const FillInstrument& fill)
{
    auto store = std::make_unique<TMarketData>(number, info, userFolder);
    for (int i = 0; i < count; ++i) {
        NAMETBL name{};
        fill(i, name, store->Real()[i]);
        store->Names()[i] = name;
    }
    store->SetCount(count);
    market::SetStoreAt(number, store.get());
    m_numbers.push_back(number);
    m_stores.push_back(std::move(store));
    return *m_stores.back();
}

void InstalledStores::Clear()
{
    // Slots are emptied before the stores are destroyed, so none of them is left pointing at freed
    // memory.
    for (int number : m_numbers)
        market::SetStoreAt(number, nullptr);
    m_numbers.clear();
    m_stores.clear();
}

}  // namespace store_support
