/*
 * Checks TAgentFormulaMarket from instrument lookup to shared bar subscriptions, with a fake
 * directory for the names and a local source for the bars. The test finds an instrument,
 * subscribes two windows to its day series and reads the bars back through the agent number.
 * Directory and source are locals installed by pointer, so they are withdrawn at the end of the
 * test, after the agents are cleared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chart/agent_formula_market.h"
#include "market/block_group.h"
#include "market/data_agent.h"
#include "market/fake_directory.h"

namespace {

// Day bars only: 30 bars whose close is 100 + i, for any instrument.
class DayBars final : public IAgentSource {
public:
    bool ReadRecords(int, STKPTR, std::vector<uint8_t>&, int& count, bool, uint32_t) override
    {
        count = 0;
        return false;
    }
    bool ReadBars(STKPTR, int periodCode, int, std::vector<BAR32>& out, int, bool, uint32_t, int& lastComplete) override
    {
        out.clear();
        // Other periods fail with `out` empty and `lastComplete` untouched.
        if (periodCode != 8)
            return false;
        for (uint32_t i = 0; i < 30; ++i) {
            BAR32 b{};
            // Packed date: year from bit 20, month from bit 16, day from bit 11, lower bits zero.
            // Days 1 to 30 fit in the five bits below the month, so they never spill into it.
            b.time = (2026u << 20) | (1u << 16) | ((i + 1) << 11);
            b.close = b.open = b.high = b.low = 100 + i;
            b.volume = float(i);
            out.push_back(b);
        }
        lastComplete = int(out.size()) - 1;
        return true;
    }
    uint32_t ReferencePrice(STKPTR) const override { return 0; }
    int MarketKind(int) const override { return 2; }
    uint32_t TradingDay(STKPTR) const override { return 0; }
    bool ClassDayOver(STKPTR) const override { return false; }
};

}  // namespace

TEST(AgentFormulaMarket, FindsInstrumentsAndDeliversTheAgentsBars)
{
    FakeDirectory dir = FakeDirectory::Standard();
    blocks::SetMarketDirectory(&dir);
    DayBars source;
    CDataAgent::SetSource(&source);
    TAgentFormulaMarket market;

    FormulaInstrument found;
    EXPECT_TRUE(market.FindInstrument("m0", 0, false, found));  // searched on from market 0
    EXPECT_EQ(found.market, 1);
    EXPECT_EQ(found.index, 0);
    EXPECT_FALSE(market.FindInstrument("m0", 0, true, found));  // only market 0
    EXPECT_FALSE(market.FindInstrument("nope", 0, false, found));
    // A successful search overwrites `found`, and the subscriptions below use this result, hence
    // the ASSERT.
    ASSERT_TRUE(market.FindInstrument("zn0", 0, true, found));

    const HWND window = HWND(1234);
    const int32_t agent = market.SubscribeBars(found, 8, 1, window);
    ASSERT_GE(agent, 0);
    const BarRecord* bars = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(market.GetBars(agent, bars, count));
    ASSERT_EQ(count, 30u);
    EXPECT_EQ(bars[0].close, 100u);
    EXPECT_EQ(bars[29].close, 129u);
    EXPECT_FLOAT_EQ(bars[29].volume, 29.0f);

    // The same series is shared by a second subscriber and ends with the last one.
    const int32_t again = market.SubscribeBars(found, 8, 1, HWND(99));
    EXPECT_EQ(again, agent);
    // The first subscriber leaves first, which shows that the series does not depend on the window
    // that opened it.
    market.UnsubscribeBars(agent, window);
    EXPECT_TRUE(market.GetBars(agent, bars, count));
    market.UnsubscribeBars(agent, HWND(99));
    EXPECT_FALSE(market.GetBars(agent, bars, count));

    FormulaInstrument none;
    EXPECT_EQ(market.SubscribeBars(none, 8, 1, window), -1);
    CDataAgent::Clear();
    CDataAgent::SetSource(nullptr);
    blocks::SetMarketDirectory(nullptr);
}
