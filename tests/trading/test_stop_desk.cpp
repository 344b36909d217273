#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <regex>

#include "engine_session.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/tick.h"
#include "trading/trade_log.h"
#include "trading/condition_order_desk.h"
#include "trading/order_script_runner.h"
#include "trading/stop_order_desk.h"
#include "trading/task_stops.h"
#include "trading/trade_texts.h"

using trading_test::EngineSession;

namespace {

int g_inserts = 0;

// A stop met while the broker link is down stays armed, is not placed, and the user reads why on the
// position list's hint line; when the link is back the next quote places it.
TEST(StopNotice, HeldStopIsToldToTheUserAndPlacedWhenTheLinkReturns)
{
    EngineSession session;
    trading_test::BoxRecorder boxes;  // the link-loss box of the engine
    g_inserts = 0;
    session.dll.OrderInsert = [](const char*, const char*, double, int, int, int, int, char* ref, char*) {
        std::snprintf(ref, trader_api::kOrderRefSize, "%d", ++g_inserts);
        return 0;
    };
    session.LogIn({EngineSession::Position("SR2705", '2', 2, 100)});
    TStopOrderDesk desk(*session.engine);
    desk.PositionsLoaded();
    trading::StopTriggerSettings settings;
    settings.lossConfirm = 1;
    desk.Trigger().SetSettings(settings);
    StopEntry e;
    e.volume = 2;
    e.stopPrice = 95;
    ASSERT_NE(desk.AddStop("SR2705", '2', '1', e), 0);

    session.Reply(2, 0, reinterpret_cast<void*>(intptr_t(-1)));
    REALREC quote {};
    quote.last = quote.bidPrice[0] = 9400;
    quote.askPrice[0] = 9500;
    desk.Trigger().OnQuote(STKPTR(3, 0), quote, 100, 0);
    desk.Trigger().OnQuote(STKPTR(3, 0), quote, 100, 1);
    EXPECT_EQ(g_inserts, 0);
    const std::string text = "警告: 交易连接已断开，SR2705 的止损止盈单已触发，连接恢复后再下单。";
    int told = 0;
    for (const auto& h : session.view.hints)
        if (h.text == text) {
            ++told;
            EXPECT_EQ(h.list, ITradeView::kPositions);
            EXPECT_TRUE(h.red);
        }
    EXPECT_EQ(told, 1);  // once per loss of the link
    EXPECT_EQ(desk.Entries("SR2705", '2', '1').size(), 1u);

    session.Reply(2, 0, reinterpret_cast<void*>(intptr_t(1)));
    desk.Trigger().OnQuote(STKPTR(3, 0), quote, 100, 2);
    EXPECT_EQ(g_inserts, 1);
    // Each log line carries one time stamp.
    std::string log;
    ASSERT_TRUE(ReadWholeFile(trading::AccountTradeLog(session.engine->AccountFolder(), "8800",
                                                       session.engine->TradeDate(), '1'),
                              1 << 20, log));
    static const std::regex line("(^|\n)<\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}> 止损: SR2705\\(买,投\\) 已触发，数量: 2，止损价: 95.00");
    EXPECT_TRUE(std::regex_search(GbkToUtf8(log), line)) << GbkToUtf8(log);
}

// An opening fill of an order task takes the stops the task left in scriptorder.ini [Order]; an entry
// with neither a stop-loss nor a take-profit counts as none.
TEST(StopDesk, OpeningFillOfATaskSetsTheTaskStops)
{
    EngineSession session;
    session.LogIn({EngineSession::Position("SR2705", '2', 2, 100)});
    TStopOrderDesk desk(*session.engine);
    desk.PositionsLoaded();
    const std::string ini = session.engine->AccountFolder() + "scriptorder.ini";
    ASSERT_TRUE(WritePrivateProfileString("Order", "17", "95.00,2.00,0.00", ini));
    ASSERT_TRUE(WritePrivateProfileString("Order", "18", "0.00,2.00,0.00", ini));
    Trade_Lite fill {};
    trading::PutField(fill.code, sizeof fill.code, "SR2705");
    trading::PutField(fill.orderRef, sizeof fill.orderRef, "17");
    fill.direction = '0';
    fill.openClose = '0';
    fill.hedge = '1';
    fill.volume = 2;
    fill.price = 101;
    desk.Filled(fill);
    std::vector<StopEntry> stops = desk.Entries("SR2705", '2', '1');
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].stopPrice, 95);
    EXPECT_EQ(stops[0].trailing, 2);
    EXPECT_EQ(stops[0].profitPrice, 0);
    EXPECT_EQ(stops[0].reference, 101);
    EXPECT_EQ(stops[0].volume, 2);

    trading::PutField(fill.orderRef, sizeof fill.orderRef, "18");
    desk.Filled(fill);  // no [AutoBuyStop] either: nothing more
    EXPECT_EQ(desk.Entries("SR2705", '2', '1').size(), 1u);
}

// A fired opening conditional order leaves its stops under the order's reference; its fill sets them.
TEST(StopDesk, FiredOpeningConditionalOrderSetsItsStopsOnTheFill)
{
    EngineSession session;
    session.dll.OrderInsert = [](const char*, const char*, double, int, int, int, int, char* ref, char*) {
        std::snprintf(ref, trader_api::kOrderRefSize, "%s", "7");
        return 0;
    };
    session.LogIn();
    TConditionOrderDesk conditions(*session.engine);
    conditions.Load();
    trading::ConditionOrderSaved o {};
    std::snprintf(o.code, sizeof o.code, "%s", "SR2705");
    o.direction = '0';
    o.openClose = '0';
    o.hedge = '1';
    o.consecutive = 1;
    o.triggerPrice = 100;  // last >= 100
    o.volume = 1;
    o.cancelAfter = -1;
    o.stopLoss = 96;
    o.takeProfit = 110;
    ASSERT_NE(conditions.Add(o), 0);
    REALREC quote {};
    quote.last = quote.askPrice[0] = 10000;
    quote.bidPrice[0] = 9900;
    conditions.Trigger().OnQuote(STKPTR(3, 0), quote, 100, 0);
    const auto stops = trading::ReadTaskStops(session.engine->AccountFolder(), "7");
    ASSERT_TRUE(stops);
    EXPECT_EQ(stops->stopLoss, 96);
    EXPECT_EQ(stops->takeProfit, 110);

    TStopOrderDesk desk(*session.engine);
    Trade_Lite fill {};
    trading::PutField(fill.code, sizeof fill.code, "SR2705");
    trading::PutField(fill.orderRef, sizeof fill.orderRef, "7");
    fill.direction = '0';
    fill.openClose = '0';
    fill.hedge = '1';
    fill.volume = 1;
    fill.price = 100;
    desk.Filled(fill);
    const std::vector<StopEntry> set = desk.Entries("SR2705", '2', '1');
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].stopPrice, 96);
    EXPECT_EQ(set[0].profitPrice, 110);
}

}  // namespace

namespace {

// The position list's "止损止盈" column reads stopList: the desk keeps it at the number of the
// position's armed stops, also across a new position list from the broker.
TEST(StopDesk, PositionsCarryTheNumberOfTheirStops)
{
    EngineSession session;
    session.LogIn({EngineSession::Position("SR2705", '2', 3, 100), EngineSession::Position("CU2702", '3', 1, 500)});
    TStopOrderDesk desk(*session.engine);
    desk.PositionsLoaded();
    const auto stopsOf = [&](const char* code) {
        for (const InvestorPosition_Lite& p : session.engine->Positions())
            if (trading::FieldText(p.code) == code)
                return int(p.stopList);
        return -1;
    };
    EXPECT_EQ(stopsOf("SR2705"), 0);
    StopEntry e;
    e.volume = 1;
    e.stopPrice = 95;
    const int first = desk.AddStop("SR2705", '2', '1', e);
    ASSERT_NE(first, 0);
    e.stopPrice = 90;
    ASSERT_NE(desk.AddStop("SR2705", '2', '1', e), 0);
    EXPECT_EQ(stopsOf("SR2705"), 2);
    EXPECT_EQ(stopsOf("CU2702"), 0);
    EXPECT_TRUE(desk.RemoveStop(first));
    EXPECT_EQ(stopsOf("SR2705"), 1);

    // A new position list from the broker: the marks hold once the desk has seen it.
    session.Record(11, EngineSession::Position("SR2705", '2', 3, 100));
    session.Reply(11, 0, nullptr);
    ASSERT_EQ(session.engine->Positions().Count(), 1);
    desk.PositionsLoaded();
    EXPECT_EQ(stopsOf("SR2705"), 1);
}

}  // namespace

namespace {

// The broker library's order calls of the stop tasks.
struct CloseCalls {
    struct Insert {
        double price;
        int volume;
        int buy;
        std::string ref;
    };
    static inline std::vector<Insert> inserts;
    static inline std::vector<std::string> cancels;
};


// A fired stop-loss of a long position closes through an order task placed at once inside the quote:
// sent once until the broker's answer, ended on the acceptance; a close not filled within TimeOutS is
// cancelled and, by ReInputOrderS, its rest placed again at the new bid; a close that fills ends the task.
TEST(StopTask, UnfilledCloseIsCancelledAfterItsTimeAndItsRestPlacedAgain)
{
    struct Case {
        const char* name;
        const char* reinput;
        bool filledAtOnce;
    };
    for (const Case& c : {Case {"re-ordered", "1", false}, Case {"not re-ordered", "0", false}, Case {"filled", "1", true}}) {
        SCOPED_TRACE(c.name);
        CloseCalls::inserts.clear();
        CloseCalls::cancels.clear();
        EngineSession session;
        session.dll.OrderInsert = [](const char*, const char*, double price, int volume, int buy, int, int, char* ref,
                                     char*) {
            std::snprintf(ref, trader_api::kOrderRefSize, "%zu", CloseCalls::inserts.size() + 1);
            CloseCalls::inserts.push_back({price, volume, buy, ref});
            return 0;
        };
        session.dll.OrderAction = [](const CVemoOrderField* order, const char*) {
            CloseCalls::cancels.emplace_back(trading::FieldText(order->orderRef));
            return 0;
        };
        session.LogIn({EngineSession::Position("SR2705", '2', 2, 100)});
        DWORD now = 5000;
        SetTickCountSource([&now] { return now; });
        const struct TickReset {
            ~TickReset() { SetTickCountSource({}); }
        } tickReset;
        WritePrivateProfileString("Script", "ReInputOrderS", c.reinput, session.engine->AccountFolder() + "Consign.ini");
        TOrderScriptRunner runner(*session.engine);
        runner.LoadSettings();
        TStopOrderDesk desk(*session.engine);
        desk.SetScripts(&runner);
        trading_test::DeskAndRunner watcher(desk, runner);
        session.engine->SetWatcher(&watcher);
        desk.PositionsLoaded();
        trading::StopTriggerSettings settings;
        settings.lossConfirm = 1;
        desk.Trigger().SetSettings(settings);
        StopEntry e;
        e.volume = 2;
        e.stopPrice = 95;
        ASSERT_NE(desk.AddStop("SR2705", '2', '1', e), 0);

        const auto status = [&](const std::string& ref, char state, int volume, int traded) {
            CVemoOrderField o {};
            trading::PutField(o.orderRef, sizeof o.orderRef, ref);
            trading::PutField(o.code, sizeof o.code, "SR2705");
            trading::PutField(o.orderSysId, sizeof o.orderSysId, "S" + ref);
            o.direction = '1';
            o.openClose = '1';
            o.hedge = '1';
            o.submitStatus = order_state::kAccepted;
            o.orderStatus = state;
            o.volume = volume;
            o.volumeTraded = traded;
            o.volumeLeft = volume - traded;
            session.Record(21, o);
        };
        session.Quote(0, 94, 94, 95);
        desk.Trigger().OnQuote(STKPTR(3, 0), session.store->Real()[0], 100, 0);
        ASSERT_EQ(CloseCalls::inserts.size(), 1u);
        EXPECT_EQ(CloseCalls::inserts[0].volume, 2);
        EXPECT_EQ(CloseCalls::inserts[0].buy, 0);
        const std::string ref = CloseCalls::inserts[0].ref;
        desk.Trigger().OnQuote(STKPTR(3, 0), session.store->Real()[0], 100, 1);
        EXPECT_EQ(CloseCalls::inserts.size(), 1u);  // sent once until the answer
        EXPECT_EQ(runner.Tasks().Count(), 1);

        status(ref, order_state::kNoneQueued, 2, 0);
        EXPECT_TRUE(desk.Entries("SR2705", '2', '1').empty());  // accepted: the stop ended
        if (c.filledAtOnce) {
            status(ref, order_state::kAllTraded, 2, 2);
            EXPECT_TRUE(runner.Tasks().IsEmpty());
            now += 60000;
            runner.CheckOrderScriptTimeouts();
            EXPECT_TRUE(CloseCalls::cancels.empty());
        } else {
            status(ref, order_state::kPartQueued, 2, 1);
            now += 4999;
            runner.CheckOrderScriptTimeouts();
            EXPECT_TRUE(CloseCalls::cancels.empty());
            now += 1;  // TimeOutS: 5 s
            runner.CheckOrderScriptTimeouts();
            ASSERT_EQ(CloseCalls::cancels, std::vector<std::string> {ref});
            session.Quote(0, 93, 93, 94);
            status(ref, order_state::kCancelled, 2, 1);
            if (c.reinput[0] == '1') {
                ASSERT_EQ(CloseCalls::inserts.size(), 2u);
                EXPECT_EQ(CloseCalls::inserts[1].volume, 1);
                EXPECT_DOUBLE_EQ(CloseCalls::inserts[1].price, 93);  // the new bid
                EXPECT_EQ(CloseCalls::inserts[1].buy, 0);
                status(CloseCalls::inserts[1].ref, order_state::kAllTraded, 1, 1);
            } else {
                EXPECT_EQ(CloseCalls::inserts.size(), 1u);
            }
            EXPECT_TRUE(runner.Tasks().IsEmpty());
        }
        EXPECT_FALSE(runner.Running());
        desk.Trigger().OnQuote(STKPTR(3, 0), session.store->Real()[0], 100, 2);
        EXPECT_EQ(CloseCalls::inserts.size(), c.reinput[0] == '1' && !c.filledAtOnce ? 2u : 1u);  // never again
        session.engine->SetWatcher(nullptr);
    }
}

}  // namespace
