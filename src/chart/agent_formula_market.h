#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "formula/formula_market.h"

// The formula engine's cross references over the chart data agents: instruments are found through
// the market registry's directory, bars come from CDataAgent series shared with the charts.
class TAgentFormulaMarket final : public IFormulaMarket {
public:
    bool FindInstrument(const char* code, int firstMarket, bool onlyThatMarket, FormulaInstrument& out) override;
    int32_t SubscribeBars(const FormulaInstrument& instrument, uint8_t periodCode, int32_t periodLength,
                          HWND window) override;
    void UnsubscribeBars(int32_t agent, HWND window) override;
    bool GetBars(int32_t agent, const BarRecord*& bars, uint32_t& count) override;

private:
    std::map<int32_t, std::vector<BarRecord>> m_bars;  // the last copy of each agent's bars
};

namespace chart {
// Installs the program's one TAgentFormulaMarket as the formula engine's market.
void InstallAgentFormulaMarket();
}  // namespace chart
