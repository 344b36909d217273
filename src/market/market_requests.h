#pragma once

#include <cstdint>

// What the market store asks of the request/reply client. The client implements it and
// installs itself with SetMarketRequests when it connects (null when offline). Replies
// arrive later through the client's own path (cache files, message 2624).
class IMarketRequests {
public:
    virtual ~IMarketRequests() = default;
    // Downloads the market's instrument tables into the store; >= 0 when it worked.
    virtual int DownloadNameTable(int market) = 0;
    // tag: the caller's request id (a chart data agent's), carried with the request.
    virtual void RequestTicks(int market, int index, uint32_t tag) = 0;
    virtual void RequestTickDetail(int market, int index, int count, uint32_t tag) = 0;
    virtual void RequestTrades(int market, int index, uint32_t tag) = 0;
    virtual void RequestTrendDay(int market, int index, uint32_t date) = 0;
    virtual void RequestHistory(int market, int index, int zero, int periodCode, int periodLength,
                                int requestKind, int flag) = 0;
    // Called when the store gives the client up after a failed download (the client
    // is unregistered at once; its owner then closes it).
    virtual void Abandon() {}
};

namespace market {
IMarketRequests* MarketRequests();
void SetMarketRequests(IMarketRequests* client);
}  // namespace market
