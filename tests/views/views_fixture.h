#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "market/block_group.h"
#include "market/fake_directory.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "views/multi_view_main.h"
#include "views/page_file.h"
#include "views/page_index.h"
#include "views/view_attr.h"

// A user folder and a CFG folder in a temporary folder, the fake registry of two markets, user
// blocks "自选A", "自选B", "自选C", message boxes recorded. View kinds without a view of their own
// open as panes that name their kind (no factories registered).
class ViewsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        std::filesystem::create_directories(folder.Path("user"));
        std::filesystem::create_directories(folder.Path("cfg"));
        views::SetPageEnvironment({User(), Cfg()});
        blocks::SetMarketDirectory(&dir);
        for (int kind : {kViewTrend, kViewKLine, kViewRanking, kViewReport, kViewNews, kViewF10, kViewNotes})
            views::RegisterViewFactory(kind, nullptr);
        WriteBlocks({"自选A", "自选B", "自选C"});
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string& caption, UINT) {
            boxes.push_back(text);
            captions.push_back(caption);
            return IDOK;
        });
    }

    void TearDown() override
    {
        QCoreApplication::processEvents();
        SetBlockGroup(nullptr);
        group.reset();
        blocks::SetMarketDirectory(nullptr);
        SetMessageBoxHandler({});
        views::SetPageEnvironment({});
    }

    std::string User() const { return folder.Path("user") + "/"; }
    std::string Cfg() const { return folder.Path("cfg") + "/"; }

    // User blocks of those names (UTF-8), each holding cu0, a0 and m0.
    void WriteBlocks(const std::vector<const char*>& names)
    {
        std::string text = "[FileInfo]\r\nVersion=1\r\n";
        for (const char* n : names)
            text += "[" + Utf8ToGbk(n) + "]\r\n1=SHFE cu0\r\n2=DCE a0\r\n3=DCE m0\r\n";
        folder.Write("user/blocks.ini", text);
        SetBlockGroup(nullptr);
        group = std::make_unique<TBlockGroup>(Cfg() + "blocks.ini", User() + "blocks.ini", &dir);
        SetBlockGroup(group.get());
    }

    int BlockId(const char* utf8) const
    {
        const TBlock* b = group->FindBlockByName(Utf8ToGbk(utf8));
        return b ? b->id : -1;
    }

    static void Pump() { QCoreApplication::processEvents(); }

    // A page of that kind (read from path when it names one), shown at that size and laid out.
    std::unique_ptr<TMultiViewMain> ShowPage(int kind, const std::string& path, int w, int h)
    {
        auto host = std::make_unique<TMultiViewMain>(nullptr, kind, path, 0);
        host->resize(w, h);
        host->show();
        host->LayoutAll();
        Pump();
        return host;
    }

    TempFolder folder;
    FakeDirectory dir = FakeDirectory::Standard();
    std::unique_ptr<TBlockGroup> group;
    std::vector<std::string> boxes;
    std::vector<std::string> captions;
};

// Raw little-endian access to the bytes of a page.
inline uint32_t U32At(const std::string& b, size_t off)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}
// The first offset where two byte strings differ, -1 when they are equal.
inline long FirstDifference(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(n);
}
inline void PutU32At(std::string& b, size_t off, uint32_t v) { std::memcpy(b.data() + off, &v, 4); }
inline void PutF32At(std::string& b, size_t off, float v) { std::memcpy(b.data() + off, &v, 4); }
