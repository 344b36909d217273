/*
 * Forwards information requests to the frame's client, fetching it anew for each call, and returns
 * false without sending when there is none. The F10 requests name an instrument and pass through
 * Allowed first; news and notes need only the client.
 */
#include "shell/info_request_link.h"

#include "market/normal_clnt.h"
#include "shell/mframe.h"

bool TInfoRequestLink::Allowed(STKPTR stock) const
{
    // The client test comes first because callers use RequestClient() unchecked after Allowed
    // succeeds. An empty key is rejected before its class is looked up, and markets above 3 are
    // refused whatever the rights.
    return m_frame.RequestClient() && !stock.IsNone() && stock.market <= 3 &&
           m_frame.HasMarketRight(stock.market, stock.Class());
}

bool TInfoRequestLink::RequestF10Index(STKPTR stock, uint8_t kind, uint32_t tag)
{
    return Allowed(stock) && m_frame.RequestClient()->RequestF10Index(stock.market, stock.index, kind, tag);
}

bool TInfoRequestLink::RequestF10Text(STKPTR stock, uint8_t kind, const std::string& keyGbk, int32_t start,
                                      int32_t length)
{
    return Allowed(stock) && m_frame.RequestClient()->RequestF10Text(stock.market, stock.index, kind, keyGbk.c_str(),
                                                                     uint32_t(start), uint32_t(length));
}

bool TInfoRequestLink::RequestNewsIndex(int older, uint32_t column)
{
    TNormalClnt* client = m_frame.RequestClient();
    return client && client->RequestNewsIndex(older, column);
}

bool TInfoRequestLink::RequestNews(uint32_t id)
{
    TNormalClnt* client = m_frame.RequestClient();
    return client && client->RequestNews(0, id);
}

bool TInfoRequestLink::RequestNotes(int list)
{
    TNormalClnt* client = m_frame.RequestClient();
    return client && client->RequestNotes(list);
}

bool TInfoRequestLink::RequestNoteText(int market, const std::string& name, uint16_t number)
{
    TNormalClnt* client = m_frame.RequestClient();
    return client && client->RequestNoteText(market, name.c_str(), number);
}
