#pragma once

#include <cstdint>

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
};

namespace chart {
// Installs the program's one TAgentFormulaMarket as the formula engine's market.
void InstallAgentFormulaMarket();
}  // namespace chart
