#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "trading/trading_records.h"

// The simulated broker's books: per account its funds, positions (long and short, today's and
// yesterday's), today's orders and trades, the bank balance and transfers. Orders match against
// the simulated market's live prices: a limit buy fills when the ask (last + one tick) is at or
// below its price, a sell when the bid (last - one tick) is at or above it; market orders take the
// opposite side. Each quote of a contract offers kDepth lots a side, so large orders fill in parts.
// Every change produces replies (code, block) for the account's connections.
struct BrokerQuote {
    double last = 0;
    double reference = 0;
    double tick = 1;
    uint32_t serial = 0;  // advances with every change of the quote
    bool open = false;    // the contract trades now
};

struct BrokerContract {
    std::string code;
    std::string nameGbk;
    int multiple = 10;
    double tick = 1;
};

struct BrokerReply {
    std::string account;
    uint16_t code = 0;
    bool error = false;
    std::string block;
};

class BrokerBook {
public:
    static constexpr int kDepth = 10;
    static constexpr double kMarginRate = 0.10;
    static constexpr double kFeeRate = 0.0001;
    static constexpr double kPriceLimit = 0.07;   // price limits: reference +- 7 %
    static constexpr double kInitialFunds = 1000000;
    static constexpr double kInitialBank = 500000;
    static constexpr const char* kExchange = "FUTX";
    static constexpr size_t kMaxOrders = 100000;  // a day's orders per account

    struct Position {
        int today = 0;
        int yesterday = 0;
        double todayCost = 0;      // sum of price x volume of today's open lots
        double yesterdayCost = 0;
    };
    struct TransferRecord {
        std::string serial, date, time;
        char kind = '1';
        double amount = 0;
    };
    struct Account {
        std::string investorName;  // GBK
        double balance = kInitialFunds;  // funds after realised profit, fees and transfers
        double bank = kInitialBank;
        std::string confirmedDate;
        uint64_t nextRef = 1;
        uint64_t nextSysId = 1;
        std::map<std::string, Position> longs, shorts;  // by contract code
        std::vector<CVemoOrderField> orders;
        std::vector<Trade_Lite> trades;
        std::vector<TransferRecord> transfers;
        // The references of orders[0, refsIndexed): a new order's reference is checked in one look-up.
        std::unordered_set<std::string> refs;
        size_t refsIndexed = 0;
    };

    using QuoteFn = std::function<bool(const std::string& code, BrokerQuote& quote)>;
    using ClockFn = std::function<std::string()>;  // "hh:mm:ss" of the market clock

    BrokerBook(std::vector<BrokerContract> contracts, QuoteFn quotes, ClockFn clock);

    // The trading day; a new day moves today's positions to yesterday's and clears orders and trades.
    void SetTradeDate(const std::string& yyyymmdd);
    const std::string& TradeDate() const { return m_tradeDate; }
    Account& Open(const std::string& account);  // creates a new account with the initial funds
    const std::map<std::string, Account>& Accounts() const { return m_accounts; }
    std::map<std::string, Account>& MutableAccounts() { return m_accounts; }
    const std::vector<BrokerContract>& Contracts() const { return m_contracts; }
    const BrokerContract* FindContract(const std::string& code) const;

    void Insert(const std::string& account, const std::string& ref, const std::string& code, double price, int volume,
                bool buy, int offset, bool speculation, bool rejectAll, std::vector<BrokerReply>& out);
    void Cancel(const std::string& account, const std::string& ref, const std::string& reason,
                std::vector<BrokerReply>& out);
    // Matches every working order against the current quotes.
    void Match(std::vector<BrokerReply>& out);

    // Query answers (each ends with an end reply where the code is a list).
    void ListOrders(const std::string& account, uint16_t code, std::vector<BrokerReply>& out) const;
    void ListTrades(const std::string& account, std::vector<BrokerReply>& out) const;
    void ListPositions(const std::string& account, const std::string& onlyCode, std::vector<BrokerReply>& out) const;
    void ListContracts(const std::string& account, std::vector<BrokerReply>& out) const;
    BrokerReply MaxVolume(const std::string& account, const std::string& code, double price, bool buy) const;
    BrokerReply Funds(const std::string& account) const;
    std::string SettlementText(const std::string& account) const;
    // Bank to futures (toFutures) or back; false with the reason when refused.
    bool Transfer(const std::string& account, bool toFutures, double amount, std::string& reason);

    // Funds taken by positions and working open orders, and the floating profit.
    double Margin(const Account& a) const;
    double FloatingProfit(const Account& a) const;
    double Available(const Account& a) const { return a.balance + FloatingProfit(a) - Margin(a); }

    bool Dirty() const { return m_dirty; }
    void SetDirty(bool dirty) { m_dirty = dirty; }

private:
    bool Quote(const std::string& code, BrokerQuote& q) const { return m_quotes && m_quotes(code, q); }
    std::string Refuse(const Account& a, const BrokerContract* c, double price, int volume, bool buy, int offset,
                       const BrokerQuote& q, bool haveQuote) const;
    int Closable(const Account& a, const std::string& code, bool buy, int offset) const;
    void Fill(const std::string& name, Account& a, CVemoOrderField& o, double price, int volume,
              std::vector<BrokerReply>& out);
    void MatchOrder(const std::string& name, Account& a, CVemoOrderField& o, std::vector<BrokerReply>& out);
    static BrokerReply Reply(const std::string& account, uint16_t code, const void* data, size_t size, bool error = false);

    std::vector<BrokerContract> m_contracts;
    QuoteFn m_quotes;
    ClockFn m_clock;
    std::string m_tradeDate;
    std::map<std::string, Account> m_accounts;
    std::map<std::string, uint32_t> m_consumedSerial;  // contract -> quote whose depth is used up
    std::map<std::string, int> m_usedDepth[2];         // [buy side, sell side] lots taken of that quote
    bool m_dirty = false;
};
