/*
 * Keeps two bit tables that Fill copies from one byte block and the two query methods read by bit
 * number.
 */
#include "shell/user_rights.h"

#include <cstring>

void TUserRights::Fill(const uint8_t* bytes, size_t size)
{
    // Clearing first means a null or short block leaves the bytes it does not reach at zero, so
    // those rights stay refused.
    Clear();
    if (!bytes)
        return;
    const size_t markets = size < kMarketBytes ? size : kMarketBytes;
    std::memcpy(m_markets, bytes, markets);
    if (size > kMarketBytes) {
        const size_t features = size - kMarketBytes < kFeatureBytes ? size - kMarketBytes : kFeatureBytes;
        std::memcpy(m_features, bytes + kMarketBytes, features);
    }
}

void TUserRights::Clear()
{
    std::memset(m_markets, 0, sizeof m_markets);
    std::memset(m_features, 0, sizeof m_features);
}

bool TUserRights::HasMarketRight(int market, int kind) const
{
    if (market < 0 || market >= kMarkets || kind < 0 || kind >= kKinds - 1)
        return false;
    // Market 2, kind 3 is bit 35: byte 4, bit 3.
    const int bit = market * kKinds + kind;
    return (m_markets[bit / 8] >> (bit % 8)) & 1;
}

bool TUserRights::HasFeatureRight(int feature) const
{
    if (feature < 1 || feature > int(kFeatureBytes * 8))
        return false;
    const int bit = feature - 1;
    return (m_features[bit / 8] >> (bit % 8)) & 1;
}
