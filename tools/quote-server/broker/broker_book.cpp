/*
 * Keeps the simulated broker's accounts and turns requests into BrokerReply blocks. Insert checks
 * an order, stores it, reports it and tries to match it at once; Match later retries the stored
 * orders against newer quotes, and both end in Fill, which moves positions, balance and trades.
 * Positions hold cost as price times lots, without the contract multiple, split into today's and
 * yesterday's lots. Orders still working tie up margin or closable lots, so the checks, Margin and
 * Closable must agree on what Working means. Changes to the book raise m_dirty.
 */
#include "broker_book.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "broker_wire.h"
#include "platform/gbk.h"
#include "trading/trader_api.h"

namespace {

using broker_wire::FieldText;
using broker_wire::PutText;

// The two states in which an order can still trade. Margin, Closable, Cancel and MatchOrder rely
// on it, so an order that leaves these states frees its margin or lots without further
// bookkeeping.
bool Working(const CVemoOrderField& o)
{
    return o.orderStatus == order_state::kPartQueued || o.orderStatus == order_state::kNoneQueued;
}

// Offset 0 opens, 1 closes yesterday's lots, and 2 (or anything else) gives '3', which closes
// today's lots.
char OpenCloseOf(int offset) { return offset == 0 ? '0' : offset == 1 ? '1' : '3'; }

double Average(double cost, int volume) { return volume > 0 ? cost / volume : 0; }

std::string Money(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", v);
    return text;
}

}  // namespace

// The clock may be empty: the places that stamp a time then store an empty text.
BrokerBook::BrokerBook(std::vector<BrokerContract> contracts, QuoteFn quotes, ClockFn clock)
    : m_contracts(std::move(contracts)), m_quotes(std::move(quotes)), m_clock(std::move(clock))
{
}

// Moves the book to a new trading day. The first date set is merely recorded, and setting the same
// date again changes nothing, so the day's orders and trades survive a repeated call.
void BrokerBook::SetTradeDate(const std::string& yyyymmdd)
{
    if (yyyymmdd == m_tradeDate)
        return;
    if (!m_tradeDate.empty()) {
        for (auto& [name, a] : m_accounts) {
            for (auto* side : {&a.longs, &a.shorts}) {
                for (auto it = side->begin(); it != side->end();) {
                    Position& p = it->second;
                    // Today's lots join yesterday's with their cost: 2 lots costing 200 and 3
                    // costing 310 become 5 costing 510.
                    p.yesterday += p.today;
                    p.yesterdayCost += p.todayCost;
                    p.today = 0;
                    p.todayCost = 0;
                    // Fill leaves emptied positions in the map; they are removed here. erase
                    // returns the next iterator, which keeps the loop valid.
                    it = p.yesterday > 0 ? std::next(it) : side->erase(it);
                }
            }
            // Working orders end with the day, and what they froze goes with them. The reference
            // index must be cleared too, or yesterday's references would count as repeated.
            a.orders.clear();
            a.refs.clear();
            a.refsIndexed = 0;
            a.trades.clear();
        }
    }
    m_tradeDate = yyyymmdd;
    m_dirty = true;
}

// Creates the account on first use, so calling it for an unknown name changes the book. The const
// queries look the account up with find instead and create nothing.
BrokerBook::Account& BrokerBook::Open(const std::string& account)
{
    auto it = m_accounts.find(account);
    if (it == m_accounts.end()) {
        it = m_accounts.emplace(account, Account()).first;
        it->second.investorName = Utf8ToGbk("模拟客户") + account;
        m_dirty = true;
    }
    return it->second;
}

// The pointer leads into m_contracts and holds only while that vector is unchanged; null means an
// unknown code.
const BrokerContract* BrokerBook::FindContract(const std::string& code) const
{
    for (const BrokerContract& c : m_contracts)
        if (c.code == code)
            return &c;
    return nullptr;
}

// Copies size bytes as they are, so data may be a local struct. A null pointer with size 0 gives
// the empty block that ends a list.
BrokerReply BrokerBook::Reply(const std::string& account, uint16_t code, const void* data, size_t size, bool error)
{
    return BrokerReply{account, code, error, std::string(static_cast<const char*>(data), size)};
}

// Lots that can still be closed: the position less what working orders of the same side and offset
// already claim. With 5 of yesterday's lots and a working sell-to-close that has 2 left, the
// answer is 3. Buying closes shorts, selling closes longs.
int BrokerBook::Closable(const Account& a, const std::string& code, bool buy, int offset) const
{
    const auto& side = buy ? a.shorts : a.longs;
    const auto it = side.find(code);
    if (it == side.end())
        return 0;
    const char oc = OpenCloseOf(offset);
    int frozen = 0;
    for (const CVemoOrderField& o : a.orders)
        if (Working(o) && FieldText(o.code, sizeof(o.code)) == code && o.openClose == oc &&
            (o.direction == '0') == buy)
            frozen += o.volumeLeft;
    // A close-today exchange: "close" takes yesterday's lots only.
    const int lots = offset == 2 ? it->second.today : it->second.yesterday;
    return std::max(0, lots - frozen);
}

// Margin of held positions plus what working opening orders reserve. An order also reserves its
// fee and counts just its unfilled lots, because the filled ones are already in the position.
double BrokerBook::Margin(const Account& a) const
{
    double margin = 0;
    for (const auto* side : {&a.longs, &a.shorts})
        for (const auto& [code, p] : *side)
            if (const BrokerContract* c = FindContract(code))
                margin += (p.todayCost + p.yesterdayCost) * c->multiple * kMarginRate;
    for (const CVemoOrderField& o : a.orders) {
        if (!Working(o) || o.openClose != '0')
            continue;
        const std::string code(FieldText(o.code, sizeof(o.code)));
        const BrokerContract* c = FindContract(code);
        BrokerQuote q;
        // A market order has limit price 0 and is valued at the last price instead, or at 0 while
        // there is no quote.
        const double price = o.limitPrice > 0 ? o.limitPrice : (Quote(code, q) ? q.last : 0);
        if (c)
            margin += price * c->multiple * o.volumeLeft * (kMarginRate + kFeeRate);
    }
    return margin;
}

// Profit at the last price against cost. Two longs costing 200 with last 103 and multiple 10 give
// (206 - 200) * 10 = 60; the same shorts give -60. Positions without a contract or a usable quote
// add nothing.
double BrokerBook::FloatingProfit(const Account& a) const
{
    double profit = 0;
    for (int s = 0; s < 2; ++s) {
        for (const auto& [code, p] : s == 0 ? a.longs : a.shorts) {
            const BrokerContract* c = FindContract(code);
            BrokerQuote q;
            if (!c || !Quote(code, q) || q.last <= 0)
                continue;
            const double value = q.last * (p.today + p.yesterday) - (p.todayCost + p.yesterdayCost);
            profit += (s == 0 ? value : -value) * c->multiple;
        }
    }
    return profit;
}

// Returns the reason for refusal as UTF-8, or an empty string to accept. The order of the tests
// matters: later ones dereference c and use q.last, which the first two have checked. Price 0
// means a market order.
std::string BrokerBook::Refuse(const Account& a, const BrokerContract* c, double price, int volume, bool buy,
                               int offset, const BrokerQuote& q, bool haveQuote) const
{
    if (!c)
        return "合约不存在";
    if (!haveQuote || q.last <= 0)
        return "合约无行情";
    if (!q.open)
        return "非交易时间";
    const double reference = q.reference > 0 ? q.reference : q.last;
    // The band is centred on the reference price, or on the last price if there is none. The 1e-9
    // keeps rounding from refusing a price exactly on the limit.
    if (price > 0 && (price > reference * (1 + kPriceLimit) + 1e-9 || price < reference * (1 - kPriceLimit) - 1e-9))
        return "价格超出涨跌停板";
    if (offset == 0) {
        const double at = price > 0 ? price : q.last;
        // An opening order must cover margin and fee together, the same sum that Margin reserves
        // once the order is working.
        if (at * c->multiple * volume * (kMarginRate + kFeeRate) > Available(a) + 1e-9)
            return "资金不足";
    } else if (Closable(a, c->code, buy, offset) < volume) {
        return "可平仓位不足";
    }
    return std::string();
}

// Stores refused orders as well, so they appear in order lists and their references count as used.
// Every call reports the order with reply 21 first; any fill replies follow it.
void BrokerBook::Insert(const std::string& account, const std::string& ref, const std::string& code, double price,
                        int volume, bool buy, int offset, bool speculation, bool rejectAll,
                        std::vector<BrokerReply>& out)
{
    Account& a = Open(account);
    // Zeroed because the whole struct is sent as raw bytes; fields not set below go out as zero.
    CVemoOrderField o {};
    PutText(o.code, sizeof(o.code), code);
    PutText(o.orderDate, sizeof(o.orderDate) , m_tradeDate);
    PutText(o.orderRef, sizeof(o.orderRef), ref);
    o.direction = buy ? '0' : '1';
    o.openClose = OpenCloseOf(offset);
    o.hedge = speculation ? '1' : '3';
    char sysId[21];
    // The counter isn't reset by SetTradeDate, unlike the trade numbers, which restart with the
    // cleared trade list.
    std::snprintf(sysId, sizeof(sysId), "%12llu", static_cast<unsigned long long>(a.nextSysId++));
    PutText(o.orderSysId, sizeof(o.orderSysId), sysId);
    o.submitStatus = order_state::kAccepted;
    o.orderStatus = order_state::kNoneQueued;
    // '1' marks a market order and '2' a limit order; MatchOrder goes by this field, not by the
    // zero limit price.
    o.priceType = price > 0 ? '2' : '1';
    o.limitPrice = price > 0 ? price : 0;
    o.volume = volume;
    o.volumeLeft = volume;
    PutText(o.insertTime, sizeof(o.insertTime), m_clock ? m_clock() : std::string());
    PutText(o.updateTime, sizeof(o.updateTime), m_clock ? m_clock() : std::string());
    BrokerQuote q;
    const bool haveQuote = Quote(code, q);
    std::string reason;
    if (a.refsIndexed > a.orders.size()) {  // the orders were cleared or replaced
        a.refs.clear();
        a.refsIndexed = 0;
    }
    // Indexes just the orders added since the last call: with 3 orders and refsIndexed 2, only the
    // third is inserted. The new order is not stored yet, so it can't clash with itself.
    for (; a.refsIndexed < a.orders.size(); ++a.refsIndexed)
        a.refs.emplace(FieldText(a.orders[a.refsIndexed].orderRef, sizeof(o.orderRef)));
    if (a.refs.count(std::string(FieldText(o.orderRef, sizeof(o.orderRef)))))
        reason = "重复的报单引用";
    // Refuse runs before the order is stored, so the order's own margin or lots are not counted
    // against it.
    if (reason.empty())
        reason = rejectAll ? "交易系统拒绝委托" : a.orders.size() >= kMaxOrders ? "委托笔数超限" :
                 Refuse(a, FindContract(code), price, volume, buy, offset, q, haveQuote);
    if (!reason.empty()) {
        o.submitStatus = order_state::kInsertRefused;
        o.orderStatus = order_state::kNoneNotQueued;
        // A refused order has nothing left to trade; its original size stays in volume.
        o.volumeLeft = 0;
        PutText(o.statusText, sizeof(o.statusText), GbkCut(Utf8ToGbk(reason), sizeof(o.statusText) - 1));
    } else {
        PutText(o.statusText, sizeof(o.statusText), Utf8ToGbk("已报"));
    }
    a.orders.push_back(o);
    m_dirty = true;
    out.push_back(Reply(account, 21, &o, sizeof(o)));
    // Passes the stored element, not the local o, because matching must update the order kept in
    // the book.
    if (reason.empty())
        MatchOrder(account, a, a.orders.back(), out);
}

// Cancels the first order with this reference. Success sends the changed order as reply 21; a
// finished or unknown order gives an error reply 7.
void BrokerBook::Cancel(const std::string& account, const std::string& ref, const std::string& reason,
                        std::vector<BrokerReply>& out)
{
    Account& a = Open(account);
    for (CVemoOrderField& o : a.orders) {
        if (FieldText(o.orderRef, sizeof(o.orderRef)) != ref)
            continue;
        if (!Working(o)) {
            // The error block is the raw order struct followed by a NUL-terminated GBK text, so
            // the text starts at sizeof(CVemoOrderField).
            std::string block(reinterpret_cast<const char*>(&o), sizeof(o));
            block += Utf8ToGbk("撤单失败：该委托已成交或已撤单");
            block.push_back('\0');
            out.push_back(BrokerReply{account, 7, true, block});
            return;
        }
        o.orderStatus = order_state::kCancelled;
        // A reason passed in is stored without conversion, so it must already be GBK; just the
        // default text is converted here.
        PutText(o.statusText, sizeof(o.statusText), GbkCut(reason.empty() ? Utf8ToGbk("已撤单") : reason, 20));
        PutText(o.updateTime, sizeof(o.updateTime), m_clock ? m_clock() : std::string());
        m_dirty = true;
        out.push_back(Reply(account, 21, &o, sizeof(o)));
        return;
    }
    CVemoOrderField missing {};
    // Keeps the block layout of the other failure, with nothing but the reference filled in.
    PutText(missing.orderRef, sizeof(missing.orderRef), ref);
    std::string block(reinterpret_cast<const char*>(&missing), sizeof(missing));
    block += Utf8ToGbk("撤单失败：委托不存在");
    block.push_back('\0');
    out.push_back(BrokerReply{account, 7, true, block});
}

// Trades the order against the current quote as far as price and depth allow; what is left stays
// working for a later Match.
void BrokerBook::MatchOrder(const std::string& name, Account& a, CVemoOrderField& o, std::vector<BrokerReply>& out)
{
    if (!Working(o))
        return;
    const std::string code(FieldText(o.code, sizeof(o.code)));
    BrokerQuote q;
    if (!Quote(code, q) || !q.open || q.last <= 0)
        return;
    // Each quote serial offers kDepth lots per contract and side, shared by all accounts. A new
    // serial resets both sides; without this count, repeated calls on one quote would fill without
    // limit.
    if (m_consumedSerial[code] != q.serial) {
        m_consumedSerial[code] = q.serial;
        m_usedDepth[0][code] = m_usedDepth[1][code] = 0;
    }
    const bool buy = o.direction == '0';
    int& used = m_usedDepth[buy ? 0 : 1][code];
    if (used >= kDepth)
        return;
    // The book is simulated one tick around the last price: last 100 and tick 0.5 give ask 100.5
    // and bid 99.5. The bid never falls below one tick.
    const double ask = q.last + q.tick, bid = std::max(q.tick, q.last - q.tick);
    const bool market = o.priceType == '1';
    // A limit order waits until its price reaches the other side. With ask 100.5, a buy at 100
    // waits, while a buy at 101 trades at 100.5, not at its limit.
    if (!market && (buy ? o.limitPrice < ask - 1e-9 : o.limitPrice > bid + 1e-9))
        return;
    // If kDepth were 10 with 7 used, an order for 5 would get 3 now and keep 2 working.
    const int lots = std::min(o.volumeLeft, kDepth - used);
    used += lots;
    Fill(name, a, o, buy ? ask : bid, lots, out);
}

// Books one fill: position, realised profit, fee, order state and trade record, then reports the
// trade (22) before the updated order (21).
void BrokerBook::Fill(const std::string& name, Account& a, CVemoOrderField& o, double price, int volume,
                      std::vector<BrokerReply>& out)
{
    const std::string code(FieldText(o.code, sizeof(o.code)));
    const BrokerContract* c = FindContract(code);
    const int multiple = c ? c->multiple : 1;
    const bool buy = o.direction == '0';
    if (o.openClose == '0') {
        Position& p = (buy ? a.longs : a.shorts)[code];
        p.today += volume;
        p.todayCost += price * volume;
    } else {
        // A closing order works on the opposite side: a buy reduces shorts. The entry stays in the
        // map even at 0 lots.
        Position& p = (buy ? a.shorts : a.longs)[code];
        int& lots = o.openClose == '3' ? p.today : p.yesterday;
        double& cost = o.openClose == '3' ? p.todayCost : p.yesterdayCost;
        const double average = Average(cost, lots);
        const int closed = std::min(lots, volume);
        // Takes cost out at the average, so the average of the remaining lots is unchanged.
        // Closing 1 of 4 longs costing 400 at 103 with multiple 10 leaves 3 lots costing 300 and
        // adds 30 to the balance.
        cost -= average * closed;
        lots -= closed;
        // Removes any rounding residue, which would otherwise enter the cost of the next lots.
        if (lots == 0)
            cost = 0;
        // Closing a long gains when the price rose; closing a short when it fell.
        a.balance += (buy ? average - price : price - average) * multiple * closed;
    }
    // Opening and closing both pay the fee at the moment of the fill.
    a.balance -= price * multiple * volume * kFeeRate;
    o.volumeTraded += volume;
    o.volumeLeft -= volume;
    o.orderStatus = o.volumeLeft > 0 ? order_state::kPartQueued : order_state::kAllTraded;
    PutText(o.statusText, sizeof(o.statusText), Utf8ToGbk(o.volumeLeft > 0 ? "部分成交" : "全部成交"));
    Trade_Lite t {};
    PutText(t.code, sizeof(t.code), code);
    t.direction = o.direction;
    t.openClose = o.openClose;
    t.hedge = o.hedge;
    // Copies raw bytes by the size of the trade's field, so the order's field must be at least as
    // wide.
    std::memcpy(t.orderRef, o.orderRef, sizeof(t.orderRef));
    std::memcpy(t.orderSysId, o.orderSysId, sizeof(t.orderSysId));
    char tradeId[21];
    std::snprintf(tradeId, sizeof(tradeId), "%12zu", a.trades.size() + 1);
    PutText(t.tradeId, sizeof(t.tradeId), tradeId);
    PutText(t.tradeTime, sizeof(t.tradeTime), m_clock ? m_clock() : std::string());
    PutText(o.updateTime, sizeof(o.updateTime), m_clock ? m_clock() : std::string());
    t.price = price;
    t.volume = volume;
    a.trades.push_back(t);
    m_dirty = true;
    out.push_back(Reply(name, 22, &t, sizeof(t)));
    out.push_back(Reply(name, 21, &o, sizeof(o)));
}

// Depth goes to whoever comes first: accounts in map order, then orders in the order of entry.
// Filling appends to trades, not orders, so the loops stay valid.
void BrokerBook::Match(std::vector<BrokerReply>& out)
{
    for (auto& [name, a] : m_accounts)
        for (CVemoOrderField& o : a.orders)
            MatchOrder(name, a, o, out);
}

// The caller chooses the reply code. An unknown account gets just the empty end block, so the
// receiver still sees the list finish.
void BrokerBook::ListOrders(const std::string& account, uint16_t code, std::vector<BrokerReply>& out) const
{
    if (const auto it = m_accounts.find(account); it != m_accounts.end())
        for (const CVemoOrderField& o : it->second.orders)
            out.push_back(Reply(account, code, &o, sizeof(o)));
    out.push_back(Reply(account, code, nullptr, 0));
}

void BrokerBook::ListTrades(const std::string& account, std::vector<BrokerReply>& out) const
{
    if (const auto it = m_accounts.find(account); it != m_accounts.end())
        for (const Trade_Lite& t : it->second.trades)
            out.push_back(Reply(account, 12, &t, sizeof(t)));
    out.push_back(Reply(account, 12, nullptr, 0));
}

// Sends one reply per side and contract, so a contract held both long and short appears twice. An
// empty onlyCode lists all; positions closed down to 0 are skipped.
void BrokerBook::ListPositions(const std::string& account, const std::string& onlyCode,
                               std::vector<BrokerReply>& out) const
{
    if (const auto it = m_accounts.find(account); it != m_accounts.end()) {
        const Account& a = it->second;
        for (int s = 0; s < 2; ++s) {
            for (const auto& [code, p] : s == 0 ? a.longs : a.shorts) {
                const int volume = p.today + p.yesterday;
                if (volume <= 0 || (!onlyCode.empty() && code != onlyCode))
                    continue;
                trader_api::PositionReply r {};
                PutText(r.code, sizeof(r.code), code);
                r.direction = s == 0 ? '2' : '3';
                r.hedge = '1';
                r.volume = volume;
                r.todayVolume = p.today;
                // Average over both days' lots: 5 lots costing 510 show 102.
                r.price = Average(p.todayCost + p.yesterdayCost, volume);
                const BrokerContract* c = FindContract(code);
                const int multiple = c ? c->multiple : 1;
                r.margin = (p.todayCost + p.yesterdayCost) * multiple * kMarginRate;
                BrokerQuote q;
                // Without a usable quote the profit stays at the zero it was initialised with.
                if (Quote(code, q) && q.last > 0)
                    r.profit = (q.last - r.price) * volume * multiple * (s == 0 ? 1 : -1);
                out.push_back(Reply(account, 11, &r, sizeof(r)));
            }
        }
    }
    out.push_back(Reply(account, 11, nullptr, 0));
}

// The list is the same for each account; the name only addresses the replies.
void BrokerBook::ListContracts(const std::string& account, std::vector<BrokerReply>& out) const
{
    for (const BrokerContract& c : m_contracts) {
        trader_api::ContractReply r {};
        PutText(r.code, sizeof(r.code), c.code);
        PutText(r.exchange, sizeof(r.exchange), kExchange);
        r.multiple = c.multiple;
        r.priceTick = c.tick;
        r.tradable = 1;
        PutText(r.name, sizeof(r.name), c.nameGbk);
        out.push_back(Reply(account, 8, &r, sizeof(r)));
    }
    out.push_back(Reply(account, 8, nullptr, 0));
}

// Says how many lots could be opened or closed now, by the same rates and the same Closable that
// Refuse applies to an order.
BrokerReply BrokerBook::MaxVolume(const std::string& account, const std::string& code, double price, bool buy) const
{
    const auto it = m_accounts.find(account);
    const BrokerContract* c = FindContract(code);
    BrokerQuote q;
    if (it == m_accounts.end() || !c || !Quote(code, q)) {
        const std::string text = Utf8ToGbk("合约不存在");
        return Reply(account, 15, text.c_str(), text.size() + 1, true);
    }
    const double at = price > 0 ? price : q.last;
    const double perLot = at * c->multiple * (kMarginRate + kFeeRate);
    trader_api::MaxVolumeReply r {};
    // Rounds down to whole lots: 250 available at 100 per lot gives 2. Negative funds give 0, and
    // a zero cost per lot is kept out of the division.
    r.open = perLot > 0 ? int(std::max(0.0, std::floor(Available(it->second) / perLot))) : 0;
    r.closeToday = Closable(it->second, code, buy, 2);
    r.close = Closable(it->second, code, buy, 1);
    return Reply(account, 15, &r, sizeof(r));
}

// The block is a GBK text, its NUL, then available and withdrawable funds as two raw doubles. They
// start right after the NUL, at an offset that varies with the text and need not be aligned.
BrokerReply BrokerBook::Funds(const std::string& account) const
{
    const auto it = m_accounts.find(account);
    if (it == m_accounts.end())
        return Reply(account, 10, "", 1, true);
    const Account& a = it->second;
    const double available = Available(a);
    const double withdrawable = std::max(0.0, available);
    std::string block = Utf8ToGbk("资金状况  " + m_tradeDate + "\r\n静态权益: " + Money(a.balance) +
                                  "\r\n持仓盈亏: " + Money(FloatingProfit(a)) + "\r\n占用保证金: " + Money(Margin(a)) +
                                  "\r\n可用资金: " + Money(available) + "\r\n可取资金: " + Money(withdrawable) + "\r\n");
    block.push_back('\0');
    block.append(reinterpret_cast<const char*>(&available), sizeof(double));
    block.append(reinterpret_cast<const char*>(&withdrawable), sizeof(double));
    return BrokerReply{account, 10, false, block};
}

// Built as UTF-8 and converted once at the end, so pieces added here must not be GBK already. An
// unknown account yields just the heading lines.
std::string BrokerBook::SettlementText(const std::string& account) const
{
    const auto it = m_accounts.find(account);
    std::string text = "结算单  交易日 " + m_tradeDate + "\r\n账户 " + account + "\r\n";
    if (it != m_accounts.end()) {
        const Account& a = it->second;
        text += "静态权益: " + Money(a.balance) + "\r\n占用保证金: " + Money(Margin(a)) + "\r\n持仓:\r\n";
        for (int s = 0; s < 2; ++s)
            for (const auto& [code, p] : s == 0 ? a.longs : a.shorts)
                text += "  " + code + (s == 0 ? " 买 " : " 卖 ") + std::to_string(p.today + p.yesterday) + " 手\r\n";
    }
    return Utf8ToGbk(text);
}

// Moves money between the bank and futures balances, leaving their sum unchanged. On failure it
// sets a UTF-8 reason and changes no amounts.
bool BrokerBook::Transfer(const std::string& account, bool toFutures, double amount, std::string& reason)
{
    Account& a = Open(account);
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(amount > 0) || amount > 1e12) {
        reason = "转帐金额错误";
        return false;
    }
    if (toFutures ? amount > a.bank + 1e-9 : amount > Available(a) + 1e-9) {
        reason = toFutures ? "银行余额不足" : "可取资金不足";
        return false;
    }
    a.bank += toFutures ? -amount : amount;
    a.balance += toFutures ? amount : -amount;
    TransferRecord record;
    // Transfers are not cleared at a new trade date, so the serial keeps counting across days.
    record.serial = std::to_string(a.transfers.size() + 1);
    record.date = m_tradeDate;
    record.time = m_clock ? m_clock() : std::string();
    record.kind = toFutures ? '1' : '2';
    record.amount = amount;
    a.transfers.push_back(record);
    m_dirty = true;
    return true;
}
