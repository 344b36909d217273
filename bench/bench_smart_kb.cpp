// One smart-keyboard keystroke over 20 000 instruments, against one memchr pass over the same
// name bytes (the memory-bound floor of any scan).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "shell/smart_kb_match.h"

using market::NAMETBL;

namespace {

constexpr int kInstruments = 20000;
constexpr int kMarkets = 4;

// Serves generated instruments from memory. Indicators, pages and the exact code look-up answer as
// empty, so hot keys and instrument records are the data a match run gets from here.
class BenchSource : public ISmartKbSource {
public:
    BenchSource()
    {
        core::FillDefaultHotKeys(m_hotKeys);
        // The fixed seed gives the same names in each run, which keeps timings comparable.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> hi(0xB0, 0xD7), lo(0xA1, 0xFE);
        m_records.resize(kInstruments);
        for (int i = 0; i < kInstruments; ++i) {
            NAMETBL& r = m_records[size_t(i)];
            // Records are dealt to the markets in turn: record 4099 becomes market 3, index 1024.
            // Member() inverts this, so the two formulas must change together.
            r.market = uint8_t(i % kMarkets);
            r.index = int16_t(i / kMarkets);
            std::snprintf(r.code, sizeof(r.code), "%06d", 300000 + i);
            for (int c = 0; c < 4; ++c) {
                r.name[2 * c] = char(hi(rng));
                r.name[2 * c + 1] = char(lo(rng));
            }
        }
    }

    const HOTKEY* HotKeys() const override { return m_hotKeys; }
    int IndicatorCount() const override { return 0; }
    std::string_view IndicatorName(int) const override { return {}; }
    std::string_view IndicatorDescription(int) const override { return {}; }
    int PageCount() const override { return 0; }
    bool PageHasFile(int) const override { return false; }
    std::string PageTitle(int) const override { return {}; }
    int MarketCount() const override { return kMarkets; }
    // Exact only while kInstruments is a multiple of kMarkets; here 20000 / 4 = 5000 members,
    // indices 0 to 4999.
    int MemberCount(int) const override { return kInstruments / kMarkets; }
    const NAMETBL* Member(int m, int i, const char** second) const override
    {
        *second = nullptr;
        // Market 3, index 1024 gives 1024 * 4 + 3 = 4099, the record dealt there.
        return &m_records[size_t(i * kMarkets + m)];
    }
    const NAMETBL* FindCode(int, std::string_view) const override { return nullptr; }

    const std::vector<NAMETBL>& Records() const { return m_records; }

private:
    HOTKEY m_hotKeys[kHotKeyCount];
    std::vector<NAMETBL> m_records;
};

const BenchSource& Source()
{
    // Built on the first call and then shared, so the keystroke and memchr benchmarks read the
    // same names.
    static const BenchSource source;
    return source;
}

void BM_Keystroke(benchmark::State& state, const char* text)
{
    // One matcher serves all iterations, so its allocation stays outside the timing.
    auto matcher = std::make_unique<SmartKbMatcher>();
    for (auto _ : state) {
        matcher->BuildMatchList(Source(), text, 2026);
        benchmark::DoNotOptimize(matcher->RowCount());
    }
}
BENCHMARK_CAPTURE(BM_Keystroke, initials_zqx, "ZQX")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Keystroke, code_prefix_3999, "3999")->Unit(benchmark::kMicrosecond);

void BM_MemchrNames(benchmark::State& state)
{
    std::vector<char> names;
    // Whole name fields are packed back to back before the timed loop, unused tail bytes included.
    for (const NAMETBL& r : Source().Records())
        names.insert(names.end(), r.name, r.name + sizeof(r.name));
    for (auto _ : state) {
        // The generated name bytes are 0xA1 or higher, so none of them ends the scan early.
        const void* hit = std::memchr(names.data(), 0x01, names.size());
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_MemchrNames)->Unit(benchmark::kMicrosecond);

}  // namespace
