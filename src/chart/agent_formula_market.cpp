/*
 * Answers the formula engine's requests for instruments and bars out of the market directory and
 * the CDataAgent series. FindInstrument turns a code into a market and index, SubscribeBars turns
 * those into an agent number, and GetBars takes that number to reach the bars. UnsubscribeBars
 * needs the same agent number and window that were used to subscribe. The class keeps no data of
 * its own, so the bars belong to the agents throughout.
 */
#include "chart/agent_formula_market.h"

#include <cstring>
#include <string_view>

#include "market/block_group.h"
#include "market/cache_records.h"
#include "market/data_agent.h"
#include "views/report_fields.h"

// GetBars reinterprets agent bytes as BarRecord, so a change to the size or to one of these
// offsets must stop the build rather than shift prices.
static_assert(sizeof(BarRecord) == sizeof(market::BAR32));
static_assert(offsetof(BarRecord, close) == offsetof(market::BAR32, close));
static_assert(offsetof(BarRecord, volume) == offsetof(market::BAR32, volume));
static_assert(offsetof(BarRecord, settle) == offsetof(market::BAR32, extra));

bool TAgentFormulaMarket::FindInstrument(const char* code, int firstMarket, bool onlyThatMarket, FormulaInstrument& out)
{
    const blocks::IMarketDirectory* dir = blocks::MarketDirectory();
    if (!dir || !code || firstMarket < 0)
        return false;
    // A code that fills 16 bytes without a terminator is still read within its bounds.
    const std::string_view text(code, ::strnlen(code, 16));
    const int last = onlyThatMarket ? firstMarket : dir->MarketSlotCount() - 1;
    for (int m = firstMarket; m <= last && m < dir->MarketSlotCount(); ++m) {
        if (!dir->IsMarketLoaded(m))
            continue;
        const int index = dir->FindInstrumentInMarketByCode(m, text);
        // The index is stored in 16 bits and SubscribeBars refuses 0xFFFF, which leaves 0xFFFE as
        // the highest usable one.
        if (index < 0 || index > 0xFFFE)
            continue;
        const STKPTR key(uint8_t(m), index);
        const report::InstrumentFacts facts = report::FactsOf(key);
        out.market = uint8_t(m);
        out.cls = key.cls;
        out.index = uint16_t(index);
        // Divisors and units below 1 become 1, so the unsigned fields never hold zero or a wrapped
        // negative.
        out.priceDivisor = facts.divisor >= 1 ? uint32_t(facts.divisor) : 1;
        out.volumeUnit = facts.volumeUnit >= 1 ? uint32_t(facts.volumeUnit) : 1;
        out.decimals = uint8_t(facts.decimals);
        return true;
    }
    return false;
}

int32_t TAgentFormulaMarket::SubscribeBars(const FormulaInstrument& instrument, uint8_t periodCode,
                                           int32_t periodLength, HWND window)
{
    if (instrument.index == 0xFFFF || instrument.market == 255)
        return -1;
    const CDataAgent::Params p = CDataAgent::PeriodParams(periodCode, uint32_t(periodLength > 0 ? periodLength : 1));
    return CDataAgent::Subscribe(STKPTR(instrument.market, int(instrument.index)), p.type, p.n, uintptr_t(window), 0);
}

void TAgentFormulaMarket::UnsubscribeBars(int32_t agent, HWND window)
{
    CDataAgent::Unsubscribe(agent, uintptr_t(window), 0);
}

bool TAgentFormulaMarket::GetBars(int32_t agent, const BarRecord*& bars, uint32_t& count)
{
    int len = 0;
    const uint8_t* data = CDataAgent::GetData(agent, len);
    const CDataAgent* a = CDataAgent::At(agent);
    // An agent whose records have another size is refused here, and bars and count then keep the
    // caller's values.
    if (!data || !a || a->RecordSize() != int(sizeof(BarRecord)) || len < 0)
        return false;
    // The agent's series is a run of 32-byte bar records laid out as BarRecord (checked above):
    // the engine reads them where they are, nothing is copied per calculation.
    bars = reinterpret_cast<const BarRecord*>(data);
    count = uint32_t(len);
    return true;
}

namespace chart {

void InstallAgentFormulaMarket()
{
    // The static object lives until the program ends, so the installed pointer stays valid, and a
    // repeated call installs the same object.
    static TAgentFormulaMarket market;
    SetFormulaMarket(&market);
}

}  // namespace chart
