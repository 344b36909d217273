/*
 * Keeps instruments and their bars in memory and registers itself through SetFormulaMarket while
 * the object lives. A lookup by code yields an instrument's market and index, a subscription
 * matches on those two and hands out an agent number, and that number then gives access to the
 * bars. The builder functions need no market and give the same records on each run.
 */
#pragma once

// Shared by the compiler, evaluator and calculation tests: a stand-in for the
// market data (instrument lookup and chart data agents) and bar builders.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formula/bar_record.h"
#include "formula/formula_market.h"
#include "formula/vm_index.h"

namespace formula_test {

struct FakeInstrument {
    std::string code;
    FormulaInstrument info;
    std::vector<BarRecord> bars;
};

class FakeMarket : public IFormulaMarket {
public:
    FakeMarket() { SetFormulaMarket(this); }
    ~FakeMarket() override { SetFormulaMarket(nullptr); }

    // The key joins code and market, as in 600000@0, so one code can exist in several markets.
    // Adding a pair again overwrites its info but keeps its bars. The returned reference survives
    // later additions, because std::map does not move its elements.
    FakeInstrument& Add(const std::string& code, uint8_t market, uint16_t index, uint32_t divisor = 100)
    {
        FakeInstrument& i = instruments[code + "@" + std::to_string(market)];
        i.code = code;
        i.info.market = market;
        i.info.cls = 0;
        i.info.index = index;
        i.info.priceDivisor = divisor;
        return i;
    }

    // Tries markets upward from firstMarket to 15. EURUSD in market 5, searched from 0, is found
    // on the sixth try but raises lookups by just one.
    bool FindInstrument(const char* code, int firstMarket, bool onlyThatMarket, FormulaInstrument& out) override
    {
        ++lookups;
        for (int m = firstMarket; m < 16; ++m) {
            auto it = instruments.find(std::string(code) + "@" + std::to_string(m));
            if (it != instruments.end()) {
                out = it->second.info;
                return true;
            }
            if (onlyThatMarket)
                break;
        }
        return false;
    }

    int32_t SubscribeBars(const FormulaInstrument& instrument, uint8_t, int32_t, HWND window) override
    {
        for (auto& [key, i] : instruments) {
            if (i.info.market == instrument.market && i.info.index == instrument.index) {
                const int32_t id = nextAgent++;
                agents[id] = &i;
                subscribers[id] = window;
                return id;
            }
        }
        return -1;
    }

    void UnsubscribeBars(int32_t agent, HWND window) override
    {
        // The count test comes first because operator[] would insert an entry for an unknown
        // agent. Releasing twice, or from another window, removes nothing and raises badReleases.
        if (subscribers.count(agent) && subscribers[agent] == window) {
            agents.erase(agent);
            subscribers.erase(agent);
        } else {
            ++badReleases;
        }
    }

    bool GetBars(int32_t agent, const BarRecord*& bars, uint32_t& count) override
    {
        auto it = agents.find(agent);
        if (it == agents.end())
            return false;
        // The pointer leads into the instrument's own vector, so growing that vector can
        // invalidate it. An instrument without bars still returns true, with count 0.
        bars = it->second->bars.data();
        count = static_cast<uint32_t>(it->second->bars.size());
        return true;
    }

    std::map<std::string, FakeInstrument> instruments;
    std::map<int32_t, FakeInstrument*> agents;
    std::map<int32_t, HWND> subscribers;
    int32_t nextAgent = 1;
    int lookups = 0;
    int badReleases = 0;
};

// Bar number day (time 1000 + 10 * day).
inline BarRecord Bar(uint32_t day, uint32_t close, uint32_t open = 0, uint32_t high = 0, uint32_t low = 0,
                     float volume = 0)
{
    BarRecord b{};
    b.time = 1000 + day * 10;  // increasing; the engine only compares times
    b.close = close;
    // Zero means not given: Bar(1, 50, 40) gets open 40, high 50 and low 40. Open must be set
    // first, since high and low fall back on it.
    b.open = open ? open : close;
    b.high = high ? high : (close > b.open ? close : b.open);
    b.low = low ? low : (close < b.open ? close : b.open);
    b.volume = volume;
    return b;
}

// A deterministic wandering series of n day bars (prices in cents).
inline std::vector<BarRecord> Series(uint32_t n, uint32_t seed = 7)
{
    std::vector<BarRecord> bars;
    uint32_t price = 10000;
    uint32_t x = seed;
    for (uint32_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // x wraps modulo 2^32, so a seed repeats its series exactly. The remainder 0 to 200
        // becomes a step of -100 to 100.
        const int step = static_cast<int>((x >> 16) % 201) - 100;
        const uint32_t open = price;
        price = static_cast<uint32_t>(static_cast<int>(price) + step);
        const uint32_t high = (open > price ? open : price) + (x >> 8) % 50;
        const uint32_t low = (open < price ? open : price) - (x >> 4) % 50;
        BarRecord b{};
        b.time = 20000000 + i;  // increasing; the engine only compares times
        b.close = price;
        b.open = open;
        b.high = high;
        b.low = low;
        b.volume = static_cast<float>(1000 + (x >> 10) % 5000);
        b.amount = b.volume * static_cast<float>(price);
        bars.push_back(b);
    }
    return bars;
}

inline FormulaInstrument Instrument(uint32_t divisor = 100)
{
    FormulaInstrument i;
    i.market = 0;
    i.cls = 0;
    i.index = 1;
    i.priceDivisor = divisor;
    return i;
}

inline CVmIndexParam Param(const char* name, double value, double min = -1e9, double max = 1e9)
{
    // Zeroing first leaves the last byte of name as its terminator, since strncpy copies at most
    // one byte less than the array holds.
    CVmIndexParam p{};
    std::strncpy(p.name, name, sizeof(p.name) - 1);
    p.min = min;
    p.max = max;
    p.defaultValue = value;
    p.step = 1;
    p.value = value;
    return p;
}

}  // namespace formula_test
