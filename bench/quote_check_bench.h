#pragma once
// What the per-quote check benchmarks share: a count of operator new calls per quote, a scratch
// market of numbered instruments in a temporary user folder, and the reference look-up in a flat
// table of flags indexed by instrument (the least a check can do).
//
// Each benchmark is one program of one source file: this header replaces the global operator new
// and delete, so it is included by that one file only.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"

inline std::atomic<long> g_allocations{0};

inline void CountAllocations(benchmark::State& state, long before)
{
    state.counters["allocations/quote"] =
        benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
}

// Market 0: `count` instruments c0, c1, … (divisor 100) in a fresh user folder named after `name`;
// all of it is undone when the scratch market goes.
struct ScratchMarket {
    ScratchMarket(const char* name, int count)
    {
        folder = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
        market::SetUserFolder(folder.string() + "/");
        TMarketInfo info;
        info.folder = "SHFE";
        info.extension = "shf";
        info.kind = 2;
        info.capacity = count;
        info.classCount = 1;
        store = std::make_unique<TMarketData>(0, info, folder.string() + "/");
        for (int i = 0; i < count; ++i) {
            NAMETBL& n = store->Names()[i];
            n = NAMETBL{};
            std::snprintf(n.code, sizeof n.code, "c%u", unsigned(i) % 100000u);  // at most five digits
            n.divisor = 100;
            n.index = int16_t(i);
        }
        store->SetCount(count);
        market::SetStoreAt(0, store.get());
    }
    ~ScratchMarket()
    {
        market::SetStoreAt(0, nullptr);
        store.reset();
        market::SetUserFolder({});
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    ScratchMarket(const ScratchMarket&) = delete;
    ScratchMarket& operator=(const ScratchMarket&) = delete;

    std::filesystem::path folder;
    std::unique_ptr<TMarketData> store;
};

// The reference for a quote of an instrument the check has nothing for: one look-up in a table of
// `tableSize` flags where every `spacing`-th of the first `flaggedCount` entries is set.
inline void RunFlatFlagLookup(benchmark::State& state, const REALREC& q, int tableSize, int flaggedCount, int spacing)
{
    std::vector<uint8_t> flagged(size_t(tableSize), 0);
    for (int i = 0; i < flaggedCount; ++i)
        flagged[size_t(i * spacing)] = 1;
    volatile uint16_t index = 3;
    long hits = 0;
    for (auto _ : state) {
        if (q.last && flagged[index])
            ++hits;
        benchmark::DoNotOptimize(hits);
    }
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The no-throw form too (the library's sorts take their buffers with it), so every delete frees what
// this malloc gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
