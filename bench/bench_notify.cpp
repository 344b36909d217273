// One quote update (2026, wParam 65541, its 48-byte record in the event) through the main window's
// window procedure to NotifyAllViews with 8 placed panes, against the reference: one empty virtual call
// per pane. The panes do what a view does per quote: compare the instrument and mark themselves dirty.
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "shell/frame_router.h"
#include "shell/notify_panes.h"
#include "views/multi_view_child.h"

#include "offscreen_app.h"

namespace {

constexpr int kPanes = 8;

class BenchPane final : public TMultiViewChild {
public:
    explicit BenchPane(int index) : TMultiViewChild(nullptr, nullptr, nullptr, nullptr)
    {
        m_attr.kind = kViewReport;
        m_attr.SetKeyBytes(1, 0, uint16_t(100 + index));
        WindowProc(kMsgPanePlaced, 0, 0);
    }
    int Notify(int code, STKPTR stock, int, const void* data) override
    {
        if (code == 0 && stock == m_attr.Key()) {
            m_changeBits = data ? *static_cast<const uint32_t*>(data) : 0;
            update();  // Qt merges the repaint into the next frame
            return 1;
        }
        return 0;
    }

private:
    uint32_t m_changeBits = 0;
};

// The window procedure's other steps do nothing here: the figure is the routing and the panes.
class PaneRoutes final : public TNullFrameRoutes {
public:
    std::vector<TMultiViewChild*> panes;

    void NotifyAllViews(int code, STKPTR stock, int param, const void* data) override
    {
        frame::NotifyPanes(panes, code, stock, param, data);
    }
};

struct Page {
    std::vector<std::unique_ptr<BenchPane>> owned;
    PaneRoutes routes;
    Page()
    {
        for (int i = 0; i < kPanes; ++i) {
            owned.push_back(std::make_unique<BenchPane>(i));
            routes.panes.push_back(owned.back().get());
        }
    }
};

std::vector<uint8_t> UpdateRecord(uint16_t index)
{
    frame::QuoteUpdate u {};
    u.stock.market = 1;
    u.stock.index = index;
    u.words[8] = 0x81;
    std::vector<uint8_t> bytes(sizeof u);
    std::memcpy(bytes.data(), &u, sizeof u);
    return bytes;
}

void BM_QuoteUpdateThroughNotifyAllViews(benchmark::State& state)
{
    Page page;
    TFrameRouter router(page.routes);
    const std::vector<uint8_t> shown = UpdateRecord(103);     // one pane shows it
    for (auto _ : state) {
        benchmark::DoNotOptimize(router.Dispatch(2026, 65541, 0, &shown));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_QuoteUpdateThroughNotifyAllViews);

void BM_QuoteUpdateNoPaneShowsIt(benchmark::State& state)
{
    Page page;
    TFrameRouter router(page.routes);
    const std::vector<uint8_t> other = UpdateRecord(9000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(router.Dispatch(2026, 65541, 0, &other));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_QuoteUpdateNoPaneShowsIt);

// The reference: one empty virtual call per pane.
struct Callee {
    virtual ~Callee() = default;
    virtual void Call();
};
__attribute__((noinline)) void Callee::Call() { benchmark::ClobberMemory(); }

void BM_ReferenceEmptyVirtualCallPerPane(benchmark::State& state)
{
    std::vector<std::unique_ptr<Callee>> owned;
    std::vector<Callee*> callees;
    for (int i = 0; i < kPanes; ++i) {
        owned.push_back(std::make_unique<Callee>());
        callees.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (Callee* c : callees) {
            benchmark::DoNotOptimize(c);
            c->Call();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ReferenceEmptyVirtualCallPerPane);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
