#pragma once

#include <cstdint>
#include <vector>

#include "core/earray.h"
#include "trading/trading_records.h"

// The index of today's orders by order reference: open addressing over array indices, the keys read
// from the orders themselves, so a lookup or an insert allocates nothing but an occasional growth.
class TOrderRefIndex {
public:
    static constexpr size_t kRefSize = sizeof(CVemoOrderField::orderRef);

    // The index of the order with this reference (a 13-byte field, NUL-terminated within it), or -1.
    int Find(const EArray<CVemoOrderField>& orders, const char* ref) const;
    // Records that orders[at] is in the array (its reference not yet in the index).
    void Insert(const EArray<CVemoOrderField>& orders, int at);
    void Rebuild(const EArray<CVemoOrderField>& orders);
    void Clear();

private:
    static uint32_t Hash(const char* ref);
    static bool Same(const char* a, const char* b);
    void Grow(const EArray<CVemoOrderField>& orders);

    std::vector<int32_t> m_slots;  // -1 empty; size a power of two
    int m_count = 0;
};
