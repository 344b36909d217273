/*
 * Drives a real broker process through the terminal's trading engine and checks orders, positions,
 * funds and transfers, then a broker restart. A test logs in, sends requests through the trader
 * function table and pumps events until the engine's lists or the view show the answer. The steps
 * of a test build on each other: volumes filled by earlier orders decide what later ones can fill
 * or close, so their order and sizes can't be changed singly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "broker_session.h"
#include "platform/gbk.h"
#include "trading/trade_texts.h"

using broker_test::BrokerProcess;
using broker_test::TerminalSide;
using trading::FieldText;
using trading_test::PumpUntil;

namespace {

// Each test gets its own broker and terminal. When an assertion in SetUp fails, GoogleTest skips
// the test body but still runs TearDown.
class BrokerSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string error = m_broker.Start();
        ASSERT_EQ(error, "");
        ASSERT_TRUE(m_side.Bind(m_broker.BrokerPort()));
    }
    void TearDown() override
    {
        // The terminal closes first, so that the end of the broker doesn't reach a live session as
        // a lost link.
        m_side.Close();
        EXPECT_TRUE(m_broker.Stop());
    }
    const TTraderDll& Dll() const { return trading::TraderDll(); }
    // A sugar contract: 25 lots of it fit the account's funds.
    CContractInfo Cheapest() const
    {
        for (const CContractInfo& c : m_side.engine->Contracts())
            if (FieldText(c.code).substr(0, 2) == "SR")
                return c;
        // A fatal assertion can't be used in a function that returns a value, so the failure is
        // only recorded and the first contract is returned. That needs a contract list that isn't
        // empty.
        ADD_FAILURE() << "no SR contract";
        return m_side.engine->Contracts()[0];
    }
    // Sends an order; its reference.
    std::string Insert(const CContractInfo& c, double price, int volume, bool buy, int offset)
    {
        char ref[trader_api::kOrderRefSize] = {};
        char text[trader_api::kOrderTextSize] = {};
        std::strcpy(text, "手工下单");
        EXPECT_EQ(Dll().OrderInsert(c.code, c.exchange, price, volume, buy, offset, 1, ref, text), 0) << text;
        return std::string(FieldText(ref));
    }
    // Null until the order has reached the engine's list; the pointer is into that list.
    const CVemoOrderField* OrderOf(const std::string& ref) const
    {
        for (const CVemoOrderField& o : m_side.engine->Orders())
            if (FieldText(o.orderRef) == ref)
                return &o;
        return nullptr;
    }
    // Waits for exactly this status. An order that settles in another one lets the wait run out
    // and gives false, so callers name the final status they expect.
    bool WaitOrder(const std::string& ref, char status)
    {
        return PumpUntil([&] {
            const CVemoOrderField* o = OrderOf(ref);
            return o && o->orderStatus == status;
        });
    }
    // Long volume of a contract by the position list (today's and yesterday's parts).
    int LongVolume(const char* code) const
    {
        int volume = 0;
        for (const InvestorPosition_Lite& p : m_side.engine->Positions())
            if (FieldText(p.code) == code && p.direction == '2')
                volume += p.volume;
        return volume;
    }
    // The net of buys and sells over the trades, independent of the position list, so that the two
    // can be compared. It equals the long volume only as long as no short position is opened.
    int LongFromTrades(const char* code) const
    {
        int volume = 0;
        for (const Trade_Lite& t : m_side.engine->Trades())
            if (FieldText(t.code) == code)
                volume += (t.direction == '0' ? 1 : -1) * t.volume;
        return volume;
    }
    bool RequeryPositions() { return m_side.RequeryPositions(); }

    BrokerProcess m_broker;
    TerminalSide m_side;
    trading_test::BoxRecorder m_boxes;
};

// The codes 9, 4, 5, 8..., 13..., 12..., 11..., 23... in this order.
bool ChainInOrder(const std::vector<int>& codes)
{
    // Each search starts where the previous code was found, so repeats and other codes in between
    // do no harm. For example 9, 4, 4, 5, 8, 8, 13, 12, 11, 23 passes, while 9, 5, 4, 8 fails: 4
    // is found at index 2 and no 5 follows it. Starting at the match itself is enough because the
    // codes of the chain all differ.
    const int chain[] = {9, 4, 5, 8, 13, 12, 11, 23};
    size_t at = 0;
    for (int code : chain) {
        const auto it = std::find(codes.begin() + long(at), codes.end(), code);
        if (it == codes.end())
            return false;
        at = size_t(it - codes.begin());
    }
    return true;
}

// The account begins with a balance of 1000000 and no position, which the volume and funds checks
// below rely on.
TEST_F(BrokerSession, TradesAgainstTheSimulatedMarket)
{
    ASSERT_TRUE(m_side.LogIn()) << m_side.view.loginText;
    EXPECT_TRUE(ChainInOrder(m_side.codes));
    EXPECT_EQ(m_side.engine->Account(), "8800");
    EXPECT_EQ(m_side.engine->TradeDate().size(), 8u);
    ASSERT_FALSE(m_side.engine->Contracts().empty());
    EXPECT_EQ(m_side.engine->Banks().Count(), 1);
    const CContractInfo contract = Cheapest();
    const char* code = contract.code;
    EXPECT_TRUE(m_side.engine->IsCloseTodayContract(contract.exchange));

    // A market order of 2 lots fills at once.
    const std::string filled = Insert(contract, 0, 2, true, 0);
    ASSERT_TRUE(WaitOrder(filled, order_state::kAllTraded));
    EXPECT_STREQ(trading::OrderStatusText(*OrderOf(filled)), "已成交");

    // 25 lots: the quote offers 10 lots, 2 of them taken; 8 fill, the rest waits (the market does not
    // move); then it is cancelled.
    const std::string partial = Insert(contract, 0, 25, true, 0);
    ASSERT_TRUE(WaitOrder(partial, order_state::kPartQueued))
        << (OrderOf(partial) ? std::string(1, OrderOf(partial)->orderStatus) + GbkToUtf8(FieldText(OrderOf(partial)->statusText)) : "none");
    EXPECT_EQ(OrderOf(partial)->volumeTraded, 8);
    // The cancel passes the order's entry from the engine, so it can only be sent once the order
    // is in the list. The 8 lots already filled stay in the position; only the 17 waiting lots are
    // withdrawn.
    ASSERT_EQ(Dll().OrderAction(OrderOf(partial), Utf8ToGbk("手工撤单").c_str()), 0);
    ASSERT_TRUE(WaitOrder(partial, order_state::kCancelled));
    EXPECT_EQ(GbkToUtf8(FieldText(OrderOf(partial)->statusText)), "手工撤单");
    EXPECT_STREQ(trading::OrderStatusText(*OrderOf(partial)), "部分成交，已撤单");

    // Far more than the funds allow: refused with the reason.
    const std::string refused = Insert(contract, 0, 100000, true, 0);
    ASSERT_TRUE(WaitOrder(refused, order_state::kNoneNotQueued));
    EXPECT_STREQ(trading::OrderStatusText(*OrderOf(refused)), "拒绝申报");
    EXPECT_EQ(GbkToUtf8(FieldText(OrderOf(refused)->statusText)), "资金不足");

    // Close 3 of today's lots with a close-today order; a plain close finds no yesterday's lots.
    const std::string closeToday = Insert(contract, 0, 3, false, 2);
    // The last argument of Insert is the offset: 2 closes today's lots, 1 is the plain close. All
    // lots were bought in this session, so the plain close must be refused although a long
    // position is still open.
    ASSERT_TRUE(WaitOrder(closeToday, order_state::kAllTraded));
    const std::string noPosition = Insert(contract, 0, 1, false, 1);
    ASSERT_TRUE(WaitOrder(noPosition, order_state::kNoneNotQueued));
    EXPECT_EQ(GbkToUtf8(FieldText(OrderOf(noPosition)->statusText)), "可平仓位不足");

    // Positions and funds agree with the trades.
    ASSERT_TRUE(RequeryPositions());
    // 2 + 8 bought and 3 sold leave 7; the cancelled rest and the two refused orders add nothing.
    EXPECT_EQ(LongFromTrades(code), 7);
    EXPECT_EQ(LongVolume(code), 7);
    for (const InvestorPosition_Lite& p : m_side.engine->Positions()) {
        if (FieldText(p.code) == code) {
            EXPECT_EQ(p.positionDate, 2);  // all of it today's
        }
    }
    // The reply count is read before the query goes out, so the wait ends on a reply that came
    // after this point and not on funds already received.
    const int fundsBefore = m_side.view.fundsReplies;
    ASSERT_EQ(Dll().QueryTradingAccount(m_side.engine->TradeDate().c_str(), 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_side.view.fundsReplies > fundsBefore; }));
    const double available = m_side.view.funds;
    double margin = 0;
    for (const InvestorPosition_Lite& p : m_side.engine->Positions())
        margin += p.openPrice * p.volume * contract.multiple * 0.10;
    // Margin is 10 % of the opening value of the lots still held, fees are 0.01 % of the value of
    // every trade, the closing one included. With a price of 6000 and a multiple of 10, one lot
    // ties up 6000 and costs 6 per trade.
    double fees = 0;
    for (const Trade_Lite& t : m_side.engine->Trades())
        fees += t.price * t.volume * contract.multiple * 0.0001;
    // Balance less fees and margin, give or take the floating profit of the one quote.
    EXPECT_LT(available, 1000000 - margin - fees + 7 * contract.multiple * contract.priceTick * 2 + 1e-6);
    // The tolerance is two ticks on each of the 7 lots: with a multiple of 10 and a tick of 1 that
    // is 140 either way. The 1e-6 absorbs floating-point rounding.
    EXPECT_GT(available, 1000000 - margin - fees - 7 * contract.multiple * contract.priceTick * 2 - 1e-6);

    // A transfer in, then one out that is larger than the funds.
    const CVemoTransferBankField bank = m_side.engine->Banks()[0];
    // The transfer functions are pointers in a table, so the pointer is checked before the first
    // call through it.
    ASSERT_NE(Dll().TransferBankToFuture, nullptr);
    ASSERT_EQ(Dll().TransferBankToFuture(&bank, bank.bankAccount, BrokerProcess::kPassword, 1000), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_side.view.HasHint("转帐（银行转期货）成功。"); }));
    ASSERT_EQ(Dll().TransferFutureToBank(&bank, bank.bankAccount, BrokerProcess::kPassword, 500), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_side.view.HasHint("转帐（期货转银行）成功。"); }));
    ASSERT_EQ(Dll().TransferFutureToBank(&bank, bank.bankAccount, BrokerProcess::kPassword, 1e9), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_side.view.HasHint("可取资金不足。"); }));
    // The amount is small enough for the funds to cover, which leaves the password as the reason
    // for the refusal.
    ASSERT_EQ(Dll().TransferFutureToBank(&bank, bank.bankAccount, "wrong", 1), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_side.view.HasHint("资金密码错误。"); }));
    const int fundsAgain = m_side.view.fundsReplies;
    ASSERT_EQ(Dll().QueryTradingAccount("", 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_side.view.fundsReplies > fundsAgain; }));
    // 1000 in and 500 out make 500; the two refused transfers must not have moved the funds.
    EXPECT_NEAR(m_side.view.funds - available, 500, 1e-6);
}

// One filled and one resting order are set up first, because a lost link treats them differently
// and both must be found again after the restart.
TEST_F(BrokerSession, RestartedBrokerIsSeenAndTheListsComeBack)
{
    ASSERT_TRUE(m_side.LogIn()) << m_side.view.loginText;
    const CContractInfo contract = Cheapest();
    const std::string filled = Insert(contract, 0, 4, true, 0);
    ASSERT_TRUE(WaitOrder(filled, order_state::kAllTraded));
    // The price of this trade is the base of the limit price, so the trade must have arrived
    // before it is read.
    ASSERT_TRUE(PumpUntil([&] { return m_side.engine->Trades().Count() == 1; }));
    // 3 % below the market: inside the price limits, never reached while the market stands still.
    const double below = std::floor(m_side.engine->Trades()[0].price * 0.97 / contract.priceTick) * contract.priceTick;
    // The limit was rounded down to a whole number of ticks: a fill at 6001 with a tick of 1 gives
    // floor(5820.97) = 5820.
    const std::string resting = Insert(contract, below, 1, true, 0);
    ASSERT_TRUE(WaitOrder(resting, order_state::kNoneQueued));
    // The terminal reconnects to the port it was bound to, so the new broker process has to listen
    // on the same one.
    const uint16_t port = m_broker.BrokerPort();

    ASSERT_TRUE(m_broker.Stop());
    ASSERT_TRUE(PumpUntil([&] { return !m_side.view.links.empty() && m_side.view.links.back() == -1; }));
    // While the link is down the working order's fate is unknown, not cancelled.
    EXPECT_STREQ(trading::OrderStatusText(*OrderOf(resting)), "未知");
    EXPECT_STREQ(trading::OrderStatusText(*OrderOf(filled)), "已成交");
    ASSERT_EQ(m_broker.Start(port), "");
    // Reconnecting is left to the terminal itself, hence the longer limit of 15 seconds.
    ASSERT_TRUE(PumpUntil([&] { return m_side.view.links.back() == 1; }, 15000));
    // The re-query after the restore brings the books the broker kept across its restart.
    ASSERT_TRUE(PumpUntil([&] {
        // The link is reported up before the lists are necessarily back, so the wait is for the
        // data: the resting order has left its unknown state and positions have arrived.
        return OrderOf(resting)->orderStatus == order_state::kNoneQueued && m_side.engine->Positions().Count() > 0;
    }));
    EXPECT_STREQ(trading::OrderStatusText(*OrderOf(resting)), "已申报，未成交");
    EXPECT_EQ(LongVolume(contract.code), 4);
    // Exact counts show that the lists sent again replaced or matched the known entries and were
    // not added a second time.
    EXPECT_EQ(m_side.engine->Trades().Count(), 1);
    EXPECT_EQ(m_side.engine->Orders().Count(), 2);
}

}  // namespace
