#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "trading/condition_trigger.h"
#include "trading/trade_engine.h"
#include "trading/trade_watcher.h"

class TOrderScriptRunner;

// The pending conditional orders of the logged-in account: read from DEALLIST.SET once the session
// has its contracts, checked on every quote of their instruments, placed through the broker library
// when met, and, once the broker accepts the order, recorded in Dealed.dat and removed from the list
// (saved by temporary file and rename). With the order-task runner set, a met order is placed as an
// order task: cancelled when not filled within its cancel time and, with its re-order flag, its rest
// placed again.
class TConditionOrderDesk : public trading::IConditionOrderPort, public ITradeWatcher {
public:
    explicit TConditionOrderDesk(TTradeEngine& engine) : m_engine(engine), m_trigger(*this) {}

    trading::TConditionTrigger& Trigger() { return m_trigger; }
    void SetScripts(TOrderScriptRunner* scripts) { m_scripts = scripts; }

    // Reads the list of the session (once per session).
    void Load();
    void Clear();
    // Adds an order to the list and saves it; its id, 0 when its contract is not tradable.
    int Add(const trading::ConditionOrderSaved& order);
    std::vector<trading::ConditionOrderSaved> Orders() const;
    // An order of the library changed: the answer to a placed conditional order.
    void OrderUpdated(const CVemoOrderField& order) override;
    void PositionsLoaded() override { Load(); }
    void SessionEnded() override { Clear(); }

    bool LinkUp() const override;
    bool PlaceConditionOrder(int id, const trading::ConditionOrderSaved& order, double price) override;
    void ConditionHeldOffline(const char* code) override;

private:
    void Save();
    std::string File(const char* name) const { return m_engine.AccountFolder() + name; }
    void WriteLogs(const std::string& utf8) const;
    // Places a met order; the reference of the order, empty when refused.
    std::string Place(const trading::ConditionOrderSaved& order, const CContractInfo& contract, double price,
                      const std::string& description);

    TTradeEngine& m_engine;
    TOrderScriptRunner* m_scripts = nullptr;
    trading::TConditionTrigger m_trigger;
    std::vector<int> m_ids;  // in the list's order
    std::map<std::string, int> m_placed;  // order reference -> order
    bool m_loaded = false;
};
