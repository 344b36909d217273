// A broker library for the binding tests: every entry point, version FAKE_VERSION, with
// FAKE_DROP_NOTICE without QueryBrokerNotice and FAKE_DROP_TO_BANK without TransferFutureToBank.
#include <cstdlib>

// Exports a C function under each broker entry-point name, nearly all of them stubs that just
// return 0. C linkage keeps the names unmangled for lookup by name, and default visibility exports
// them even when the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))
#define STUB(name) EXPORT int name() { return 0; }

// FAKE_VERSION has no default here, so the build must define it; one source can thus give
// libraries of different versions.
EXPORT int GetTraderDllVersion() { return FAKE_VERSION; }
STUB(GetNameOfTradeSystem)
STUB(GetShortNameOfTradeSystem)
STUB(GetServerCount)
STUB(GetServerName)
STUB(Initialize)
STUB(Finalize)
EXPORT void TraderDllFree(void* block) { std::free(block); }
STUB(GetTradeDate)
STUB(GetInvestor)
STUB(QueryMoneyHistory)
STUB(QuerySettlementInfo)
STUB(SettlementInfoConfirm)
STUB(QueryContract)
STUB(QueryMaxOrderVolume)
STUB(OrderInsert)
STUB(OrderAction)
STUB(QueryTradeStatistics)
STUB(QueryTradingAccount)
STUB(QueryInvestorPosition)
STUB(QuerySinglePosition)
STUB(QueryTrade)
STUB(QueryOrder)
STUB(QuerySingleOrder)
STUB(ChangePassword)
STUB(ProcessCloseToday)
STUB(QueryInvestorPositionDetail)
#ifndef FAKE_DROP_NOTICE
STUB(QueryBrokerNotice)
#endif
STUB(QueryBank)
STUB(QueryBankBalance)
STUB(QueryBankTransferDetail)
STUB(TransferBankToFuture)
#ifndef FAKE_DROP_TO_BANK
STUB(TransferFutureToBank)
#endif
