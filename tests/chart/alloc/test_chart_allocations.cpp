// Per frame and per quote the K-line chart allocates nothing: once its texts, pens and glyphs were
// made, a repaint of the back buffer with new values in every title makes no heap allocation. This
// program replaces the global operator new and delete to count what happens in between.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <QCoreApplication>

#include "chart/chart_market.h"
#include "chart/cursor_panel.h"
#include "chart/lines/line_store.h"
#include "chart/tech_form.h"
#include "core/packed_time.h"
#include "formula/index_scale.h"
#include "formula/vm_index_manager.h"
#include "market/data_agent.h"
#include "market/market_env.h"
#include "platform/messages.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "store-support/installed_stores.h"
#include "views/mvc_data.h"
#include "views/view_attr.h"

namespace {
std::atomic<bool> g_counting {false};
std::atomic<uint64_t> g_allocations {0};

void* Allocate(std::size_t size) noexcept
{
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr uint8_t kMarket = 6;

// 400 day bars of a saw-tooth walk, the last one on the trading day the quotes move.
class WalkBars final : public chart_test::ListedBars {
public:
    WalkBars()
    {
        uint32_t t = PackDateTime(2024, 1, 2);
        for (uint32_t i = 0; i < 400; ++i) {
            market::BAR32 b {};
            b.time = t;
            const uint32_t base = 300000 + (i % 37) * 900;
            b.open = base;
            b.close = base + (i % 3) * 400;
            b.high = base + 1500;
            b.low = base - 1500;
            b.volume = float(50000 + i * 13);
            bars.push_back(b);
            StepPackedDateTime(t);
        }
        marketKind = 2;
        reference = bars.back().close;
        tradingDay = PackedDate(bars.back().time);
    }
};

TEST(ChartAllocations, RepaintsWithNewValuesAllocateNothing)
{
    TestAppEnvironment::Get();
    TempFolder folder;
    store_support::InstalledStores stores;
    chart_test::InstallChartMarket(stores, folder.Path(), kMarket, "fut", 2, "IF2601", 300000);
    WalkBars source;
    CDataAgent::SetSource(&source);
    VIEW_ATTR_12 attr;
    InitViewAttr(kViewKLine, &attr);
    attr.SetKeyBytes(kMarket, 0, 0);
    attr.periodCode = 8;
    auto layout = std::make_shared<MVCDATA_12>();
    layout->chartWindows = 3;
    std::memset(layout->indicatorNames, 0, sizeof layout->indicatorNames);
    std::strcpy(layout->indicatorNames[0], "K");
    std::strcpy(layout->indicatorNames[1], "VOL");
    std::strcpy(layout->indicatorNames[2], "MACD");
    auto chart = std::make_unique<TTechForm>(nullptr, nullptr, &attr, layout, nullptr, nullptr);
    chart->resize(1200, 700);
    chart->show();
    QCoreApplication::processEvents();
    chart->WindowProc(kMsgPanePlaced, 0, 0);
    ASSERT_GT(chart->BarCount(), 300u);
    ASSERT_NE(chart->PaneIndicator(2), nullptr);

    // Quotes move the newest bar as the agents deliver them; each is followed by the one-second
    // deferred pass (MA, VOL and MACD recomputed), so that every pane title reads numbers it never
    // showed before. The repaint of the back buffer is counted (the pass's own request for a frame
    // is Qt's widget update, which allocates its dirty region).
    market::REALREC quote {};
    quote.last = source.bars.back().close;
    quote.volume = 1000;
    quote.amountOrInterest = 1000;
    const uint32_t today = PackedDate(source.bars.back().time);
    auto step = [&](uint32_t i, bool count) {
        quote.volume += 10 + i;
        quote.last += 13;
        CDataAgent::DispatchQuote(STKPTR(kMarket, 0), quote, today | (10u << 6) | (i % 60));
        QCoreApplication::sendPostedEvents();
        chart->Notify(8, STKPTR::None(), 3, nullptr);
        g_counting = count;
        chart->PaintChart();
        g_counting = false;
    };
    for (uint32_t i = 0; i < 4; ++i)
        step(i, false);  // the glyphs, pens and fixed labels are made here
    const QImage before = chart->BackBuffer().copy();
    const double close = chart->Bars()[chart->BarCount() - 1].close;
    g_allocations = 0;
    for (uint32_t i = 4; i < 24; ++i)
        step(i, true);
    EXPECT_EQ(g_allocations.load(), 0u);
    // The quotes arrived and the chart painted them.
    EXPECT_GT(chart->Bars()[chart->BarCount() - 1].close, close);
    EXPECT_NE(chart->BackBuffer(), before);

    // With 128 drawn lines over the main pane (segments, curves, figures, regressions and glyphs:
    // the kinds that write no text) a repaint allocates nothing either.
    const int kinds[] = {1, 2, 3, 4, 7, 8, 9, 11, 12, 13, 14, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27};
    const IndexPane main = chart->PaneArgs(0);
    const auto [low, high] = chart->PaneRange(0);
    std::vector<LKEEPER> records;
    for (int i = 0; i < 128; ++i) {
        LKEEPER r {};
        std::memcpy(r.paneName, "K", 1);
        r.period = 8;
        CopyField(r.marketCode, sizeof r.marketCode, "fut");
        CopyField(r.code, sizeof r.code, "IF2601");
        r.kind = int16_t(kinds[size_t(i) % std::size(kinds)]);
        const uint32_t bar = main.firstBar + uint32_t(i * 3) % (main.visibleBars - 30);
        r.time0 = chart->Bars()[bar].time;
        r.time1 = chart->Bars()[bar + 25].time;
        r.price0 = float(low + (high - low) * (0.1 + 0.8 * (i % 13) / 13.0));
        r.price1 = float(low + (high - low) * (0.1 + 0.8 * ((i + 5) % 13) / 13.0));
        r.colour = 0x00FFFF;
        r.fontHeight = 15;
        records.push_back(r);
    }
    const QImage unlined = chart->BackBuffer().copy();
    ASSERT_TRUE(TLineStore(TTechForm::LineStorePath()).Save(LineOwner {"fut", "IF2601", 8}, records));
    chart->LoadLines();
    ASSERT_EQ(chart->LineCount(), 128u);
    for (int i = 0; i < 3; ++i)
        chart->PaintChart();
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 10; ++i)
        chart->PaintChart();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0u);
    EXPECT_NE(chart->BackBuffer(), unlined);

    // A crosshair move to another bar (pane titles rewritten at that bar, the cursor boxes and the
    // cursor column lettered anew) allocates nothing of its own. Qt's requests for the pixels it
    // leaves and takes are left out (updates off), then counted apart with the presentation.
    const int y0 = (main.rect[1] + main.rect[3]) / 2;
    const auto xOf = [&](uint32_t bar) { return BarColumnsOf(main, bar).centre; };
    chart->ToggleCrosshairAt(xOf(main.firstBar + 10), y0);
    // Every weekday, the box and column buffers, and the glyphs of the digits at the fractional
    // positions they take (Qt's glyph cache renders each once).
    for (uint32_t i = 0; i < 200; ++i)
        chart->MoveCrosshair(xOf(main.firstBar + 10 + i % 130), y0 + int(i % 97));
    QCoreApplication::processEvents();
    const QString panelBefore = chart->CursorPanel()->Value(0);
    const QString boxBefore = chart->Cursor().BoxAt(1).Text();
    chart->setUpdatesEnabled(false);
    g_allocations = 0;
    g_counting = true;
    for (uint32_t i = 0; i < 100; ++i)
        chart->MoveCrosshair(xOf(main.firstBar + 40 + i), y0 + int(i % 60));
    g_counting = false;
    chart->setUpdatesEnabled(true);
    EXPECT_EQ(g_allocations.load(), 0u);
    EXPECT_NE(chart->CursorPanel()->Value(0), panelBefore);
    EXPECT_NE(chart->Cursor().BoxAt(1).Text(), boxBefore);
    EXPECT_EQ(chart->CursorBar(), int32_t(main.firstBar + 139));
    g_allocations = 0;
    g_counting = true;
    for (uint32_t i = 0; i < 20; ++i) {
        chart->MoveCrosshair(xOf(main.firstBar + 150 + i), y0);
        QCoreApplication::processEvents();
    }
    g_counting = false;
    std::printf("allocations of Qt's update requests and presentation per crosshair move: %.1f\n",
                double(g_allocations.load()) / 20);

    chart.reset();
    CDataAgent::Clear();
    CDataAgent::SetSource(nullptr);
    stores.Clear();
}

}  // namespace
