#include "trading/stop_trigger.h"

#include <algorithm>
#include <cmath>

namespace trading {

namespace {

constexpr double kStepSlack = 1e-9;

double Price(uint32_t stored, double divisor) { return double(stored) / divisor; }

// The price a test compares: the opposite best price on the book (the last price when that side
// is empty), else the last price.
double TestPrice(const REALREC& quote, bool onBook, bool longPosition, double divisor)
{
    if (onBook) {
        const uint32_t book = longPosition ? quote.bidPrice[0] : quote.askPrice[0];
        if (book != 0)
            return Price(book, divisor);
    }
    return Price(quote.last, divisor);
}

int Confirmations(int n) { return std::clamp(n, 1, 6); }

}  // namespace

double StopLimitPrice(double price, double tick, bool buy)
{
    if (!(tick > 0))
        return price;
    const double whole = std::trunc(price / tick + 0.000001) * tick;
    if (buy && price - whole >= tick / 10)
        return whole + tick;
    return whole;
}

int TStopTrigger::Add(const ArmedStop& stop)
{
    if (!StopEntryValid(stop.entry) || stop.stock.IsNone())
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
    s.stop = stop;
    s.stop.code[7] = 0;
    if (!PriceSet(s.stop.entry.stopPrice))
        s.stop.entry.trailing = 0;
    s.id = m_nextId++;
    m_slotById[s.id] = slot;
    m_byStock[stop.stock.Packed()].push_back(slot);
    ++m_count;
    return s.id;
}

int TStopTrigger::SlotOf(int id) const
{
    const auto it = m_slotById.find(id);
    return it == m_slotById.end() ? -1 : it->second;
}

void TStopTrigger::Unindex(int slot)
{
    Slot& s = m_slots[size_t(slot)];
    const auto it = m_byStock.find(s.stop.stock.Packed());
    if (it != m_byStock.end()) {
        std::erase(it->second, slot);
        if (it->second.empty())
            m_byStock.erase(it);
    }
    m_slotById.erase(s.id);
    s.id = 0;
    m_free.push_back(slot);
    --m_count;
}

bool TStopTrigger::Remove(int id)
{
    const int slot = SlotOf(id);
    if (slot < 0)
        return false;
    Unindex(slot);
    return true;
}

void TStopTrigger::SetVolume(int id, int volume)
{
    const int slot = SlotOf(id);
    if (slot >= 0 && volume >= 1)
        m_slots[size_t(slot)].stop.entry.volume = volume;
}

void TStopTrigger::Clear()
{
    m_slots.clear();
    m_free.clear();
    m_slotById.clear();
    m_byStock.clear();
    m_count = 0;
}

const ArmedStop* TStopTrigger::Find(int id) const
{
    const int slot = SlotOf(id);
    return slot < 0 ? nullptr : &m_slots[size_t(slot)].stop;
}

bool TStopTrigger::IsSent(int id) const
{
    const int slot = SlotOf(id);
    return slot >= 0 && m_slots[size_t(slot)].sent;
}

void TStopTrigger::OnQuote(STKPTR stock, const REALREC& quote, double divisor, DWORD nowMs)
{
    const auto it = m_byStock.find(stock.Packed());
    if (it == m_byStock.end())
        return;
    if (!(divisor > 0))
        divisor = 1;
    if (m_port.LinkUp())
        m_heldTold = false;
    // An answer given inside PlaceStopOrder ends its stop after the walk, so the index list stays
    // as it is meanwhile.
    m_walking = true;
    for (const int slot : it->second)
        if (m_slots[size_t(slot)].id != 0)
            Test(m_slots[size_t(slot)], quote, divisor, nowMs);
    m_walking = false;
    for (const int id : m_endAfterWalk)
        Remove(id);
    m_endAfterWalk.clear();
}

void TStopTrigger::Test(Slot& s, const REALREC& quote, double divisor, DWORD nowMs)
{
    if (s.sent) {
        if (DWORD(nowMs - s.sentAt) < m_settings.answerTimeoutMs)
            return;
        s.sent = false;  // no answer in time: armed again
    }
    if (quote.last == 0) {
        s.lossSeen = s.profitSeen = 0;
        return;
    }
    StopEntry& e = s.stop.entry;
    const bool isLong = s.stop.direction != '3';
    const double last = Price(quote.last, divisor);

    if (PriceSet(e.stopPrice) && PriceSet(e.trailing)) {
        bool moved = false;
        if (!PriceSet(e.reference)) {
            e.reference = last;
            moved = true;
        } else {
            const double gain = isLong ? last - e.reference : e.reference - last;
            const double steps = std::floor(gain / e.trailing + kStepSlack);
            if (steps >= 1) {
                const double move = isLong ? steps * e.trailing : -steps * e.trailing;
                e.reference += move;
                e.stopPrice += move;
                moved = true;
            }
        }
        if (moved)
            m_port.StopMoved(s.id);
    }

    bool loss = false;
    if (PriceSet(e.stopPrice)) {
        const double p = TestPrice(quote, m_settings.lossOnBook, isLong, divisor);
        const bool reached = isLong ? p <= e.stopPrice : p >= e.stopPrice;
        s.lossSeen = reached ? uint8_t(std::min(s.lossSeen + 1, 6)) : 0;
        loss = s.lossSeen >= Confirmations(m_settings.lossConfirm);
    }
    bool profit = false;
    if (PriceSet(e.profitPrice)) {
        const double p = TestPrice(quote, m_settings.profitOnBook, isLong, divisor);
        const bool reached = isLong ? p >= e.profitPrice : p <= e.profitPrice;
        s.profitSeen = reached ? uint8_t(std::min(s.profitSeen + 1, 6)) : 0;
        profit = s.profitSeen >= Confirmations(m_settings.profitConfirm);
    }
    if (loss)
        Fire(s, StopKind::Loss, quote, divisor, nowMs);
    else if (profit)
        Fire(s, StopKind::Profit, quote, divisor, nowMs);
}

void TStopTrigger::Fire(Slot& s, StopKind kind, const REALREC& quote, double divisor, DWORD nowMs)
{
    if (!m_port.LinkUp()) {
        if (!m_heldTold) {
            m_heldTold = true;
            m_port.StopsHeldOffline(s.stop.code);
        }
        return;
    }
    const StopEntry& e = s.stop.entry;
    const bool isLong = s.stop.direction != '3';
    StopCloseOrder o;
    o.id = s.id;
    o.kind = kind;
    o.code = s.stop.code;
    o.direction = isLong ? '1' : '0';
    o.offset = s.stop.offset;
    o.hedge = s.stop.hedge;
    o.volume = e.volume;
    o.stopPrice = kind == StopKind::Loss ? e.stopPrice : e.profitPrice;
    o.trailing = kind == StopKind::Loss ? e.trailing : 0;
    o.limit = kind == StopKind::Loss ? m_settings.lossLimit : m_settings.profitLimit;
    o.price = o.limit ? StopLimitPrice(o.stopPrice, s.stop.tick, !isLong) : TestPrice(quote, true, isLong, divisor);
    // Marked before placing: an answer may come while the port places the order.
    s.sent = true;
    s.sentAt = nowMs;
    if (!m_port.PlaceStopOrder(o)) {
        s.sent = false;
        return;
    }
    s.lossSeen = s.profitSeen = 0;
}

void TStopTrigger::OnAnswer(int id, bool accepted)
{
    const int slot = SlotOf(id);
    if (slot < 0 || !m_slots[size_t(slot)].sent)
        return;
    if (accepted && m_walking)
        m_endAfterWalk.push_back(id);
    else if (accepted)
        Unindex(slot);
    else
        m_slots[size_t(slot)].sent = false;
}

}  // namespace trading
