/*
 * Gives table tests two small markets, block files and a recording host, all under a temporary
 * folder, and removes them again. SetUp fills the folder, installs the stores, builds the block
 * group over both and only then registers the group and the host globally. Tests make tables
 * through MakeReport or PlaceReport and read what came back from the host and the message boxes.
 * TearDown undoes the global registrations, since they outlast a test, and destroys the tables
 * before anything they were built on.
 */
#pragma once

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "market/block_group.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "market/market_info.h"
#include "market/market_slots.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "store-support/installed_stores.h"
#include "store-support/store_directory.h"
#include "views/report.h"
#include "views/report_fields.h"
#include "views/report_host.h"
#include "views/table_def.h"
#include "views/view_attr.h"

namespace report_test {

// A market directory over the stores of the fixture.
using StoreDirectory = store_support::StoreDirectory;

// The main window's side, recorded.
class RecordingHost final : public IReportHost {
public:
    struct Sort {
        int sequence, code, blockId, count, paneId, flag;
        std::vector<STKMS> keys;
    };
    // One match is enough to refuse. The default of -1 matches no market or class numbered from 0,
    // so nothing is denied until a test sets a field.
    bool HasMarketRight(int market, int cls) const override { return market != deniedMarket && cls != deniedClass; }
    bool HasRequestClient() const override { return requestClient; }
    bool RequestSort(int sequence, int code, int blockId, const STKMS* keys, int count, int paneId, int flag) override
    {
        // The keys are copied, so a test can read them after the caller's array is gone. With null
        // keys the vector stays empty while count still holds the number passed.
        sorts.push_back(Sort{sequence, code, blockId, count, paneId, flag,
                             keys ? std::vector<STKMS>(keys, keys + count) : std::vector<STKMS>()});
        return true;
    }
    // The broadcast reaches whatever the test forwards it to (the tables of a page).
    void NotifyAllViews(int code, STKPTR stock, int param, const void* data) override
    {
        // Recorded before forwarding, so notices raised from inside the forward come later in the
        // list. Only code and param are kept.
        notices.emplace_back(code, param);
        if (forward)
            forward(code, stock, param, data);
    }
    bool requestClient = true;
    int deniedMarket = -1;
    int deniedClass = -1;
    std::vector<Sort> sorts;
    std::vector<std::pair<int, int>> notices;
    std::function<void(int, STKPTR, int, const void*)> forward;
};

// Two markets in memory (0: stocks "sh", kind 1; 3: futures "fut", kind 2), their market
// blocks, a user block "自选一" of 300 instruments and an empty user block "自选空".
class ReportFixture : public ::testing::Test {
protected:
    static constexpr int kStocks = 400;
    static constexpr int kFutures = 60;

    void SetUp() override
    {
        // The application must exist before any widget is made.
        TestApp();
        // Write opens files but makes no folders, so both must exist before blocks.ini is written.
        std::filesystem::create_directories(m_root.Path("user"));
        std::filesystem::create_directories(m_root.Path("cfg"));
        market::SetUserFolder(User());
        market::SetConfigFolder(Cfg());
        views::SetPageEnvironment({User(), Cfg()});
        // The handler captures this and must be taken out before the fixture dies, as TearDown
        // does. Each box is answered with 1 and its text kept.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return 1;
        });
        MakeStore(0, "sh", 1, kStocks, "60");
        MakeStore(3, "fut", 2, kFutures, "IF");
        std::string user = "[FileInfo]\nVersion=1\n[" + Utf8ToGbk("自选一") + "]\n";
        // Keys count from 1 and codes from 0: the first line is 1=sh 600000, the last 300=sh
        // 600299. The other 100 stocks stay outside the block.
        for (int i = 0; i < 300; ++i)
            user += std::to_string(i + 1) + "=sh " + Code("60", i) + "\n";
        user += "[" + Utf8ToGbk("自选空") + "]\n";
        Write(User() + "blocks.ini", user);
        m_blocks = std::make_unique<TBlockGroup>(Cfg() + "blocks.ini", User() + "blocks.ini", &m_dir);
        SetBlockGroup(m_blocks.get());
        report::SetReportHost(&host);
        // Definitions and cached names are process-wide, so leftovers of an earlier test are
        // dropped here as well as in TearDown.
        report::ResetTableDefs();
        report::ClearNameCache();
    }

    void TearDown() override
    {
        // Tables go first, while the host, block group and stores are still there for their
        // destructors.
        m_reports.clear();
        report::SetReportHost(nullptr);
        report::ResetTableDefs();
        report::ClearNameCache();
        // The global pointer is cleared before the group it points to is destroyed.
        SetBlockGroup(nullptr);
        m_blocks.reset();
        m_stores.Clear();
        SetMessageBoxHandler({});
        views::SetPageEnvironment({});
        market::SetUserFolder({});
        market::SetConfigFolder({});
    }

    static std::string Code(const char* prefix, int i)
    {
        char c[8];
        // Pads to four digits: prefix "60" and 5 give "600005". With a two-letter prefix and
        // numbers below 10000 that is six characters and the terminator, within the eight bytes.
        std::snprintf(c, sizeof c, "%s%04d", prefix, i);
        return c;
    }

    void MakeStore(int number, const char* folder, uint8_t kind, int count, const char* prefix)
    {
        TMarketInfo info;
        info.folder = folder;
        info.extension = folder;
        info.kind = kind;
        // Ten places more than there are instruments, so the table is not full.
        info.capacity = count + 10;
        info.classCount = 1;
        if (kind == 2) {
            const std::string name = Utf8ToGbk("商品期货市场");  // the market's name, bytes 2-16 of its record
            std::memcpy(info.raw.data() + 2, name.data(), name.size());
        }
        m_stores.Install(number, info, User(), count, [&](int i, NAMETBL& n, REALREC& r) {
            store_support::PutText(n.code, Code(prefix, i));
            store_support::PutText(n.name, Utf8ToGbk("品种") + std::to_string(i));
            n.market = uint8_t(number);
            n.divisor = 100;
            r.reference = 1000;
            // Prices repeat every seven instruments, from 1000 to 1060: number 9 gets 1020, which
            // is 10.20 and 2 % up. Sorting by price therefore meets ties, and nothing stands below
            // its reference.
            r.last = 1000 + uint32_t(i % 7) * 10;
            r.open = r.high = r.low = r.last;
            // Unlike the price, the volume differs for each instrument and rises with its index;
            // instrument 0 has none.
            r.volume = float(i * 10);
        });
    }

    int BlockIdByName(const char* utf8) const
    {
        // Block names are held in GBK, so the UTF-8 literal is converted before the search.
        const TBlock* b = m_blocks->FindBlockByName(Utf8ToGbk(utf8));
        return b ? b->id : -1;
    }
    int MarketBlock(int market) const { return report::MarketBlockId(uint8_t(market)); }
    // The grid row showing an instrument (-1 when it has none).
    static int GridRowOf(const TReport* r, uint8_t market, uint16_t index)
    {
        // Rows count from 0 and the grid from 1, so row 0 of the table is grid row 1.
        const int row = r->Rows().Find(market, index);
        return row < 0 ? -1 : row + 1;
    }

    // A table showing the given tabs (first one current), placed and laid out.
    TReport* MakeReport(std::vector<int> tabs, int width = 900, int height = 600)
    {
        VIEW_ATTR_12 attr;
        InitViewAttr(kViewReport, &attr);
        attr.blockCount = uint32_t(tabs.size());
        // The tabs must fit into blockIds, and each id into 16 bits.
        for (size_t i = 0; i < tabs.size(); ++i)
            attr.blockIds[i] = int16_t(tabs[i]);
        attr.blockId = tabs.empty() ? 0 : uint32_t(tabs[0]);
        attr.SetKeyBytes(255, 255, 0xFFFF);
        return PlaceReport(attr, width, height);
    }

    // A table of that view record, placed and laid out; the pane's layout record carries the
    // record's tabs (it overrides the view record).
    TReport* PlaceReport(const VIEW_ATTR_12& attr, int width, int height)
    {
        auto layout = std::make_shared<MVCDATA_12>();
        layout->blockCount = attr.blockCount;
        std::memcpy(layout->blockIds, attr.blockIds, sizeof layout->blockIds);
        layout->blockId = attr.blockId;
        layout->columnCount = 0;
        auto r = std::make_unique<TReport>(nullptr, layout, &attr, nullptr, nullptr);
        r->resize(width, height);
        r->show();
        // Lets the pending resize and show events run before the placed message is sent.
        QCoreApplication::processEvents();
        r->WindowProc(kMsgPanePlaced, 0, 0);
        // Taken before the move, which leaves r empty. The fixture keeps ownership: the pointer is
        // good until TearDown and must not be deleted by the test.
        TReport* raw = r.get();
        m_reports.push_back(std::move(r));
        return raw;
    }

    // Ends in a slash because file names are simply appended to it.
    std::string User() const { return m_root.Path("user") + "/"; }
    std::string Cfg() const { return m_root.Path("cfg") + "/"; }
    static void Write(const std::string& path, const std::string& bytes)
    {
        // Binary mode keeps the bytes, GBK included, exactly as given; an existing file is
        // replaced.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    RecordingHost host;
    std::vector<std::string> boxes;
    store_support::InstalledStores m_stores;
    std::unique_ptr<TBlockGroup> m_blocks;
    std::vector<std::unique_ptr<TReport>> m_reports;
    StoreDirectory m_dir;

private:
    // Declared last and so destroyed first; by then TearDown has released the stores and the block
    // group that were given its paths.
    TempFolder m_root;
};

}  // namespace report_test
