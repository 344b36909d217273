#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QFile>

#include "fake_binding.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "trading/trade_engine.h"
#include "trading/trade_texts.h"
#include "trading/trading_engine.h"
#include "trading_fixture.h"

using trading::FieldText;
using trading::PutField;
using trading_test::FakeBinding;

namespace {

CVemoOrderField Order(const char* ref, const char* code, char status, char submit, int volume, int traded)
{
    CVemoOrderField o {};
    PutField(o.orderRef, sizeof(o.orderRef), ref);
    PutField(o.code, sizeof(o.code), code);
    PutField(o.orderSysId, sizeof(o.orderSysId), std::string("S") + ref);
    o.direction = '0';
    o.openClose = '0';
    o.hedge = '1';
    o.orderStatus = status;
    o.submitStatus = submit;
    o.priceType = '2';
    o.limitPrice = 100;
    o.volume = volume;
    o.volumeTraded = traded;
    o.volumeLeft = volume - traded;
    PutField(o.insertTime, sizeof(o.insertTime), "09:30:00");
    return o;
}

Trade_Lite Trade(const char* ref, const char* code, char direction, char openClose, double price, int volume)
{
    Trade_Lite t {};
    PutField(t.orderRef, sizeof(t.orderRef), ref);
    PutField(t.code, sizeof(t.code), code);
    PutField(t.tradeTime, sizeof(t.tradeTime), "09:31:00");
    PutField(t.tradeId, sizeof(t.tradeId), ref);
    t.direction = direction;
    t.openClose = openClose;
    t.price = price;
    t.volume = volume;
    return t;
}

class TradeReplies : public ::testing::Test {
protected:
    void SetUp() override
    {
        trading_test::EnsureApp();
        blocks::SetMarketDirectory(&m_directory);
        m_dll = FakeBinding::Make();
        m_dll.QueryBrokerNotice = [] { FakeBinding::calls.push_back("QueryBrokerNotice"); return 0; };
        m_engine = std::make_unique<TTradeEngine>(m_dll, m_dir.path().toStdString() + "/", &m_view);
    }
    void TearDown() override
    {
        m_engine.reset();
        blocks::SetMarketDirectory(nullptr);
    }
    void Reply(int code, int error, void* block) { m_engine->OnTradeReply(WPARAM(code) | WPARAM(error) << 16, LPARAM(block)); }
    template <typename T>
    void Record(int code, const T& record) { Reply(code, 0, FakeBinding::Block(&record, sizeof(record))); }
    void Contract(const char* code, const char* exchange, int multiple) { Record(8, trading_test::ContractRecord(code, exchange, multiple, 1)); }
    // Investor, settlement, confirmation, contracts, then empty order, trade, position and bank lists.
    void LogIn()
    {
        LogInAgainWithoutLists();
        Reply(13, 0, nullptr);
        Reply(12, 0, nullptr);
        Reply(11, 0, nullptr);
        Reply(23, 0, nullptr);
        ASSERT_EQ(m_engine->LoginState(), TTradeEngine::kLoggedIn);
    }
    void LogInAgainWithoutLists()
    {
        ToLoginMessage("10");
        m_engine->ConfirmLoginStep();  // no terms: the notice is asked
        Notice("notice");
        m_engine->ConfirmLoginStep();  // the statement is asked
        File(4, "s.txt", "statement");
        ASSERT_EQ(m_engine->LoginState(), TTradeEngine::kSettlementShown);
        m_engine->ConfirmLoginStep();
        Reply(5, 0, nullptr);
        Contract("CU2702", "FUTX", 5);
        Contract("AL2702", "OTHER", 0);  // a zero multiple must not divide
        Contract("ZZ9999", "FUTX", 5);   // not an instrument of the futures market: dropped
        Reply(8, 0, nullptr);
        ASSERT_EQ(m_engine->LoginState(), TTradeEngine::kContractsLoaded);
    }
    // A reply whose block is the path of a text file (with a prefix for the investor reply).
    void File(int code, const char* name, const std::string& text, const std::string& prefix = std::string())
    {
        const std::string path = m_dir.path().toStdString() + "/" + name;
        ASSERT_TRUE(WriteFileAtomic(path, text));
        Reply(code, 0, FakeBinding::Text(prefix + path));
    }
    // The investor reply with the log-in message's two digits.
    void ToLoginMessage(const std::string& digits)
    {
        File(9, "m.txt", "message", digits);
        ASSERT_EQ(m_engine->LoginState(), TTradeEngine::kInvestorKnown);
    }
    void Notice(const std::string& text) { File(28, "BrokerNote.txt", text); }
    size_t Calls(const std::string& name) const { return size_t(std::count(FakeBinding::calls.begin(), FakeBinding::calls.end(), name)); }

    QTemporaryDir m_dir;
    trading_test::CodeDirectory m_directory {{"CU2702", "AL2702"}};
    TTraderDll m_dll {};
    trading_test::RecordingView m_view;
    std::unique_ptr<TTradeEngine> m_engine;
};

TEST_F(TradeReplies, LogInChainAsksEachListInTurn)
{
    trading_test::BoxRecorder boxes;
    LogIn();
    const std::vector<std::string> expected = {"QueryBrokerNotice", "QuerySettlementInfo", "SettlementInfoConfirm",
                                               "QueryContract",     "QueryOrder",          "QueryTrade",
                                               "QueryInvestorPosition", "QueryBank"};
    EXPECT_EQ(FakeBinding::calls, expected);
    ASSERT_EQ(m_engine->Contracts().size(), 2u);
    // The pages in the chain's order, each followed by the log-in page while the next reply is awaited.
    const std::vector<std::pair<int, std::string>> pages = {
        {TTradeEngine::kInvestorKnown, "message"}, {0, ""}, {TTradeEngine::kNoticeShown, "notice"}, {0, ""},
        {TTradeEngine::kSettlementShown, "statement"}, {0, ""}};
    EXPECT_EQ(m_view.steps, pages);
    EXPECT_EQ(m_engine->AccountFolder(), m_dir.path().toStdString() + "/8800/");
    std::string log;
    EXPECT_TRUE(ReadWholeFile(m_engine->AccountFolder() + "tradelog/20270104traderec.txt", 4096, log));
    EXPECT_NE(log.find("\r\n"), std::string::npos);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TradeReplies, EveryBlockIsReleasedOnceAndUnknownCodesToo)
{
    LogIn();
    const int before = FakeBinding::freed;
    for (int code : {0, 1, 3, 6, 16, 17, 18, 19, 20, 31, 200})
        Reply(code, 0, FakeBinding::Text("x"));
    EXPECT_EQ(FakeBinding::freed - before, 11);
    Reply(2, 0, reinterpret_cast<void*>(intptr_t(1)));  // a link state, not a block
    EXPECT_EQ(FakeBinding::freed - before, 11);
}

TEST_F(TradeReplies, OrdersMergeTradesMapAndPositionsSplit)
{
    LogIn();
    Record(21, Order("1", "CU2702", '3', '3', 5, 0));
    CVemoOrderField update = Order("1", "CU2702", '1', '3', 5, 3);
    update.limitPrice = -1;  // a negative price keeps the previous one
    update.insertTime[0] = 0;
    Record(21, update);
    ASSERT_EQ(m_engine->Orders().Count(), 1);
    EXPECT_EQ(m_engine->Orders()[0].limitPrice, 100);
    EXPECT_STREQ(trading::OrderStatusText(m_engine->Orders()[0]), "部分成交");
    EXPECT_EQ(FieldText(m_engine->Orders()[0].insertTime), "09:30:00");

    Trade_Lite fill = Trade("1", "CU2702", '0', '0', 100, 3);
    Record(22, fill);
    Record(22, Trade("9", "CU2702", '0', '0', 100, 0));  // a fill of 0 lots changes nothing
    ASSERT_EQ(m_engine->Trades().Count(), 1);
    EXPECT_EQ(FieldText(m_engine->Trades()[0].orderSysId), "S1");  // taken from the order
    EXPECT_EQ(m_view.fills, 1);

    // Trade query: '3' stays on a close-today exchange only, '2' and '4' become '1'.
    Record(12, Trade("2", "CU2702", '1', '3', 101, 1));
    Record(12, Trade("3", "AL2702", '1', '3', 50, 1));
    Record(12, Trade("4", "AL2702", '1', '4', 50, 1));
    Record(12, fill);
    Reply(12, 0, nullptr);
    ASSERT_EQ(m_engine->Trades().Count(), 4);
    std::string kept;
    for (const Trade_Lite& t : m_engine->Trades())
        kept += t.openClose;
    EXPECT_EQ(kept, "0311");  // sorted by trade number

    // 10 long lots of CU2702 at 98 on average, 3 of them opened today at 100: split 3 today + 7 yesterday.
    trader_api::PositionReply p {};
    PutField(p.code, sizeof(p.code), "CU2702");
    p.direction = '2';
    p.hedge = '1';
    p.volume = 10;
    p.price = 98;
    Record(11, p);
    // A total price on a contract with a zero multiple: 0, not a division by zero.
    trader_api::PositionReply q = p;
    PutField(q.code, sizeof(q.code), "AL2702");
    q.priceIsTotal = 1;
    q.price = 5000;
    Record(11, q);
    Reply(11, 0, nullptr);
    ASSERT_EQ(m_engine->Positions().Count(), 3);
    const InvestorPosition_Lite& al = m_engine->Positions()[0];
    EXPECT_EQ(FieldText(al.code), "AL2702");
    EXPECT_EQ(al.openPrice, 0);
    const InvestorPosition_Lite& yesterday = m_engine->Positions()[1];
    const InvestorPosition_Lite& today = m_engine->Positions()[2];
    EXPECT_EQ(yesterday.positionDate, 1);
    EXPECT_EQ(yesterday.volume, 7);
    EXPECT_NEAR(yesterday.openPrice, (10 * 98.0 - 3 * 100.0) / 7, 1e-12);
    EXPECT_EQ(today.positionDate, 2);
    EXPECT_EQ(today.volume, 3);
    EXPECT_EQ(today.openPrice, 100);
    EXPECT_EQ(today.stock.market, 3);
}

TEST_F(TradeReplies, InsertTimesOfNewOrdersComeBackFromOrdrtimeIni)
{
    LogIn();
    Record(21, Order("7", "CU2702", '3', '3', 1, 0));
    m_engine->FlushInsertTimes();
    EXPECT_EQ(ReadProfileString("Insert", "7", "", m_engine->AccountFolder() + "ordrtime.ini"), "09:30:00");
    // A fresh session: the order list brings the order without its time.
    m_engine->LeaveTrading();
    LogInAgainWithoutLists();
    CVemoOrderField listed = Order("7", "CU2702", '3', '3', 1, 0);
    listed.insertTime[0] = 0;
    Record(13, listed);
    Reply(13, 0, nullptr);
    EXPECT_EQ(FieldText(m_engine->Orders()[0].insertTime), "09:30:00");
}

TEST_F(TradeReplies, FailedCancelShowsTheLibrarysReason)
{
    trading_test::BoxRecorder boxes;
    LogIn();
    std::string block(sizeof(CVemoOrderField), '\0');
    block += "no such order";
    block.push_back('\0');
    Reply(7, 1, FakeBinding::Block(block.data(), block.size()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].first, "no such order");
    EXPECT_EQ(boxes.boxes[0].second, "撤单失败");
}

TEST_F(TradeReplies, LostLinkShowsWorkingOrdersAsUnknownNotCancelled)
{
    trading_test::BoxRecorder boxes;
    LogIn();
    Record(21, Order("1", "CU2702", '3', '3', 5, 0));
    Record(21, Order("2", "CU2702", '0', '3', 5, 5));
    Reply(2, 0, reinterpret_cast<void*>(intptr_t(-1)));
    EXPECT_STREQ(trading::OrderStatusText(m_engine->Orders()[0]), "未知");
    EXPECT_TRUE(trading::IsOrderWorking(m_engine->Orders()[0]));
    EXPECT_STREQ(trading::OrderStatusText(m_engine->Orders()[1]), "已成交");
    ASSERT_EQ(boxes.boxes.size(), 1u);  // the once-a-day warning
    EXPECT_EQ(boxes.boxes[0].second, "警告");
    Reply(2, 0, reinterpret_cast<void*>(intptr_t(-1)));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    FakeBinding::calls.clear();
    Reply(2, 0, reinterpret_cast<void*>(intptr_t(1)));
    EXPECT_EQ(FakeBinding::calls, std::vector<std::string>{"QueryOrder"});
    // The re-query answers: the order's real state replaces "unknown".
    Record(13, Order("1", "CU2702", '5', '3', 5, 0));
    Reply(13, 0, nullptr);
    EXPECT_STREQ(trading::OrderStatusText(m_engine->Orders()[0]), "未成交，已撤单");
    EXPECT_EQ(FakeBinding::calls.back(), "QueryTrade");
    // After the list's sort a push still finds its order.
    Record(21, Order("2", "CU2702", '0', '3', 5, 5));
    EXPECT_EQ(m_engine->Orders().Count(), 2);
}

TEST_F(TradeReplies, ManyOrdersEachMergedIntoItsOwnRecord)
{
    LogIn();
    constexpr int kOrders = 1500;  // past two growths of the reference index
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kOrders; ++i)
            Record(21, Order(std::to_string(i + 1).c_str(), "CU2702", round ? '0' : '3', '3', 1, round));
    ASSERT_EQ(m_engine->Orders().Count(), kOrders);
    EXPECT_EQ(m_engine->Orders().GetCapacity(), 2048);  // 128, 256, ... doubling
    for (const CVemoOrderField& o : m_engine->Orders())
        EXPECT_EQ(o.orderStatus, '0');
}

TEST_F(TradeReplies, AccountThatIsNoFolderNameEndsTheLogIn)
{
    FakeBinding::account = "../evil";
    Reply(9, 0, FakeBinding::Text("00/nonexistent"));
    FakeBinding::account = "8800";
    EXPECT_EQ(m_view.loginText, "帐号不能用作文件夹名，无法登录。");
    EXPECT_TRUE(m_engine->AccountFolder().empty());
    EXPECT_FALSE(DirectoryExists(m_dir.path().toStdString() + "/../evil"));
}

TEST_F(TradeReplies, LogInFailuresLeaveTradingWithTheirTexts)
{
    Reply(9, 1, nullptr);
    EXPECT_EQ(m_view.loginText, "查询投资者信息失败。");
    Reply(9, 1, FakeBinding::Text("bad password"));
    EXPECT_EQ(m_view.loginText, "bad password");
    // A contract list without a tradable contract.
    m_engine->LeaveTrading();
    ToLoginMessage("00");
    m_engine->ConfirmLoginStep();
    Notice("notice");
    m_engine->ConfirmLoginStep();
    Reply(5, 0, nullptr);
    Contract("ZZ9999", "FUTX", 5);
    Reply(8, 0, nullptr);
    EXPECT_EQ(m_view.loginText, "没有可以交易的合约。");
}

}  // namespace

namespace {

TEST_F(TradeReplies, QueryAndTransferRepliesShowTheirTexts)
{
    trading_test::BoxRecorder boxes;
    LogIn();
    struct Case {
        int code;
        int error;
        const char* block;  // null: no block
        const char* box;    // caption of the expected box, or null
        const char* hint;   // expected hint text, or null
    };
    const Case cases[] = {
        {14, 1, nullptr, "修改密码失败", nullptr},
        {14, 0, nullptr, "修改密码成功", nullptr},
        {15, 1, nullptr, nullptr, "查询可开平数量失败，系统内存不足。"},
        {24, 1, "资金密码错误。", nullptr, "资金密码错误。"},
        {25, 1, nullptr, nullptr, "查转帐记录失败，系统内存不足。"},
        {26, 0, nullptr, nullptr, "转帐（银行转期货）成功。"},
        {26, 1, nullptr, nullptr, "转帐（银行转期货）失败，系统内存不足。"},
        {27, 0, nullptr, nullptr, "转帐（期货转银行）成功。"},
        {27, 1, "可取资金不足。", nullptr, "可取资金不足。"},
        {29, 0, "系统维护", "交易系统提示", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        boxes.boxes.clear();
        m_view.hints.clear();
        Reply(c.code, c.error, c.block ? FakeBinding::Text(Utf8ToGbk(c.block)) : nullptr);
        if (c.box) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].second, c.box);
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
        }
        if (c.hint) {
            EXPECT_TRUE(m_view.HasHint(c.hint));
        }
    }
    trader_api::MaxVolumeReply volumes {5, 2, 1};
    Record(15, volumes);
    EXPECT_EQ(m_view.maxVolume.open, 5);
    EXPECT_EQ(m_view.maxVolume.closeToday, 2);
}

// The re-login after a lost link passes the message, terms and notice by itself, asks no statement
// and shows no page: the user sees the log-in page's texts until the order page.
TEST_F(TradeReplies, RestoredLinkLogsInAgainWithoutThePages)
{
    Reply(30, 0, nullptr);  // logging in: nothing happens
    EXPECT_TRUE(FakeBinding::calls.empty());
    LogIn();
    FakeBinding::calls.clear();
    m_view.steps.clear();
    Reply(30, 0, nullptr);
    ASSERT_FALSE(FakeBinding::calls.empty());
    EXPECT_EQ(FakeBinding::calls.back(), "Initialize 8800 pw");
    EXPECT_EQ(m_engine->LoginState(), TTradeEngine::kSettlementWait);
    EXPECT_TRUE(m_engine->Relogging());
    File(9, "m.txt", "message", "10");  // a statement to confirm: still none is asked
    EXPECT_EQ(FakeBinding::calls.back(), "QueryBrokerNotice");
    Notice("notice");
    EXPECT_EQ(m_engine->LoginState(), TTradeEngine::kSettlementWait);
    Reply(5, 0, nullptr);
    EXPECT_EQ(FakeBinding::calls.back(), "QueryContract");
    Contract("CU2702", "FUTX", 5);
    Reply(8, 0, nullptr);
    Reply(13, 0, nullptr);
    Reply(12, 0, nullptr);
    Reply(11, 0, nullptr);
    Reply(23, 0, nullptr);
    EXPECT_TRUE(m_engine->LoggedIn());
    EXPECT_FALSE(m_engine->Relogging());
    EXPECT_EQ(Calls("QuerySettlementInfo") + Calls("SettlementInfoConfirm"), 0u);
    EXPECT_TRUE(m_view.steps.empty());
}

// The two digits of the log-in message decide whether the statement is asked after the notice; a
// statement skipped goes on to the contracts through reply 5.
TEST_F(TradeReplies, TheLogInMessageDigitsDecideTheStatement)
{
    const struct {
        const char* digits;
        bool statement;
    } cases[] = {{"10", true}, {"90", true}, {"00", false}, {"11", false}, {"01", false}, {"x0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        m_engine->LeaveTrading();
        FakeBinding::calls.clear();
        ToLoginMessage(c.digits);
        m_engine->ConfirmLoginStep();
        EXPECT_EQ(Calls("QuerySettlementInfo"), 0u);  // never before the notice
        Notice("notice");
        ASSERT_EQ(m_engine->LoginState(), TTradeEngine::kNoticeShown);
        m_engine->ConfirmLoginStep();
        EXPECT_EQ(Calls("QuerySettlementInfo"), c.statement ? 1u : 0u);
        Reply(5, 0, nullptr);  // the skip posted to itself (or a stray one while the statement is awaited)
        EXPECT_EQ(Calls("QueryContract"), c.statement ? 0u : 1u);
    }
}

// Replies that belong to the log-in chain move the state only when the chain awaits them: a notice
// asked while logged in goes to the query page, a stray confirmation or statement changes nothing.
TEST_F(TradeReplies, NoticeAndStrayChainRepliesKeepTheLogIn)
{
    ToLoginMessage("10");
    Notice("early");  // not asked yet
    File(4, "s.txt", "statement");
    EXPECT_EQ(m_engine->LoginState(), TTradeEngine::kInvestorKnown);
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/s.txt"));
    m_engine->LeaveTrading();
    LogIn();
    FakeBinding::calls.clear();
    Notice("today's notice");
    Reply(5, 0, nullptr);
    File(4, "s.txt", "statement");
    EXPECT_TRUE(m_engine->LoggedIn());
    EXPECT_EQ(m_engine->LoginState(), TTradeEngine::kLoggedIn);
    EXPECT_EQ(m_view.notices, std::vector<std::string>{"today's notice"});
    EXPECT_TRUE(FakeBinding::calls.empty());
    EXPECT_EQ(m_engine->Contracts().size(), 2u);
}

// Failing library calls of the chain leave trading with their texts; a refused statement query
// reply still goes on to the contracts.
TEST_F(TradeReplies, ChainFailuresLeaveTradingWithTheirTexts)
{
    ToLoginMessage("10");
    m_dll.QueryBrokerNotice = [] { return 3; };  // no notice: straight to the statement
    m_dll.QuerySettlementInfo = [](const char*, int, int) { return 6; };
    m_engine->ConfirmLoginStep();
    EXPECT_EQ(m_view.loginText, "查询结算单失败 (6) ");
    EXPECT_EQ(m_engine->LoginState(), TTradeEngine::kSettlementWait);
    m_dll.QuerySettlementInfo = [](const char*, int, int) { return 0; };
    ToLoginMessage("10");
    m_engine->ConfirmLoginStep();
    Reply(4, 1, nullptr);
    EXPECT_EQ(m_view.loginText, "查询结算单失败，系统内存不足。");
    Reply(5, 0, nullptr);
    EXPECT_EQ(m_view.loginText, "更新合约列表...");
    m_engine->LeaveTrading();
    m_dll.SettlementInfoConfirm = [] { return 9; };
    ToLoginMessage("10");
    m_engine->ConfirmLoginStep();
    File(4, "s.txt", "statement");
    m_engine->ConfirmLoginStep();
    EXPECT_EQ(m_view.loginText, "确认结算单失败 (9) ");
    EXPECT_EQ(m_engine->LoginState(), TTradeEngine::kSettlementWait);
}

}  // namespace

namespace {

// The main window's dispatcher before a session exists still releases what the library posted.
TEST(TradingServices, RepliesWithoutAnEngineAreReleased)
{
    trading::TraderDll() = FakeBinding::Make();
    ASSERT_EQ(trading::ProgramEngine(), nullptr);
    trading::OnTradeReply(21, LPARAM(FakeBinding::Text("order")));
    EXPECT_EQ(FakeBinding::freed, 1);
    trading::UnbindTraderDll();
}

}  // namespace

extern "C" int VemoPostMessage(uint32_t window, uint32_t message, uint64_t wParam, int64_t lParam);

namespace {

// A main window: its 2566 go to the program's dispatcher.
class ReplyWindow final : public IMessageTarget {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == trader_api::kReplyMessage) {
            ++delivered;
            trading::OnTradeReply(wParam, lParam);
        }
        return 0;
    }
    int delivered = 0;
};

// Replies the library posted and the window had not handled when trading closed are released once,
// whether the window is already gone (its queued messages are dropped) or still there (they arrive
// after the close and are skipped); a link state's value is never taken for a block.
TEST(TradingServices, RepliesQueuedAtShutDownAreReleasedOnce)
{
    trading_test::EnsureApp();
    struct Case {
        const char* name;
        bool handledFirst;
        bool windowGoneFirst;
        int releasedAtClose;
    };
    const Case cases[] = {
        {"handled before the close", true, false, 0},
        {"queued, window destroyed first", false, true, 3},
        {"queued, window still there", false, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trading::TraderDll() = FakeBinding::Make();
        ReplyWindow window;
        const HWND hwnd = RegisterMessageTarget(&window);
        ASSERT_EQ(VemoPostMessage(uint32_t(hwnd), 2566, 13, LPARAM(FakeBinding::Text("order"))), 1);
        ASSERT_EQ(VemoPostMessage(uint32_t(hwnd), 2566, 22 | 1 << 16, LPARAM(FakeBinding::Text("fill"))), 1);
        ASSERT_EQ(VemoPostMessage(uint32_t(hwnd), 2566, 28, LPARAM(FakeBinding::Text("notice"))), 1);
        ASSERT_EQ(VemoPostMessage(uint32_t(hwnd), 2566, 2, -1), 1);
        if (c.handledFirst) {
            ASSERT_TRUE(trading_test::PumpUntil([&] { return window.delivered == 4; }));
            EXPECT_EQ(FakeBinding::freed, 3);
        }
        if (c.windowGoneFirst)
            UnregisterMessageTarget(hwnd);
        const int before = FakeBinding::freed;
        trading::CloseTrading();
        EXPECT_EQ(FakeBinding::freed - before, c.releasedAtClose);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.delivered, c.windowGoneFirst ? 0 : 4);
        EXPECT_EQ(FakeBinding::freed, 3);
        UnregisterMessageTarget(hwnd);
        trading::UnbindTraderDll();
    }
}

}  // namespace
