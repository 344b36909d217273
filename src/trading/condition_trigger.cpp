/*
 * Turns quotes into order placements. OnQuote drops quotes without a last price, tells the index
 * the link state and walks the instrument's orders through Test, which counts the quotes that meet
 * the condition and hands a met order to the port.
 */
#include "trading/condition_trigger.h"

#include <algorithm>

namespace trading {

int TConditionTrigger::Add(STKPTR stock, const ConditionOrderSaved& order, double tick)
{
    if (order.volume < 1 || stock.IsNone())
        return 0;
    Armed a;
    a.order = order;
    a.order.code[7] = 0;
    a.tick = tick;
    return m_index.Add(stock, a);
}

const ConditionOrderSaved* TConditionTrigger::Find(int id) const
{
    const Armed* a = m_index.Find(id);
    return a ? &a->order : nullptr;
}

void TConditionTrigger::OnQuote(STKPTR stock, const REALREC& quote, double divisor, DWORD nowMs)
{
    if (quote.last == 0 || !m_index.Has(stock))
        return;
    if (!(divisor > 0))
        divisor = 1;
    m_index.LinkSeen(m_port.LinkUp());
    m_index.Walk(stock, nowMs, [&](Slot& slot) { Test(slot, quote, divisor, nowMs); });
}

void TConditionTrigger::Test(Slot& s, const REALREC& quote, double divisor, DWORD nowMs)
{
    Armed& a = s.item;
    const ConditionOrderSaved& o = a.order;
    uint32_t stored = quote.last;
    if (o.priceSource == 1 && quote.bidPrice[0] != 0)
        stored = quote.bidPrice[0];
    else if (o.priceSource == 2 && quote.askPrice[0] != 0)
        stored = quote.askPrice[0];
    const double price = double(stored) / divisor;
    const bool met = o.comparison != 0 ? price <= o.triggerPrice : price >= o.triggerPrice;
    // The count stops at 6, the most an order can ask for, so it can't wrap. With 3 asked for,
    // met, met, missed, met gives 1, 2, 0, 1.
    a.seen = met ? uint8_t(std::min(a.seen + 1, 6)) : 0;
    if (a.seen < std::clamp(int(o.consecutive), 1, 6))
        return;
    // The count is kept, so after the link returns the next quote that meets the condition is
    // enough.
    if (!m_port.LinkUp()) {
        if (m_index.FirstHeld())
            m_port.ConditionHeldOffline(o.code);
        return;
    }
    // The order's price: the opposite best price (the last when that side is empty), plus its ticks
    // in mode 1; the given price in mode 2.
    const bool buy = o.direction == '0';
    const uint32_t book = buy ? quote.askPrice[0] : quote.bidPrice[0];
    // A sell with bid 5000, divisor 10, 2 ticks of 0.5 in mode 1 goes out at 500 - 1 = 499.
    double orderPrice = double(book ? book : quote.last) / divisor;
    if (o.priceMode == 1)
        orderPrice += (buy ? 1 : -1) * o.adjustTicks * a.tick;
    else if (o.priceMode == 2)
        orderPrice = o.orderPrice;
    // Marked before the call, so the order already counts as sent while the port works on it.
    TArmedIndex<Armed>::MarkSent(s, nowMs);
    if (!m_port.PlaceConditionOrder(s.id, o, orderPrice)) {
        s.sent = false;
        return;
    }
    a.seen = 0;
}

}  // namespace trading
