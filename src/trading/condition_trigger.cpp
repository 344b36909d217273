#include "trading/condition_trigger.h"

#include <algorithm>

namespace trading {

int TConditionTrigger::Add(STKPTR stock, const ConditionOrderSaved& order, double tick)
{
    if (order.volume < 1 || stock.IsNone())
        return 0;
    int slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = int(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& s = m_slots[size_t(slot)];
    s = Slot();
    s.order = order;
    s.order.code[7] = 0;
    s.stock = stock;
    s.tick = tick;
    s.id = m_nextId++;
    m_slotById[s.id] = slot;
    m_byStock[stock.Packed()].push_back(slot);
    return s.id;
}

bool TConditionTrigger::Remove(int id)
{
    const auto found = m_slotById.find(id);
    if (found == m_slotById.end())
        return false;
    const int slot = found->second;
    Slot& s = m_slots[size_t(slot)];
    const auto it = m_byStock.find(s.stock.Packed());
    if (it != m_byStock.end()) {
        std::erase(it->second, slot);
        if (it->second.empty())
            m_byStock.erase(it);
    }
    m_slotById.erase(found);
    s.id = 0;
    m_free.push_back(slot);
    return true;
}

const ConditionOrderSaved* TConditionTrigger::Find(int id) const
{
    const auto it = m_slotById.find(id);
    return it == m_slotById.end() ? nullptr : &m_slots[size_t(it->second)].order;
}

bool TConditionTrigger::IsSent(int id) const
{
    const auto it = m_slotById.find(id);
    return it != m_slotById.end() && m_slots[size_t(it->second)].sent;
}

void TConditionTrigger::OnQuote(STKPTR stock, const REALREC& quote, double divisor, DWORD nowMs)
{
    const auto it = m_byStock.find(stock.Packed());
    if (it == m_byStock.end() || quote.last == 0)
        return;
    if (!(divisor > 0))
        divisor = 1;
    if (m_port.LinkUp())
        m_heldTold = false;
    m_walking = true;
    for (const int slot : it->second)
        if (m_slots[size_t(slot)].id != 0)
            Test(m_slots[size_t(slot)], quote, divisor, nowMs);
    m_walking = false;
    for (const int id : m_endAfterWalk)
        Remove(id);
    m_endAfterWalk.clear();
}

void TConditionTrigger::Test(Slot& s, const REALREC& quote, double divisor, DWORD nowMs)
{
    if (s.sent) {
        if (DWORD(nowMs - s.sentAt) < m_timeoutMs)
            return;
        s.sent = false;
    }
    const ConditionOrderSaved& o = s.order;
    uint32_t stored = quote.last;
    if (o.priceSource == 1 && quote.bidPrice[0] != 0)
        stored = quote.bidPrice[0];
    else if (o.priceSource == 2 && quote.askPrice[0] != 0)
        stored = quote.askPrice[0];
    const double price = double(stored) / divisor;
    const bool met = o.comparison != 0 ? price <= o.triggerPrice : price >= o.triggerPrice;
    s.seen = met ? uint8_t(std::min(s.seen + 1, 6)) : 0;
    if (s.seen < std::clamp(int(o.consecutive), 1, 6))
        return;
    if (!m_port.LinkUp()) {
        if (!m_heldTold) {
            m_heldTold = true;
            m_port.ConditionHeldOffline(o.code);
        }
        return;
    }
    // The order's price: the opposite best price (the last when that side is empty), plus its ticks
    // in mode 1; the given price in mode 2.
    const bool buy = o.direction == '0';
    const uint32_t book = buy ? quote.askPrice[0] : quote.bidPrice[0];
    double orderPrice = double(book ? book : quote.last) / divisor;
    if (o.priceMode == 1)
        orderPrice += (buy ? 1 : -1) * o.adjustTicks * s.tick;
    else if (o.priceMode == 2)
        orderPrice = o.orderPrice;
    s.sent = true;
    s.sentAt = nowMs;
    if (!m_port.PlaceConditionOrder(s.id, o, orderPrice)) {
        s.sent = false;
        return;
    }
    s.seen = 0;
}

void TConditionTrigger::OnAnswer(int id, bool accepted)
{
    const auto it = m_slotById.find(id);
    if (it == m_slotById.end() || !m_slots[size_t(it->second)].sent)
        return;
    if (!accepted)
        m_slots[size_t(it->second)].sent = false;
    else if (m_walking)
        m_endAfterWalk.push_back(id);
    else
        Remove(id);
}

}  // namespace trading
