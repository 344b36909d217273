#include "formula/vm_index_refother.h"

CVmIndexRefother::~CVmIndexRefother()
{
    Release();
    // Destroy the rest of the list iteratively: a long list must not recurse.
    CVmIndexRefother* rest = next;
    next = nullptr;
    while (rest) {
        CVmIndexRefother* following = rest->next;
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
}

void CVmIndexRefother::Release()
{
    if (agent != -1) {
        if (IFormulaMarket* market = FormulaMarket())
            market->UnsubscribeBars(agent, window);
        agent = -1;
    }
}

// Binds the rest of the list, then this reference. The new subscription is
// made before the old one is released (with the window it was made for), so an
// agent shared by both is not torn down and rebuilt.
bool CVmIndexRefother::Bind(HWND newWindow, uint8_t periodCode, int32_t periodLength)
{
    for (CVmIndexRefother* r = next; r; r = r->next)
        r->BindOne(newWindow, periodCode, periodLength);
    return BindOne(newWindow, periodCode, periodLength);
}

bool CVmIndexRefother::BindOne(HWND newWindow, uint8_t periodCode, int32_t periodLength)
{
    const int32_t oldAgent = agent;
    const HWND oldWindow = window;
    agent = -1;
    IFormulaMarket* market = FormulaMarket();
    auto releaseOld = [&] {
        if (oldAgent != -1 && market)
            market->UnsubscribeBars(oldAgent, oldWindow);
    };
    if (code[0] == '\0') {
        releaseOld();
        return false;
    }
    window = newWindow;
    FormulaInstrument found;
    const bool ok = market
        && (this->market != 255 ? market->FindInstrument(code, this->market, true, found)
                                : market->FindInstrument(code, 2, false, found));
    if (ok) {
        if (this->market == 255)
            this->market = found.market;
        instrument.market = found.market;
        instrument.cls = 0;
        instrument.index = found.index;
        priceDivisor = found.priceDivisor ? found.priceDivisor : 1;
        agent = market->SubscribeBars(found, periodCode, periodLength, newWindow);
    } else {
        instrument = FormulaInstrumentKey();
    }
    releaseOld();
    return true;
}

// The value of the data type at the latest bar of the other series whose time
// is at or before the current bar's time; 0 when there is none.
double CVmIndexRefother::Evaluate(const EvalContext& context) const
{
    if (agent == -1 || !dataType || !context.bars || context.current >= context.end)
        return 0.0;
    IFormulaMarket* market = FormulaMarket();
    const BarRecord* bars = nullptr;
    uint32_t count = 0;
    if (!market || !market->GetBars(agent, bars, count) || !bars || count == 0)
        return 0.0;
    const uint32_t time = context.bars[context.current].time;
    // First bar whose time is after `time`; the one before it is the match.
    uint32_t lo = 0;
    uint32_t hi = count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (bars[mid].time <= time)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0)
        return 0.0;
    EvalContext other;
    other.bars = bars;
    other.end = count;
    other.current = lo - 1;
    other.priceDivisor = priceDivisor;
    other.indicator = context.indicator;
    other.passNumber = formula::TakePassNumber();
    other.outOfMemory = context.outOfMemory;
    return dataType(&other, nullptr);
}
