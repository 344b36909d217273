#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>

#include "engine_session.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/tick.h"
#include "trading/condition_order_desk.h"
#include "trading/order_script_runner.h"
#include "trading/trade_log.h"

using trading::FieldText;
using trading::PutField;
using trading_test::EngineSession;

namespace {

// The broker library's order calls, answered as the test sets.
struct Calls {
    struct Insert {
        std::string code;
        double price;
        int volume;
        int buy;
        int offset;
        std::string ref;
    };
    static inline std::vector<Insert> inserts;
    static inline std::vector<std::string> cancels;  // order references
    static inline int insertResult = 0;
    static inline int next = 1;
};

class ScriptView final : public IOrderScriptView {
public:
    void ScriptStarted() override { ++started; }
    void ScriptLine(const std::string& line) override { lines.push_back(line); }
    void ScriptEnded(int failures) override { ended.push_back(failures); }
    // The lines without their time stamps (which must be there).
    std::vector<std::string> Texts() const
    {
        static const std::regex stamp("^<\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}> ");
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            if (l.empty()) {
                out.emplace_back();
                continue;
            }
            EXPECT_TRUE(std::regex_search(l, stamp)) << l;
            out.push_back(std::regex_replace(l, stamp, ""));
        }
        return out;
    }
    bool Has(const std::string& text) const
    {
        for (const std::string& t : Texts())
            if (t == text)
                return true;
        return false;
    }
    int started = 0;
    std::vector<std::string> lines;
    std::vector<int> ended;
};

class OrderScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        Calls::inserts.clear();
        Calls::cancels.clear();
        Calls::insertResult = 0;
        Calls::next = 1;
        m_session.dll.OrderInsert = [](const char* code, const char*, double price, int volume, int buy, int offset, int,
                                       char* ref, char* text) {
            if (Calls::insertResult != 0) {
                std::snprintf(text, trader_api::kOrderTextSize, "%s", Utf8ToGbk("资金不足。Server message: 31").c_str());
                Calls::inserts.push_back({code, price, volume, buy, offset, ""});
                return Calls::insertResult;
            }
            std::snprintf(ref, trader_api::kOrderRefSize, "%d", Calls::next++);
            Calls::inserts.push_back({code, price, volume, buy, offset, ref});
            return 0;
        };
        m_session.dll.OrderAction = [](const CVemoOrderField* order, const char*) {
            Calls::cancels.emplace_back(FieldText(order->orderRef));
            return 0;
        };
        m_session.dll.GetNameOfTradeSystem = [](char* out) { PutField(out, 64, Utf8ToGbk("模拟")); };
        m_session.LogIn();
        m_session.engine->SetWatcher(&m_runner);
        m_runner.SetView(&m_view);
        m_runner.LoadSettings();
        SetTickCountSource([this] { return m_now; });
    }
    void TearDown() override
    {
        SetTickCountSource({});
        m_session.engine->SetWatcher(nullptr);
    }
    static OrderScript Task(const char* code, char direction, char offset, int volume, const char* description)
    {
        OrderScript t {};
        PutField(t.code, sizeof t.code, code);
        PutField(t.description, sizeof t.description, Utf8ToGbk(description));
        t.direction = direction;
        t.offset = offset;
        t.hedge = '1';
        t.volume = volume;
        return t;
    }
    // An order reply of the broker for a placed task.
    void Status(const std::string& ref, char status, int volume, int traded, const char* sysId = "S1")
    {
        CVemoOrderField o {};
        PutField(o.orderRef, sizeof o.orderRef, ref);
        PutField(o.code, sizeof o.code, "SR2705");
        PutField(o.orderSysId, sizeof o.orderSysId, sysId);
        o.direction = '0';
        o.openClose = '0';
        o.hedge = '1';
        o.submitStatus = order_state::kAccepted;
        o.orderStatus = status;
        o.volume = volume;
        o.volumeTraded = traded;
        o.volumeLeft = volume - traded;
        m_session.Record(21, o);
    }
    std::string Log(char kind) const
    {
        std::string text;
        ReadWholeFile(trading::AccountTradeLog(m_session.engine->AccountFolder(), "8800", m_session.engine->TradeDate(), kind),
                      1 << 20, text);
        return GbkToUtf8(text);
    }
    void Setting(const char* key, const char* value)
    {
        WritePrivateProfileString("Script", key, value, m_session.engine->AccountFolder() + "Consign.ini");
        m_runner.LoadSettings();
    }

    EngineSession m_session;
    TOrderScriptRunner m_runner {*m_session.engine};
    ScriptView m_view;
    DWORD m_now = 1000;
};

// A buy priced at the ask plus the tick offset, placed, filled: the run ends without failures, the
// stops for the opened position wait in scriptorder.ini under the order's reference.
TEST_F(OrderScripts, ATaskThatIsFilledCompletesTheRun)
{
    Setting("PriceOffset", "2");
    m_session.Quote(0, 100, 99, 101);
    OrderScript t = Task("SR2705", '0', '0', 2, "对 SR2705 开仓");
    t.stopLoss = 95;
    t.trailing = 1;
    ASSERT_TRUE(m_runner.Add(t));
    m_runner.StartOrderScript();
    ASSERT_EQ(Calls::inserts.size(), 1u);
    EXPECT_EQ(Calls::inserts[0].price, 103);  // ask 101 + 2 ticks of 1
    EXPECT_EQ(Calls::inserts[0].volume, 2);
    EXPECT_EQ(Calls::inserts[0].buy, 1);
    EXPECT_EQ(Calls::inserts[0].offset, 0);
    const std::string ref = Calls::inserts[0].ref;
    char saved[64] = {};
    GetPrivateProfileString("Order", ref.c_str(), "", saved, sizeof saved,
                            m_session.engine->AccountFolder() + "scriptorder.ini");
    EXPECT_STREQ(saved, "95.00,1.00,0.00");
    EXPECT_EQ(m_runner.Tasks().Count(), 1);

    Status(ref, order_state::kNoneQueued, 2, 0);
    EXPECT_EQ(m_runner.Tasks().Count(), 1);
    Status(ref, order_state::kAllTraded, 2, 2);
    EXPECT_TRUE(m_runner.Tasks().IsEmpty());
    const std::vector<std::string> expected = {"", "对 SR2705 开仓。", "启动任务: SR2705 买入 开仓 2手（投机）。",
                                               "委托已全部成交。"};
    EXPECT_EQ(m_view.Texts(), expected);
    EXPECT_EQ(m_view.ended, std::vector<int>{0});
    const std::string common = Log('c');
    EXPECT_NE(common.find("> 启动任务: SR2705 买入 开仓 2手（投机）。\r\n"), std::string::npos) << common;
    EXPECT_NE(common.find("> 所有任务均已结束。\r\n\r\n\r\n"), std::string::npos) << common;
    EXPECT_NE(Log('0').find("> 委托已全部成交。\r\n\r\n"), std::string::npos);
}

// A sell on a book without bids fails (and takes its sequential successor with it); with
// ActionOnLimit it is placed at the ask with a warning.
TEST_F(OrderScripts, NoBidFailsTheTaskUnlessTheOtherSideMayBeTaken)
{
    m_session.Quote(0, 100, 0, 100);
    ASSERT_TRUE(m_runner.Add(Task("SR2705", '1', '1', 1, "对 SR2705(买,投) 执行止损")));
    OrderScript next = Task("SR2705", '1', '1', 1, "第二步");
    next.sequential = 1;
    ASSERT_TRUE(m_runner.Add(next));
    m_runner.StartOrderScript();
    EXPECT_TRUE(Calls::inserts.empty());
    EXPECT_TRUE(m_view.Has("错误: 没有买盘，任务无法完成。"));
    EXPECT_TRUE(m_view.Has("由于前一任务未能成功，[第二步]已被撤销。"));
    EXPECT_TRUE(m_runner.Tasks().IsEmpty());
    EXPECT_EQ(m_view.ended, std::vector<int>{1});
    static const std::regex line("\r\n<\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}> 错误: 没有买盘，任务无法完成。\r\n");
    EXPECT_TRUE(std::regex_search(Log('c'), line)) << Log('c');
    EXPECT_TRUE(std::regex_search(Log('0'), line));
    EXPECT_NE(Log('c').find("> 所有任务均已结束，其中 1 个任务失败。\r\n"), std::string::npos);

    Setting("ActionOnLimit", "1");
    ASSERT_TRUE(m_runner.Add(Task("SR2705", '1', '1', 1, "再卖")));
    m_runner.StartOrderScript();
    ASSERT_EQ(Calls::inserts.size(), 1u);
    EXPECT_EQ(Calls::inserts[0].price, 100);
    EXPECT_TRUE(m_view.Has("警告: 没有买盘，可能为跌停状态。使用卖一价下单（可能无法成交）。"));
    EXPECT_TRUE(m_view.Has("完成: 下单成功。"));  // a limit order at a given price needs no watch
    EXPECT_TRUE(m_runner.Tasks().IsEmpty());
}

// Unfilled after TimeOut seconds (across a wrap of the tick counter) the order is cancelled; the
// cancel with 2 of 5 lots traded places the other 3 again. Orders arriving meanwhile grow the
// engine's order list: the task finds its order by reference, never by a kept address.
TEST_F(OrderScripts, TimedOutOrderIsCancelledAndTheRestPlacedAgain)
{
    m_session.Quote(0, 100, 99, 101);
    m_now = 0xFFFFF000u;
    ASSERT_TRUE(m_runner.Add(Task("SR2705", '0', '0', 5, "买五手")));
    m_runner.StartOrderScript();
    ASSERT_EQ(Calls::inserts.size(), 1u);
    const std::string ref = Calls::inserts[0].ref;
    Status(ref, order_state::kNoneQueued, 5, 0);
    Status(ref, order_state::kPartQueued, 5, 2);
    for (int i = 0; i < 300; ++i)
        Status(std::to_string(1000 + i), order_state::kNoneQueued, 1, 0, "");
    m_now += 4999;
    m_runner.CheckOrderScriptTimeouts();
    EXPECT_TRUE(Calls::cancels.empty());
    m_now += 1;  // 5 s after the send, the counter wrapped
    m_runner.CheckOrderScriptTimeouts();
    ASSERT_EQ(Calls::cancels, std::vector<std::string>{ref});
    EXPECT_TRUE(m_view.Has("5 秒内未全部成交，撤单。"));
    m_runner.CheckOrderScriptTimeouts();
    EXPECT_EQ(Calls::cancels.size(), 1u);  // asked once

    Status(ref, order_state::kCancelled, 5, 2);
    EXPECT_TRUE(m_view.Has("撤单成功。"));
    ASSERT_EQ(Calls::inserts.size(), 2u);
    EXPECT_EQ(Calls::inserts[1].volume, 3);
    ASSERT_EQ(m_runner.Tasks().Count(), 1);
    Status(Calls::inserts[1].ref, order_state::kAllTraded, 3, 3);
    EXPECT_TRUE(m_runner.Tasks().IsEmpty());
    EXPECT_EQ(m_view.ended, std::vector<int>{0});
}


// A met conditional order runs as an order task: placed at once at the trigger's price, it leaves the
// list when the broker accepts it, is cancelled when not filled within its cancel time and, with its
// re-order flag, its rest is placed again at the opposite best price plus its ticks; without the flag
// the task ends with the cancel.
TEST_F(OrderScripts, ConditionalOrderIsCancelledAfterItsTimeAndPlacedAgainByItsFlag)
{
    for (const uint8_t reorder : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(reorder));
        Calls::inserts.clear();
        Calls::cancels.clear();
        TConditionOrderDesk desk(*m_session.engine);
        desk.SetScripts(&m_runner);
        trading_test::DeskAndRunner watcher(desk, m_runner);
        m_session.engine->SetWatcher(&watcher);
        desk.PositionsLoaded();
        trading::ConditionOrderSaved o {};
        PutField(o.code, sizeof o.code, "SR2705");
        o.direction = '0';
        o.openClose = '0';
        o.hedge = '1';
        o.consecutive = 1;
        o.comparison = 1;  // last <= 100
        o.priceMode = 1;
        o.volume = 4;
        o.adjustTicks = 1;
        o.cancelAfter = 3;
        o.triggerPrice = 100;
        o.reorder = reorder;
        ASSERT_NE(desk.Add(o), 0);
        m_session.Quote(0, 99, 98, 100);
        desk.Trigger().OnQuote(STKPTR(3, 0), m_session.store->Real()[0], 100, m_now);
        ASSERT_EQ(Calls::inserts.size(), 1u);
        EXPECT_DOUBLE_EQ(Calls::inserts[0].price, 101);  // the ask and one tick
        EXPECT_EQ(Calls::inserts[0].volume, 4);
        const std::string ref = Calls::inserts[0].ref;
        desk.Trigger().OnQuote(STKPTR(3, 0), m_session.store->Real()[0], 100, m_now + 1);
        EXPECT_EQ(Calls::inserts.size(), 1u);  // sent once until the answer
        Status(ref, order_state::kNoneQueued, 4, 0);
        EXPECT_TRUE(desk.Orders().empty());
        Status(ref, order_state::kPartQueued, 4, 1);

        m_now += 2999;
        m_runner.CheckOrderScriptTimeouts();
        EXPECT_TRUE(Calls::cancels.empty());
        m_now += 1;
        m_runner.CheckOrderScriptTimeouts();
        ASSERT_EQ(Calls::cancels, std::vector<std::string>{ref});
        m_session.Quote(0, 99, 98, 99);
        Status(ref, order_state::kCancelled, 4, 1);
        if (reorder) {
            ASSERT_EQ(Calls::inserts.size(), 2u);
            EXPECT_EQ(Calls::inserts[1].volume, 3);
            EXPECT_DOUBLE_EQ(Calls::inserts[1].price, 100);  // the new ask and one tick
            Status(Calls::inserts[1].ref, order_state::kAllTraded, 3, 3);
        } else {
            EXPECT_EQ(Calls::inserts.size(), 1u);
            EXPECT_TRUE(m_view.Has("撤单成功，任务完成。"));
        }
        EXPECT_TRUE(m_runner.Tasks().IsEmpty());
        EXPECT_FALSE(m_runner.Running());
        EXPECT_TRUE(desk.Orders().empty());
        m_session.engine->SetWatcher(&m_runner);
    }
    EXPECT_EQ(m_view.ended, (std::vector<int>{0, 0}));
}

TEST_F(OrderScripts, RefusalsAndBrokerEndsAreFailuresWithTheirTexts)
{
    m_session.Quote(0, 100, 99, 101);
    Calls::insertResult = 3;
    ASSERT_TRUE(m_runner.Add(Task("SR2705", '0', '0', 1, "一")));
    ASSERT_TRUE(m_runner.Add(Task("XX9999", '0', '0', 1, "二")));
    m_runner.StartOrderScript();
    EXPECT_TRUE(m_view.Has("错误: 下单失败，任务无法完成。资金不足。"));
    EXPECT_TRUE(m_view.Has("错误: 合约不可交易，[二]无法完成。"));
    EXPECT_EQ(m_view.ended, std::vector<int>{2});

    Calls::insertResult = 0;
    ASSERT_TRUE(m_runner.Add(Task("SR2705", '0', '0', 1, "三")));
    ASSERT_TRUE(m_runner.Add(Task("SR2705", '0', '0', 1, "四")));
    m_runner.StartOrderScript();
    ASSERT_EQ(Calls::inserts.size(), 3u);  // the refused one, then these two
    Status(Calls::inserts[1].ref, order_state::kCancelled, 1, 0);
    EXPECT_TRUE(m_view.Has("错误: 委托被模拟交易系统撤销，[三]无法完成。"));

    // A refused cancel of a task's order is the task's (no box); one of a filled order waits for the fill.
    trading_test::BoxRecorder boxes;
    const std::string four = Calls::inserts[2].ref;
    Status(four, order_state::kNoneQueued, 1, 0);
    char block[sizeof(CVemoOrderField) + 256] = {};
    CVemoOrderField order {};
    PutField(order.orderRef, sizeof order.orderRef, four);
    std::memcpy(block, &order, sizeof order);
    PutField(block + trader_api::kCancelReasonOffset, 256, Utf8ToGbk("委托已全部成交，不可撤单"));
    m_session.Reply(7, 0, trading_test::FakeBinding::Block(block, sizeof block));
    EXPECT_EQ(m_runner.Tasks().Count(), 1);
    PutField(block + trader_api::kCancelReasonOffset, 256, Utf8ToGbk("交易所拒绝"));
    m_session.Reply(7, 0, trading_test::FakeBinding::Block(block, sizeof block));
    EXPECT_TRUE(m_runner.Tasks().IsEmpty());
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(m_view.Has("错误: 撤单失败，交易所拒绝，任务无法完成。"));
    EXPECT_NE(Log('c').find("错误: 撤单失败，交易所拒绝，[四]无法完成。"), std::string::npos);
}

// Texts are cut to their field on a character boundary: a two-byte character across the last byte of
// the 128-byte description stays out whole.
TEST_F(OrderScripts, DescriptionIsCutOnACharacterBoundary)
{
    OrderScript t = Task("SR2705", '0', '0', 1, "");
    const std::string text = std::string(126, 'a') + Utf8ToGbk("止损");
    std::memcpy(t.description, text.data(), sizeof t.description);  // 126 + the first character whole
    ASSERT_TRUE(m_runner.Add(t));
    const OrderScript& kept = m_runner.Tasks()[0];
    EXPECT_EQ(std::strlen(kept.description), 126u);
    char field[8];
    PutField(field, sizeof field, Utf8ToGbk("白糖SR"));  // 6 bytes + NUL fit; one more would not
    EXPECT_EQ(std::string(field), Utf8ToGbk("白糖SR"));
    PutField(field, sizeof field, Utf8ToGbk("AB白糖糖"));
    EXPECT_EQ(std::string(field), Utf8ToGbk("AB白糖"));  // the third character would end at byte 8
}

}  // namespace
