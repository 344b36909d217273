#pragma once

#include <cstdint>

// STKPTR: the 4-byte key by which every view, list and engine names an instrument.
//
//   byte 0 market (0..47, 255 in the "none" key)   byte 1 class   bytes 2-3 index (0xFFFF none)
//
// The class is derived from the market's instrument table. Keys are plain records (arrays
// copy them and files embed them), so copies keep their bytes; Class() recomputes the class
// on every read, and constructors and Assign store the recomputed byte, so a key written
// after Assign or Refresh carries the current class. Equality compares market and index:
// the class follows from them.
#pragma pack(push, 1)
struct STKPTR {
    uint8_t market = 255;
    uint8_t cls = 255;
    uint16_t index = 0xFFFF;

    STKPTR() = default;
    // The class argument is ignored; index -1 (0xFFFF) gives class 255.
    STKPTR(uint8_t marketNumber, uint8_t ignoredClass, int16_t instrumentIndex);
    STKPTR(uint8_t marketNumber, int instrumentIndex);

    static STKPTR None() { return STKPTR(); }
    bool IsNone() const { return index == 0xFFFF; }

    // 255 when the index is 0xFFFF or the market has no store (or the registry is
    // reloading); the market's last class when the index is outside its table; else the
    // class byte of the instrument's name record.
    uint8_t Class() const;
    // Stores the recomputed class byte.
    STKPTR& Refresh();
    // Assignment with the class recomputed; returns the destination.
    static STKPTR& Assign(STKPTR& destination, const STKPTR& source);

    // The registry's packed form: market in the low byte, index in the high 16 bits.
    uint32_t Packed() const { return uint32_t(market) | uint32_t(index) << 16; }
    static STKPTR FromPacked(uint32_t packed);

    friend bool operator==(const STKPTR& a, const STKPTR& b) { return a.market == b.market && a.index == b.index; }
};
#pragma pack(pop)
static_assert(sizeof(STKPTR) == 4);

// STKMS: the 3-byte key of the subscription and on-screen lists (no class).
#pragma pack(push, 1)
struct STKMS {
    uint8_t market = 255;
    uint16_t index = 0xFFFF;

    friend bool operator==(const STKMS& a, const STKMS& b) { return a.market == b.market && a.index == b.index; }
};
#pragma pack(pop)
static_assert(sizeof(STKMS) == 3);

inline STKMS ToStkms(const STKPTR& key) { return STKMS{key.market, key.index}; }
inline STKPTR FromStkms(const STKMS& key) { return STKPTR(key.market, key.index == 0xFFFF ? -1 : int(key.index)); }
