#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "fake_binding.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/files.h"
#include "trading/order_script_runner.h"
#include "trading/trade_engine.h"
#include "trading/trade_texts.h"
#include "trading_fixture.h"

namespace trading_test {

// A logged-in engine over the fake binding: account 8800, the futures market (3) holding SR2705
// (index 0, tick 1, prices in hundredths) and CU2702 (index 1, tick 10), and a market store whose
// quotes the tests set.
class EngineSession {
public:
    EngineSession()
    {
        EnsureApp();
        blocks::SetMarketDirectory(&m_directory);
        store = FutxStore(Folder(), {"SR2705", "CU2702"});
        market::SetStoreAt(3, store.get());
        dll = FakeBinding::Make();
        engine = std::make_unique<TTradeEngine>(dll, Folder(), &view);
    }
    ~EngineSession()
    {
        engine.reset();
        market::SetStoreAt(3, nullptr);
        store.reset();
        blocks::SetMarketDirectory(nullptr);
    }
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    std::string Folder() const { return m_dir.path().toStdString() + "/"; }
    void Reply(int code, int error, void* block) { engine->OnTradeReply(WPARAM(code) | WPARAM(error) << 16, LPARAM(block)); }
    template <typename T>
    void Record(int code, const T& record) { Reply(code, 0, FakeBinding::Block(&record, sizeof(record))); }

    // The log-in chain with the two contracts and the given positions; empty order, trade, bank lists.
    void LogIn(const std::vector<trader_api::PositionReply>& positions = {})
    {
        const std::string settlement = Folder() + "s.txt";
        WriteFileAtomic(settlement, "statement");
        Reply(9, 0, FakeBinding::Text("00" + settlement));
        WriteFileAtomic(settlement, "statement");
        Reply(4, 0, FakeBinding::Text(settlement));
        Reply(5, 0, nullptr);
        Record(8, ContractRecord("SR2705", "FUTX", 10, 1));
        Record(8, ContractRecord("CU2702", "FUTX", 5, 10));
        Reply(8, 0, nullptr);
        Reply(13, 0, nullptr);
        Reply(12, 0, nullptr);
        for (const trader_api::PositionReply& p : positions)
            Record(11, p);
        Reply(11, 0, nullptr);
        Reply(23, 0, nullptr);
    }
    static trader_api::PositionReply Position(const char* code, char direction, int volume, double price)
    {
        trader_api::PositionReply p {};
        trading::PutField(p.code, sizeof(p.code), code);
        p.direction = direction;
        p.hedge = '1';
        p.volume = volume;
        p.price = price;
        return p;
    }
    // The quote of an instrument in price units (stored in hundredths).
    void Quote(int index, double last, double bid, double ask)
    {
        REALREC& r = store->Real()[index];
        r.last = uint32_t(last * 100 + 0.5);
        r.bidPrice[0] = uint32_t(bid * 100 + 0.5);
        r.askPrice[0] = uint32_t(ask * 100 + 0.5);
    }

    std::unique_ptr<TMarketData> store;
    TTraderDll dll {};
    RecordingView view;
    std::unique_ptr<TTradeEngine> engine;

private:
    QTemporaryDir m_dir;
    CodeDirectory m_directory {{"SR2705", "CU2702"}};
};

// The engine's order replies to a desk and the task runner, in the program's order.
template <typename Desk>
class DeskAndRunner final : public ITradeWatcher {
public:
    DeskAndRunner(Desk& desk, TOrderScriptRunner& runner) : m_desk(desk), m_runner(runner) {}
    void OrderUpdated(const CVemoOrderField& order) override
    {
        m_desk.OrderUpdated(order);
        m_runner.OrderUpdated(order);
    }

private:
    Desk& m_desk;
    TOrderScriptRunner& m_runner;
};

}  // namespace trading_test
