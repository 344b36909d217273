/*
 * Runs a real trade panel and engine against a fake trading library, so that a test plays the
 * library's part by hand. Requests from the engine end in recording lambdas and globals, while
 * replies go straight into `OnTradeReply` through `Reply` and the helpers built on it. A test
 * normally constructs the fixture, calls `LogIn`, feeds records and then looks at the panel or at
 * `g_inserts`. List records must be followed by an empty reply of the same code, which ends the
 * list. The market store, market directory and message box handler are registered globally, so
 * they are taken back on destruction.
 */
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/files.h"
#include "platform/test_app.h"
#include "platform/message_box.h"
#include "tradepanel/trade_panel.h"
#include "trading/fake_binding.h"
#include "trading/order_script_runner.h"
#include "trading/trade_engine.h"
#include "trading/trade_texts.h"

namespace panel_test {

using trading::PutField;
using trading_test::FakeBinding;

inline void EnsureWidgetsApp()
{
    // Widgets need an application object before the first one is built; an existing one is kept,
    // as Qt allows a single instance per process.
    if (!QCoreApplication::instance())
        TestAppEnvironment::Get();
}

// Message boxes answered with `answer` and kept (text, caption).
class Boxes {
public:
    explicit Boxes(int answer = IDYES)
    {
        // The handler holds `this`, so the object must outlive every box raised. The destructor
        // installs an empty handler and not the previous one, so two of these should not overlap.
        SetMessageBoxHandler([this, answer](HWND, const std::string& text, const std::string& caption, UINT) {
            shown.emplace_back(text, caption);
            return answer;
        });
    }
    ~Boxes() { SetMessageBoxHandler({}); }
    std::vector<std::pair<std::string, std::string>> shown;
};

// OrderInsert and OrderAction as the fake library received them.
struct Sent {
    std::string code, exchange;
    double price = 0;
    int volume = 0, buy = 0, offset = 0, speculation = 0;
};
// These are globals because the library's lambdas capture nothing and could not reach fixture
// members. Each new `PanelTest` resets them.
inline std::vector<Sent> g_inserts;
inline std::vector<std::string> g_cancels;  // order references
// What the fake `OrderAction` returns; a test sets it to play a cancel request that fails.
inline int g_cancelResult = 0;

inline CVemoOrderField Order(const char* ref, const char* code, char status, int volume, int traded)
{
    // Zeroed first, so that fields not set here read as empty. The price stays 5700 whatever the
    // code.
    CVemoOrderField o {};
    PutField(o.orderRef, sizeof(o.orderRef), ref);
    PutField(o.code, sizeof(o.code), code);
    PutField(o.orderSysId, sizeof(o.orderSysId), std::string("S") + ref);
    o.direction = '0';
    o.openClose = '0';
    o.hedge = '1';
    o.orderStatus = status;
    o.submitStatus = '3';
    o.priceType = '2';
    o.limitPrice = 5700;
    o.volume = volume;
    o.volumeTraded = traded;
    // Kept consistent with the other two: volume 2 with 2 traded leaves 0, a complete fill.
    o.volumeLeft = volume - traded;
    PutField(o.insertTime, sizeof(o.insertTime), "09:30:00");
    return o;
}

inline Trade_Lite Trade(const char* ref, const char* code, double price, int volume, const char* id)
{
    Trade_Lite t {};
    // The reference ties the trade to its order; the first order sent through the fake gets "101".
    PutField(t.orderRef, sizeof(t.orderRef), ref);
    PutField(t.code, sizeof(t.code), code);
    PutField(t.tradeTime, sizeof(t.tradeTime), "09:31:00");
    PutField(t.tradeId, sizeof(t.tradeId), id);
    t.direction = '0';
    t.openClose = '0';
    t.hedge = '1';
    t.price = price;
    t.volume = volume;
    return t;
}

// The panel over an engine fed with replies by hand (the fake library only records requests), with
// the futures market's quotes of SR2702 (index 0) and AP2705 (index 1) and the order-task runner.
class PanelTest {
public:
    PanelTest()
    {
        // The order matters from here on: the application before widgets, the directory and quotes
        // before the engine and panel, and the engine before the script runner that refers to it.
        EnsureWidgetsApp();
        blocks::SetMarketDirectory(&directory);
        store = trading_test::FutxStore(dir.path().toStdString() + "/", {"SR2702", "AP2705"});
        market::SetStoreAt(3, store.get());
        g_inserts.clear();
        g_cancels.clear();
        g_cancelResult = 0;
        dll = FakeBinding::Make();
        dll.GetShortNameOfTradeSystem = [](char* out) { PutField(out, 32, "SIM"); };
        dll.GetServerCount = [] { return 2; };
        dll.GetServerName = [](int i, char* out, int) { PutField(out, 256, i == 0 ? "site-a" : "site-b"); };
        dll.OrderInsert = [](const char* code, const char* ex, double price, int volume, int buy, int offset, int spec,
                             char* ref, char*) {
            g_inserts.push_back({code, ex, price, volume, buy, offset, spec});
            // The insert is already recorded, so the first reference is 100 + 1 = "101", the
            // second "102".
            PutField(ref, 13, std::to_string(100 + g_inserts.size()));
            return 0;
        };
        dll.OrderAction = [](const CVemoOrderField* o, const char*) {
            g_cancels.emplace_back(trading::FieldText(o->orderRef));
            return g_cancelResult;
        };
        // Tests replace entries of `dll` after this point and expect the engine to call the new
        // ones, so `dll` must stay alive and in place as long as the engine.
        engine = std::make_unique<TTradeEngine>(dll, dir.path().toStdString() + "/");
        host = std::make_unique<QWidget>();
        host->resize(1200, 260);
        panel = std::make_unique<TTradePanel>(host.get());
        panel->SetUserFolder(dir.path().toStdString() + "/");
        panel->SetCfgFolder(dir.path().toStdString() + "/cfg/");
        panel->SetEngine(engine.get());
        scripts = std::make_unique<TOrderScriptRunner>(*engine);
        engine->SetWatcher(scripts.get());
        panel->SetScripts(scripts.get());
        panel->LoadTradeSettings(0);
    }
    ~PanelTest()
    {
        // The users go before what they use. The panel is deleted before its host, because a Qt
        // parent deletes its children and the `unique_ptr` would then delete the panel a second
        // time. The engine drops its watcher before the runner dies.
        panel.reset();
        host.reset();
        engine->SetWatcher(nullptr);
        scripts.reset();
        engine.reset();
        // The global slot holds a raw pointer, so it is emptied before the store is freed.
        market::SetStoreAt(3, nullptr);
        store.reset();
        blocks::SetMarketDirectory(nullptr);
    }

    // The book of an instrument in price units (stored in hundredths).
    void Quote(int index, double bid, double ask)
    {
        REALREC& r = store->Real()[index];
        // Adding 0.5 rounds to the nearest hundredth where the cast alone would cut off: 3.4 is
        // stored as 340 even if the product falls just below it. A price of 0 gives 0.5 and so 0,
        // meaning no quote on that side.
        r.last = uint32_t(bid * 100 + 0.5);
        r.bidPrice[0] = uint32_t(bid * 100 + 0.5);
        r.askPrice[0] = uint32_t(ask * 100 + 0.5);
    }

    // The reply code sits in the low 16 bits and the error above them. The engine is called
    // directly, so its work on the reply is done on return, without an event loop.
    void Reply(int code, int error, void* block) { engine->OnTradeReply(WPARAM(code) | WPARAM(error) << 16, LPARAM(block)); }
    template <typename T>
    void Record(int code, const T& record) { Reply(code, 0, FakeBinding::Block(&record, sizeof(record))); }
    void Contract(const char* code, const char* exchange, double tick) { Record(8, trading_test::ContractRecord(code, exchange, 10, tick)); }
    // The statement is shown and waits for "确认".
    void ToStatement(TTradePanel* on = nullptr)
    {
        // Tests that build a second panel pass it in; otherwise the fixture's own is used.
        TTradePanel* p = on ? on : panel.get();
        const std::string file = dir.path().toStdString() + "/s.txt";
        WriteFileAtomic(file, "statement");
        // The payload is two digits directly followed by the path of the message text.
        Reply(9, 0, FakeBinding::Text("10" + file));  // a statement to confirm
        p->XPButton19Click();  // the log-in message read; no terms, no notice here: the statement is asked
        WriteFileAtomic(file, "statement of the day");
        Reply(4, 0, FakeBinding::Text(file));
    }
    // Through "确认" to the order page with SR2702 (close-today exchange) and AP2705 (tick 0.2).
    void LogIn(TTradePanel* on = nullptr)
    {
        // Each reply below answers a step the engine has reached, so the order must stay:
        // confirmation, contracts with their end, then the lists.
        engine->Login(0, "8800", "pw");
        ToStatement(on);
        (on ? on : panel.get())->XPButton19Click();
        Reply(5, 0, nullptr);
        Contract("SR2702", "FUTX", 1);
        Contract("AP2705", "OTHER", 0.2);
        Reply(8, 0, nullptr);
        EmptyLists();
    }
    // The ends of the order, trade, position and bank lists: the log-in is complete.
    void EmptyLists()
    {
        // An empty block ends the list of that code, here with no records before it.
        Reply(13, 0, nullptr);
        Reply(12, 0, nullptr);
        Reply(11, 0, nullptr);
        Reply(23, 0, nullptr);
    }
    void Position(const char* code, char direction, int volume, int today, double price)
    {
        trader_api::PositionReply p {};
        // Adds one record to the list; a test sends `Reply(11, 0, nullptr)` afterwards to end it.
        PutField(p.code, sizeof(p.code), code);
        p.direction = direction;
        p.hedge = '1';
        p.volume = volume;
        p.todayVolume = today;
        p.price = price;
        Record(11, p);
    }

    QTemporaryDir dir;
    trading_test::CodeDirectory directory {{"SR2702", "AP2705"}};
    std::unique_ptr<TMarketData> store;
    TTraderDll dll {};
    std::unique_ptr<TTradeEngine> engine;
    std::unique_ptr<TOrderScriptRunner> scripts;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<TTradePanel> panel;
};

}  // namespace panel_test
