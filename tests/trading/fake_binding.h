#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "market/block_group.h"
#include "market/market_data.h"
#include "trading/trade_texts.h"
#include "trading/trader_api.h"
#include "trading/trader_dll.h"

namespace trading_test {

// An in-process binding whose requests are only counted and whose blocks are malloc copies;
// TraderDllFree counts what it releases.
struct FakeBinding {
    static inline int freed = 0;
    static inline std::vector<std::string> calls;
    static inline std::string account = "8800";
    static inline std::string tradeDate = "20270104";

    static void* Block(const void* data, size_t size)
    {
        void* block = std::malloc(size);
        std::memcpy(block, data, size);
        return block;
    }
    static void* Text(const std::string& text) { return Block(text.c_str(), text.size() + 1); }

    static TTraderDll Make()
    {
        freed = 0;
        calls.clear();
        TTraderDll d {};
        d.GetTraderDllVersion = [] { return 8; };
        d.TraderDllFree = [](void* b) {
            ++freed;
            std::free(b);
        };
        d.GetInvestor = [](char* name, char* acc, char* password) {
            if (name)
                trading::PutField(name, 64, "demo");
            if (acc)
                trading::PutField(acc, 64, account);
            if (password)
                trading::PutField(password, 64, "pw");
        };
        d.GetTradeDate = [](char* out) { trading::PutField(out, 16, tradeDate); };
        d.Initialize = [](uint32_t, unsigned, int, const char* acc, const char* password, const char*) {
            calls.push_back(std::string("Initialize ") + acc + " " + password);
            return 0;
        };
        d.Finalize = [] { calls.push_back("Finalize"); };
        d.QuerySettlementInfo = [](const char*, int, int) { calls.push_back("QuerySettlementInfo"); return 0; };
        d.SettlementInfoConfirm = [] { calls.push_back("SettlementInfoConfirm"); return 0; };
        d.QueryContract = [] { calls.push_back("QueryContract"); return 0; };
        d.QueryOrder = [] { calls.push_back("QueryOrder"); return 0; };
        d.QueryTrade = [] { calls.push_back("QueryTrade"); return 0; };
        d.QueryInvestorPosition = [] { calls.push_back("QueryInvestorPosition"); return 0; };
        d.QueryBank = [] { calls.push_back("QueryBank"); return 0; };
        d.ProcessCloseToday = [](const char* exchange) { return std::strcmp(exchange, "FUTX") == 0 ? 1 : 0; };
        return d;
    }
};

// Market 3 ("futx", one class "c") over a list of codes: the index of an instrument is its place
// in the list. How a code is looked up is left to the directory built on it.
class FutxCodeList : public blocks::IMarketDirectory {
public:
    explicit FutxCodeList(std::vector<std::string> codes = {}) : m_codes(std::move(codes)) {}
    int MarketSlotCount() const override { return 4; }
    bool IsMarketLoaded(int m) const override { return m == 3; }
    std::string MarketFolder(int m) const override { return m == 3 ? "futx" : ""; }
    std::string MarketName(int m) const override { return MarketFolder(m); }
    int InstrumentCount(int m) const override { return m == 3 ? int(m_codes.size()) : 0; }
    int ClassCount(int) const override { return 1; }
    std::string ClassName(int, int) const override { return "c"; }
    bool Instrument(int m, int i, uint8_t& cls, std::string& code) const override
    {
        if (m != 3 || i < 0 || i >= int(m_codes.size()))
            return false;
        cls = 0;
        code = m_codes[size_t(i)];
        return true;
    }
    int FindMarketByName(std::string_view) const override { return -1; }
    bool ParseInstrument(std::string_view, blocks::StockKey&) const override { return false; }

protected:
    // The index of the code in the list, -1 when it is not there.
    int IndexOf(std::string_view code) const
    {
        for (size_t i = 0; i < m_codes.size(); ++i)
            if (m_codes[i] == code)
                return int(i);
        return -1;
    }

    mutable std::vector<std::string> m_codes;
};

// A futures market store (market 3) over the folder with the given codes at indexes 0, 1, ...,
// prices in hundredths.
inline std::unique_ptr<TMarketData> FutxStore(const std::string& folder, const std::vector<std::string>& codes)
{
    TMarketInfo info;
    info.folder = "futx";
    info.extension = "fx";
    info.kind = 2;
    info.capacity = 8;
    info.classCount = 1;
    auto store = std::make_unique<TMarketData>(3, info, folder);
    for (size_t i = 0; i < codes.size(); ++i) {
        NAMETBL& r = store->Names()[i];
        r = NAMETBL {};
        std::memcpy(r.code, codes[i].data(), std::min(codes[i].size(), sizeof r.code - 1));
        r.market = 3;
        r.divisor = 100;
        r.index = int16_t(i);
    }
    store->SetCount(int(codes.size()));
    return store;
}

// Market 3 holds the given codes (index = position in the list, class 0).
class CodeDirectory final : public FutxCodeList {
public:
    explicit CodeDirectory(std::vector<std::string> codes) : FutxCodeList(std::move(codes)) {}
    int FindInstrumentInMarketByCode(int m, std::string_view code) const override { return m == 3 ? IndexOf(code) : -1; }
};

// The reply that describes one tradable contract.
inline trader_api::ContractReply ContractRecord(const char* code, const char* exchange, int multiple, double priceTick)
{
    trader_api::ContractReply c {};
    trading::PutField(c.code, sizeof(c.code), code);
    trading::PutField(c.exchange, sizeof(c.exchange), exchange);
    c.multiple = multiple;
    c.priceTick = priceTick;
    c.tradable = 1;
    return c;
}

}  // namespace trading_test
