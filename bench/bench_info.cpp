// Opening the information views: the first screen of a 2 MB F10 text and of a 10 000-item news list,
// against reading the file and decoding it once. The *Ratio benchmarks run both in turns inside one
// loop and report their CPU times' ratio (first screen / reference) as "ratio".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QListView>
#include <QPainter>

#include "info/info_index.h"
#include "info/msg_form.h"
#include "info/info_text_box.h"
#include "info/news_list_model.h"
#include "market/news_index.h"
#include "offscreen_app.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/text.h"

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / ("vemo_bench_info_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

std::string F10Text()
{
    static const std::string path = [] {
        std::string text;
        const std::string line = Utf8ToGbk("公司主营业务为有色金属冶炼与加工，年产电解铜约四十万吨。Revenue 2026: 123.45\r\n");
        while (text.size() < (2u << 20))
            text += line;
        const std::string p = (Folder() / "cu011.txt").string();
        WriteFileAtomic(p, text);
        return p;
    }();
    return path;
}

void F10ReadAndDecode(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, 8u << 20, bytes);
    QString text = GbkToQString(bytes);
    benchmark::DoNotOptimize(text.data());
}

// What the F10 view does for its first screen: the section's bytes into the box, the box painted.
class F10Screen {
public:
    F10Screen() : m_box(nullptr)
    {
        m_whole.titleGbk.assign(1, 'x');
        m_whole.start = -1;
        m_box.resize(1000, 700);
        m_screen = QImage(m_box.size(), QImage::Format_RGB32);
    }
    void Open(const std::string& path)
    {
        std::string bytes;
        info::ReadSectionText(path, m_whole, bytes);
        m_box.SetGbkText(bytes);
        QPainter p(&m_screen);
        m_box.render(&p);
    }

private:
    info::InfoIndexRecord m_whole;
    TInfoTextBox m_box;
    QImage m_screen;
};

// The calling thread's CPU time in nanoseconds: a loaded machine's preemption stays out of it.
int64_t ThreadCpuNanoseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Runs the reference and the measured step in turns (the order swapped every round) and reports
// the step's CPU time over the reference's.
template <class Reference, class Step>
void RunInTurns(benchmark::State& state, Reference&& reference, Step&& step)
{
    int64_t referenceTime = 0;
    int64_t stepTime = 0;
    bool stepFirst = false;
    for (auto _ : state) {
        const int64_t t0 = ThreadCpuNanoseconds();
        if (stepFirst)
            step();
        else
            reference();
        const int64_t t1 = ThreadCpuNanoseconds();
        if (stepFirst)
            reference();
        else
            step();
        const int64_t t2 = ThreadCpuNanoseconds();
        referenceTime += stepFirst ? t2 - t1 : t1 - t0;
        stepTime += stepFirst ? t1 - t0 : t2 - t1;
        stepFirst = !stepFirst;
    }
    state.counters["ratio"] = double(stepTime) / double(std::max<int64_t>(referenceTime, 1));
}

void BM_F10ReadAndDecode(benchmark::State& state)
{
    const std::string path = F10Text();
    for (auto _ : state)
        F10ReadAndDecode(path);
}
BENCHMARK(BM_F10ReadAndDecode)->Unit(benchmark::kMillisecond);

void BM_F10FirstScreen(benchmark::State& state)
{
    const std::string path = F10Text();
    F10Screen screen;
    for (auto _ : state)
        screen.Open(path);
}
BENCHMARK(BM_F10FirstScreen)->Unit(benchmark::kMillisecond);

void BM_F10FirstScreenRatio(benchmark::State& state)
{
    const std::string path = F10Text();
    F10Screen screen;
    RunInTurns(state, [&] { F10ReadAndDecode(path); }, [&] { screen.Open(path); });
}
BENCHMARK(BM_F10FirstScreenRatio)->Unit(benchmark::kMillisecond)->MinTime(2);

constexpr int kNews = 10000;

std::string NewsFile()
{
    static const std::string path = [] {
        std::string bytes(TNewsIndex::kMagicSize, 'v');
        for (int i = 0; i < kNews; ++i) {
            NEWSENTRY e {};
            e.flags = uint32_t(1 + i % 5) << 1;
            e.id = uint32_t(1000 + i);
            std::snprintf(e.title, sizeof e.title, "%s%d", Utf8ToGbk("【期货】铜价高位震荡，库存连续下降").c_str(), i);
            bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
        }
        const std::string p = (Folder() / "news.ntl").string();
        WriteFileAtomic(p, bytes);
        return p;
    }();
    return path;
}

void NewsReadAndDecode(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, 8u << 20, bytes);
    std::vector<QString> titles;
    titles.reserve(kNews);
    for (size_t at = TNewsIndex::kMagicSize; at + sizeof(NEWSENTRY) <= bytes.size(); at += sizeof(NEWSENTRY)) {
        const char* title = bytes.data() + at + 12;
        titles.push_back(GbkToQString(std::string_view(title, strnlen(title, 80))));
    }
    benchmark::DoNotOptimize(titles.data());
}

// What the news view does for its first screen: the list file into the model, the view's delayed
// layout (run here at once: its first batch of rows; the event loop places the rest later), the list
// painted.
class NewsScreen {
public:
    NewsScreen()
    {
        TMsgForm::SetUpList(&m_list);
        m_list.setModel(&m_model);
        m_list.resize(1000, 700);
        m_screen = QImage(m_list.size(), QImage::Format_RGB32);
    }
    void Open(const std::string& path)
    {
        std::string bytes;
        ReadWholeFile(path, 8u << 20, bytes);
        std::vector<NEWSENTRY> entries((bytes.size() - TNewsIndex::kMagicSize) / sizeof(NEWSENTRY));
        std::memcpy(entries.data(), bytes.data() + TNewsIndex::kMagicSize, entries.size() * sizeof(NEWSENTRY));
        m_model.SetEntries(std::move(entries), false);
        m_list.doItemsLayout();
        QPainter p(&m_screen);
        m_list.render(&p);
    }

private:
    TNewsListModel m_model;
    QListView m_list;
    QImage m_screen;
};

void BM_NewsReadAndDecode(benchmark::State& state)
{
    const std::string path = NewsFile();
    for (auto _ : state)
        NewsReadAndDecode(path);
}
BENCHMARK(BM_NewsReadAndDecode)->Unit(benchmark::kMillisecond);

void BM_NewsFirstScreen(benchmark::State& state)
{
    const std::string path = NewsFile();
    NewsScreen screen;
    for (auto _ : state)
        screen.Open(path);
}
BENCHMARK(BM_NewsFirstScreen)->Unit(benchmark::kMillisecond);

void BM_NewsFirstScreenRatio(benchmark::State& state)
{
    const std::string path = NewsFile();
    NewsScreen screen;
    RunInTurns(state, [&] { NewsReadAndDecode(path); }, [&] { screen.Open(path); });
}
BENCHMARK(BM_NewsFirstScreenRatio)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv)
{
    const int result = RunBenchmarksInApplication(argc, argv);
    std::filesystem::remove_all(Folder());
    return result;
}
