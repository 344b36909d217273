#include "store-support/store_directory.h"

#include "market/market_data.h"
#include "market/market_slots.h"

namespace store_support {

int StoreDirectory::MarketSlotCount() const { return market::kMaxMarkets; }

bool StoreDirectory::IsMarketLoaded(int m) const { return market::StoreAt(m) != nullptr; }

std::string StoreDirectory::MarketFolder(int m) const
{
    const TMarketData* s = market::StoreAt(m);
    return s ? s->Folder() : std::string();
}

std::string StoreDirectory::MarketName(int m) const { return MarketFolder(m); }

int StoreDirectory::InstrumentCount(int m) const
{
    const TMarketData* s = market::StoreAt(m);
    return s ? s->Count() : 0;
}

int StoreDirectory::ClassCount(int) const { return 0; }

std::string StoreDirectory::ClassName(int, int) const { return std::string(); }

bool StoreDirectory::Instrument(int m, int i, uint8_t& cls, std::string& code) const
{
    const TMarketData* s = market::StoreAt(m);
    if (!s || i < 0 || i >= s->Count())
        return false;
    cls = s->Names()[i].cls;
    code = std::string(market::FieldText(s->Names()[i].code, sizeof s->Names()[i].code));
    return true;
}

int StoreDirectory::FindMarketByName(std::string_view folder) const
{
    for (int m = 0; m < market::kMaxMarkets; ++m)
        if (const TMarketData* s = market::StoreAt(m); s && s->Folder() == folder)
            return m;
    return -1;
}

int StoreDirectory::FindInstrumentInMarketByCode(int m, std::string_view code) const
{
    const TMarketData* s = market::StoreAt(m);
    return s ? s->FindCode(code) : -1;
}

bool StoreDirectory::ParseInstrument(std::string_view, blocks::StockKey&) const { return false; }

}  // namespace store_support
