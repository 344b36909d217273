#include "trading/trader_dll.h"

#include <cstring>

#include <QLibrary>
#include <QString>

#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/paths.h"

const char* const TTraderDll::kEntryNames[kEntryCount] = {
    "GetTraderDllVersion", "GetNameOfTradeSystem", "GetShortNameOfTradeSystem", "GetServerCount", "GetServerName",
    "Initialize", "Finalize", "TraderDllFree", "GetTradeDate", "GetInvestor", "QueryMoneyHistory",
    "QuerySettlementInfo", "SettlementInfoConfirm", "QueryContract", "QueryMaxOrderVolume", "OrderInsert",
    "OrderAction", "QueryTradeStatistics", "QueryTradingAccount", "QueryInvestorPosition", "QuerySinglePosition",
    "QueryTrade", "QueryOrder", "QuerySingleOrder", "ChangePassword", "ProcessCloseToday",
    "QueryInvestorPositionDetail", "QueryBrokerNotice", "QueryBank", "QueryBankBalance", "QueryBankTransferDetail",
    "TransferBankToFuture", "TransferFutureToBank"};

// The one host call the library makes: it posts its replies through the terminal's message queue, as
// the system's PostMessage would. Exported from the program (src/trading/exported_symbols.list).
extern "C" __attribute__((visibility("default"))) int VemoPostMessage(uint32_t window, uint32_t message,
                                                                       uint64_t wParam, int64_t lParam)
{
    return PostMessage(HWND(window), UINT(message), WPARAM(wParam), LPARAM(lParam)) ? 1 : 0;
}

namespace trading {

namespace {

TTraderDll g_binding {};

void Refuse(const std::string& text)
{
    UnbindTraderDll();
    MessageBox(0, text, "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

}  // namespace

TTraderDll& TraderDll() { return g_binding; }

void UnbindTraderDll() { std::memset(&g_binding, 0, sizeof(g_binding)); }

int LoadTraderDll(const std::string& libraryPath)
{
    const std::string path = libraryPath.empty() ? ProgramFolder() + kTraderLibraryName : libraryPath;
    // Loading a library already mapped returns the same module; it is never unloaded.
    QLibrary library(QString::fromStdString(path));
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        Refuse(std::string("交易初始化失败，文件 ") + kTraderLibraryName + " 丢失。  ");
        return 0;
    }
    void** entries = reinterpret_cast<void**>(&g_binding);
    for (int i = 0; i < TTraderDll::kEntryCount; ++i)
        entries[i] = reinterpret_cast<void*>(library.resolve(TTraderDll::kEntryNames[i]));
    for (int i = 0; i < TTraderDll::kRequiredCount; ++i) {
        if (!entries[i]) {
            Refuse("交易初始化失败，请重新安装本软件。  ");
            return 0;
        }
    }
    if (g_binding.GetTraderDllVersion() != trader_api::kVersion) {
        Refuse(std::string("文件 ") + kTraderLibraryName + " 不匹配，交易初始化失败。  ");
        return 0;
    }
    return 1;
}

}  // namespace trading
