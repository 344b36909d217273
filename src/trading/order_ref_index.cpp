/*
 * Finds orders by reference with linear probing over slots that hold array positions. Hash and
 * Same read the keys from the array passed in, so the calls must get the same array, and when its
 * orders move the index has to be built again with Rebuild.
 */
#include "trading/order_ref_index.h"

#include <algorithm>

uint32_t TOrderRefIndex::Hash(const char* ref)
{
    // FNV-1a, ending at the NUL or after the full field just as Same does, so equal references
    // hash alike.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < kRefSize && ref[i]; ++i)
        h = (h ^ uint8_t(ref[i])) * 16777619u;
    return h;
}

bool TOrderRefIndex::Same(const char* a, const char* b)
{
    for (size_t i = 0; i < kRefSize; ++i) {
        if (a[i] != b[i])
            return false;
        if (!a[i])
            return true;
    }
    return true;
}

int TOrderRefIndex::Find(const EArray<CVemoOrderField>& orders, const char* ref) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    // The search ends because Insert keeps at least half of the slots empty.
    for (size_t i = Hash(ref) & mask;; i = (i + 1) & mask) {
        const int32_t at = m_slots[i];
        if (at < 0)
            return -1;
        if (at < orders.Count() && Same(orders[at].orderRef, ref))
            return at;
    }
}

void TOrderRefIndex::Insert(const EArray<CVemoOrderField>& orders, int at)
{
    // With 1024 slots the 513th order causes the growth to 2048; positions change with the mask,
    // so Grow inserts all again.
    if (size_t(m_count + 1) * 2 > m_slots.size())
        Grow(orders);
    const size_t mask = m_slots.size() - 1;
    size_t i = Hash(orders[at].orderRef) & mask;
    while (m_slots[i] >= 0)
        i = (i + 1) & mask;
    m_slots[i] = at;
    ++m_count;
}

void TOrderRefIndex::Grow(const EArray<CVemoOrderField>& orders)
{
    const size_t size = m_slots.empty() ? 1024 : m_slots.size() * 2;
    std::vector<int32_t> old = std::move(m_slots);
    m_slots.assign(size, -1);
    m_count = 0;
    for (int32_t at : old)
        if (at >= 0 && at < orders.Count())
            Insert(orders, at);
}

void TOrderRefIndex::Rebuild(const EArray<CVemoOrderField>& orders)
{
    Clear();
    for (int i = 0; i < orders.Count(); ++i)
        Insert(orders, i);
}

void TOrderRefIndex::Clear()
{
    std::fill(m_slots.begin(), m_slots.end(), -1);
    m_count = 0;
}
