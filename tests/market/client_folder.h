#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "market_fixture.h"

#include "market/market_data.h"
#include "market/market_slots.h"
#include "store-support/installed_stores.h"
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
        m_store = &m_stores.Install(0, TestMarket("fut", "fut"), User(), 2, [](int i, NAMETBL& name, REALREC&) {
            name = TestName(i == 0 ? "cu2603" : "al2603");
        });
        m_now = m_startTick;
        SetTickCountSource([this] { return m_now.load(); });
    }
    void TearDown() override
    {
        SetTickCountSource({});
        m_stores.Clear();
        m_store = nullptr;
        MarketFolder::TearDown();
    }

    std::string m_prog;
    store_support::InstalledStores m_stores;
    TMarketData* m_store = nullptr;
    std::atomic<DWORD> m_now{0};

private:
    DWORD m_startTick;
};
