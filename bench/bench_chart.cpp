// The K-line chart at 1920x1080: a full repaint of 1 000 visible day bars as candlesticks with
// MA5/10/20/60, VOL and MACD panes, axes and titles (histories of 1 000 and 10 000 bars), beside
// the reference: a bare QPainter drawing of the same primitives (one line and one rectangle a bar,
// the polylines, the sticks, the texts) into an image of the same size. Then a quote on the
// chart's instrument (agent fold, incremental indicators, repaint), one bar of scrolling and one
// zoom level. "allocs" counts the heap allocations of one iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QImage>
#include <QPainter>

#include "chart/lines/line_store.h"
#include "chart/tech_form.h"
#include "core/packed_time.h"
#include "formula/vm_index.h"
#include "formula/vm_index_manager.h"
#include "market/cache_records.h"
#include "market/data_agent.h"
#include "market/market_env.h"
#include "platform/messages.h"
#include "store-support/installed_stores.h"
#include "views/mvc_data.h"
#include "views/view_attr.h"
#include "views/view_colors.h"

#include "offscreen_app.h"

namespace {

std::atomic<uint64_t> g_allocations {0};

}  // namespace

void* operator new(size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr uint8_t kMarket = 3;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kZoom = 11;
constexpr int kWalkBars = 10000;  // 1.6 pixels a bar: 1 000 bars of a 1 000-bar history fill the area

// Day bars of a random walk, one a day, the last on `today`.
class WalkSource final : public IAgentSource {
public:
    // The last `count` bars of one 10 000-bar walk: every history ends with the same bars on screen.
    explicit WalkSource(int count) : m_count(count)
    {
        uint32_t t = PackDateTime(1990, 1, 1);
        uint32_t seed = 12345;
        double price = 3000;
        for (int i = 0; i < kWalkBars; ++i) {
            market::BAR32 b {};
            b.time = t;
            seed = seed * 1103515245u + 12345u;
            const double move = (double((seed >> 8) % 2001) - 1000) / 1000 * 40;
            const double open = price;
            price = std::max(100.0, price + move);
            b.open = uint32_t(open * 100);
            b.close = uint32_t(price * 100);
            b.high = std::max(b.open, b.close) + (seed >> 4) % 1500;
            b.low = std::min(b.open, b.close) - (seed >> 6) % 1500;
            b.volume = float(100000 + (seed >> 3) % 50000);
            b.amountOrInterest = float(b.volume * 3);
            m_bars.push_back(b);
            StepPackedDateTime(t);
        }
        m_bars.erase(m_bars.begin(), m_bars.end() - count);
        m_today = PackedDate(m_bars.back().time);
    }
    bool ReadRecords(int, STKPTR, std::vector<uint8_t>& out, int& count, bool, uint32_t) override
    {
        out.clear();
        count = 0;
        return true;
    }
    bool ReadBars(STKPTR, int periodCode, int, std::vector<market::BAR32>& out, int, bool, uint32_t,
                  int& lastComplete) override
    {
        out.clear();
        if (periodCode != 8)
            return false;
        out = m_bars;
        lastComplete = m_count - 1;
        return true;
    }
    uint32_t ReferencePrice(STKPTR) const override { return m_bars.back().close; }
    int MarketKind(int) const override { return 2; }
    uint32_t TradingDay(STKPTR) const override { return m_today; }
    bool ClassDayOver(STKPTR) const override { return false; }
    uint32_t Today() const { return m_today; }
    const market::BAR32& Last() const { return m_bars.back(); }

private:
    int m_count;
    std::vector<market::BAR32> m_bars;
    uint32_t m_today = 0;
};

// One chart of the default layout (K with MA, VOL, MACD) over a history of `bars` day bars.
struct ChartPage {
    std::filesystem::path root;
    store_support::InstalledStores stores;
    WalkSource source;
    std::unique_ptr<TTechForm> chart;
    market::REALREC quote {};
    uint32_t quoteMinute = 9 * 60 + 30;

    explicit ChartPage(int bars) : source(bars)
    {
        root = std::filesystem::temp_directory_path() /
               ("vemo_bench_chart_" + std::to_string(QCoreApplication::applicationPid()) + "_" + std::to_string(bars));
        std::filesystem::create_directories(root);
        market::SetUserFolder(root.string() + "/");
        TMarketInfo info;
        info.folder = "fut";
        info.extension = "fut";
        info.kind = 2;
        info.capacity = 16;
        info.classCount = 1;
        stores.Install(kMarket, info, root.string() + "/", 1, [](int, market::NAMETBL& n, market::REALREC& r) {
            std::snprintf(n.code, sizeof n.code, "IF2601");
            std::snprintf(n.name, sizeof n.name, "IF2601");
            n.divisor = 100;
            r.reference = 300000;
        });
        CVmIndexManager* library = VmIndexManager();
        library->SetFiles((QCoreApplication::applicationDirPath() + "/../CFG/VmIndexS.dat").toStdString(),
                          root.string() + "/VmIndexU.dat");
        library->Load();
        CDataAgent::SetSource(&source);
        VIEW_ATTR_12 attr;
        InitViewAttr(kViewKLine, &attr);
        attr.SetKeyBytes(kMarket, 0, 0);
        attr.indicatorCount = 3;
        std::memset(attr.indicatorNames, 0, sizeof attr.indicatorNames);
        std::strcpy(attr.indicatorNames[0], "K");
        std::strcpy(attr.indicatorNames[1], "VOL");
        std::strcpy(attr.indicatorNames[2], "MACD");
        attr.periodCode = 8;
        auto layout = std::make_shared<MVCDATA_12>();
        chart = std::make_unique<TTechForm>(nullptr, nullptr, &attr, layout, nullptr, nullptr);
        chart->resize(kWidth, kHeight);
        chart->show();
        QCoreApplication::processEvents();
        chart->WindowProc(kMsgPanePlaced, 0, 0);
        chart->SetZoomLevel(kZoom);
        const market::BAR32& last = source.Last();
        quote.last = last.close;
        quote.volume = 1000;
        quote.amountOrInterest = 1000;
        // The first quote only sets the running totals.
        CDataAgent::DispatchQuote(STKPTR(kMarket, 0), quote, source.Today() | (quoteMinute << 0));
    }
    ~ChartPage()
    {
        chart.reset();
        CDataAgent::Clear();
        CDataAgent::SetSource(nullptr);
        stores.Clear();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // One quote of the chart's instrument: a trade at a new price and volume, then the frame it
    // asks for (the chart's paint event: the back buffer repainted and copied to the window).
    void Quote(uint32_t i)
    {
        Trade(i);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void Trade(uint32_t i)
    {
        quote.volume += 10;
        quote.last = source.Last().close + (i % 7) * 100;
        const uint32_t minute = 9 * 60 + 30 + (i / 50) % 300;
        CDataAgent::DispatchQuote(STKPTR(kMarket, 0), quote,
                                  source.Today() | (minute / 60) << 6 | (minute % 60));
    }
};

void Report(benchmark::State& state, uint64_t allocations)
{
    state.counters["allocs"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

// The back buffer painted (second argument 0), or painted and presented in the window's paint
// event as a quote's frame is (1).
void BM_ChartFullRepaint(benchmark::State& state)
{
    ChartPage page(int(state.range(0)));
    state.counters["visible"] = double(page.chart->VisibleBarCount());
    const bool present = state.range(1) != 0;
    page.chart->PaintChart();
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        page.chart->PaintChart();
        if (present) {
            page.chart->update();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_ChartFullRepaint)->Args({1000, 0})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

// The same primitives with a bare QPainter: per bar a wick line and a body rectangle, the four MA
// polylines, VOL columns with two polylines, MACD sticks with two polylines, the grid rows, the
// axis, time and title texts.
void BM_ReferenceRepaint(benchmark::State& state)
{
    constexpr int kBars = 1000;
    WalkSource source(kBars);
    std::vector<market::BAR32> bars;
    std::vector<QPoint> ma[4];
    std::vector<QPoint> lines[4];
    int lo = 1 << 30;
    int hi = 0;
    std::vector<int> bars0;
    {
        std::vector<market::BAR32> out;
        int last = 0;
        source.ReadBars(STKPTR(), 8, 1, out, 0, false, 0, last);
        bars = out;
    }
    for (const market::BAR32& b : bars) {
        lo = std::min(lo, int(b.low));
        hi = std::max(hi, int(b.high));
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const QColor up = views::ToQColor(views::ThemeColor(3));
    const QColor down = views::ToQColor(views::ThemeColor(2));
    const QColor grid = views::ToQColor(views::ThemeColor(12));
    const QColor text = views::ToQColor(views::ThemeColor(13));
    const QColor maColour[4] = {Qt::white, Qt::yellow, Qt::magenta, Qt::green};
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    const int left = 61;
    const int mainTop = 18 + 17;
    const int mainBottom = 18 + int((kHeight - 34) * 0.6) - 3;
    const int volTop = mainBottom + 3 + 17;
    const int volBottom = 18 + int((kHeight - 34) * 0.76) - 3;
    const int macdTop = volBottom + 3 + 17;
    const int macdBottom = kHeight - 16 - 3;
    const double pitch = 1.6;
    for (auto& v : ma)
        v.resize(kBars);
    for (auto& v : lines)
        v.resize(kBars);
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(0, 0, kWidth, kHeight, Qt::black);
        const double scale = double(mainBottom - mainTop) / (hi - lo);
        auto row = [&](uint32_t v) { return mainBottom - int((int(v) - lo) * scale); };
        double sums[4] = {};
        const int periods[4] = {5, 10, 20, 60};
        for (int i = 0; i < kBars; ++i) {
            const market::BAR32& b = bars[size_t(i)];
            const int x0 = left + int(pitch * i + 0.1);
            const int xc = left + int(pitch * i + 0.1 + 0.75);
            const bool rising = b.close >= b.open;
            const QColor& c = rising ? up : down;
            p.fillRect(xc, row(b.high), 1, row(b.low) - row(b.high) + 1, c);
            p.fillRect(x0, row(std::max(b.open, b.close)), 1, std::abs(row(b.open) - row(b.close)) + 1, c);
            for (int k = 0; k < 4; ++k) {
                sums[k] += b.close;
                if (i >= periods[k])
                    sums[k] -= bars[size_t(i - periods[k])].close;
                ma[k][size_t(i)] = QPoint(xc, row(uint32_t(sums[k] / std::min(i + 1, periods[k]))));
            }
            const int vy = volBottom - int(b.volume / 150000.0 * (volBottom - volTop));
            p.fillRect(x0, vy, 1, volBottom - vy, c);
            lines[0][size_t(i)] = QPoint(xc, vy + 5);
            lines[1][size_t(i)] = QPoint(xc, vy + 9);
            const int mid = (macdTop + macdBottom) / 2;
            const int my = mid - int((int(b.close) - int(b.open)) / 4000.0 * (macdBottom - macdTop) / 2);
            p.fillRect(xc, std::min(mid, my), 1, std::abs(my - mid) + 1, my < mid ? up : down);
            lines[2][size_t(i)] = QPoint(xc, my - 3);
            lines[3][size_t(i)] = QPoint(xc, my + 3);
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        for (int k = 0; k < 4; ++k) {
            p.setPen(maColour[k]);
            p.drawPolyline(ma[k].data(), kBars);
        }
        for (int k = 0; k < 4; ++k) {
            p.setPen(maColour[k % 2]);
            p.drawPolyline(lines[k].data(), kBars);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        auto* pixels = reinterpret_cast<QRgb*>(image.bits());
        const int stride = int(image.bytesPerLine() / 4);
        p.setFont(font);
        p.setPen(text);
        char label[32];
        for (int k = 0; k < 16; ++k) {
            const int y = mainTop + k * (mainBottom - mainTop) / 16;
            for (int x = left + 1; x < kWidth; x += 2)
                pixels[y * stride + x] = grid.rgb();
            std::snprintf(label, sizeof label, "%.2f", (lo + (hi - lo) * k / 16.0) / 100);
            p.drawText(4, y + 5, QString::fromLatin1(label));
        }
        for (int k = 0; k < 24; ++k) {
            std::snprintf(label, sizeof label, "%02d", k % 12 + 1);
            p.drawText(left + k * 75, kHeight - 3, QString::fromLatin1(label));
        }
        p.drawText(2, 14, QStringLiteral("IF2601(IF2601)<日线>"));
        for (int k = 0; k < 10; ++k)
            p.drawText(left + 4 + k * 120, mainTop - 4, QStringLiteral("MA1:3456.78"));
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_ReferenceRepaint)->Unit(benchmark::kMicrosecond);

// A quote on the chart's instrument: the trades agent appends it, the day-bar agent folds it into
// the last bar and tells the chart, which copies the tail, recomputes K incrementally and repaints.
// With the chart shrunk to one pixel (second argument 0) it is what the GUI thread spends outside
// painting.
void BM_ChartQuote(benchmark::State& state)
{
    ChartPage page(int(state.range(0)));
    if (state.range(1) == 0) {
        page.chart->resize(1, 1);
        QCoreApplication::processEvents();
    }
    uint32_t i = 0;
    page.Quote(i++);
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        page.Quote(i++);
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_ChartQuote)->Args({10000, 1})->Args({10000, 0})->Unit(benchmark::kMicrosecond);

// The deferred pass of the main window's one-second timer: MA, VOL and MACD incrementally, then a repaint.
void BM_ChartDeferredPass(benchmark::State& state)
{
    ChartPage page(int(state.range(0)));
    uint32_t i = 0;
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        state.PauseTiming();
        page.Trade(i++);
        state.ResumeTiming();
        page.chart->Notify(8, STKPTR::None(), 3, nullptr);
    }
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_ChartDeferredPass)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ChartScrollOneBar(benchmark::State& state)
{
    ChartPage page(int(state.range(0)));
    page.chart->StepKey(37);
    int n = 0;
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        page.chart->StepKey((n++ & 1) ? 37 : 39);
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_ChartScrollOneBar)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ChartZoomOneLevel(benchmark::State& state)
{
    ChartPage page(int(state.range(0)));
    int n = 0;
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        page.chart->SetZoomLevel((n++ & 1) ? kZoom : kZoom + 1);
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_ChartZoomOneLevel)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The crosshair moved by the mouse to the next bar and presented: the pane titles rewritten for
// the new cursor bar, the boxes laid out, and the window's paint event copying the pixels the
// crosshair left and took from the back buffer with the crosshair over them. Beside
// BM_ChartFullRepaint/10000/1, the repaint presented the same way.
void BM_ChartCrosshairMove(benchmark::State& state)
{
    ChartPage page(10000);
    TTechForm& c = *page.chart;
    const IndexPane main = c.PaneArgs(0);
    const int y0 = (main.rect[1] + main.rect[3]) / 2;
    c.ToggleCrosshairAt(BarColumnsOf(main, main.firstBar + 100).centre, y0);
    QCoreApplication::processEvents();
    uint32_t n = 0;
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        const uint32_t bar = main.firstBar + 100 + (n % 400) * 2;
        c.MoveCrosshair(BarColumnsOf(main, bar).centre, y0 + int(n % 50));
        ++n;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_ChartCrosshairMove)->Unit(benchmark::kMicrosecond);

constexpr int kStraightKinds[] = {1, 2, 3, 24, 25, 26, 27};
constexpr int kEveryKind[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27, 29};

// Drawn lines of the given kinds spread over the main pane of the 10 000-bar chart (the straight
// kinds unless told).
template <size_t N = std::size(kStraightKinds)>
void AddLines(ChartPage& page, int count, const int (&kinds)[N] = kStraightKinds)
{
    TTechForm& c = *page.chart;
    const IndexPane main = c.PaneArgs(0);
    const LineOwner owner {"fut", "IF2601", 8};
    std::vector<LKEEPER> records;
    const auto [low, high] = c.PaneRange(0);
    for (int i = 0; i < count; ++i) {
        LKEEPER r {};
        std::memcpy(r.paneName, "K", 1);
        r.period = 8;
        CopyField(r.marketCode, sizeof r.marketCode, "fut");
        CopyField(r.code, sizeof r.code, "IF2601");
        r.kind = int16_t(kinds[size_t(i) % N]);
        if (r.kind == 15)
            CopyField(r.text, sizeof r.text, "\xd6\xa7\xb3\xc5");  // a caption in GBK
        r.time0 = c.Bars()[main.firstBar + uint32_t(i * 7 % 900)].time;
        r.time1 = c.Bars()[main.firstBar + uint32_t(i * 7 % 900) + 50].time;
        r.price0 = float(low + (high - low) * (0.1 + 0.8 * (i % 13) / 13.0));
        r.price1 = float(low + (high - low) * (0.1 + 0.8 * ((i + 5) % 13) / 13.0));
        r.colour = 0x00FFFF;
        r.fontHeight = 15;
        CopyField(r.fontName, sizeof r.fontName, "Tahoma");
        records.push_back(r);
    }
    TLineStore(TTechForm::LineStorePath()).Save(owner, records);
    c.LoadLines();
    c.PaintChart();
}

// A click's hit test among 128 lines that misses them all (every line is tested).
void BM_LineHitTest128(benchmark::State& state)
{
    ChartPage page(10000);
    AddLines(page, 128);
    TTechForm& c = *page.chart;
    const IndexPane main = c.PaneArgs(0);
    int n = 0;
    int hits = 0;
    for (auto _ : state) {
        const int x = main.rect[0] + 5 + (n++ % 7);
        const int y = main.rect[3] - 2;
        for (size_t i = 0; i < c.LineCount(); ++i)
            if (c.LineAt(i)->HitTest(x, y) != -1) {
                ++hits;
                break;
            }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["lines"] = double(c.LineCount());
}
BENCHMARK(BM_LineHitTest128)->Unit(benchmark::kMicrosecond);

// The full repaint of the 10 000-bar chart with 0 or 128 drawn lines.
void BM_ChartRepaintWithLines(benchmark::State& state)
{
    ChartPage page(10000);
    AddLines(page, int(state.range(0)));
    state.counters["lines"] = double(page.chart->LineCount());
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        page.chart->PaintChart();
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_ChartRepaintWithLines)->Arg(0)->Arg(128)->Unit(benchmark::kMicrosecond);

// The same with 128 lines of every kind in turn (levels, curves, regressions, captions, glyphs).
void BM_ChartRepaintWithEveryKind(benchmark::State& state)
{
    ChartPage page(10000);
    AddLines(page, 128, kEveryKind);
    state.counters["lines"] = double(page.chart->LineCount());
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        page.chart->PaintChart();
    Report(state, g_allocations.load() - before);
}
BENCHMARK(BM_ChartRepaintWithEveryKind)->Unit(benchmark::kMicrosecond);

// A drawn segment moved whole by the mouse and presented: the line is a layer over the back
// buffer, so a move repaints the pixels it leaves and takes. Beside BM_ChartFullRepaint/10000/1.
void BM_LineDragMove(benchmark::State& state)
{
    ChartPage page(10000);
    TTechForm& c = *page.chart;
    const IndexPane main = c.PaneArgs(0);
    const int y0 = main.rect[1] + 100;
    auto mouse = [&](QEvent::Type type, int x, int y) {
        const QPointF at(x, y);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, c.mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(&c, &e);
    };
    const int x0 = BarColumnsOf(main, main.firstBar + 300).centre;
    const int x1 = BarColumnsOf(main, main.firstBar + 400).centre;
    c.SetDrawTool(2);
    mouse(QEvent::MouseButtonPress, x0, y0);
    mouse(QEvent::MouseButtonPress, x1, y0 + 150);
    // The press on its middle starts moving it.
    mouse(QEvent::MouseButtonPress, (x0 + x1) / 2, y0 + 75);
    QCoreApplication::processEvents();
    uint32_t n = 0;
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        const int d = int(n++ % 100);
        mouse(QEvent::MouseMove, (x0 + x1) / 2 + d, y0 + 75 + d / 2);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    Report(state, g_allocations.load() - before);
    state.counters["moving"] = c.LineMode() == 2 ? 1 : 0;
}
BENCHMARK(BM_LineDragMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
