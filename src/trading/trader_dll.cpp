#include "trading/trader_dll.h"

#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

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

namespace {

// The blocks posted and not yet taken by the dispatcher, and the round they were posted in.
std::mutex g_pendingMutex;
std::unordered_set<LPARAM> g_pending;
uint32_t g_round = 1;

}  // namespace

// The one host call the library makes: it posts its replies through the terminal's message queue, as
// the system's PostMessage would. Exported from the program (src/trading/exported_symbols.list).
// Every reply but the link state (code 2, whose lParam is a value) carries a block when lParam is
// not 0; it is kept pending until the dispatcher takes it. A refused post leaves the block to the
// library, which releases it.
extern "C" __attribute__((visibility("default"))) int VemoPostMessage(uint32_t window, uint32_t message,
                                                                       uint64_t wParam, int64_t lParam)
{
    const bool reply = message == trader_api::kReplyMessage;
    if (reply)
        wParam &= 0xFFFFFFFFu;  // the upper half is the terminal's own tag
    if (!reply || (wParam & 0xFFFF) == 2 || lParam == 0)
        return PostMessage(HWND(window), UINT(message), WPARAM(wParam), LPARAM(lParam)) ? 1 : 0;
    std::lock_guard lock(g_pendingMutex);
    const WPARAM tagged = WPARAM(wParam) | WPARAM(g_round) << 32;
    g_pending.insert(LPARAM(lParam));
    if (PostMessage(HWND(window), UINT(message), tagged, LPARAM(lParam)))
        return 1;
    g_pending.erase(LPARAM(lParam));
    return 0;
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

bool TakePostedReply(WPARAM& kind, LPARAM block)
{
    const uint32_t round = uint32_t(uint64_t(kind) >> 32);
    kind &= WPARAM(0xFFFFFFFFu);
    if (round == 0)
        return true;  // not posted by the library (the engine's own replies, direct calls)
    std::lock_guard lock(g_pendingMutex);
    if (round != g_round)
        return false;
    g_pending.erase(block);
    return true;
}

void ReleasePostedReplies()
{
    std::vector<LPARAM> blocks;
    {
        std::lock_guard lock(g_pendingMutex);
        blocks.assign(g_pending.begin(), g_pending.end());
        g_pending.clear();
        if (++g_round == 0)
            g_round = 1;
    }
    for (const LPARAM block : blocks)
        g_binding.Free(reinterpret_cast<void*>(block));
}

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
