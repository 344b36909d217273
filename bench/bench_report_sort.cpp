// A quote-table column sort at the size of a stock market (4 100 rows): the server's sort reply
// (11-byte records of 涨幅 values, keys in market order) applied to the table's rows
// (report::ApplySortData: every key checked, values filled, rows and values sorted), and the
// table's local sort by code. The reference is std::sort of the same (value, row) pairs, the
// fastest honest way; the figure is the table's time over the reference's, both from one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "market/block_group.h"
#include "views/report_rows.h"

namespace {

constexpr int kRows = 4100;
constexpr uint8_t kMarket = 0;

uint32_t Next(uint32_t& x)
{
    x = x * 1103515245u + 12345u;
    return x >> 8;
}

struct Fixture {
    TBlock block{};
    std::vector<uint8_t> reply;
    std::vector<std::string> codes;
    report::SortDataContext ctx;

    Fixture()
    {
        uint32_t seed = 7;
        reply.resize(size_t(kRows) * 11);
        for (int i = 0; i < kRows; ++i) {
            block.items.push_back(TBlockItem{kMarket, 1, uint16_t(i), uint16_t(i)});
            char code[8];
            std::snprintf(code, sizeof code, "%06u", 600000u + (Next(seed) % 400000u));
            codes.emplace_back(code);
            uint8_t* r = reply.data() + size_t(i) * 11;
            r[0] = kMarket;
            r[1] = uint8_t(i);
            r[2] = uint8_t(i >> 8);
            const float reference = float(300 + Next(seed) % 7000);
            const float last = reference * (0.9f + float(Next(seed) % 2000) / 10000.0f);
            std::memcpy(r + 3, &last, 4);
            std::memcpy(r + 7, &reference, 4);
        }
        ctx.descending = true;
        ctx.exists = [](uint8_t m, uint16_t i) { return m == kMarket && i < kRows; };
        ctx.divisor = [](uint8_t, uint16_t) { return 100.0; };
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

// The values the table sorts by, for the reference: (a - b) x 100 / b.
std::vector<std::pair<double, int>> ReferenceValues(const Fixture& f)
{
    std::vector<std::pair<double, int>> v(kRows);
    for (int i = 0; i < kRows; ++i) {
        float a, b;
        std::memcpy(&a, f.reply.data() + size_t(i) * 11 + 3, 4);
        std::memcpy(&b, f.reply.data() + size_t(i) * 11 + 7, 4);
        v[size_t(i)] = {(double(a) - b) * 100.0 / b, i};
    }
    return v;
}

void BM_TableColumnSort(benchmark::State& state)
{
    Fixture& f = Shared();
    report::TReportRows rows;
    for (auto _ : state) {
        rows.Load(f.block);
        report::ApplySortData(11, f.reply.data(), f.reply.size(), rows, f.ctx);
        benchmark::DoNotOptimize(rows.Values());
    }
    // The table's order equals the reference's (values within 1e-12).
    std::vector<std::pair<double, int>> ref = ReferenceValues(f);
    std::sort(ref.begin(), ref.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (int i = 0; i < kRows; ++i)
        if (std::abs(rows.Values()[i] - ref[size_t(i)].first) > 1e-12 * std::abs(ref[size_t(i)].first))
            state.SkipWithError("the table's order differs from the reference");
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_TableColumnSort)->Unit(benchmark::kMillisecond);

void BM_ReferenceStdSort(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        std::vector<std::pair<double, int>> v = ReferenceValues(f);
        std::sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_ReferenceStdSort)->Unit(benchmark::kMillisecond);

void BM_TableSortByCode(benchmark::State& state)
{
    Fixture& f = Shared();
    report::TReportRows rows;
    const auto codeOf = [&f](STKPTR key) { return std::string_view(f.codes[key.index]); };
    for (auto _ : state) {
        rows.Load(f.block);
        rows.SortByCode(codeOf);
        benchmark::DoNotOptimize(rows.Rows());
    }
}
BENCHMARK(BM_TableSortByCode)->Unit(benchmark::kMillisecond);

}  // namespace
