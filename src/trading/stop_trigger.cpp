/*
 * Tests armed stops against quotes and turns a reached one into a closing order. Add puts a stop
 * into the index; OnQuote walks the stops of the quoted instrument through Test, which first
 * trails the stop price, then counts the quotes in a row that reach a price and calls Fire once
 * enough are counted. Fire hands the order to the port and marks the slot sent. The two counters
 * live in the armed item and start again after a quote that misses the price.
 */
#include "trading/stop_trigger.h"

#include <algorithm>
#include <cmath>

namespace trading {

namespace {

// In floating point 0.6 / 0.2 comes out just below 3; without this slack the floor would grant 2
// trailing steps instead of 3.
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

// The counters stop at 6, so a larger setting left unclamped could never be reached.
int Confirmations(int n) { return std::clamp(n, 1, 6); }

}  // namespace

double StopLimitPrice(double price, double tick, bool buy)
{
    if (!(tick > 0))
        return price;
    // With tick 5, a price of 3502 is cut to 3500 for a sell and raised to 3505 for a buy. The
    // small addend keeps a price already on a tick from falling one tick lower through rounding.
    const double whole = std::trunc(price / tick + 0.000001) * tick;
    if (buy && price - whole >= tick / 10)
        return whole + tick;
    return whole;
}

int TStopTrigger::Add(const ArmedStop& stop)
{
    if (!StopEntryValid(stop.entry) || stop.stock.IsNone())
        return 0;
    Armed a;
    a.stop = stop;
    // Fire passes the code on as a C string, so the terminator is forced here.
    a.stop.code[7] = 0;
    if (!PriceSet(a.stop.entry.stopPrice))
        a.stop.entry.trailing = 0;
    return m_index.Add(stop.stock, a);
}

void TStopTrigger::SetVolume(int id, int volume)
{
    if (Armed* a = m_index.Find(id); a && volume >= 1)
        a->stop.entry.volume = volume;
}

const ArmedStop* TStopTrigger::Find(int id) const
{
    const Armed* a = m_index.Find(id);
    return a ? &a->stop : nullptr;
}

void TStopTrigger::OnQuote(STKPTR stock, const REALREC& quote, double divisor, DWORD nowMs)
{
    if (!m_index.Has(stock))
        return;
    if (!(divisor > 0))
        divisor = 1;
    m_index.LinkSeen(m_port.LinkUp());
    m_index.Walk(stock, nowMs, [&](Slot& slot) { Test(slot, quote, divisor, nowMs); });
}

void TStopTrigger::Test(Slot& s, const REALREC& quote, double divisor, DWORD nowMs)
{
    Armed& a = s.item;
    // No last price: the run of reaching quotes is broken and both counts start over.
    if (quote.last == 0) {
        a.lossSeen = a.profitSeen = 0;
        return;
    }
    StopEntry& e = a.stop.entry;
    const bool isLong = a.stop.direction != '3';
    const double last = Price(quote.last, divisor);

    if (PriceSet(e.stopPrice) && PriceSet(e.trailing)) {
        bool moved = false;
        // The first quote fixes the reference without moving the stop, and the port is told so
        // that it can be saved.
        if (!PriceSet(e.reference)) {
            e.reference = last;
            moved = true;
        } else {
            // The stop follows in whole steps and in the favourable direction alone. Long,
            // reference 100, step 2, stop 95, last 105: gain 5 gives 2 steps, so the reference
            // becomes 104 and the stop 99. A falling price gives less than one step and changes
            // nothing.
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
        // The cap also keeps the 8-bit count from wrapping to 0 while the price stays beyond the
        // stop.
        a.lossSeen = reached ? uint8_t(std::min(a.lossSeen + 1, 6)) : 0;
        loss = a.lossSeen >= Confirmations(m_settings.lossConfirm);
    }
    bool profit = false;
    if (PriceSet(e.profitPrice)) {
        const double p = TestPrice(quote, m_settings.profitOnBook, isLong, divisor);
        const bool reached = isLong ? p >= e.profitPrice : p <= e.profitPrice;
        a.profitSeen = reached ? uint8_t(std::min(a.profitSeen + 1, 6)) : 0;
        profit = a.profitSeen >= Confirmations(m_settings.profitConfirm);
    }
    // When both prices are confirmed by the same quote, the loss order is the one placed.
    if (loss)
        Fire(s, StopKind::Loss, quote, divisor, nowMs);
    else if (profit)
        Fire(s, StopKind::Profit, quote, divisor, nowMs);
}

void TStopTrigger::Fire(Slot& s, StopKind kind, const REALREC& quote, double divisor, DWORD nowMs)
{
    Armed& a = s.item;
    // Nothing is marked sent and the counts stay, so the next quote that still reaches the price
    // tries again.
    if (!m_port.LinkUp()) {
        if (m_index.FirstHeld())
            m_port.StopsHeldOffline(a.stop.code);
        return;
    }
    const StopEntry& e = a.stop.entry;
    const bool isLong = a.stop.direction != '3';
    StopCloseOrder o;
    o.id = s.id;
    o.kind = kind;
    o.code = a.stop.code;
    o.direction = isLong ? '1' : '0';
    o.offset = a.stop.offset;
    o.hedge = a.stop.hedge;
    o.volume = e.volume;
    o.stopPrice = kind == StopKind::Loss ? e.stopPrice : e.profitPrice;
    o.trailing = kind == StopKind::Loss ? e.trailing : 0;
    o.limit = kind == StopKind::Loss ? m_settings.lossLimit : m_settings.profitLimit;
    // A limit close uses the stop or profit price rounded to ticks. Otherwise the opposite best
    // price is taken whatever the trigger settings say, or the last price when that side is empty.
    o.price = o.limit ? StopLimitPrice(o.stopPrice, a.stop.tick, !isLong) : TestPrice(quote, true, isLong, divisor);
    TArmedIndex<Armed>::MarkSent(s, nowMs);
    // The slot was marked before the call, so a failed placing must take the mark back, or the
    // stop would wait for an answer to an order that does not exist.
    if (!m_port.PlaceStopOrder(o)) {
        s.sent = false;
        return;
    }
    // A stop that is armed again after a refusal must be confirmed by fresh quotes.
    a.lossSeen = a.profitSeen = 0;
}

}  // namespace trading
