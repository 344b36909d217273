#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "market/stkptr.h"

// The 48-byte quote-update record of message 2026 (1, 5), carried by value inside the posted event:
//
//   0 u16 0   2 u16 0   4 STKPTR instrument   8 u32 last price   12 f32 volume   16..39 update data
//  40 u32 the value passed to the views (Notify code 0: the change bits)   44 u32 the quote's packed time
//
// A handler reads its own copy, so no later update can ever change what it sees.
namespace frame {

struct _vmapp_pkg_ {
    uint16_t zero0;
    uint16_t zero1;
    STKPTR stock;
    uint32_t words[10];

    uint32_t Value() const { return words[8]; }
    uint32_t Time() const { return words[9]; }
};
static_assert(sizeof(_vmapp_pkg_) == 48);
static_assert(offsetof(_vmapp_pkg_, stock) == 4);
static_assert(offsetof(_vmapp_pkg_, words) + 8 * 4 == 40);

using QuoteUpdate = _vmapp_pkg_;

// The record of a posted event's payload; false unless the payload holds exactly one record.
inline bool ReadQuoteUpdate(const std::vector<uint8_t>* payload, QuoteUpdate& out)
{
    if (!payload || payload->size() != sizeof(QuoteUpdate))
        return false;
    std::memcpy(&out, payload->data(), sizeof out);
    return true;
}

}  // namespace frame
