// The intraday chart's paint passes against a bare QPainter drawing of the same primitives, in one
// run: a 1920 x 1080 minute chart of five days side by side (241 and 555 minutes a day), a quote on
// the shown instrument (one minute updated, laid out and painted), and the tick chart of 20 000 trades.
// "allocs" counts the heap allocations of one iteration.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>

#include "market/data_agent.h"
#include "offscreen_app.h"
#include "quote_check_bench.h"
#include "trend/rend_form.h"
#include "views/view_attr.h"

namespace {

constexpr int kTicks = 20000;

// Allocations per iteration since `before`.
void ReportAllocations(benchmark::State& state, long before)
{
    state.counters["allocs"] = benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
}

TrendSessions SessionsOf(int minutes)
{
    TrendSessions s;
    if (minutes == 241) {
        s.count = 2;
        s.start[0] = 570;
        s.end[0] = 690;
        s.start[1] = 780;
        s.end[1] = 900;
    } else {  // 555: a night session and a day session
        s.count = 2;
        s.start[0] = 0;
        s.end[0] = 180;
        s.start[1] = 540;
        s.end[1] = 914;
    }
    return s;
}

// 20 000 ticks of a day for the tick agent and, with tradeMinutes, a day of trades for the minute
// agent; no other data.
class DaySource final : public IAgentSource {
public:
    explicit DaySource(int tradeMinutes = 0) : m_tradeMinutes(tradeMinutes) {}
    bool ReadRecords(int type, STKPTR, std::vector<uint8_t>& out, int& count, bool, uint32_t) override
    {
        out.clear();
        count = 0;
        if (type == CDataAgent::kTrades && m_tradeMinutes > 0) {
            Trades(out, count);
            return true;
        }
        if (type != CDataAgent::kTicks)
            return true;
        out.resize(size_t(kTicks) * 20);
        for (int i = 0; i < kTicks; ++i) {
            const uint32_t t = (2026u << 20) | (12u << 16) | (31u << 11) | uint32_t((9 + i / 4000) << 6) | uint32_t(i / 70 % 60);
            const uint32_t p = 100000 + uint32_t(300 * std::sin(i / 500.0) + 50 * std::sin(i / 13.0));
            const float v = float(1 + i % 17);
            std::memcpy(&out[size_t(i) * 20], &t, 4);
            std::memcpy(&out[size_t(i) * 20 + 4], &p, 4);
            std::memcpy(&out[size_t(i) * 20 + 8], &v, 4);
        }
        count = kTicks;
        return true;
    }
    bool ReadBars(STKPTR, int, int, std::vector<BAR32>& out, int, bool, uint32_t, int& lastComplete) override
    {
        out.clear();
        lastComplete = 1;
        return true;
    }
    uint32_t ReferencePrice(STKPTR) const override { return 100000; }
    int MarketKind(int) const override { return 2; }
    uint32_t TradingDay(STKPTR) const override { return 0; }
    bool ClassDayOver(STKPTR) const override { return false; }

private:
    // A day of trades (28-byte records, one a minute from 09:30) for the minute agent.
    void Trades(std::vector<uint8_t>& out, int& count) const
    {
        out.resize(size_t(m_tradeMinutes) * 28);
        for (int m = 0; m < m_tradeMinutes; ++m) {
            const int clock = 9 * 60 + 30 + m;
            const uint32_t t = (2026u << 20) | (12u << 16) | (31u << 11) | uint32_t(clock / 60 << 6) | uint32_t(clock % 60);
            const uint32_t p = uint32_t(100000 + 400 * std::sin(m / 90.0));
            const float v = float(10 + m % 40);
            std::memcpy(&out[size_t(m) * 28], &t, 4);
            std::memcpy(&out[size_t(m) * 28 + 8], &p, 4);
            std::memcpy(&out[size_t(m) * 28 + 12], &v, 4);
        }
        count = m_tradeMinutes;
    }

    int m_tradeMinutes;
};

std::unique_ptr<TRendForm> MakeForm(bool tick)
{
    VIEW_ATTR_12 attr;
    InitViewAttr(kViewTrend, &attr);
    attr.SetKeyBytes(tick ? 0 : 255, 0, 1);
    auto form = std::make_unique<TRendForm>(nullptr, nullptr, &attr, nullptr, nullptr, nullptr);
    form->resize(1920, 1080);
    form->AfterCreate();
    return form;
}

// Five past days of minutes, laid out on the form's chart.
void FillDays(TRendForm& form, int minutes)
{
    CMultiTrend& t = form.Trend();
    t.Clear();
    const TrendSessions s = SessionsOf(minutes);
    for (int d = 0; d < 5; ++d) {
        TTrendDay* day = d == 0 ? t.Today() : t.AddPastDay();
        day->history = true;
        day->date = (2026u << 20) | (12u << 16) | (uint32_t(21 + d) << 11);
        day->SetInstrument(100, 2, s, true);
        trend::TrendMinute* m = day->MutableMinutes();
        for (int j = 0; j < minutes; ++j) {
            m[j] = {};
            m[j].price = uint32_t(100000 + 400 * std::sin((d * minutes + j) / 90.0) + 60 * std::sin(j / 7.0));
            m[j].volume = float(50 + (j * 37) % 400);
            m[j].interest = float(20000 + 300 * std::sin(j / 50.0));
        }
        day->SetMinuteCount(minutes);
    }
}

void Lay(TRendForm& form)
{
    CMultiTrend& t = form.Trend();
    t.SetClientRect({0, 0, 1920, 1080});
    TrendRangeFacts facts;
    facts.previousClose = 100000;
    t.Layout(facts, 64, 64, 18, 34, 16);
}

// The same primitives as the chart's pass, drawn straight onto an image.
void BarePaint(QImage& image, const CMultiTrend& t)
{
    QPainter p(&image);
    p.fillRect(0, 0, 1920, 1080, Qt::black);
    const QPen grid(QColor(128, 0, 0), 0);
    const QPen price(Qt::white, 0), average(Qt::yellow, 0), volume(QColor(192, 192, 0), 0), interest(Qt::magenta, 0);
    char text[32];
    for (int d = 0; d < t.DayCount(); ++d) {
        const TTrendDay& day = *t.Day(d);
        p.setPen(grid);
        for (int i = 0; i < day.PriceLineCount(); ++i) {
            const auto& r = day.PriceLines()[i];
            p.drawLine(r.x0, r.y, r.x1, r.y);
            if (d == 0 || d == t.DayCount() - 1) {
                std::snprintf(text, sizeof text, "%.2f", r.value / 100);
                p.drawText(d == 0 ? 2 : r.x1 + 3, r.y + 4, QString::fromLatin1(text));
            }
        }
        for (int i = 0; i < day.VolumeLineCount(); ++i) {
            const auto& r = day.VolumeLines()[i];
            p.drawLine(r.x0, r.y, r.x1, r.y);
        }
        for (int i = 0; i < day.TimeLineCount(); ++i)
            if (day.TimeLines()[i].shown)
                p.drawLine(day.TimeLines()[i].x, day.TimeLines()[i].top, day.TimeLines()[i].x, day.TimeLines()[i].bottom);
        p.setPen(average);
        p.drawPolyline(day.AveragePoints(), day.AverageCount());
        p.setPen(price);
        p.drawPolyline(day.PricePoints(), day.PointCount());
        p.setPen(volume);
        const int32_t base = day.VolumeRect().bottom - day.BottomMargin() - 2;
        for (int j = 0; j < day.PointCount(); ++j)
            p.drawLine(day.VolumeBars()[j].x(), base, day.VolumeBars()[j].x(), day.VolumeBars()[j].y());
        p.setPen(interest);
        p.drawPolyline(day.InterestPoints(), day.InterestCount());
        p.drawText(day.ClientRect().left + 20, 1070, QString::fromLatin1(day.DateLabel()));
    }
}

void BM_MinuteChartRepaint(benchmark::State& state)
{
    auto form = MakeForm(false);
    FillDays(*form, int(state.range(0)));
    Lay(*form);
    form->PaintTrend();
    const long before = g_allocations.load();
    for (auto _ : state) {
        for (int d = 0; d < form->Trend().DayCount(); ++d)
            form->Trend().Day(d)->MarkChanged();  // every day laid out again
        Lay(*form);
        form->PaintTrend();
        benchmark::DoNotOptimize(form->BackBuffer().constBits());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_MinuteChartRepaint)->Arg(241)->Arg(555)->Unit(benchmark::kMicrosecond);

void BM_MinuteChartBareQPainter(benchmark::State& state)
{
    auto form = MakeForm(false);
    FillDays(*form, int(state.range(0)));
    Lay(*form);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        BarePaint(image, form->Trend());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_MinuteChartBareQPainter)->Arg(241)->Arg(555)->Unit(benchmark::kMicrosecond);

// A quote: the newest minute's price and volume change within the day's range, then layout and
// repaint.
void BM_MinuteChartQuote(benchmark::State& state)
{
    auto form = MakeForm(false);
    const int minutes = int(state.range(0));
    FillDays(*form, minutes);
    TTrendDay& today = *form->Trend().Newest();
    Lay(*form);
    form->PaintTrend();
    uint32_t k = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        trend::TrendMinute& m = today.MinutesForWriting()[minutes - 1];
        m.price = 100000 + (++k % 50);
        m.volume = float(50 + k % 40);  // within the day's range: a new extreme lays every day out again
        today.RecordsChangedFrom(minutes - 1);
        Lay(*form);
        form->PaintTrend();
        benchmark::DoNotOptimize(form->BackBuffer().constBits());
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_MinuteChartQuote)->Arg(241)->Arg(555)->Unit(benchmark::kMicrosecond);

// The GUI thread's work of a quote outside painting: the minute updated and the days laid out.
// BM_MinuteChartNewExtreme: a quote that widens the shared range, so that every day is laid out.
// Quotes that change the newest minute by `change`, each followed by the days' layout.
template <typename Change>
void RunLayouts(benchmark::State& state, Change change)
{
    auto form = MakeForm(false);
    const int minutes = int(state.range(0));
    FillDays(*form, minutes);
    TTrendDay& today = *form->Trend().Newest();
    Lay(*form);
    uint32_t k = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        change(today.MinutesForWriting()[minutes - 1], ++k);
        today.RecordsChangedFrom(minutes - 1);
        Lay(*form);
        benchmark::DoNotOptimize(today.PricePoints());
    }
    ReportAllocations(state, before);
}

void BM_MinuteChartQuoteLayoutOnly(benchmark::State& state)
{
    RunLayouts(state, [](trend::TrendMinute& m, uint32_t k) {
        m.price = 100000 + k % 50;
        m.volume = float(50 + k % 40);  // within the day's range: a new extreme lays every day out again
    });
}
BENCHMARK(BM_MinuteChartQuoteLayoutOnly)->Arg(241)->Arg(555)->Unit(benchmark::kMicrosecond);

void BM_MinuteChartNewExtreme(benchmark::State& state)
{
    RunLayouts(state, [](trend::TrendMinute& m, uint32_t k) {
        m.volume = float(1000 + 100 * (k % 2));  // alternately a new and the old volume maximum
    });
}
// A quote of the shown instrument as the program takes it (0): the agents append its trade and
// notify the view, which folds the trade into today's minute, places the changed points and paints;
// against a full repaint of the same chart (1: the day laid out anew and painted).
void BM_MinuteChartQuoteThroughAgents(benchmark::State& state)
{
    ScratchMarket market("bench_trend", 1);
    DaySource source(300);  // 09:30 to 14:30 of the 09:30-15:00 day the scratch market's class falls back to
    CDataAgent::SetSource(&source);
    VIEW_ATTR_12 attr;
    InitViewAttr(kViewTrend, &attr);
    attr.SetKeyBytes(0, 0, 0);
    auto form = std::make_unique<TRendForm>(nullptr, nullptr, &attr, nullptr, nullptr, nullptr);
    form->resize(1920, 1080);
    form->AfterCreate();
    REALREC q {};
    q.reference = 100000;
    q.last = 100000;
    q.open = q.high = q.low = 100000;
    q.volume = 1000;
    market.store->Real()[0] = q;
    const uint32_t time = (2026u << 20) | (12u << 16) | (31u << 11) | (14u << 6) | 31u;
    for (int i = 0; i < 3; ++i) {  // the agents read the day at their first quotes
        q.volume += 1;
        CDataAgent::DispatchQuote(STKPTR(0, 0), q, time);
    }
    const bool fullRepaint = state.range(0) != 0;
    uint32_t k = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        if (fullRepaint) {
            form->Trend().Day(0)->MarkChanged();
            form->Refresh(false);
        } else {
            q.last = 100000 + (++k % 50);
            q.volume += 1;
            CDataAgent::DispatchQuote(STKPTR(0, 0), q, time);
        }
        benchmark::DoNotOptimize(form->BackBuffer().constBits());
    }
    ReportAllocations(state, before);
    state.counters["minutes"] = form->Trend().Day(0) ? form->Trend().Day(0)->PointCount() : 0;
    form.reset();
    CDataAgent::Clear();
    CDataAgent::SetSource(nullptr);
}
BENCHMARK(BM_MinuteChartQuoteThroughAgents)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_MinuteChartNewExtreme)->Arg(241)->Arg(555)->Unit(benchmark::kMicrosecond);

void BM_TickChartRepaint(benchmark::State& state)
{
    DaySource source;
    CDataAgent::SetSource(&source);
    auto form = MakeForm(true);
    form->N16Click(form->Tickfm);
    form->PaintTick();
    const long before = g_allocations.load();
    for (auto _ : state) {
        form->PaintTick();
        benchmark::DoNotOptimize(form->BackBuffer().constBits());
    }
    ReportAllocations(state, before);
    state.counters["trades"] = form->Ticks().Count();
    form.reset();
    CDataAgent::Clear();
    CDataAgent::SetSource(nullptr);
}
BENCHMARK(BM_TickChartRepaint)->Unit(benchmark::kMicrosecond);

void BM_TickChartBareQPainter(benchmark::State& state)
{
    DaySource source;
    CDataAgent::SetSource(&source);
    auto form = MakeForm(true);
    form->N16Click(form->Tickfm);
    const TTickSeries& s = form->Ticks();
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(0, 0, 1920, 1080, Qt::black);
        p.setPen(QPen(QColor(128, 0, 0), 0));
        for (int i = 0; i <= 8; ++i)
            p.drawLine(64, 36 + i * 90, 1856, 36 + i * 90);
        p.setPen(QPen(QColor(192, 192, 0), 0));
        for (int k = 0; k < s.PointCount(); ++k)
            p.drawLine(s.VolumeTops()[k].x(), 1060, s.VolumeTops()[k].x(), s.VolumeTops()[k].y());
        p.setPen(QPen(Qt::yellow, 0));
        p.drawPolyline(s.AveragePoints(), s.PointCount());
        p.setPen(QPen(Qt::white, 0));
        p.drawPolyline(s.PricePoints(), s.PointCount());
        for (int i = 0; i <= 8; ++i)
            p.drawText(2, 40 + i * 90, QStringLiteral("1000.00"));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    form.reset();
    CDataAgent::Clear();
    CDataAgent::SetSource(nullptr);
}
BENCHMARK(BM_TickChartBareQPainter)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInApplication(argc, argv); }
