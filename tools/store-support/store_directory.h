#pragma once

#include <string>
#include <string_view>

#include "market/block_group.h"

namespace store_support {

// The market directory over the stores in the market slots (market::StoreAt): a market is loaded
// while its slot holds a store; its folder is also its name; no classes.
class StoreDirectory final : public blocks::IMarketDirectory {
public:
    int MarketSlotCount() const override;
    bool IsMarketLoaded(int market) const override;
    std::string MarketFolder(int market) const override;
    std::string MarketName(int market) const override;
    int InstrumentCount(int market) const override;
    int ClassCount(int market) const override;
    std::string ClassName(int market, int cls) const override;
    bool Instrument(int market, int index, uint8_t& cls, std::string& code) const override;
    int FindMarketByName(std::string_view folder) const override;
    int FindInstrumentInMarketByCode(int market, std::string_view code) const override;
    bool ParseInstrument(std::string_view text, blocks::StockKey& key) const override;
};

}  // namespace store_support
