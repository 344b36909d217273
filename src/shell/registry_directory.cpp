/*
 * Answers questions about markets, classes and instruments by reading the registry's market stores
 * at each call, keeping no copy. The per-market getters first obtain the store through
 * IsMarketLoaded and give an empty string, 0, -1 or false when there is none. The text lookups
 * build on them: ParseInstrument goes through FindInstrumentInMarketByCode, and FindMarketByName
 * compares what MarketFolder and MarketName return.
 */
#include "shell/registry_directory.h"

#include <cstdio>

#include "market/cache_records.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "platform/gbk.h"

namespace {

constexpr size_t kMarketNameOffset = 2;
constexpr size_t kMarketNameSize = 15;
constexpr size_t kClassNameSize = 10;

// Gives an empty string when the field holds only spaces, which sends the callers to their
// folder-based names. The length goes through GbkCutLength because a fixed-width field can end
// inside a two-byte character.
std::string FixedText(const uint8_t* field, size_t size)
{
    std::string_view text = market::FieldText(reinterpret_cast<const char*>(field), size);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text.substr(0, GbkCutLength(text, size)));
}

}  // namespace

int TRegistryDirectory::MarketSlotCount() const { return m_registry ? m_registry->MarketCount() : 0; }

bool TRegistryDirectory::IsMarketLoaded(int market) const
{
    // Only negative numbers are refused here; Store has to return null past the last slot, since
    // ParseInstrument can pass up to 99.
    return m_registry && market >= 0 && m_registry->Store(market) != nullptr;
}

std::string TRegistryDirectory::MarketFolder(int market) const
{
    const TMarketData* store = IsMarketLoaded(market) ? m_registry->Store(market) : nullptr;
    return store ? store->Folder() : std::string();
}

std::string TRegistryDirectory::MarketName(int market) const
{
    const TMarketData* store = IsMarketLoaded(market) ? m_registry->Store(market) : nullptr;
    if (!store)
        return std::string();
    std::string name = FixedText(store->Info().raw.data() + kMarketNameOffset, kMarketNameSize);
    return name.empty() ? store->Folder() : name;
}

int TRegistryDirectory::InstrumentCount(int market) const
{
    const TMarketData* store = IsMarketLoaded(market) ? m_registry->Store(market) : nullptr;
    return store ? store->Count() : 0;
}

int TRegistryDirectory::ClassCount(int market) const
{
    const TMarketData* store = IsMarketLoaded(market) ? m_registry->Store(market) : nullptr;
    return store ? store->ClassCount() : 0;
}

std::string TRegistryDirectory::ClassName(int market, int cls) const
{
    const TMarketData* store = IsMarketLoaded(market) ? m_registry->Store(market) : nullptr;
    // The range test must precede the address arithmetic below, which would otherwise point
    // outside the class records.
    if (!store || cls < 0 || cls >= store->ClassCount() || cls >= market::kMaxClasses)
        return std::string();
    const uint8_t* record = store->Info().raw.data() + market::mkinfo::kClasses + size_t(cls) * market::mkinfo::kClassSize;
    std::string name = FixedText(record, kClassNameSize);
    if (name.empty()) {
        char number[16];
        // The fallback counts from 1: cls 2 in folder "SH" becomes "SH3".
        std::snprintf(number, sizeof number, "%d", cls + 1);
        name = store->Folder() + number;
    }
    return name;
}

bool TRegistryDirectory::Instrument(int market, int index, uint8_t& cls, std::string& code) const
{
    const TMarketData* store = IsMarketLoaded(market) ? m_registry->Store(market) : nullptr;
    if (!store || index < 0 || index >= store->Count())
        return false;
    const NAMETBL* name = store->Name(index);
    if (!name)
        return false;
    // The outputs are written only on success; on false they keep the caller's values.
    cls = store->ClassOf(index);
    code = std::string(market::FieldText(name->code, sizeof name->code));
    return true;
}

int TRegistryDirectory::FindMarketByName(std::string_view folderOrName) const
{
    if (!m_registry || folderOrName.empty())
        return -1;
    // The lowest matching slot wins. Folders match in any letter case, names only exactly.
    for (int m = 0; m < MarketSlotCount(); ++m)
        if (IsMarketLoaded(m) &&
            (GbkCompareNoCase(MarketFolder(m), folderOrName) == 0 || MarketName(m) == folderOrName))
            return m;
    return -1;
}

int TRegistryDirectory::FindInstrumentInMarketByCode(int market, std::string_view code) const
{
    const TMarketData* store = IsMarketLoaded(market) ? m_registry->Store(market) : nullptr;
    return store ? store->FindCode(code) : -1;
}

bool TRegistryDirectory::ParseInstrument(std::string_view text, blocks::StockKey& key) const
{
    // Two digits give the market and the rest is the code: "01600000" asks market 1 for "600000".
    // The minimum of three characters leaves at least one for the code.
    if (text.size() < 3 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return false;
    const int market = (text[0] - '0') * 10 + (text[1] - '0');
    const int index = FindInstrumentInMarketByCode(market, text.substr(2));
    if (index < 0)
        return false;
    return blocks::ResolveKey(this, market, index, key);
}
