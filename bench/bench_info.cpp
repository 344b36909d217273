// Opening the information views: the first screen of a 2 MB F10 text and of a 10 000-item news list,
// against reading the file and decoding it once.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

void BM_F10ReadAndDecode(benchmark::State& state)
{
    const std::string path = F10Text();
    for (auto _ : state) {
        std::string bytes;
        ReadWholeFile(path, 8u << 20, bytes);
        QString text = GbkToQString(bytes);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_F10ReadAndDecode)->Unit(benchmark::kMillisecond);

void BM_F10FirstScreen(benchmark::State& state)
{
    const std::string path = F10Text();
    info::InfoIndexRecord whole;
    whole.titleGbk = "x";
    whole.start = -1;
    TInfoTextBox box(nullptr);
    box.resize(1000, 700);
    QImage screen(box.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        std::string bytes;
        info::ReadSectionText(path, whole, bytes);
        box.SetGbkText(bytes);
        QPainter p(&screen);
        box.render(&p);
    }
}
BENCHMARK(BM_F10FirstScreen)->Unit(benchmark::kMillisecond);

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

void BM_NewsReadAndDecode(benchmark::State& state)
{
    const std::string path = NewsFile();
    for (auto _ : state) {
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
}
BENCHMARK(BM_NewsReadAndDecode)->Unit(benchmark::kMillisecond);

void BM_NewsFirstScreen(benchmark::State& state)
{
    const std::string path = NewsFile();
    TNewsListModel model;
    QListView list;
    TMsgForm::SetUpList(&list);
    list.setModel(&model);
    list.resize(1000, 700);
    QImage screen(list.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        std::string bytes;
        ReadWholeFile(path, 8u << 20, bytes);
        std::vector<NEWSENTRY> entries((bytes.size() - TNewsIndex::kMagicSize) / sizeof(NEWSENTRY));
        std::memcpy(entries.data(), bytes.data() + TNewsIndex::kMagicSize, entries.size() * sizeof(NEWSENTRY));
        model.SetEntries(std::move(entries), false);
        QPainter p(&screen);
        list.render(&p);
    }
}
BENCHMARK(BM_NewsFirstScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const int result = RunBenchmarksInApplication(argc, argv);
    std::filesystem::remove_all(Folder());
    return result;
}
