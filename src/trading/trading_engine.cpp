/*
 * Owns the trading engine, its two order desks and the script runner, and connects them to the
 * rest of the program. LoadTradingOptions builds them once, and CloseTrading takes them down in a
 * fixed order. Between the two, library replies enter through OnTradeReply and return from the
 * engine to the desks through the watcher, while quotes enter through CheckStopOrders and reach
 * the desks through the trigger pointers. The objects are plain globals without a lock.
 */
#include "trading/trading_engine.h"

#include <memory>

#include "core/util_data.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/tick.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "trading/condition_order_desk.h"
#include "trading/order_script_runner.h"
#include "trading/stop_order_desk.h"
#include "trading/trader_dll.h"

namespace trading {

namespace {
std::unique_ptr<TTradeEngine> g_engine;
std::unique_ptr<TStopOrderDesk> g_stops;
std::unique_ptr<TConditionOrderDesk> g_conditions;
std::unique_ptr<TOrderScriptRunner> g_scripts;
// Borrowed pointers to triggers that the desks own. They have to be cleared before the desks are
// destroyed.
TStopTrigger* g_stopTrigger = nullptr;
TConditionTrigger* g_conditionTrigger = nullptr;

// The engine's replies to both order desks.
class TDeskWatchers final : public ITradeWatcher {
public:
    void OrderUpdated(const CVemoOrderField& order) override
    {
        // The desks and the runner are used without null tests, so the watcher may be attached
        // only while all three exist. The stop desk hears of each event first.
        g_stops->OrderUpdated(order);
        g_conditions->OrderUpdated(order);
        g_scripts->OrderUpdated(order);
    }
    void Filled(const Trade_Lite& trade) override { g_stops->Filled(trade); }
    bool CancelFailed(const CVemoOrderField& order, const std::string& reason) override
    {
        // Only the script runner can claim a failed cancel; its result decides whether the engine
        // treats the failure as answered.
        return g_scripts->CancelFailed(order, reason);
    }
    void PositionsLoaded() override
    {
        g_stops->PositionsLoaded();
        g_conditions->PositionsLoaded();
        g_scripts->PositionsLoaded();
    }
    void SessionEnded() override
    {
        g_stops->SessionEnded();
        g_conditions->SessionEnded();
        g_scripts->SessionEnded();
    }
} g_deskWatchers;
std::function<void(const CContractInfo&)> g_orderContract;
}  // namespace

bool LoadTradingOptions(HWND window)
{
    // Later calls skip the construction and only pass the new window on, so desks and queued tasks
    // survive a change of window.
    if (!g_engine) {
        if (!TraderDll().Loaded()) {
            const std::string path = ProgramFolder() + kTraderLibraryName;
            // The file test comes first so that a missing library just returns false, without the
            // error box LoadTraderDll would show.
            if (!FileExists(path) || !LoadTraderDll(path))
                return false;
        }
        const TUtilData* util = UtilData();
        g_engine = std::make_unique<TTradeEngine>(TraderDll(), util ? util->UserPath() : UserDataFolder());
        g_stops = std::make_unique<TStopOrderDesk>(*g_engine);
        g_conditions = std::make_unique<TConditionOrderDesk>(*g_engine);
        g_scripts = std::make_unique<TOrderScriptRunner>(*g_engine);
        g_conditions->SetScripts(g_scripts.get());
        g_stops->SetScripts(g_scripts.get());
        // Attached last, when everything the watcher forwards to has been created and linked.
        g_engine->SetWatcher(&g_deskWatchers);
        SetProgramStopTrigger(&g_stops->Trigger());
        SetProgramConditionTrigger(&g_conditions->Trigger());
    }
    g_engine->SetWindow(window);
    return true;
}

void CloseTrading()
{
    // Quotes are cut off first, then the engine's replies, and only then are the objects
    // destroyed. The desks and the runner were built on a reference to the engine, so the engine
    // goes last.
    SetProgramStopTrigger(nullptr);
    SetProgramConditionTrigger(nullptr);
    if (g_engine)
        g_engine->SetWatcher(nullptr);
    if (g_stops)
        g_stops->SetScripts(nullptr);
    g_scripts.reset();
    g_conditions.reset();
    g_stops.reset();
    g_engine.reset();  // Finalize: the library posts nothing more
    // Must follow the engine's end, so that no new block can be posted behind it. The blocks are
    // freed through the library binding, which stays loaded here and also lets a later
    // LoadTradingOptions skip the load.
    ReleasePostedReplies();
}

TStopOrderDesk* ProgramStops() { return g_stops.get(); }

TOrderScriptRunner* ProgramScripts() { return g_scripts.get(); }

TTradeEngine* ProgramEngine() { return g_engine.get(); }

void OnTradeReply(WPARAM kind, LPARAM block)
{
    // Also strips the round tag from kind, so the code below sees only the library's own 32 bits.
    if (!TakePostedReply(kind, block))
        return;  // its block was released when trading closed
    if (g_engine)
        g_engine->OnTradeReply(kind, block);
    else if ((kind & 0xFFFF) != 2)  // the link state's lParam is a value, not a block
        TraderDll().Free(reinterpret_cast<void*>(block));
}

void SetProgramStopTrigger(TStopTrigger* trigger) { g_stopTrigger = trigger; }

void SetProgramConditionTrigger(TConditionTrigger* trigger) { g_conditionTrigger = trigger; }

void CheckStopOrders(STKPTR stock, const REALREC* quote)
{
    if (!quote)
        return;
    // Tasks queued since the last quote start their run (or the running one places them).
    if (g_scripts && !g_scripts->Tasks().IsEmpty()) {
        // This runs before the instrument is looked at, so a quote of any contract moves the queue
        // on, even one without stops or conditions.
        if (g_scripts->Running())
            g_scripts->RunOrderScriptStep();
        else
            g_scripts->StartOrderScript();
    }
    // Both answers are taken before either trigger runs, and quotes nobody waits for leave before
    // the name lookup.
    const bool stops = g_stopTrigger && g_stopTrigger->HasStops(stock);
    const bool conditions = g_conditionTrigger && g_conditionTrigger->HasOrders(stock);
    if (!stops && !conditions)
        return;
    const TMarketData* store = market::StoreAt(stock.market);
    const NAMETBL* name = store ? store->Name(stock.index) : nullptr;
    // A missing store, a missing name or a zero divisor gives 1.0, so the triggers never receive
    // zero.
    const double divisor = name && name->divisor ? double(name->divisor) : 1.0;
    const DWORD now = GetTickCount();
    if (stops)
        g_stopTrigger->OnQuote(stock, *quote, divisor, now);
    if (conditions)
        g_conditionTrigger->OnQuote(stock, *quote, divisor, now);
}

void SetOrderContractHandler(std::function<void(const CContractInfo&)> handler) { g_orderContract = std::move(handler); }

bool SetOrderContract(STKPTR stock)
{
    if (!g_engine || stock.IsNone())
        return false;
    // Market and index alone decide the match; the class, which ContractBefore also sorts by, is
    // ignored.
    for (const CContractInfo& c : g_engine->Contracts())
        if (c.stock.market == stock.market && c.stock.index == stock.index) {
            if (g_orderContract)
                g_orderContract(c);
            // True means the contract was found, even when no handler is set to receive it.
            return true;
        }
    return false;
}

}  // namespace trading
