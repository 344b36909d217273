#pragma once

#include <string>

#include "platform/win_types.h"
#include "trading/trader_api.h"

// The binding table of the broker library: 33 entry points in their lookup order. The first 28 are
// required; the five bank functions may be missing (callers test them). GetTraderDllVersion null
// means trading is not available.
struct TTraderDll {
    PFN_GetTraderDllVersion GetTraderDllVersion;
    PFN_GetNameOfTradeSystem GetNameOfTradeSystem;
    PFN_GetShortNameOfTradeSystem GetShortNameOfTradeSystem;
    PFN_GetServerCount GetServerCount;
    PFN_GetServerName GetServerName;
    PFN_Initialize Initialize;
    PFN_Finalize Finalize;
    PFN_TraderDllFree TraderDllFree;
    PFN_GetTradeDate GetTradeDate;
    PFN_GetInvestor GetInvestor;
    PFN_QueryMoneyHistory QueryMoneyHistory;
    PFN_QuerySettlementInfo QuerySettlementInfo;
    PFN_SettlementInfoConfirm SettlementInfoConfirm;
    PFN_QueryContract QueryContract;
    PFN_QueryMaxOrderVolume QueryMaxOrderVolume;
    PFN_OrderInsert OrderInsert;
    PFN_OrderAction OrderAction;
    PFN_QueryTradeStatistics QueryTradeStatistics;
    PFN_QueryTradingAccount QueryTradingAccount;
    PFN_QueryInvestorPosition QueryInvestorPosition;
    PFN_QuerySinglePosition QuerySinglePosition;
    PFN_QueryTrade QueryTrade;
    PFN_QueryOrder QueryOrder;
    PFN_QuerySingleOrder QuerySingleOrder;
    PFN_ChangePassword ChangePassword;
    PFN_ProcessCloseToday ProcessCloseToday;
    PFN_QueryInvestorPositionDetail QueryInvestorPositionDetail;
    PFN_QueryBrokerNotice QueryBrokerNotice;
    PFN_QueryBank QueryBank;
    PFN_QueryBankBalance QueryBankBalance;
    PFN_QueryBankTransferDetail QueryBankTransferDetail;
    PFN_TransferBankToFuture TransferBankToFuture;
    PFN_TransferFutureToBank TransferFutureToBank;

    static constexpr int kEntryCount = 33;
    static constexpr int kRequiredCount = 28;
    static const char* const kEntryNames[kEntryCount];

    bool Loaded() const { return GetTraderDllVersion != nullptr; }
    // One block from the library: released through TraderDllFree (nothing when null or unbound).
    void Free(void* block) const
    {
        if (block && TraderDllFree)
            TraderDllFree(block);
    }
};
static_assert(sizeof(TTraderDll) == TTraderDll::kEntryCount * sizeof(void*));

namespace trading {

// Replies the library posted (VemoPostMessage) whose blocks the dispatcher has not yet taken are
// kept by address, tagged in wParam's upper 32 bits with the posting round. TakePostedReply, on
// the dispatcher's delivery: false when the reply's block was already released by
// ReleasePostedReplies (skip it); else the reply leaves the pending set and kind loses its tag.
// ReleasePostedReplies (shut-down, after Finalize): every pending block is released with
// TraderDllFree and a new round starts, so those still queued are skipped on delivery.
bool TakePostedReply(WPARAM& kind, LPARAM block);
void ReleasePostedReplies();

// The file the program looks for in its folder.
constexpr const char* kTraderLibraryName = "libbrokertrader.so";

// The program's binding (all null until LoadTraderDll succeeds).
TTraderDll& TraderDll();

// Loads libraryPath (empty: the program folder's libbrokertrader.so) into TraderDll(): 1 loaded,
// 0 refused with one of three error boxes (library missing, an entry point missing, version not 8);
// a refusal leaves every pointer null.
int LoadTraderDll(const std::string& libraryPath = std::string());
// Clears the binding (the library stays mapped: it may still post).
void UnbindTraderDll();

}  // namespace trading
