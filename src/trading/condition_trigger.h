#pragma once

#include <cstdint>

#include "market/cache_records.h"
#include "market/stkptr.h"
#include "platform/win_types.h"
#include "trading/armed_index.h"
#include "trading/condition_order_files.h"

// The conditional-order check of every quote: an order waits until the price of its kind (last,
// bid 1 or ask 1, the last price when that side is empty) meets its comparison with the trigger price
// on the order's number of quotes in a row. Orders are indexed by instrument; a quote allocates
// nothing. A met order is handed to the port once and marked sent until the broker answers
// (accepted: it leaves the list; refused: it waits again) or the answer time-out passes; while the
// broker link is down a met order waits.
namespace trading {

class IConditionOrderPort {
public:
    virtual ~IConditionOrderPort() = default;
    virtual bool LinkUp() const = 0;
    // Places the order at price (< 0: at the opposite best price as the order's mode asks); false when
    // it could not be placed (the order waits again).
    virtual bool PlaceConditionOrder(int id, const ConditionOrderSaved& order, double price) = 0;
    virtual void ConditionHeldOffline(const char* /*code*/) {}
};

class TConditionTrigger {
public:
    explicit TConditionTrigger(IConditionOrderPort& port) : m_port(port) {}
    TConditionTrigger(const TConditionTrigger&) = delete;
    TConditionTrigger& operator=(const TConditionTrigger&) = delete;

    void SetAnswerTimeout(DWORD ms) { m_index.SetAnswerTimeout(ms); }
    // tick: the contract's price tick. The order's id (> 0), 0 when its volume is below 1.
    int Add(STKPTR stock, const ConditionOrderSaved& order, double tick);
    bool Remove(int id) { return m_index.Remove(id); }
    const ConditionOrderSaved* Find(int id) const;
    bool IsSent(int id) const { return m_index.IsSent(id); }
    size_t Count() const { return m_index.Count(); }
    bool HasOrders(STKPTR stock) const { return m_index.Has(stock); }

    void OnQuote(STKPTR stock, const REALREC& quote, double divisor, DWORD nowMs);
    void OnAnswer(int id, bool accepted) { m_index.OnAnswer(id, accepted); }

private:
    struct Armed {
        ConditionOrderSaved order {};
        double tick = 0;
        uint8_t seen = 0;  // quotes in a row that met the condition
    };
    using Slot = TArmedIndex<Armed>::Slot;
    void Test(Slot& slot, const REALREC& quote, double divisor, DWORD nowMs);

    IConditionOrderPort& m_port;
    TArmedIndex<Armed> m_index;
};

}  // namespace trading
