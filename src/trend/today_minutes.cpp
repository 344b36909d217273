/*
 * Turns raw trade records into today's minute slots, resuming where the previous call stopped.
 * Fold decodes the records it has not seen, adds volume and turnover into the caller's array and
 * keeps running totals in the object. The array must therefore keep its contents between calls.
 * For futures a last pass turns the running open-interest changes into absolute values.
 */
#include "trend/today_minutes.h"

#include <algorithm>
#include <cstring>

#include "core/packed_time.h"

namespace {
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
float F32(const uint8_t* p)
{
    const uint32_t bits = Le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
}  // namespace

void TTodayMinutes::Reset()
{
    m_from = nullptr;
    m_folded = 0;
    m_day = 0;
    m_slots = 0;
    m_lastSlot = -1;
    m_firstSlot = -1;
    m_amount = 0;
}

int TTodayMinutes::Fold(const uint8_t* trades, int count, const trend::TrendSessions& sessions, uint32_t day,
                        bool futures, float finalInterest, trend::TrendMinute* out)
{
    using trend::TrendMinute;
    if (!out)
        return 0;
    count = trades ? std::max(count, 0) : 0;
    m_changedFrom = trend::kMaxMinutes;
    // Comparing the block pointer, record count and day shows whether the earlier work still
    // holds; otherwise the caller's array is cleared along with the totals.
    if (trades != m_from || count < m_folded || PackedDate(day) != m_day) {
        Reset();
        m_from = trades;
        m_day = PackedDate(day);
        std::memset(out, 0, sizeof(TrendMinute) * trend::kMaxMinutes);
        m_interestChange.assign(trend::kMaxMinutes, 0.0);
        m_changedFrom = 0;
    }
    const int slotCount = sessions.Slots();
    for (int i = m_folded; i < count; ++i) {
        const uint8_t* t = trades + size_t(i) * kTradeSize;
        const uint32_t time = Le32(t);
        if (m_day != 0 && PackedDate(time) != m_day)
            continue;
        const uint32_t price = Le32(t + 8);
        const float volume = F32(t + 12);
        if (price == 0)
            continue;
        const int slot = sessions.SlotOf(int(PackedHour(time) * 60 + PackedMinute(time)));
        if (slot < m_lastSlot)
            continue;  // out of order: kept out rather than rewriting an earlier minute
        // The last filled slot may still gain volume, so it counts as changed too: after slot 10,
        // a trade in slot 13 gives 10.
        m_changedFrom = std::min(m_changedFrom, std::max(m_lastSlot, 0));
        // Minutes without a trade since the last one carry its price.
        for (int s = std::max(m_lastSlot + 1, 0); s < slot; ++s) {
            out[s].price = m_lastSlot >= 0 ? out[m_lastSlot].price : price;
            out[s].amount = float(m_amount);
            m_interestChange[size_t(s)] = m_lastSlot >= 0 ? m_interestChange[size_t(m_lastSlot)] : 0;
        }
        if (slot != m_lastSlot)
            m_interestChange[size_t(slot)] = m_lastSlot >= 0 ? m_interestChange[size_t(m_lastSlot)] : 0;
        if (m_firstSlot < 0)
            m_firstSlot = slot;
        m_lastSlot = slot;
        out[slot].price = price;
        out[slot].volume += volume;
        m_amount += double(price) * volume;
        out[slot].amount = float(m_amount);
        m_interestChange[size_t(slot)] += F32(t + 24);
    }
    // Skipped records count as folded too, so they are not looked at again.
    m_folded = count;
    m_slots = std::min(m_lastSlot + 1, slotCount);
    if (futures && m_slots > 0) {
        // With a final interest of 1000 and a running change of 40 at the newest slot, the base is
        // 960; a slot whose running change is 10 gets 970.
        const double base = double(finalInterest) - m_interestChange[size_t(m_slots) - 1];
        for (int s = 0; s < m_slots; ++s) {
            const float v = float(base + m_interestChange[size_t(s)]);
            if (out[s].interest != v) {
                out[s].interest = v;
                m_changedFrom = std::min(m_changedFrom, s);
            }
        }
    }
    return m_slots;
}
