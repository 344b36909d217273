#pragma once

class TMarketData;

// The 48 market slots of the registry: the store of each market number, or null.
// Filled and cleared by TDataIO on the GUI thread; while the registry (re)loads,
// StoreAt answers null for every market.
namespace market {

TMarketData* StoreAt(int marketNumber);
void SetStoreAt(int marketNumber, TMarketData* store);
bool RegistryLoading();
void SetRegistryLoading(bool loading);

}  // namespace market
