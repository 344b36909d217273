#pragma once

#include <string>

#include "trading/trader_api.h"

// What the trading panel shows of the engine's replies. The panel implements it; every call comes on
// the GUI thread from the reply handler. Texts are UTF-8 unless named GBK.
class ITradeView {
public:
    enum List { kOrders, kTrades, kPositions, kQuery, kBank };

    virtual ~ITradeView() = default;
    virtual void LoginText(const std::string& /*text*/) {}
    virtual void Hint(List /*list*/, const std::string& /*text*/, bool /*red*/) {}
    virtual void LoginStateChanged(int /*state*/) {}
    virtual void LinkStateChanged(int /*state*/) {}
    // The log-in chain's text page for "确认": the log-in message (2), the broker's terms (7), the
    // notice (8) or the statement (1); 0: the log-in page while the chain awaits a reply.
    virtual void LoginStep(int /*state*/, const std::string& /*textGbk*/) {}
    // The statement of a settlement query (the query page).
    virtual void SettlementShown(const std::string& /*textGbk*/) {}
    virtual void ContractsChanged() {}
    virtual void OrdersChanged() {}
    virtual void TradesChanged() {}
    virtual void PositionsChanged() {}
    virtual void BanksChanged() {}
    virtual void TransfersChanged() {}
    virtual void FundsShown(const std::string& /*textGbk*/, double /*available*/, double /*withdrawable*/) {}
    virtual void MaxVolumeShown(const trader_api::MaxVolumeReply& /*volumes*/) {}
    virtual void BankBalanceShown(const std::string& /*text*/) {}
    // A broker notice asked after the log-in.
    virtual void NoticeShown(const std::string& /*textGbk*/) {}
    virtual void Filled(const Trade_Lite& /*trade*/) {}
};
