#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "info/info_services.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_info.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "store-support/installed_stores.h"

// The request client, recorded.
class RecordingRequests final : public info::IInfoRequests {
public:
    bool RequestF10Index(STKPTR, uint8_t, uint32_t) override
    {
        ++indexRequests;
        return false;  // the index on disk is current
    }
    // Returns true as if the request had gone out; no reply follows, so a test plays the arrival
    // by writing the file and notifying the view.
    bool RequestF10Text(STKPTR, uint8_t kind, const std::string& key, int32_t start, int32_t length) override
    {
        texts.push_back({kind, key, start, length});
        return true;
    }
    bool RequestNewsIndex(int older, uint32_t column) override
    {
        newsIndex.emplace_back(older, column);
        return true;
    }
    bool RequestNews(uint32_t id) override
    {
        news.push_back(id);
        return true;
    }
    bool RequestNotes(int list) override
    {
        notes.push_back(list);
        return true;
    }
    // Keeps the file name alone, enough to show which names are asked for.
    bool RequestNoteText(int, const std::string& name, uint16_t) override
    {
        noteTexts.push_back(name);
        return true;
    }

    struct Text {
        uint8_t kind;
        std::string key;
        int32_t start, length;
    };
    int indexRequests = 0;
    std::vector<Text> texts;
    std::vector<std::pair<int, uint32_t>> newsIndex;
    std::vector<uint32_t> news;
    std::vector<int> notes;
    std::vector<std::string> noteTexts;
};

// A user folder with market 0 of three instruments "cu01".."cu03", the recording client, message
// boxes recorded.
class InfoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before a test creates a widget.
        TestApp();
        std::filesystem::create_directories(folder.Path("user"));
        market::SetUserFolder(User());
        TMarketInfo mi;
        mi.folder = "shfe";
        mi.extension = "shfe";
        mi.kind = 2;
        mi.capacity = 8;
        mi.classCount = 1;
        // The callback fills in instrument i, counted from 0, so STKPTR(0, 1) in the tests is
        // "cu02".
        store = &stores.Install(0, mi, User(), 3, [](int i, NAMETBL& n, REALREC&) {
            store_support::PutText(n.code, "cu0" + std::to_string(i + 1));
            store_support::PutText(n.name, Utf8ToGbk("沪铜") + std::to_string(i + 1));
            n.divisor = 100;
        });
        info::SetInfoRequests(&requests);
        // Answers OK at once, so no box blocks the run. The lambda holds this, so it must be
        // removed before the fixture goes.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Queued events run first, while the store and the request client are still in place. The
        // hooks go next, since they point into this fixture or into a finished test body.
        QCoreApplication::processEvents();
        info::SetInfoRequests(nullptr);
        info::SetUrlOpener({});
        SetMessageBoxHandler({});
        stores.Clear();
        market::SetUserFolder({});
    }

    // Ends in a slash because callers append relative paths directly.
    std::string User() const { return folder.Path("user") + "/"; }
    void WriteFile(const std::string& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        // A failed open leaves this helper only; the calling test goes on.
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static std::string IndexRecord(const std::string& titleUtf8, int32_t start, int32_t length)
    {
        // Builds one 256-byte index record: title at 11, key at 75, start at 155, length at 159.
        // The title is held to 63 bytes so that byte 74 stays zero and ends it. The key carries
        // the start, for example "k500000", which lets a test tell whose record was requested. The
        // numbers sit at odd offsets, so they are copied bytewise.
        std::string r(256, '\0');
        const std::string title = Utf8ToGbk(titleUtf8);
        std::memcpy(r.data() + 11, title.data(), std::min<size_t>(title.size(), 63));
        const std::string key = "k" + std::to_string(start);
        std::memcpy(r.data() + 75, key.data(), key.size());
        std::memcpy(r.data() + 155, &start, 4);
        std::memcpy(r.data() + 159, &length, 4);
        return r;
    }

    TempFolder folder;
    store_support::InstalledStores stores;
    TMarketData* store = nullptr;
    RecordingRequests requests;
    // The text of each box in order; the caption is not kept.
    std::vector<std::string> boxes;
};
