#pragma once

#include <cstdint>

struct TDsInfo;

// The rights of a log-in, carried in the server record of the code-3 reply:
//   2   96   market rights: bit market * 16 + class (byte bit / 8, least significant bit first) for
//            markets 0-47 and classes 0-14; bit 15 of each market (class 15) is never set
//   98  16   feature bits: feature n (1-128) is bit n - 1
namespace quote_rights {

constexpr int kMarkets = 48;
constexpr int kClasses = 16;
constexpr int kMarketOffset = 2;
constexpr int kFeatureOffset = 98;
constexpr int kFeatureBytes = 16;

// Every account of the simulated market may see every market and class and use every feature.
void GrantAll(TDsInfo& record);
// Bit market * 16 + class of the record's market rights.
bool MarketRight(const TDsInfo& record, int market, int cls);

}  // namespace quote_rights
