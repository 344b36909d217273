#pragma once

#include <string_view>
#include <vector>

#include "core/earray.h"
#include "trading/trader_api.h"

// The operations on the trading record arrays that the reply handler applies.
namespace trading {

// Merges an order of the library into the array: into the order of the same reference, else
// appended. The reference, exchange number, code, direction, open/close, hedge, volume, both states,
// traded volume and field 148 are always taken; the price and price type only when the price is
// not negative; texts, times, dates and the remaining volume only when present. The index, or -1
// when the array could not grow.
int MergeOrder(EArray<CVemoOrderField>& orders, const CVemoOrderField& order);
// The same into the order at index `at` (-1: appended).
int MergeOrderAt(EArray<CVemoOrderField>& orders, int at, const CVemoOrderField& order);
int FindOrderByRef(const EArray<CVemoOrderField>& orders, std::string_view orderRef);

// The open/close character kept for a trade: '2' and '4' become '1'; '3' stays only on an exchange
// that needs close-today orders.
char KeptOpenClose(char openClose, bool closeTodayExchange);

// First contract of that code (case-insensitive), or null.
const CContractInfo* FindContract(const std::vector<CContractInfo>& contracts, std::string_view code);

// Volume and average price of today's opening trades of a contract on one side ('2' long, '3' short).
struct OpenTrades {
    int volume = 0;
    double price = 0;
};
OpenTrades GetPositionOpenTrades(const EArray<Trade_Lite>& trades, std::string_view code, char direction);

// Adds the records of one broker position: split into today's and yesterday's parts on a close-today
// exchange, else one record priced without today's opening trades. A total price is divided by
// volume and multiple first; every division by a zero volume or multiple yields 0. False when the
// array could not grow.
bool AddPosition(EArray<InvestorPosition_Lite>& positions, const trader_api::PositionReply& reply,
                 const CContractInfo* contract, const EArray<Trade_Lite>& trades, bool closeTodayExchange);

// The volumes frozen by working close orders, recounted for every position (or one contract's).
void RecountPositionFreeze(EArray<InvestorPosition_Lite>& positions, const EArray<CVemoOrderField>& orders,
                           std::string_view onlyCode = {});
// Long: volume - frozen long; short: volume - frozen short; net: volume.
int AvailableVolume(const InvestorPosition_Lite& position);

}  // namespace trading
