#pragma once

// Indicators compiled from formula text and calculated over hand-made day bars, and the pane
// that shows them, for the scale and painter tests.

#include <cstring>
#include <memory>
#include <vector>

#include "core/packed_time.h"
#include "formula/bar_record.h"
#include "formula/index_scale.h"
#include "formula/vm_index.h"

namespace chart_test {

// One day bar a day from 2026-01-01 (prices in units of 1/100).
inline BarRecord DayBar(uint32_t i, uint32_t open, uint32_t high, uint32_t low, uint32_t close, float volume = 100)
{
    BarRecord b {};
    uint32_t t = PackDateTime(2026, 1, 1);
    for (uint32_t k = 0; k < i; ++k)
        StepPackedDateTime(t);
    b.time = t;
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    b.volume = volume;
    return b;
}

struct IndexFixture {
    std::vector<BarRecord> bars;
    std::vector<uint32_t> times;
    FormulaInstrument instrument;
    std::unique_ptr<CVmIndex> index;

    IndexFixture() { instrument.priceDivisor = 100; instrument.decimals = 2; }

    // Compiles text as indicator name with placement and calculates it over the bars.
    void FillTimes()
    {
        times.clear();
        for (const BarRecord& b : bars)
            times.push_back(b.time);
    }

    CVmIndex& Make(const char* text, uint32_t placement = 0, const char* name = "T")
    {
        FillTimes();
        index = std::make_unique<CVmIndex>();
        std::strncpy(index->name, name, 15);
        index->flags = placement;
        EXPECT_TRUE(index->Compile(text, true)) << index->errorMessage;
        EXPECT_TRUE(index->Calculate(0, 8, 1, &instrument, bars.data(), uint32_t(bars.size()), 0, 0));
        return *index;
    }

    // The bar times stay where they are for later indicators of the same bars.
    IndexPane Pane(int32_t left, int32_t top, int32_t right, int32_t bottom, double body = 5, double gap = 1)
    {
        if (times.size() != bars.size())
            FillTimes();
        IndexPane p;
        p.rect[0] = left;
        p.rect[1] = top;
        p.rect[2] = right;
        p.rect[3] = bottom;
        p.firstBar = 0;
        p.visibleBars = uint32_t(times.size());
        p.barTimes = times.data();
        p.barTimeCount = uint32_t(times.size());
        p.bars = bars.data();
        p.barCount = uint32_t(bars.size());
        p.barWidth = body;
        p.barGap = gap;
        return p;
    }
};

}  // namespace chart_test
