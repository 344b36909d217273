#include "trading/trading_engine.h"

#include <memory>

#include "core/util_data.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "trading/trader_dll.h"

namespace trading {

namespace {
std::unique_ptr<TTradeEngine> g_engine;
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
    }
    g_engine->SetWindow(window);
    return true;
}

void CloseTrading() { g_engine.reset(); }

TTradeEngine* ProgramEngine() { return g_engine.get(); }

void OnTradeReply(WPARAM kind, LPARAM block)
{
    if (g_engine)
        g_engine->OnTradeReply(kind, block);
    else
        TraderDll().Free(reinterpret_cast<void*>(block));
}

void CheckStopOrders(STKPTR, const REALREC*) {}

bool SetOrderContract(STKPTR) { return false; }

}  // namespace trading
