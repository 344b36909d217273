#include "trading/trading_engine.h"

#include <memory>

#include "core/util_data.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/tick.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "trading/stop_order_desk.h"
#include "trading/trader_dll.h"

namespace trading {

namespace {
std::unique_ptr<TTradeEngine> g_engine;
std::unique_ptr<TStopOrderDesk> g_stops;
TStopTrigger* g_stopTrigger = nullptr;
std::function<void(const CContractInfo&)> g_orderContract;
}  // namespace

bool LoadTradingOptions(HWND window)
{
    if (!g_engine) {
        if (!TraderDll().Loaded()) {
            const std::string path = ProgramFolder() + kTraderLibraryName;
            if (!FileExists(path) || !LoadTraderDll(path))
                return false;
        }
        const TUtilData* util = UtilData();
        g_engine = std::make_unique<TTradeEngine>(TraderDll(), util ? util->UserPath() : UserDataFolder());
        g_stops = std::make_unique<TStopOrderDesk>(*g_engine);
        SetProgramStopTrigger(&g_stops->Trigger());
    }
    g_engine->SetWindow(window);
    return true;
}

void CloseTrading()
{
    SetProgramStopTrigger(nullptr);
    g_stops.reset();
    g_engine.reset();
}

TStopOrderDesk* ProgramStops() { return g_stops.get(); }

TTradeEngine* ProgramEngine() { return g_engine.get(); }

void OnTradeReply(WPARAM kind, LPARAM block)
{
    if (g_engine)
        g_engine->OnTradeReply(kind, block);
    else
        TraderDll().Free(reinterpret_cast<void*>(block));
}

void SetProgramStopTrigger(TStopTrigger* trigger) { g_stopTrigger = trigger; }

void CheckStopOrders(STKPTR stock, const REALREC* quote)
{
    if (!g_stopTrigger || !quote || !g_stopTrigger->HasStops(stock))
        return;
    const TMarketData* store = market::StoreAt(stock.market);
    const NAMETBL* name = store ? store->Name(stock.index) : nullptr;
    const double divisor = name && name->divisor ? double(name->divisor) : 1.0;
    g_stopTrigger->OnQuote(stock, *quote, divisor, GetTickCount());
}

void SetOrderContractHandler(std::function<void(const CContractInfo&)> handler) { g_orderContract = std::move(handler); }

bool SetOrderContract(STKPTR stock)
{
    if (!g_engine || stock.IsNone())
        return false;
    for (const CContractInfo& c : g_engine->Contracts())
        if (c.stock.market == stock.market && c.stock.index == stock.index) {
            if (g_orderContract)
                g_orderContract(c);
            return true;
        }
    return false;
}

}  // namespace trading
