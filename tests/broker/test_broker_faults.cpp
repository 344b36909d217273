/*
 * Starts a fresh broker process for each of four fault modes, logs a terminal in and sends a
 * one-lot market buy to see how the fault shows. The order reference that the insert fills in ties
 * the sent order to the entry that later appears in the engine's order list. Answers arrive only
 * while events are pumped, so the checks wait in PumpUntil before they read the engine or the
 * view.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "broker_session.h"
#include "platform/gbk.h"
#include "trading/trade_texts.h"

using broker_test::BrokerProcess;
using broker_test::TerminalSide;
using trading::FieldText;
using trading_test::PumpUntil;

namespace {

// Price 0 makes it a market order. The call writes the new reference into ref, which must hold
// kOrderRefSize characters; a result of 0 means that the order was sent, not that it was filled.
int InsertMarketBuy(const CContractInfo& c, char* ref)
{
    char text[trader_api::kOrderTextSize] = "test";
    return trading::TraderDll().OrderInsert(c.code, c.exchange, 0, 1, 1, 0, 1, ref, text);
}

const CVemoOrderField* OrderOf(const TerminalSide& side, const char* ref)
{
    // The pointer leads into the engine's own list, so it is looked up again after pumping instead
    // of being kept. As a plain pointer ref has lost its array size, which is why the size is
    // passed along.
    for (const CVemoOrderField& o : side.engine->Orders())
        if (FieldText(o.orderRef) == FieldText(ref, trader_api::kOrderRefSize))
            return &o;
    return nullptr;
}

// Each fault mode of the broker, seen from the terminal: reject-all refuses with a reason; drop and
// garbage cost the link, which comes back by itself and takes the next order; delay holds the
// answers back.
TEST(BrokerFaults, TheTerminalSeesEachAndRecovers)
{
    trading_test::EnsureApp();
    for (const char* mode : {"reject-all", "drop", "garbage", "delay"}) {
        SCOPED_TRACE(mode);
        trading_test::BoxRecorder boxes;
        BrokerProcess broker;
        ASSERT_EQ(broker.Start(0, {"--broker-fault", mode}), "");
        {
            TerminalSide side;
            ASSERT_TRUE(side.Bind(broker.BrokerPort()));
            ASSERT_TRUE(side.LogIn()) << side.view.loginText;
            const CContractInfo contract = side.engine->Contracts()[0];
            char ref[trader_api::kOrderRefSize] = {};
            ASSERT_EQ(InsertMarketBuy(contract, ref), 0);
            const std::string m = mode;
            if (m == "reject-all") {
                ASSERT_TRUE(PumpUntil([&] { return OrderOf(side, ref) != nullptr; }));
                EXPECT_STREQ(trading::OrderStatusText(*OrderOf(side, ref)), "拒绝申报");
                EXPECT_EQ(GbkToUtf8(FieldText(OrderOf(side, ref)->statusText)), "交易系统拒绝委托");
            } else if (m == "delay") {
                const auto start = std::chrono::steady_clock::now();
                ASSERT_TRUE(PumpUntil([&] { return OrderOf(side, ref) != nullptr; }));
                EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
            } else {
                // back() needs a non-empty list, hence the empty() test before it. The wait for
                // the return of the link can leave that out, as a -1 is already recorded by then.
                ASSERT_TRUE(PumpUntil([&] { return !side.view.links.empty() && side.view.links.back() == -1; }));
                ASSERT_TRUE(PumpUntil([&] { return side.view.links.back() == 1; }, 15000));
                EXPECT_EQ(OrderOf(side, ref), nullptr);  // never reached the broker
                char again[trader_api::kOrderRefSize] = {};
                // The insert is repeated until it returns 0, and the wait ends at that first
                // success, so just one order is sent under this reference.
                ASSERT_TRUE(PumpUntil([&] { return InsertMarketBuy(contract, again) == 0; }));
                ASSERT_TRUE(PumpUntil([&] {
                    const CVemoOrderField* o = OrderOf(side, again);
                    return o && o->orderStatus == order_state::kAllTraded;
                }));
            }
        }
        EXPECT_TRUE(broker.Stop());
    }
}

}  // namespace
