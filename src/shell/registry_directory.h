#pragma once

#include "market/block_group.h"

class TDataIO;

// The market registry seen as the blocks' and pages' market directory. Names: the market record's
// bytes 2-16 and a class record's bytes 0-9 (GBK), else the market folder (and "<folder><n>").
class TRegistryDirectory final : public blocks::IMarketDirectory {
public:
    explicit TRegistryDirectory(const TDataIO* registry) : m_registry(registry) {}

    int MarketSlotCount() const override;
    bool IsMarketLoaded(int market) const override;
    std::string MarketFolder(int market) const override;
    std::string MarketName(int market) const override;
    int InstrumentCount(int market) const override;
    int ClassCount(int market) const override;
    std::string ClassName(int market, int cls) const override;
    bool Instrument(int market, int index, uint8_t& cls, std::string& code) const override;
    int FindMarketByName(std::string_view folderOrName) const override;
    int FindInstrumentInMarketByCode(int market, std::string_view code) const override;
    bool ParseInstrument(std::string_view text, blocks::StockKey& key) const override;

private:
    const TDataIO* m_registry;
};
