#pragma once

class TMarketData;

// The 48 market slots of the registry: the store of each market number, or null.
// Filled and cleared by TDataIO. While the registry (re)loads, StoreAt answers null on
// every thread but the loading one (whose clients fill the stores being built), and keys
// get class 255 everywhere.
namespace market {

TMarketData* StoreAt(int marketNumber);
void SetStoreAt(int marketNumber, TMarketData* store);
bool RegistryLoading();
// Marks the calling thread as the one that (re)loads the registry, or ends the load.
void SetRegistryLoading(bool loading);

}  // namespace market
