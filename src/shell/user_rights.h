#pragma once

#include <cstddef>
#include <cstdint>

// The user's rights from the login: 96 bytes of market rights (bit market * 16 + kind, low bit first)
// and 16 bytes of feature bits (feature f, 1 to 128, is bit f - 1). All refused until filled.
class TUserRights {
public:
    static constexpr size_t kMarketBytes = 96;
    static constexpr size_t kFeatureBytes = 16;
    static constexpr int kMarkets = 48;
    static constexpr int kKinds = 16;

    // The 112 bytes at offset 2 of the server record (market bytes, then feature bytes).
    void Fill(const uint8_t* bytes, size_t size);
    void Clear();

    // Market below 48, kind below 15 (kind 15 is always refused).
    bool HasMarketRight(int market, int kind) const;
    // Feature 1 to 128.
    bool HasFeatureRight(int feature) const;

private:
    uint8_t m_markets[kMarketBytes] = {};
    uint8_t m_features[kFeatureBytes] = {};
};
