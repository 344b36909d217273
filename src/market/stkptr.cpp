/*
 * Builds instrument keys and derives their class byte from the market store. The constructors with
 * arguments, Refresh and Assign take it from Class(), so the stored byte reflects the table at
 * that moment.
 */
#include "market/stkptr.h"

#include "market/market_data.h"
#include "market/market_slots.h"

STKPTR::STKPTR(uint8_t marketNumber, uint8_t, int16_t instrumentIndex)
    : market(marketNumber), cls(255), index(uint16_t(instrumentIndex))
{
    cls = Class();
}

// An index outside 0 to 65535 becomes 0xFFFF instead of wrapping; 65536 would otherwise name
// instrument 0.
STKPTR::STKPTR(uint8_t marketNumber, int instrumentIndex)
    : market(marketNumber), cls(255), index(instrumentIndex < 0 || instrumentIndex > 0xFFFF ? 0xFFFF : uint16_t(instrumentIndex))
{
    cls = Class();
}

uint8_t STKPTR::Class() const
{
    if (index == 0xFFFF || market::RegistryLoading())
        return 255;
    const TMarketData* store = market::StoreAt(market);
    if (!store)
        return 255;
    return store->ClassOf(index);
}

STKPTR& STKPTR::Refresh()
{
    cls = Class();
    return *this;
}

STKPTR& STKPTR::Assign(STKPTR& destination, const STKPTR& source)
{
    destination.market = source.market;
    destination.index = source.index;
    return destination.Refresh();
}

// 0x00050002 gives market 2, index 5; bits 8 to 15 are ignored.
STKPTR STKPTR::FromPacked(uint32_t packed)
{
    const uint16_t idx = uint16_t(packed >> 16);
    return STKPTR(uint8_t(packed & 0xFF), idx == 0xFFFF ? -1 : int(idx));
}
