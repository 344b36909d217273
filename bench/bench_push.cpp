// The push path: code-8 frames of 64 quote records, zlib-compressed, cut, expanded and applied to a
// store of 10 000 instruments through the push client's receive path; the reference is zlib's
// uncompress alone over the same frames, timed in the same run (counter x_zlib = push time / zlib
// time). BM_Memory: the resident set with 10 000 instruments loaded and 24 h of ticks for 500.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QCoreApplication>

#include "core/mem_alloc.h"
#include "core/packed_time.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_info.h"
#include "market/market_slots.h"
#include "market/real_data_clnt.h"
#include "market/reply_handler_quotes.h"
#include "market/wire_compressor.h"
#include "market/wire_frame.h"
#include "platform/messages.h"
#include "store-support/installed_stores.h"

namespace {

constexpr int kInstruments = 10000;
constexpr int kPerFrame = 64;
constexpr int kFrames = 2000;  // 128 000 quotes a pass

std::string TempFolder()
{
    static const unsigned id = std::random_device{}();
    const auto p = std::filesystem::temp_directory_path() / ("vemo_bench_push_" + std::to_string(id));
    std::filesystem::create_directories(p);
    return p.string() + "/";
}

TMarketInfo BenchMarket()
{
    TMarketInfo info;
    info.folder = "fut";
    info.extension = "fut";
    info.kind = 2;
    info.capacity = kInstruments;
    info.classCount = 1;
    info.classes[0].sessionCount = 1;
    info.classes[0].start[0] = 540;
    info.classes[0].end[0] = 900;
    info.classes[0].tradingMinutes = 360;
    info.classes[0].dayEnd = 900;
    return info;
}

// The bench market's store, in slot 0 while stores holds it.
void InstallStore(store_support::InstalledStores& stores, const std::string& user)
{
    stores.Install(0, BenchMarket(), user, kInstruments, [](int i, market::NAMETBL& n, market::REALREC&) {
        std::snprintf(n.code, sizeof n.code, "c%05d", i);
        n.divisor = 100;
    });
}

struct Stream {
    std::vector<uint8_t> bytes;  // whole frames, back to back
    std::vector<size_t> bodyOffsets;
    std::vector<size_t> bodyLengths;
    size_t quotes = 0;
};

// Quotes with prices that move like a market's (so the bodies compress as real ones do).
const Stream& Frames()
{
    static Stream s = [] {
        Stream out;
        std::mt19937 rng(5);
        std::vector<uint32_t> last(kInstruments, 0);
        for (int i = 0; i < kInstruments; ++i)
            last[size_t(i)] = 100000 + uint32_t(rng() % 900000);
        uint32_t time = PackDateTime(2026, 1, 5, 9, 30);
        int next = 0;
        for (int f = 0; f < kFrames; ++f) {
            std::vector<uint8_t> body(size_t(kPerFrame) * 128);
            for (int q = 0; q < kPerFrame; ++q) {
                const int i = next;
                next = (next + 1 + int(rng() % 7)) % kInstruments;
                uint32_t& p = last[size_t(i)];
                p = p + (rng() % 21) - 10;
                market::REALREC r{};
                r.reference = p - 300;
                r.open = p - 120;
                r.high = p + 50;
                r.low = p - 200;
                r.last = p;
                r.volume = float(rng() % 100000);
                r.amountOrInterest = float(rng() % 5000000);
                for (int k = 0; k < market::kBookLevels; ++k) {
                    r.bidPrice[k] = p - 1 - uint32_t(k);
                    r.askPrice[k] = p + 1 + uint32_t(k);
                }
                char code[8];
                std::snprintf(code, sizeof code, "c%05d", i);
                reply::BuildQuoteRecord(0, uint16_t(i), code, time, &r, body.data() + size_t(q) * 128);
            }
            if (f % 200 == 199)
                ++time;
            std::vector<uint8_t> packed;
            wire::CompressZlib(body.data(), body.size(), packed);
            wire::FrameHeader h;
            h.code = 8;
            h.length = uint16_t(packed.size());
            h.flag = 1;
            uint8_t header[wire::kHeaderSize];
            wire::WriteHeader(h, header);
            out.bytes.insert(out.bytes.end(), header, header + sizeof header);
            out.bodyOffsets.push_back(out.bytes.size());
            out.bodyLengths.push_back(packed.size());
            out.bytes.insert(out.bytes.end(), packed.begin(), packed.end());
            out.quotes += kPerFrame;
        }
        return out;
    }();
    return s;
}

// Seconds for zlib's uncompress over every body of the stream.
double ZlibPass(const Stream& s)
{
    static uint8_t out[wire::kMaxExpanded];
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t f = 0; f < s.bodyOffsets.size(); ++f) {
        uLongf n = sizeof out;
        uncompress(out, &n, s.bytes.data() + s.bodyOffsets[f], uLong(s.bodyLengths[f]));
        benchmark::DoNotOptimize(out[0]);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ZlibUncompressOnly(benchmark::State& state)
{
    const Stream& s = Frames();
    for (auto _ : state)
        ZlibPass(s);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.quotes));
}
BENCHMARK(BM_ZlibUncompressOnly)->Unit(benchmark::kMillisecond);

void BM_PushPathApplied(benchmark::State& state)
{
    const std::string user = TempFolder();
    market::SetUserFolder(user);
    store_support::InstalledStores stores;
    InstallStore(stores, user);
    const Stream& s = Frames();
    TRealDataClnt client;  // no main window: the cost measured ends at the store
    double zlibSeconds = 0;
    for (int i = 0; i < 5; ++i)
        zlibSeconds += ZlibPass(s);
    zlibSeconds /= 5;

    double pushSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!client.Consume(s.bytes.data(), s.bytes.size()))
            state.SkipWithError("a frame was refused");
        pushSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (client.QuotesApplied() != int(int64_t(state.iterations()) * int64_t(s.quotes)))
        state.SkipWithError("not every quote was applied");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.quotes));
    state.counters["x_zlib"] = pushSeconds / double(state.iterations()) / zlibSeconds;
    stores.Clear();
    std::filesystem::remove_all(user);
}
BENCHMARK(BM_PushPathApplied)->Unit(benchmark::kMillisecond);

// The same with a main window: every applied quote's update record waits in the push client's
// queue, and the window drains the batches (2026, 65542) between reads (the GUI thread's share).
class CountingWindow final : public IMessageTarget {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM) override
    {
        if (msg == WM_QUOTE_UPDATE && wParam == kQuoteBatchWParam && client)
            while (client->DrainQuotes([this](const uint8_t*) { ++handled; }))
                ;
        return 0;
    }
    TRealDataClnt* client = nullptr;
    int64_t handled = 0;
};

void BM_PushPathPostedToMainWindow(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_push";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                 : new QCoreApplication(argc, argv);
    (void)app;
    const std::string user = TempFolder();
    market::SetUserFolder(user);
    store_support::InstalledStores stores;
    InstallStore(stores, user);
    const Stream& s = Frames();
    CountingWindow window;
    const HWND hwnd = RegisterMessageTarget(&window);
    TRealDataClnt client;
    client.SetMainWindow(hwnd);
    window.client = &client;
    // As the socket would hand them over: a read's worth at a time, the window's turn after each.
    constexpr size_t kRead = 32 << 10;
    for (auto _ : state) {
        for (size_t at = 0; at < s.bytes.size(); at += kRead) {
            if (!client.Consume(s.bytes.data() + at, std::min(kRead, s.bytes.size() - at)))
                state.SkipWithError("a frame was refused");
            QCoreApplication::processEvents();
        }
    }
    if (window.handled < int64_t(state.iterations()) * int64_t(s.quotes))
        state.SkipWithError("not every update reached the window");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.quotes));
    UnregisterMessageTarget(hwnd);
    stores.Clear();
    std::filesystem::remove_all(user);
}
BENCHMARK(BM_PushPathPostedToMainWindow)->Unit(benchmark::kMillisecond);

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// 10 000 instruments with their real-time records, and for 500 of them a day of ticks held in
// memory as the tick views hold them: 24 h at one 20-byte tick every 10 s (8640 ticks each).
void BM_Memory(benchmark::State& state)
{
    const std::string user = TempFolder();
    market::SetUserFolder(user);
    for (auto _ : state) {
        const size_t before = ResidentBytes();
        store_support::InstalledStores stores;
        InstallStore(stores, user);
        const Stream& s = Frames();
        TRealDataClnt client;
        client.Consume(s.bytes.data(), s.bytes.size());  // every instrument gets quotes
        constexpr int kTickInstruments = 500, kTicks = 24 * 3600 / 10;
        std::vector<void*> ticks;
        for (int i = 0; i < kTickInstruments; ++i) {
            auto* t = static_cast<uint8_t*>(MemAlloc(kTicks * 20));
            for (int k = 0; k < kTicks; ++k)
                std::memset(t + size_t(k) * 20, k & 0xFF, 20);
            ticks.push_back(t);
        }
        const size_t after = ResidentBytes();
        state.counters["rss_MB"] = double(after) / 1e6;
        state.counters["added_MB"] = double(after - before) / 1e6;
        for (void* t : ticks)
            MemFree(t);
        stores.Clear();
    }
    std::filesystem::remove_all(user);
}
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
