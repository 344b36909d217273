#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "market_fixture.h"

#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/tick.h"

// The market folder of the client tests: the program folder prog/ beside cfg/ and user/, market 0
// ("fut") of two futures, cu2603 and al2603, in its slot, and a tick count the test moves on.
class ClientFolder : public MarketFolder {
protected:
    explicit ClientFolder(DWORD startTick) : m_startTick(startTick) {}

    void SetUp() override
    {
        MarketFolder::SetUp();
        MarketTestApp();
        m_prog = Cfg().substr(0, Cfg().size() - 4) + "prog/";
        std::filesystem::create_directories(m_prog);
        m_store = std::make_unique<TMarketData>(0, TestMarket("fut", "fut"), User());
        m_store->Names()[0] = TestName("cu2603");
        m_store->Names()[1] = TestName("al2603");
        m_store->SetCount(2);
        market::SetStoreAt(0, m_store.get());
        m_now = m_startTick;
        SetTickCountSource([this] { return m_now.load(); });
    }
    void TearDown() override
    {
        SetTickCountSource({});
        market::SetStoreAt(0, nullptr);
        m_store.reset();
        MarketFolder::TearDown();
    }

    std::string m_prog;
    std::unique_ptr<TMarketData> m_store;
    std::atomic<DWORD> m_now{0};

private:
    DWORD m_startTick;
};
