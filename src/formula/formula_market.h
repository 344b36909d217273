#pragma once

#include <cstdint>

#include "formula/bar_record.h"
#include "platform/win_types.h"

// What the formula engine needs of the market data: instrument lookup for the
// cross references of a formula ("CODE$TYPE") and the bars of another
// instrument through the chart data agents. The market layer implements
// IFormulaMarket and installs it with SetFormulaMarket; with none installed no
// instrument is found and no agent is made, so cross references evaluate to 0.

// The 4-byte instrument key: market, class, instrument index within the market.
struct FormulaInstrumentKey {
    uint8_t market = 255;
    uint8_t cls = 255;
    uint16_t index = 0xFFFF;
};

// The fields of an instrument's static record that the engine and the
// indicator painter read.
struct FormulaInstrument {
    uint8_t market = 255;
    uint8_t cls = 255;
    uint16_t index = 0xFFFF;
    uint32_t priceDivisor = 1;
    uint32_t volumeUnit = 1;
    uint8_t decimals = 2;
};

class IFormulaMarket {
public:
    virtual ~IFormulaMarket() = default;

    // Looks code up (case-insensitive, NUL-terminated) in market firstMarket
    // and, unless onlyThatMarket, in every market after it; fills out (with the
    // market where it was found) and returns true when found.
    virtual bool FindInstrument(const char* code, int firstMarket, bool onlyThatMarket,
                                FormulaInstrument& out) = 0;

    // Subscribes window to the bars of the instrument for the chart's period;
    // the agent's data notices (message 2559) reach the window. Returns the
    // agent id, -1 when no agent can be made.
    virtual int32_t SubscribeBars(const FormulaInstrument& instrument, uint8_t periodCode,
                                  int32_t periodLength, HWND window) = 0;

    virtual void UnsubscribeBars(int32_t agent, HWND window) = 0;

    // The agent's bars (oldest first, not owned by the caller); false for an
    // unknown agent.
    virtual bool GetBars(int32_t agent, const BarRecord*& bars, uint32_t& count) = 0;
};

void SetFormulaMarket(IFormulaMarket* market);
IFormulaMarket* FormulaMarket();
