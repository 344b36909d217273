/*
 * Checks the stop desk and the conditional order desk against a real broker process, from the
 * files they read to the orders they place. Each test logs in once to learn the contract and the
 * account folder, leaves trading, writes its settings there, creates the desk and logs in again.
 * Market quotes are made by hand and passed straight to the desk's trigger, while orders and fills
 * take the normal way through the broker. The test therefore decides when a condition is met, but
 * the broker decides the fill price.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "broker_session.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "trading/condition_order_desk.h"
#include "trading/stop_order_desk.h"
#include "trading/stop_order_file.h"
#include "trading/trade_log.h"
#include "trading/trade_texts.h"

using broker_test::BrokerProcess;
using broker_test::TerminalSide;
using trading::FieldText;
using trading_test::PumpUntil;

namespace {

class BrokerStops : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_broker.Start(), "");
        ASSERT_TRUE(m_side.Bind(m_broker.BrokerPort()));
    }
    void TearDown() override
    {
        m_side.Close();
        EXPECT_TRUE(m_broker.Stop());
    }
    const TTraderDll& Dll() const { return trading::TraderDll(); }
    // The result points into the engine's contract list, so it is fetched again after a new
    // log-in. Null when no code starts with SR, also when the list is empty.
    const CContractInfo* Sugar() const
    {
        for (const CContractInfo& c : m_side.engine->Contracts())
            if (FieldText(c.code).substr(0, 2) == "SR")
                return &c;
        return nullptr;
    }
    bool RequeryPositions() { return m_side.RequeryPositions(); }
    // Reads the list of the last position query, so RequeryPositions has to come first for fresh
    // numbers.
    int LongVolume(const std::string& code) const
    {
        int volume = 0;
        for (const InvestorPosition_Lite& p : m_side.engine->Positions())
            if (FieldText(p.code) == code && p.direction == '2')
                volume += p.volume;
        return volume;
    }

    BrokerProcess m_broker;
    TerminalSide m_side;
    trading_test::BoxRecorder m_boxes;
};

// An opening fill gets its automatic stop (5 ticks below the fill); a quote through it closes the
// position with a close-today order that fills; the stop and its file entry are gone.
TEST_F(BrokerStops, StopSetOnAFillClosesThePosition)
{
    ASSERT_TRUE(m_side.LogIn()) << m_side.view.loginText;
    const CContractInfo* sugar = Sugar();
    ASSERT_NE(sugar, nullptr);
    const std::string code(FieldText(sugar->code));
    const std::string ini = m_side.engine->AccountFolder() + "Consign.ini";
    // The code and the folder were copied into strings before this, so they stay usable while no
    // session is open.
    m_side.engine->LeaveTrading();
    // The first number is the distance of the stop in ticks, which the stop price check below
    // confirms.
    ASSERT_TRUE(WritePrivateProfileString("AutoBuyStop", code.c_str(), "5,0,0", ini));
    ASSERT_TRUE(WritePrivateProfileString("Script", "StopTrigger", "1", ini));

    // The desk exists before the second log-in, so that it is there for all of the new session and
    // finds the settings already on disk.
    TStopOrderDesk desk(*m_side.engine);
    ASSERT_TRUE(m_side.LogIn()) << m_side.view.loginText;
    sugar = Sugar();
    ASSERT_NE(sugar, nullptr);
    const CContractInfo contract = *sugar;

    char ref[trader_api::kOrderRefSize] = {};
    char text[trader_api::kOrderTextSize] = {};
    std::strcpy(text, "open");
    ASSERT_EQ(Dll().OrderInsert(contract.code, contract.exchange, 0, 2, 1, 0, 1, ref, text), 0) << text;
    // The stop appears without a call from the test: the desk sets it when the fill comes in.
    ASSERT_TRUE(PumpUntil([&] { return desk.Entries(code, '2', '1').size() == 1; }));
    double fillPrice = 0;
    for (const Trade_Lite& t : m_side.engine->Trades())
        if (FieldText(t.orderRef) == FieldText(ref))
            fillPrice = t.price;
    ASSERT_GT(fillPrice, 0);
    const StopEntry stop = desk.Entries(code, '2', '1')[0];
    EXPECT_EQ(stop.volume, 2);
    // With a fill at 6000 and a tick of 1 the stop stands at 5995, and the reference stays at the
    // fill price of 6000.
    EXPECT_NEAR(stop.stopPrice, fillPrice - 5 * contract.priceTick, 1e-6);
    EXPECT_NEAR(stop.reference, fillPrice, 1e-6);
    std::vector<StopEntry> saved;
    const std::string file = trading::StopOrderFileName(m_side.engine->AccountFolder(), code, '2', '1');
    // The entry must be in the file as well as in memory; the same file is loaded again at the
    // end.
    ASSERT_EQ(trading::LoadStopFile(file, 0, saved), trading::StopFileLoad::Loaded);
    ASSERT_EQ(saved.size(), 1u);

    ASSERT_TRUE(RequeryPositions());
    ASSERT_EQ(LongVolume(code), 2);
    ASSERT_TRUE(desk.Trigger().HasStops(STKPTR(contract.stock.market, contract.stock.index)));

    // The market falls through the stop.
    constexpr double kDivisor = 1000;
    // One tick beyond the stop, so that the result doesn't hang on whether an equal price
    // triggers. From a stop of 5995 that is 5994.
    const double low = stop.stopPrice - contract.priceTick;
    REALREC quote {};
    // Quote prices are integers scaled by the divisor: 5994 becomes 5994000. Adding 0.5 rounds to
    // the nearest integer, where the bare cast would cut a product that lies just below it.
    quote.last = uint32_t(low * kDivisor + 0.5);
    quote.bidPrice[0] = quote.last;
    quote.askPrice[0] = uint32_t((low + contract.priceTick) * kDivisor + 0.5);
    const STKPTR stock(contract.stock.market, contract.stock.index);
    // No events are pumped between the two quotes, so the broker's answer to the first can't have
    // been handled when the second arrives.
    desk.Trigger().OnQuote(stock, quote, kDivisor, 0);
    desk.Trigger().OnQuote(stock, quote, kDivisor, 1);  // before the answer: not sent again
    ASSERT_TRUE(PumpUntil([&] { return desk.Entries(code, '2', '1').empty(); }));
    ASSERT_TRUE(RequeryPositions());
    EXPECT_EQ(LongVolume(code), 0);
    // Only sells are counted, which leaves out the opening buy. Exactly one shows that the second
    // quote sent no further order.
    int closing = 0;
    for (const CVemoOrderField& o : m_side.engine->Orders())
        if (o.direction == '1') {
            ++closing;
            EXPECT_EQ(o.openClose, '3');  // today's lots on a close-today exchange
            EXPECT_EQ(o.orderStatus, order_state::kAllTraded);
        }
    EXPECT_EQ(closing, 1);
    // The load must succeed with an empty list; a file that can't be loaded would not prove that
    // the entry was removed.
    ASSERT_EQ(trading::LoadStopFile(file, 0, saved), trading::StopFileLoad::Loaded);
    EXPECT_TRUE(saved.empty());
    std::string log;
    // The log name is built from the parent folder and the account, so the last 5 characters of
    // the account folder, "8800" and its separator, are cut off.
    ASSERT_TRUE(ReadWholeFile(trading::MakeTradeLogName(m_side.engine->AccountFolder().substr(
                                                            0, m_side.engine->AccountFolder().size() - 5),
                                                        "8800", m_side.engine->TradeDate(), '1'),
                              1 << 20, log));
    EXPECT_NE(GbkToUtf8(log).find("止损: " + code + "(买,投) 已触发，数量: 2"), std::string::npos) << GbkToUtf8(log);
    EXPECT_NE(GbkToUtf8(log).find("收到成交回报，自动设置止损止盈。"), std::string::npos);
}

// A pending buy order of DEALLIST.SET is read at log-in, met by a quote, placed once, filled, recorded in
// Dealed.dat and gone from the list.
TEST_F(BrokerStops, ConditionalOrderFromItsFileFillsAndIsRecorded)
{
    ASSERT_TRUE(m_side.LogIn()) << m_side.view.loginText;
    const CContractInfo* sugar = Sugar();
    ASSERT_NE(sugar, nullptr);
    const std::string code(FieldText(sugar->code));
    const std::string folder = m_side.engine->AccountFolder();
    m_side.engine->LeaveTrading();
    // Zeroed first, so that the fields not set below hold defined values when the record is saved.
    trading::ConditionOrderSaved o {};
    std::snprintf(o.code, sizeof o.code, "%s", code.c_str());
    o.direction = '0';
    o.openClose = '0';
    o.hedge = '1';
    o.consecutive = 1;
    o.comparison = 0;  // last >= 1
    o.triggerPrice = 1;
    o.priceMode = 1;   // the ask plus 2 ticks
    o.adjustTicks = 2;
    o.volume = 1;
    o.cancelAfter = -1;
    ASSERT_TRUE(trading::SaveConditionOrders(folder + "DEALLIST.SET", {o}));

    TConditionOrderDesk desk(*m_side.engine);
    // The engine reports to a single watcher object, and this one hands order updates and loaded
    // positions on to the desk. It is declared after the desk and so destroyed before it; its
    // destructor unregisters it, which keeps the engine from calling into a desk that is gone.
    struct Forward : ITradeWatcher {
        TConditionOrderDesk* desk = nullptr;
        TTradeEngine* engine = nullptr;
        ~Forward() override { engine->SetWatcher(nullptr); }
        void OrderUpdated(const CVemoOrderField& order) override { desk->OrderUpdated(order); }
        void PositionsLoaded() override { desk->PositionsLoaded(); }
    } forward;
    forward.desk = &desk;
    forward.engine = m_side.engine.get();
    // Registered before the log-in, as the desk would otherwise miss the positions that the log-in
    // loads.
    m_side.engine->SetWatcher(&forward);
    ASSERT_TRUE(m_side.LogIn()) << m_side.view.loginText;
    ASSERT_EQ(desk.Orders().size(), 1u);
    const CContractInfo contract = *Sugar();
    const STKPTR stock(contract.stock.market, contract.stock.index);

    // The market's price, from one lot bought at the market; a quote at it meets the condition and the
    // ask plus two ticks crosses the book.
    char ref[trader_api::kOrderRefSize] = {};
    char text[trader_api::kOrderTextSize] = {};
    ASSERT_EQ(Dll().OrderInsert(contract.code, contract.exchange, 0, 1, 1, 0, 1, ref, text), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_side.engine->Trades().Count() > 0; }));
    // The newest trade is the last in the list; its price stands for the current ask.
    const double ask = m_side.engine->Trades()[m_side.engine->Trades().Count() - 1].price;
    constexpr double kDivisor = 1000;
    REALREC quote {};
    // With an ask of 6000 and a tick of 1 the quote has last and ask 6000 and bid 5999, and the
    // order goes out at 6002.
    quote.last = uint32_t(ask * kDivisor + 0.5);
    quote.askPrice[0] = quote.last;
    quote.bidPrice[0] = uint32_t((ask - contract.priceTick) * kDivisor + 0.5);
    desk.Trigger().OnQuote(stock, quote, kDivisor, 0);
    desk.Trigger().OnQuote(stock, quote, kDivisor, 1);  // not again before the answer
    ASSERT_TRUE(PumpUntil([&] { return desk.Orders().empty(); }));
    ASSERT_TRUE(RequeryPositions());
    // One lot from the purchase that found the price and one from the conditional order. If the
    // second quote had placed it again, there would be 3.
    EXPECT_EQ(LongVolume(code), 2);
    std::vector<trading::ConditionOrderSaved> left;
    ASSERT_EQ(trading::LoadConditionOrders(folder + "DEALLIST.SET", 0, nullptr, nullptr, left),
              trading::ConditionListLoad::Loaded);
    EXPECT_TRUE(left.empty());
    // The record is written apart from the pending list, so an order that has fired leaves one
    // file and appears in the other.
    const std::vector<std::string> fired = trading::ReadFiredOrders(folder + "Dealed.dat");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(std::string(fired[0].data()), code);
}

}  // namespace
