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
    virtual void NoticeShown(const std::string& /*textGbk*/) {}
    virtual void Filled(const Trade_Lite& /*trade*/) {}
};
