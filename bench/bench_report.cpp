// The quote table on the main screen: the GUI-thread time of a quote update through the
// 2026 -> NotifyAllViews -> Notify path (4 tables of 7168 rows on a page, offscreen), the frames
// the tables paint while 50 000 updates a second stream in for 10 seconds, and the time of a
// full repaint of a 1920x1080 table. The reference line is this machine's memcpy bandwidth:
// "repaint_vs_memcpy" is the repaint time over the time memcpy takes to copy the table's
// 1920x1080x4-byte frame, "update_vs_memcpy" the update time over copying one 4 KiB page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "controls/msg_draw_grid.h"
#include "market/block_group.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_slots.h"
#include "market/real_data_clnt.h"
#include "platform/messages.h"
#include "store-support/installed_stores.h"
#include "store-support/store_directory.h"
#include "views/mvc_data.h"
#include "views/report.h"
#include "views/report_fields.h"
#include "views/view_attr.h"

#include "offscreen_app.h"

namespace {

constexpr int kRows = 7168;
constexpr int kTables = 4;
constexpr uint8_t kMarket = 3;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The page: one market of 7168 futures, its market block, four tables showing it, and the main
// window's side of message 2026 (NotifyAllViews, last pane first), as the push client posts it.
struct Page final : IMessageTarget {
    std::filesystem::path root;
    store_support::InstalledStores stores;
    store_support::StoreDirectory dir;
    std::unique_ptr<TBlockGroup> blocks;
    std::vector<std::unique_ptr<TReport>> tables;
    HWND main = 0;
    uint64_t handled = 0;

    Page(int width, int height, int tableCount)
    {
        root = std::filesystem::temp_directory_path() / ("vemo_bench_report_" + std::to_string(QCoreApplication::applicationPid()));
        std::filesystem::create_directories(root);
        market::SetUserFolder(root.string() + "/");
        views::SetPageEnvironment({root.string() + "/", root.string() + "/"});
        TMarketInfo info;
        info.folder = "fut";
        info.extension = "fut";
        info.kind = 2;
        info.capacity = kRows + 16;
        info.classCount = 1;
        stores.Install(kMarket, info, root.string() + "/", kRows, [](int i, NAMETBL& n, REALREC& r) {
            std::snprintf(n.code, sizeof n.code, "F%05d", i);
            std::snprintf(n.name, sizeof n.name, "F%05d", i);
            n.divisor = 100;
            r.reference = 100000;
            r.last = r.open = r.high = r.low = 100000 + uint32_t(i % 200);
            r.volume = float(i * 3);
            r.amountOrInterest = float(i * 1000);
        });
        blocks = std::make_unique<TBlockGroup>(std::string(), std::string(), &dir);
        SetBlockGroup(blocks.get());
        main = RegisterMessageTarget(this);
        for (int t = 0; t < tableCount; ++t) {
            VIEW_ATTR_12 attr;
            InitViewAttr(kViewReport, &attr);
            attr.SetKeyBytes(kMarket, 0, 0);
            auto layout = std::make_shared<MVCDATA_12>();
            layout->blockCount = 1;
            layout->blockIds[0] = int16_t(report::MarketBlockId(kMarket));
            layout->blockId = uint32_t(layout->blockIds[0]);
            layout->columnCount = 0;
            auto r = std::make_unique<TReport>(nullptr, layout, &attr, nullptr, nullptr);
            r->resize(width, height);
            r->show();
            QCoreApplication::processEvents();
            r->WindowProc(kMsgPanePlaced, 0, 0);
            r->Grid()->SetTopRow(1 + t * 40);
            tables.push_back(std::move(r));
        }
        QCoreApplication::processEvents();
    }

    ~Page() override
    {
        tables.clear();
        UnregisterMessageTarget(main);
        SetBlockGroup(nullptr);
        blocks.reset();
        stores.Clear();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // What the push client does per applied quote: 2026 with the 48-byte update record.
    void PostQuote(uint32_t seed)
    {
        std::vector<uint8_t> record(kQuoteUpdateSize, 0);
        const STKPTR key(kMarket, int(seed % kRows));
        std::memcpy(record.data() + 4, &key, sizeof key);
        const uint32_t bits = report::kChangeLast | report::kChangeVolume;  // the value for the views
        std::memcpy(record.data() + 40, &bits, sizeof bits);
        PostMessage(main, WM_QUOTE_UPDATE, kQuoteUpdateWParam, 0, std::move(record));
    }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM) override
    {
        const std::vector<uint8_t>* record = CurrentMessagePayload();
        if (msg != WM_QUOTE_UPDATE || wParam != kQuoteUpdateWParam || !record || record->size() < kQuoteUpdateSize)
            return 0;
        STKPTR key;
        std::memcpy(&key, record->data() + 4, sizeof key);
        uint32_t bits = 0;
        std::memcpy(&bits, record->data() + 40, sizeof bits);
        for (int i = int(tables.size()) - 1; i >= 0; --i)
            tables[size_t(i)]->Notify(kNotifyQuote, key, 0, &bits);
        ++handled;
        return 0;
    }

    uint64_t Frames() const
    {
        uint64_t f = 0;
        for (const auto& t : tables)
            f += t->Grid()->FramesPainted();
        return f;
    }
};

uint32_t Next(uint32_t& x)
{
    x = x * 1103515245u + 12345u;
    return x >> 8;
}

double MemcpyBytesPerSecond()
{
    static double rate = 0;
    if (rate > 0)
        return rate;
    const size_t n = 64u << 20;
    std::vector<uint8_t> a(n, 1), b(n, 2);
    QElapsedTimer t;
    t.start();
    int rounds = 0;
    while (t.nsecsElapsed() < 500000000LL) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        ++rounds;
    }
    rate = double(n) * rounds / (double(t.nsecsElapsed()) * 1e-9);
    return rate;
}

// GUI-thread time per update outside painting: the tables are on screen, the updates are
// posted in bursts and drained; no frame is due while a burst is handled.
void BM_QuoteUpdatePath(benchmark::State& state)
{
    Page page(1920 / 2, 1080 / 2, kTables);
    for (const auto& t : page.tables)
        t->Grid()->SetFrameInterval(1000000);
    uint32_t seed = 1;
    constexpr int kBurst = 1000;
    double cpu = 0;
    uint64_t updates = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            page.PostQuote(Next(seed));
        const double c0 = ThreadCpuSeconds();
        QCoreApplication::sendPostedEvents();
        cpu += ThreadCpuSeconds() - c0;
        updates += kBurst;
    }
    state.counters["ns_per_update"] = cpu * 1e9 / double(updates);
    state.counters["update_vs_memcpy"] = (cpu / double(updates)) / (4096.0 / MemcpyBytesPerSecond());
}
BENCHMARK(BM_QuoteUpdatePath)->Unit(benchmark::kMicrosecond);

// 50 000 updates a second for 10 seconds with the tables painting at most once a frame. The
// updates are posted from a 1 ms timer, as the push client's socket events would bring them; the
// event loop sleeps when nothing is due, so the thread's CPU time is the work done.
void BM_StreamTenSeconds(benchmark::State& state)
{
    Page page(1920 / 2, 1080 / 2, kTables);
    for (auto _ : state) {
        uint32_t seed = 7;
        const uint64_t frames0 = page.Frames();
        const uint64_t handled0 = page.handled;
        QElapsedTimer clock;
        clock.start();
        int64_t posted = 0;
        QTimer feed;
        QObject::connect(&feed, &QTimer::timeout, [&] {
            const int64_t due = clock.nsecsElapsed() / 20000;  // one update each 20 µs
            for (; posted < due; ++posted)
                page.PostQuote(Next(seed));
        });
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        const double c0 = ThreadCpuSeconds();
        feed.start(1);
        loop.exec();
        feed.stop();
        QCoreApplication::sendPostedEvents();
        const double cpu = ThreadCpuSeconds() - c0;
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        const double updates = double(page.handled - handled0);
        state.counters["updates_per_s"] = updates / seconds;
        state.counters["frames_per_s_per_table"] = double(page.Frames() - frames0) / seconds / kTables;
        state.counters["gui_cpu_share"] = cpu / seconds;
        state.counters["ns_cpu_per_update_with_paint"] = cpu * 1e9 / updates;
    }
}
BENCHMARK(BM_StreamTenSeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

// A full repaint of a visible 1920x1080 table.
void BM_FullRepaint1920x1080(benchmark::State& state)
{
    Page page(1920, 1080, 1);
    TMsgDrawGrid* grid = page.tables[0]->Grid();
    for (auto _ : state) {
        grid->InvalidateGrid();
        grid->FlushPaint();
    }
    state.counters["repaint_ms"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frame_copy_ms"] = 1920.0 * 1080 * 4 / MemcpyBytesPerSecond() * 1e3;
}
BENCHMARK(BM_FullRepaint1920x1080)->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state)
{
    const size_t n = 64u << 20;
    std::vector<uint8_t> a(n, 1), b(n, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
