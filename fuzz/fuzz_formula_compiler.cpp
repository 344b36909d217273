// Formula text in: compile (with and without the instrument check) and, when
// it compiles, calculate it over a short bar series, full and incremental.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formula/bar_record.h"
#include "formula/formula_market.h"
#include "formula/vm_index.h"

namespace {

// Turns fuzz input into formula text and runs it through one CVmIndex over a fixed series of 48
// bars. The closes move by -9 to +9 in a seven-bar cycle that sums to zero, so prices stay near
// 1000 and runs are repeatable.
std::vector<BarRecord> MakeBars()
{
    std::vector<BarRecord> bars(48);
    uint32_t price = 1000;
    for (uint32_t i = 0; i < bars.size(); ++i) {
        BarRecord& b = bars[i];
        b.time = 5000 + i * 10;
        b.open = price;
        price = price + (i % 7) * 3 - 9;
        b.close = price;
        b.high = price + 5;
        b.low = price - 5;
        b.volume = float(100 + i);
        b.amount = float(1000 + i);
    }
    return bars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    static const std::vector<BarRecord> bars = MakeBars();
    // The input has no terminator of its own, so the scan is bounded by size; text stops at the
    // first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));

    CVmIndex index;
    CVmIndexParam n{};
    std::strcpy(n.name, "N");
    n.value = 5;
    n.max = 100;
    index.AddParam(n);
    index.Compile(text.c_str(), false);
    if (!index.Compile(text.c_str(), true))
        return 0;
    FormulaInstrument instrument;
    instrument.priceDivisor = 100;
    index.Calculate(0, 7, 1, &instrument, bars.data(), 40, 0, 0);
    // Reuses the index that has just calculated 40 bars, so the order matters: this call adds bars
    // 40 to 47.
    index.Calculate(0, 7, 1, &instrument, bars.data(), 48, 0, 1);
    return 0;
}
