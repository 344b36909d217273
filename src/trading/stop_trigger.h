#pragma once

#include <cstdint>

#include "market/cache_records.h"
#include "market/stkptr.h"
#include "platform/win_types.h"
#include "trading/armed_index.h"
#include "trading/stop_entry.h"

// The client-side stop engine: stop-loss, take-profit and trailing stops of positions, tested
// against every quote of their instrument. Stops are indexed by instrument, so a quote of an
// instrument without stops costs one lookup, and a quote allocates nothing. A triggered stop is
// handed to the port as one close order and marked sent: it is not sent again until the broker
// answers or the answer time-out passes. While the broker link is down triggered stops stay armed.
namespace trading {

struct StopTriggerSettings {
    bool lossOnBook = false;    // Consign.ini [Script] StopTriggerMethodL: bid 1 / ask 1 instead of last
    bool profitOnBook = true;   // StopTriggerMethodP
    int lossConfirm = 2;        // StopTrigger: quotes in a row that must reach the stop (1 to 6)
    int profitConfirm = 1;      // StopTriggerP
    bool lossLimit = false;     // StopLossPrice: the close is a limit order at the stop price
    bool profitLimit = false;   // StopProfitPrice
    DWORD answerTimeoutMs = 10000;
};

// A stop of one position as the engine arms it.
struct ArmedStop {
    STKPTR stock;
    char code[8] = {};
    char direction = '2';  // '2' long, '3' short
    char hedge = '1';
    char offset = '1';     // of the closing order: '1' close, '3' close today
    double tick = 0;       // the contract's price tick
    StopEntry entry;
};

enum class StopKind : uint8_t { Loss, Profit };

// The closing order of a triggered stop.
struct StopCloseOrder {
    int id = 0;
    StopKind kind = StopKind::Loss;
    const char* code = "";
    char direction = '1';  // '0' buy (closes a short), '1' sell (closes a long)
    char offset = '1';
    char hedge = '1';
    int volume = 0;
    bool limit = false;    // false: priced from the book (price holds the opposite best price)
    double price = 0;
    double stopPrice = 0;  // the entry's stop-loss (trailed) or take-profit price
    double trailing = 0;
};

class IStopOrderPort {
public:
    virtual ~IStopOrderPort() = default;
    virtual bool LinkUp() const = 0;
    // Places the order; false when it could not be placed (the stop stays armed).
    virtual bool PlaceStopOrder(const StopCloseOrder& order) = 0;
    // Triggered stops held because the link is down: told once per loss of the link.
    virtual void StopsHeldOffline(const char* /*code*/) {}
    // A trailing stop moved (its file is to be saved).
    virtual void StopMoved(int /*id*/) {}
};

// Sell: the price cut down to whole ticks; buy: one tick more when a tenth of a tick or more was cut.
double StopLimitPrice(double price, double tick, bool buy);

class TStopTrigger {
public:
    explicit TStopTrigger(IStopOrderPort& port) : m_port(port) {}
    TStopTrigger(const TStopTrigger&) = delete;
    TStopTrigger& operator=(const TStopTrigger&) = delete;

    void SetSettings(const StopTriggerSettings& settings)
    {
        m_settings = settings;
        m_index.SetAnswerTimeout(settings.answerTimeoutMs);
    }
    const StopTriggerSettings& Settings() const { return m_settings; }

    // The stop's id (> 0), or 0 when the entry is not valid.
    int Add(const ArmedStop& stop);
    bool Remove(int id) { return m_index.Remove(id); }
    // A new volume (at least 1) for a stop.
    void SetVolume(int id, int volume);
    void Clear() { m_index.Clear(); }
    const ArmedStop* Find(int id) const;
    bool IsSent(int id) const { return m_index.IsSent(id); }
    bool HasStops(STKPTR stock) const { return m_index.Has(stock); }
    size_t Count() const { return m_index.Count(); }

    // One quote of an instrument: prices are the stored integers over divisor.
    void OnQuote(STKPTR stock, const REALREC& quote, double divisor, DWORD nowMs);
    // The broker's answer to the order of a sent stop: accepted ends the stop, refused arms it again.
    void OnAnswer(int id, bool accepted) { m_index.OnAnswer(id, accepted); }

private:
    struct Armed {
        ArmedStop stop;
        uint8_t lossSeen = 0;    // quotes in a row at or through the stop-loss
        uint8_t profitSeen = 0;
    };
    using Slot = TArmedIndex<Armed>::Slot;
    void Test(Slot& slot, const REALREC& quote, double divisor, DWORD nowMs);
    void Fire(Slot& slot, StopKind kind, const REALREC& quote, double divisor, DWORD nowMs);

    IStopOrderPort& m_port;
    StopTriggerSettings m_settings;
    TArmedIndex<Armed> m_index;
};

}  // namespace trading
