/*
 * Sets and tests permission bits inside a TDsInfo record, writing whole bytes to grant and reading
 * single bits to check.
 */
#include "login_rights.h"

#include <cstring>

#include "market/ds_info.h"

namespace quote_rights {

void GrantAll(TDsInfo& record)
{
    for (int m = 0; m < kMarkets; ++m) {
        record.bytes[kMarketOffset + m * 2] = 0xFF;      // classes 0-7
        record.bytes[kMarketOffset + m * 2 + 1] = 0x7F;  // classes 8-14
    }
    std::memset(record.bytes + kFeatureOffset, 0xFF, kFeatureBytes);
}

bool MarketRight(const TDsInfo& record, int market, int cls)
{
    if (market < 0 || market >= kMarkets || cls < 0 || cls >= kClasses)
        return false;
    // Market 2, class 9 is bit 41: byte 5 of the market rights, bit 1.
    const int bit = market * kClasses + cls;
    return (record.bytes[kMarketOffset + bit / 8] >> (bit % 8)) & 1;
}

}  // namespace quote_rights
