#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include <QWheelEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTabBar>
#include <QTest>

#include "controls/msg_draw_grid.h"
#include "report_fixture.h"
#include "views/hide_code.h"
#include "views/recent_trades.h"
#include "views/view_colors.h"

namespace {

using report_test::ReportFixture;

class ReportTable : public ReportFixture {
protected:
    // The start page's record: its saved tabs, the current block id and the selected instrument.
    TReport* MakeStartTable(std::vector<int> tabs, int current, STKPTR key)
    {
        VIEW_ATTR_12 attr;
        InitViewAttr(kViewReport, &attr);
        attr.blockCount = uint32_t(tabs.size());
        for (size_t i = 0; i < tabs.size(); ++i)
            attr.blockIds[i] = int16_t(tabs[i]);
        attr.blockId = uint32_t(current);
        attr.SetKey(key);
        return PlaceReport(attr, 900, 500);
    }
};

void PutRecord(std::vector<uint8_t>& out, uint8_t market, uint16_t index, float a, float b)
{
    out.push_back(market);
    out.push_back(uint8_t(index));
    out.push_back(uint8_t(index >> 8));
    uint8_t bytes[8];
    std::memcpy(bytes, &a, 4);
    std::memcpy(bytes + 4, &b, 4);
    out.insert(out.end(), bytes, bytes + 8);
}

TEST_F(ReportTable, ShowsAMarketBlockWithTheFuturesDefinition)
{
    TReport* r = MakeReport({MarketBlock(3), MarketBlock(0)});
    EXPECT_EQ(r->TabCount(), 2);
    // Market tabs show the market's own name ("商品期货市场" less "市场"), not its folder; a
    // market without one its folder.
    EXPECT_EQ(r->Tabs()->tabText(0), QStringLiteral("商品期货"));
    EXPECT_EQ(r->Tabs()->tabText(1), QStringLiteral("sh"));
    EXPECT_EQ(r->RowCount(), kFutures);
    EXPECT_EQ(r->Grid()->RowCount(), kFutures + 1);
    EXPECT_EQ(r->Definition(), 1);            // kind-2 market
    EXPECT_EQ(r->Grid()->ColCount(), 16);
    EXPECT_EQ(r->SortColumn(), 0);
    // The natural order opens ascending: block order from the first entry.
    EXPECT_FALSE(r->Descending());
    for (int i = 0; i < r->RowCount(); ++i)
        EXPECT_EQ(r->Rows().Row(i).sequence, i);
    EXPECT_EQ(r->Attr().columnCount, 16u);
    r->Grid()->FlushPaint();                  // every cell draws without a fault
    r->TabsChange(true, 1);
    EXPECT_EQ(r->RowCount(), kStocks);
    EXPECT_EQ(r->Definition(), 2);            // kind-1 market
}

TEST_F(ReportTable, EmptyBlockGivesTwoGridRowsAndNoSortRequest)
{
    TReport* r = MakeReport({MarketBlock(3), BlockIdByName("自选空")});
    r->TabsChange(true, 1);
    EXPECT_EQ(r->RowCount(), 0);
    EXPECT_EQ(r->Grid()->RowCount(), 2);
    host.sorts.clear();
    r->WindowProc(kMsgSortBy, 10, 0);  // a server sort of an empty block
    EXPECT_TRUE(host.sorts.empty());
    r->Grid()->FlushPaint();
}

TEST_F(ReportTable, UserBlockOf300IsSortedOnItsFirst256Keys)
{
    TReport* r = MakeReport({BlockIdByName("自选一")});
    EXPECT_EQ(r->RowCount(), 300);
    EXPECT_EQ(r->Definition(), 7);
    host.sorts.clear();
    r->WindowProc(kMsgSortBy, 10, 0);
    ASSERT_EQ(host.sorts.size(), 1u);
    EXPECT_EQ(host.sorts[0].count, 256);
    EXPECT_EQ(host.sorts[0].keys.size(), 256u);
    EXPECT_EQ(host.sorts[0].keys[255].index, 255);
    EXPECT_EQ(host.sorts[0].code, 10);
    EXPECT_EQ(host.sorts[0].sequence, r->RequestSeq());
    EXPECT_EQ(host.sorts[0].flag, 0);

    // A market block goes by its id, without keys.
    TReport* m = MakeReport({MarketBlock(3)});
    host.sorts.clear();
    m->WindowProc(kMsgSortBy, 11, 0);
    ASSERT_EQ(host.sorts.size(), 1u);
    EXPECT_EQ(host.sorts[0].blockId, MarketBlock(3));
    EXPECT_TRUE(host.sorts[0].keys.empty());
    host.requestClient = false;
    host.sorts.clear();
    m->WindowProc(kMsgSortBy, 11, 0);
    EXPECT_TRUE(host.sorts.empty());
}

TEST_F(ReportTable, StaleSortDataIsIgnoredAndTheCurrentOneApplied)
{
    TReport* r = MakeReport({MarketBlock(3)});
    r->WindowProc(kMsgSortBy, 10, 0);
    const int seq = r->RequestSeq();
    std::vector<uint8_t> data;
    // Instrument 5 rises most, then 0, 1, 2, ... (the natural order starts descending: 59 first).
    for (int i = 0; i < kFutures; ++i)
        PutRecord(data, 3, uint16_t(i), i == 5 ? 5000.0f : float(2000 - i), 1000);
    const int before = r->Rows().Row(0).index;
    // The reply to an older request changes nothing.
    ASSERT_TRUE(PostMessage(r->Handle(), kMsgSortData, 0, seq - 1, data));
    QCoreApplication::processEvents();
    EXPECT_EQ(r->Rows().Row(0).index, before);
    ASSERT_TRUE(PostMessage(r->Handle(), kMsgSortData, 0, seq, data));
    QCoreApplication::processEvents();
    EXPECT_EQ(r->Rows().Row(0).index, 5);
    EXPECT_EQ(r->Rows().Row(1).index, 0);
    EXPECT_EQ(r->Rows().Row(kFutures - 1).index, kFutures - 1);
    // A quote reaches its row through the rebuilt map.
    const uint32_t bits = 0x81;
    r->Notify(kNotifyQuote, STKPTR(3, 5), 0, &bits);
    EXPECT_EQ(r->Rows().Row(0).changeBits, 0x81u);
}

TEST_F(ReportTable, QuoteUpdateFlashesAndTheFlashEndsAcrossTheClockWrap)
{
    TReport* r = MakeReport({MarketBlock(3)});
    r->SetFlashClock(64995);
    const int row2 = r->Rows().Find(3, 2);
    const int row3 = r->Rows().Find(3, 3);
    ASSERT_GE(row2, 0);
    r->Grid()->SetTopRow(row2);  // on screen
    const uint32_t last = report::kChangeLast;
    const uint32_t zero = 0;
    r->Notify(kNotifyQuote, STKPTR(3, 2), 0, &last);
    EXPECT_EQ(r->Rows().Row(row2).changeBits, report::kChangeLast);
    EXPECT_EQ(r->Rows().Row(row2).flashStamp, 64995);
    r->Notify(kNotifyQuote, STKPTR(3, 3), 0, nullptr);  // no change bits: no flash
    r->Notify(kNotifyQuote, STKPTR(3, 3), 0, &zero);
    EXPECT_EQ(r->Rows().Row(row3).changeBits, 0u);
    r->Notify(kNotifyQuote, STKPTR(0, 3), 0, &last);  // not a row
    for (int i = 0; i < 10; ++i)
        r->FlashTick();
    EXPECT_EQ(r->FlashClock(), 5);  // wrapped through 0
    EXPECT_EQ(r->Rows().Row(row2).changeBits, report::kChangeLast);
    r->Grid()->FlushPaint();
    for (int i = 0; i < 6; ++i)
        r->FlashTick();
    EXPECT_EQ(r->FlashClock(), 11);
    EXPECT_EQ(r->Rows().Row(row2).changeBits, 0u);
}

TEST_F(ReportTable, SixtyFourTabsAtMost)
{
    std::vector<int> tabs;
    for (int i = 0; i < 64; ++i)
        tabs.push_back(BlockIdByName("自选一"));
    TReport* r = MakeReport(tabs);
    ASSERT_EQ(r->TabCount(), 64);
    r->Notify(kNotifyShowBlock, STKPTR::None(), MarketBlock(0), nullptr);
    EXPECT_EQ(r->TabCount(), 64);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("最多只能同时显示 64 个板块"), std::string::npos);
    // Bringing an instrument of an untabbed market into view drops the last tab instead.
    r->SwitchToBlock(STKPTR(3, 7).Packed());
    EXPECT_EQ(r->TabCount(), 64);
    EXPECT_EQ(r->TabBlockId(63), MarketBlock(3));
    EXPECT_EQ(r->CurrentTab(), 63);
    EXPECT_EQ(r->Grid()->Row(), GridRowOf(r, 3, 7));
    EXPECT_EQ(boxes.size(), 1u);
    // A block that has a tab is selected.
    r->Notify(kNotifyShowBlock, STKPTR::None(), BlockIdByName("自选一"), nullptr);
    EXPECT_EQ(r->CurrentTab(), 0);
}

// At start-up the instrument's block gets one tab; the selected tab is the block whose rows show.
TEST_F(ReportTable, StartTabsShowTheInstrumentsBlockOnce)
{
    const int empty = BlockIdByName("自选空");
    const int favourites = BlockIdByName("自选一");
    // A market the block tables were built without, whose number is the id of a user block: its
    // own block id falls back to that number.
    const int bare = empty;
    ASSERT_TRUE(bare != 0 && bare != 3 && bare < market::kMaxMarkets);
    MakeStore(bare, "sz", 1, 10, "00");
    ASSERT_EQ(MarketBlock(bare), empty);
    struct Case {
        const char* what;
        std::vector<int> tabs;
        int current;
        STKPTR key;
        std::vector<int> wantTabs;
        int wantCurrent;  // tab index
    };
    const Case cases[] = {
        {"empty user block: the market's block is appended", {empty}, empty, STKPTR(0, 5),
         {empty, MarketBlock(0)}, 1},
        {"a later tab holds it", {empty, MarketBlock(3), favourites}, empty, STKPTR(0, 5),
         {empty, MarketBlock(3), favourites}, 2},
        {"a market without its own block appends nothing", {empty}, empty, STKPTR(uint8_t(bare), 2), {empty}, 0},
        {"nor another block for it", {favourites}, favourites, STKPTR(uint8_t(bare), 2), {favourites}, 0},
        {"no instrument", {favourites, empty}, empty, STKPTR::None(), {favourites, empty}, 1},
    };
    for (const Case& c : cases) {
        TReport* r = MakeStartTable(c.tabs, c.current, c.key);
        ASSERT_EQ(r->TabCount(), int(c.wantTabs.size())) << c.what;
        for (int i = 0; i < r->TabCount(); ++i)
            EXPECT_EQ(r->TabBlockId(i), c.wantTabs[size_t(i)]) << c.what << " tab " << i;
        EXPECT_EQ(r->Tabs()->count(), r->TabCount()) << c.what;
        EXPECT_EQ(r->CurrentTab(), c.wantCurrent) << c.what;
        EXPECT_EQ(r->Tabs()->currentIndex(), r->CurrentTab()) << c.what;
        ASSERT_NE(r->CurrentBlock(), nullptr) << c.what;
        EXPECT_EQ(r->CurrentBlock()->id, r->TabBlockId(r->CurrentTab())) << c.what;
        EXPECT_EQ(r->RowCount(), int(r->CurrentBlock()->items.size())) << c.what;
        if (!c.key.IsNone() && r->CurrentBlock()->Contains(c.key.market, c.key.index)) {
            EXPECT_EQ(r->Grid()->Row(), GridRowOf(r, c.key.market, c.key.index)) << c.what;
        }
    }
    // Bringing an instrument of that market into view leaves the tabs alone.
    TReport* r = MakeStartTable({empty}, empty, STKPTR::None());
    EXPECT_EQ(r->SwitchToBlock(STKPTR(uint8_t(bare), 2).Packed()), 0);
    EXPECT_EQ(r->TabCount(), 1);
}

// A page opened before the market blocks its table names existed: once they exist the table takes
// them, the tabs the user opened meanwhile after them (the current one kept); a table that found its
// blocks keeps what the user made of its tabs.
TEST_F(ReportTable, MarketBlocksArrivingGiveTheTabsThePageNames)
{
    const int favourites = BlockIdByName("自选一");
    const int empty = BlockIdByName("自选空");
    const std::vector<std::string> pageNames = {"fut", "sh"};
    TBlockGroup withoutMarkets(Cfg() + "blocks.ini", User() + "blocks.ini", nullptr);
    ASSERT_EQ(withoutMarkets.FindBlockByName(Utf8ToGbk("自选空"))->id, empty);  // user blocks keep their ids
    struct Case {
        const char* what;
        bool marketsAtOpen;
        std::function<void(TReport*)> meanwhile;
        std::vector<int> wantTabs;
        int wantCurrent;
    };
    const uint32_t natural = 0;
    const Case cases[] = {
        {"untouched", false, [](TReport*) {}, {MarketBlock(3), MarketBlock(0)}, 0},
        {"a tab opened meanwhile", false,
         [&](TReport* r) { r->Notify(kNotifyShowBlock, STKPTR::None(), empty, &natural); },
         {MarketBlock(3), MarketBlock(0), empty}, 2},
        {"blocks there at open, a tab closed", true, [](TReport* r) { r->CloseCurrentTab(); }, {MarketBlock(0)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBlockGroup(c.marketsAtOpen ? m_blocks.get() : &withoutMarkets);
        // As the page reader gives it: the blocks found by name, else the first block.
        std::vector<int> opened;
        for (const std::string& name : pageNames)
            if (const TBlock* b = BlockGroup()->FindBlockByName(name))
                opened.push_back(b->id);
        if (opened.empty())
            opened.push_back(favourites);
        TReport* r = MakeStartTable(opened, opened.front(), STKPTR::None());
        r->SetPageTabNames(pageNames);
        c.meanwhile(r);
        SetBlockGroup(m_blocks.get());
        for (int round = 0; round < 2; ++round) {  // the second arrival changes nothing
            r->MarketBlocksArrived();
            ASSERT_EQ(r->TabCount(), int(c.wantTabs.size())) << "round " << round;
            for (int i = 0; i < r->TabCount(); ++i)
                EXPECT_EQ(r->TabBlockId(i), c.wantTabs[size_t(i)]) << "round " << round << " tab " << i;
            EXPECT_EQ(r->Tabs()->count(), r->TabCount());
            EXPECT_EQ(r->CurrentTab(), c.wantCurrent);
            EXPECT_EQ(r->Tabs()->currentIndex(), r->CurrentTab());
            ASSERT_NE(r->CurrentBlock(), nullptr);
            EXPECT_EQ(r->RowCount(), int(r->CurrentBlock()->items.size()));
        }
        // A save keeps them.
        MVCDATA_12 saved;
        r->CollectOwnData(&saved);
        ASSERT_EQ(saved.blockCount, c.wantTabs.size());
        for (size_t i = 0; i < c.wantTabs.size(); ++i)
            EXPECT_EQ(saved.blockIds[i], c.wantTabs[i]);
    }
}

TEST_F(ReportTable, DoubleClickSortTogglesAndLocalSortsNeedNoServer)
{
    TReport* r = MakeReport({MarketBlock(3)});
    // Column 1 of the default list is code 9 (code order), column 4 code 6.
    ASSERT_EQ(r->Attr().columns[1], 9);
    ASSERT_EQ(r->Attr().columns[4], 6);
    host.sorts.clear();
    r->SortByColumn(1);
    EXPECT_EQ(r->SortColumn(), 9);
    EXPECT_TRUE(r->Descending());
    EXPECT_TRUE(host.sorts.empty());
    r->SortByColumn(1);
    EXPECT_FALSE(r->Descending());
    r->SortByColumn(4);
    EXPECT_EQ(r->SortColumn(), 6);
    ASSERT_EQ(host.sorts.size(), 1u);
    EXPECT_EQ(host.sorts[0].code, 6);
    r->SortByColumn(0);  // code 0: natural order, direction toggles on the same column only
    EXPECT_EQ(r->SortColumn(), 0);
    EXPECT_FALSE(r->Descending());
    EXPECT_EQ(r->Rows().Row(0).sequence, 0);
    r->SortByColumn(0);
    EXPECT_TRUE(r->Descending());
    EXPECT_EQ(r->Rows().Row(0).sequence, kFutures - 1);
}

// A block opened in a new tab (the sector menu) starts in code order, whatever the tab before it
// was sorted by.
TEST_F(ReportTable, ANewTabOpensInNaturalOrder)
{
    TReport* r = MakeReport({MarketBlock(3)});
    for (const int gridCol : {0, 4}) {
        r->SortByColumn(0);
        if (!r->Descending())
            r->SortByColumn(0);
        if (gridCol != 0)
            r->SortByColumn(gridCol);
        ASSERT_TRUE(r->Descending());
        r->Notify(kNotifyShowBlock, STKPTR::None(), gridCol == 0 ? MarketBlock(0) : MarketBlock(3), nullptr);
        EXPECT_EQ(r->SortColumn(), 0) << gridCol;
        EXPECT_FALSE(r->Descending()) << gridCol;
        ASSERT_GT(r->RowCount(), 1);
        EXPECT_EQ(r->Rows().Row(0).sequence, 0) << gridCol;
    }
}

TEST_F(ReportTable, DoubleClickOnATitleSortsAndOnARowOpensTheChart)
{
    TReport* r = MakeReport({MarketBlock(3)});
    const QPoint title = r->Grid()->CellRect(1, 0).center();  // code 9
    QTest::mouseDClick(r->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, title);
    EXPECT_EQ(r->SortColumn(), 9);
    EXPECT_TRUE(r->Descending());
    QTest::mouseDClick(r->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, title);
    EXPECT_FALSE(r->Descending());
    const QPoint firstTitle = r->Grid()->CellRect(0, 0).center();  // code 0: natural order again
    QTest::mouseDClick(r->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, firstTitle);
    EXPECT_EQ(r->SortColumn(), 0);
}

TEST_F(ReportTable, ColumnMoveUpdatesTheViewRecordAndTheDefinition)
{
    TReport* r = MakeReport({MarketBlock(3)});
    const int def = r->Definition();
    const TTableDef& d = report::TableDefs().Def(def);
    const uint8_t before[4] = {r->Attr().columns[0], r->Attr().columns[1], r->Attr().columns[2],
                               r->Attr().columns[3]};
    const int width0 = d.widths[0];
    r->Grid()->MoveColumn(0, 3);
    EXPECT_EQ(r->Attr().columns[3], before[0]);
    EXPECT_EQ(r->Attr().columns[0], before[1]);
    EXPECT_EQ(r->Attr().columns[2], before[3]);
    EXPECT_EQ(d.columns[3], before[0]);
    EXPECT_EQ(d.columns[0], before[1]);
    EXPECT_EQ(d.widths[3], width0);
    r->Grid()->MoveColumn(3, 0);
    EXPECT_EQ(d.columns[0], before[0]);
    EXPECT_EQ(r->Attr().columns[0], before[0]);
}

TEST_F(ReportTable, HidingACodeRemovesItsRowUntilShowAll)
{
    TReport* r = MakeReport({MarketBlock(3)});
    r->Grid()->SetRow(GridRowOf(r, 3, 2));
    r->HideCurrentCode();
    EXPECT_EQ(r->RowCount(), kFutures - 1);
    EXPECT_EQ(r->Rows().Find(3, 2), -1);
    const std::string list = hide_code::Read(views::UserFile("HideCode.ini"), "fut");
    EXPECT_EQ(list, Code("IF", 2));
    r->TabsChange(false, 0);  // the filter holds on reload
    EXPECT_EQ(r->RowCount(), kFutures - 1);
    r->ShowHiddenCodes();
    EXPECT_EQ(r->RowCount(), kFutures);
}

TEST_F(ReportTable, VisibleRowsForTheSubscription)
{
    TReport* r = MakeReport({MarketBlock(3)}, 900, 300);
    const int visible = r->VisibleCapacity();
    ASSERT_GT(visible, 3);
    ASSERT_LT(visible + 1, kFutures);
    r->Grid()->SetTopRow(1);
    const uint16_t first = r->Rows().Row(0).index;
    EArray<STKMS> list(384);
    list.Add(STKMS{3, first});  // held as a position and on screen: listed once
    r->CollectVisibleStocks(&list);
    EXPECT_EQ(list.Count(), visible + 1);  // top row to top row + visible rows, inclusive
    const int last = list[list.Count() - 1].index;
    EXPECT_EQ(last, r->Rows().Row(visible).index);
    host.deniedMarket = 3;
    EArray<STKMS> none(384);
    r->CollectVisibleStocks(&none);
    EXPECT_EQ(none.Count(), 0);
    host.deniedMarket = -1;
    EArray<STKMS> missing(384);
    r->CollectVisibleRows(&missing);  // no snapshot arrived yet: all of them
    EXPECT_EQ(missing.Count(), visible + 1);
}

TEST_F(ReportTable, FontStepStopsAtTenAndZero)
{
    TReport* r = MakeReport({MarketBlock(3)});
    for (int i = 0; i < 12; ++i)
        r->Notify(kNotifyFontStep, STKPTR::None(), 1, nullptr);
    EXPECT_EQ(r->FontStep(), 10);
    const int tall = r->Grid()->DefaultRowHeight();
    for (int i = 0; i < 12; ++i)
        r->Notify(kNotifyFontStep, STKPTR::None(), -1, nullptr);
    EXPECT_EQ(r->FontStep(), 0);
    EXPECT_LT(r->Grid()->DefaultRowHeight(), tall);
}

TEST_F(ReportTable, RemovingTheOnlyTabsBlockFallsBackToTheFirstSystemBlock)
{
    TReport* r = MakeReport({MarketBlock(3), MarketBlock(0)});
    r->RemoveBlockTab(MarketBlock(0));  // not current: its tab goes
    EXPECT_EQ(r->TabCount(), 1);
    r->RemoveBlockTab(MarketBlock(3));  // the only tab: replaced by one tab
    EXPECT_EQ(r->TabCount(), 1);
}

}  // namespace

namespace {

TEST_F(ReportTable, BlockTablesReloadedUnderATableLeaveNoDanglingBlock)
{
    TReport* r = MakeReport({BlockIdByName("自选一"), MarketBlock(3)});
    m_blocks->Reload();  // every block object is made anew
    r->Grid()->FlushPaint();
    r->MenuPopupForTest();
    r->WindowProc(kMsgSortBy, 10, 0);
    r->TabsChange(false, 1);
    EXPECT_EQ(r->RowCount(), kFutures);
    SetBlockGroup(nullptr);  // no block tables at all
    r->TabsChange(false, 0);
    r->Grid()->FlushPaint();
    EXPECT_EQ(r->RowCount(), kFutures);  // a missing block leaves the rows as they are
    SetBlockGroup(m_blocks.get());
}

}  // namespace

#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTest>

#include "controls/virtual_keys.h"

namespace {


TEST_F(ReportTable, KeysSwitchTabsAndNavigate)
{
    TReport* r = MakeReport({MarketBlock(3), MarketBlock(0), BlockIdByName("自选一")});
    r->Grid()->setFocus();
    struct Case {
        Qt::Key key;
        int tab;
    } cases[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                 {Qt::Key_Left, 0},  {Qt::Key_Left, 0}};
    for (const Case& c : cases) {
        QTest::keyClick(r->Grid()->viewport(), c.key);
        EXPECT_EQ(r->CurrentTab(), c.tab);
        EXPECT_EQ(r->Tabs()->currentIndex(), c.tab);
    }
    EXPECT_EQ(r->RowCount(), kFutures);
    r->Grid()->SetRow(5);
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_Down);
    EXPECT_EQ(r->Grid()->Row(), 6);
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_End);
    EXPECT_EQ(r->Grid()->Row(), kFutures);
    // Delete removes from user blocks only.
    r->TabsChange(true, 2);
    const int before = r->RowCount();
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_Delete);
    EXPECT_EQ(r->RowCount(), before - 1);
    EXPECT_EQ(m_blocks->FindBlockById(BlockIdByName("自选一"))->items.size(), size_t(before - 1));
    r->TabsChange(true, 0);
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_Delete);
    EXPECT_EQ(r->RowCount(), kFutures);
}

TEST_F(ReportTable, PopupMenuShowsTheItemsOfTheBlockKind)
{
    TReport* r = MakeReport({MarketBlock(3), BlockIdByName("自选一")});
    auto action = [r](const char* name) { return r->PopupMenu()->findChild<QAction*>(QString::fromLatin1(name)); };
    for (const char* name : {"T1", "M1", "KK1", "N6", "N1", "N3", "N12", "N8", "N9", "H1", "W1", "N10", "NSync",
                             "N11", "O1"})
        ASSERT_NE(action(name), nullptr) << name;
    r->MenuPopupForTest();
    EXPECT_TRUE(action("N3")->isEnabled());  // two tabs
    EXPECT_FALSE(action("N9")->isVisible());  // a market block: no delete
    EXPECT_TRUE(action("H1")->isVisible());
    r->TabsChange(true, 1);
    r->MenuPopupForTest();
    EXPECT_TRUE(action("N9")->isVisible());
    EXPECT_FALSE(action("H1")->isVisible());
    EXPECT_FALSE(action("W1")->isVisible());
    QMenu* favourites = r->PopupMenu()->findChild<QMenu*>(QStringLiteral("A1"));
    ASSERT_NE(favourites, nullptr);
    EXPECT_EQ(favourites->actions().size(), 2);  // the two user blocks
    EXPECT_EQ(action("N8")->text(), QStringLiteral("加入预警(&A)"));  // no hot-key table loaded
    r->CloseCurrentTab();
    EXPECT_EQ(r->TabCount(), 1);
    r->MenuPopupForTest();
    EXPECT_FALSE(action("N3")->isEnabled());
}

TEST_F(ReportTable, VerticalScrollBarFollowsTheRows)
{
    TReport* r = MakeReport({MarketBlock(0)}, 900, 300);
    EXPECT_TRUE(r->VerticalBar()->isVisibleTo(r));
    r->Grid()->SetTopRow(11);
    EXPECT_EQ(r->VerticalBar()->value(), 10 * r->Grid()->DefaultRowHeight());
    r->VerticalBar()->setValue(20 * r->Grid()->DefaultRowHeight());
    EXPECT_EQ(r->Grid()->TopRow(), 21);
    TReport* few = MakeReport({BlockIdByName("自选空")}, 900, 600);
    EXPECT_FALSE(few->VerticalBar()->isVisibleTo(few));  // everything fits
}

TEST_F(ReportTable, PrintsABlackAndWhitePictureToAPdf)
{
    TReport* r = MakeReport({MarketBlock(3)}, 600, 400);
    const std::string pdf = User() + "table.pdf";
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        EXPECT_TRUE(r->PrintTo(&writer));
    }
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);

    QImage window(4, 2, QImage::Format_RGB32);
    window.fill(Qt::black);
    window.setPixel(1, 0, qRgb(255, 0, 0));
    window.setPixel(2, 1, qRgb(10, 20, 30));
    const QColor backs[] = {QColor(Qt::black), QColor(10, 20, 30)};
    const QImage same = report::PrintPicture(window, backs, 2, true);  // both landscape
    ASSERT_EQ(same.size(), window.size());
    EXPECT_EQ(same.pixelIndex(0, 0), 0);  // background: white
    EXPECT_EQ(same.pixelIndex(1, 0), 1);  // text: black
    EXPECT_EQ(same.pixelIndex(2, 1), 0);
    const QImage turned = report::PrintPicture(window, backs, 2, false);  // a portrait page
    EXPECT_EQ(turned.size(), QSize(2, 4));
    EXPECT_TRUE(report::PrintPicture(QImage(), backs, 2, false).isNull());
}

}  // namespace

namespace {

// A page of a PDF as a picture (pdftoppm of poppler-utils); null when it cannot be rendered.
QImage RenderPdfPage(const std::string& pdf, const std::string& prefix)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), QString::fromStdString(pdf),
                                              QString::fromStdString(prefix)});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return QImage();
    return QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
}

bool Dark(QRgb c) { return qGray(c) < 128; }

// A wide table prints upright on a landscape page, its flashing cells as plain text on white, and
// the tab strip and scroll bars leave no black bar on the paper.
TEST_F(ReportTable, PrintedTableIsUprightWithTextOfFlashingCellsAndNoBars)
{
    TReport* r = MakeReport({MarketBlock(3)}, 900, 400);
    int col = -1;
    for (int c = 0; c < r->Grid()->ColCount(); ++c)
        if (r->Attr().columns[c] == 6)
            col = c;
    ASSERT_GE(col, 0);
    const uint32_t last = report::kChangeLast;
    const STKPTR flashing = r->Rows().Row(r->Grid()->TopRow()).Key();  // the second row on screen
    r->Notify(kNotifyQuote, flashing, 0, &last);
    const std::string pdf = User() + "wide.pdf";
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setPageOrientation(QPageLayout::Portrait);
        ASSERT_TRUE(r->PrintTo(&writer));
        EXPECT_EQ(writer.pageLayout().orientation(), QPageLayout::Landscape);
    }
    EXPECT_NE(r->Rows().Row(r->Grid()->TopRow()).changeBits, 0u);  // the screen keeps its flash
    const QImage page = RenderPdfPage(pdf, User() + "wide");
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) is needed";
    EXPECT_GT(page.width(), page.height());

    // Where the grid lies on the page: inside margins of 1/20, scaled by the smaller ratio.
    const QSize grid = r->PrintImage().size();
    const double mx = page.width() / 20.0;
    const double my = page.height() / 20.0;
    const double ratio = std::min((page.width() - 2 * mx) / grid.width(), (page.height() - 2 * my) / grid.height());
    auto darkShare = [&](QRect on) {
        int dark = 0;
        int all = 0;
        for (int y = on.top(); y <= on.bottom(); ++y)
            for (int x = on.left(); x <= on.right(); ++x, ++all)
                dark += Dark(page.pixel(x, y)) ? 1 : 0;
        return all ? double(dark) / all : 0.0;
    };
    auto onPage = [&](QRect cell) {
        return QRect(int(mx + cell.left() * ratio) + 1, int(my + cell.top() * ratio) + 1,
                     std::max(1, int(cell.width() * ratio) - 2), std::max(1, int(cell.height() * ratio) - 2));
    };
    const int row = GridRowOf(r, flashing.market, flashing.index);
    const double flashCell = darkShare(onPage(r->Grid()->CellRect(col, row)));
    EXPECT_GT(flashCell, 0.0);   // its price is printed
    EXPECT_LT(flashCell, 0.35) << flashCell;  // on white, not as a black box
    // A solid bar would fill a whole line of the picture; text columns fill far less.
    const QRect picture(int(mx), int(my), int(grid.width() * ratio), int(grid.height() * ratio));
    for (int x = picture.left(); x < picture.right(); ++x)
        ASSERT_LT(darkShare(QRect(x, picture.top(), 1, picture.height())), 0.8) << "a dark bar at x " << x;
    for (int y = picture.top(); y < picture.bottom(); ++y)
        ASSERT_LT(darkShare(QRect(picture.left(), y, picture.width(), 1)), 0.8) << "a dark bar at y " << y;

    // A narrow, tall table prints on a portrait page.
    TReport* tall = MakeReport({MarketBlock(3)}, 300, 700);
    {
        QPdfWriter writer(QString::fromStdString(User() + "tall.pdf"));
        writer.setPageOrientation(QPageLayout::Landscape);
        ASSERT_TRUE(tall->PrintTo(&writer));
        EXPECT_EQ(writer.pageLayout().orientation(), QPageLayout::Portrait);
    }
}

// The paper gets the cells' extent: the visible columns and the rows with content, never the
// empty grid area right of the last column or below the last row.
TEST_F(ReportTable, PrintImageIsCroppedToTheCells)
{
    struct Case {
        const char* what;
        bool emptyBlock;
        int width, height;
        bool columnsFit, rowsFit;
    };
    const Case cases[] = {
        {"columns end left of the window's edge", false, 2400, 400, true, false},
        {"rows end above the window's bottom", false, 500, 2000, false, true},
        {"an empty block: the title row alone", true, 2400, 400, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReport* r = MakeReport({c.emptyBlock ? BlockIdByName("自选空") : MarketBlock(3)}, c.width, c.height);
        const TMsgDrawGrid* g = r->Grid();
        int columns = 0;
        for (int col = 0; col < g->ColCount(); ++col)
            columns += g->ColWidth(col);
        const int rows = (1 + r->RowCount()) * g->DefaultRowHeight();
        ASSERT_EQ(columns < g->ClientWidth(), c.columnsFit) << columns;
        ASSERT_EQ(rows < g->ClientHeight(), c.rowsFit) << rows;
        const QImage image = r->PrintImage();
        const QSize extent(std::min(columns, g->ClientWidth()), std::min(rows, g->ClientHeight()));
        ASSERT_EQ(image.size(), extent);
        // A crop, not a scaled copy: the cells sit where the screen has them.
        const QImage screen = g->BackBuffer();
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 5)
                ASSERT_EQ(image.pixel(x, y), screen.pixel(x, y)) << x << "," << y;
    }
}

// The paper's bitmap comes from plain glyphs: every pixel of the print image is a theme colour,
// none a blend of a glyph edge (which would print black and thicken the strokes).
TEST_F(ReportTable, PrintImageHoldsOnlyThemeColours)
{
    TReport* r = MakeReport({MarketBlock(3)}, 900, 400);
    std::vector<QRgb> theme;
    for (int i = 1; i <= 64; ++i)
        theme.push_back(views::ToQColor(views::ThemeColor(i)).rgb());
    const QImage image = r->PrintImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    int foreign = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            foreign += std::find(theme.begin(), theme.end(), image.pixel(x, y) | 0xFF000000u) == theme.end();
    EXPECT_EQ(foreign, 0);
    // The screen keeps its smooth text.
    r->Grid()->FlushPaint();
    const QImage screen = r->Grid()->BackBuffer();
    int blended = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            blended += std::find(theme.begin(), theme.end(), screen.pixel(x, y) | 0xFF000000u) == theme.end();
    EXPECT_GT(blended, 0);
}

// The cursor row prints like the row below it: black text on white in its first, second and last
// visible cells.
TEST_F(ReportTable, PrintedCursorRowIsBlackTextOnWhite)
{
    TReport* r = MakeReport({MarketBlock(3)}, 900, 400);
    TMsgDrawGrid* g = r->Grid();
    const int cursor = g->TopRow() + 3;
    g->SetRow(cursor);
    ASSERT_EQ(g->Row(), cursor);
    const std::string pdf = User() + "cursor.pdf";
    QRectF paint;  // the device's area on the page, in pixels of the rendering below
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        ASSERT_TRUE(r->PrintTo(&writer));
        const QRectF points = writer.pageLayout().paintRect(QPageLayout::Point);
        paint = QRectF(points.topLeft() * 100 / 72, points.size() * 100 / 72);
    }
    const QImage page = RenderPdfPage(pdf, User() + "cursor");
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) is needed";
    const QSize picture = r->PrintImage().size();
    const double mx = paint.left() + paint.width() / 20;
    const double my = paint.top() + paint.height() / 20;
    const double ratio = std::min(paint.width() * 0.9 / picture.width(), paint.height() * 0.9 / picture.height());
    auto darkShare = [&](QRect cell) {
        const QRect on(int(mx + cell.left() * ratio) + 1, int(my + cell.top() * ratio) + 1,
                       std::max(1, int(cell.width() * ratio) - 2), std::max(1, int(cell.height() * ratio) - 2));
        int dark = 0;
        for (int y = on.top(); y <= on.bottom(); ++y)
            for (int x = on.left(); x <= on.right(); ++x)
                dark += Dark(page.pixel(x, y)) ? 1 : 0;
        return double(dark) / (on.width() * on.height());
    };
    const int lastCol = std::min(g->ColCount() - 1, g->LeftCol() + g->VisibleColCount() - 1);
    for (const int row : {cursor, cursor + 1}) {
        for (const int col : {0, 1, lastCol}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
            const double share = darkShare(g->CellRect(col, row));
            EXPECT_GT(share, 0.01);  // its text is printed
            EXPECT_LT(share, 0.35);  // on white, not as a black bar
        }
    }
}

// The rows a table draws keep their trade history: each quote's repaint takes the record.
TEST_F(ReportTable, DrawnRowsKeepTheirRecentTrades)
{
    struct Forget {
        ~Forget() { report::ClearRecentTrades(); }
    } forget;
    TReport* r = MakeReport({MarketBlock(3)}, 900, 400);
    const STKPTR key = r->Rows().Row(r->Grid()->TopRow() - 1).Key();
    REALREC& real = market::StoreAt(key.market)->Real()[key.index];
    real.volume = 100;
    real.last = 1234;
    const uint32_t last = report::kChangeLast | report::kChangeVolume;
    r->Notify(kNotifyQuote, key, 0, &last);
    r->Grid()->FlushPaint();
    real.volume = 101;
    real.last = 1240;
    r->Notify(kNotifyQuote, key, 0, &last);
    r->Grid()->FlushPaint();
    r->Grid()->FlushPaint();  // a repaint without a quote adds nothing
    double v = 0;
    ASSERT_TRUE(report::StockFieldValue(key, 34, v));
    EXPECT_DOUBLE_EQ(v, 12.40);
    ASSERT_TRUE(report::StockFieldValue(key, 35, v));
    EXPECT_DOUBLE_EQ(v, 12.34);
    EXPECT_FALSE(report::StockFieldValue(key, 37, v));
}

TEST_F(ReportTable, AutoScrollPagesDownAndWrapsToTheTop)
{
    TReport* r = MakeReport({MarketBlock(3)}, 900, 300);
    r->Grid()->SetTopRow(1);
    r->Grid()->SetRow(1);
    const int page = r->VisibleCapacity();
    r->Notify(kNotifyTimer, STKPTR::None(), 0, nullptr);
    EXPECT_EQ(r->Grid()->Row(), 1 + page);
    r->Grid()->SetRow(r->Grid()->RowCount() - 1);
    r->Notify(kNotifyTimer, STKPTR::None(), 0, nullptr);
    EXPECT_EQ(r->Grid()->Row(), 1);
    EXPECT_EQ(r->Grid()->TopRow(), 1);
}

TEST_F(ReportTable, AddingToAFavouritesBlockSavesItOnce)
{
    TReport* r = MakeReport({MarketBlock(3), BlockIdByName("自选空")});
    const int favourites = BlockIdByName("自选空");
    r->Grid()->SetRow(GridRowOf(r, 3, 4));
    r->AddCurrentToBlock(favourites);
    r->AddCurrentToBlock(favourites);  // already held
    const TBlock* b = m_blocks->FindBlockById(favourites);
    ASSERT_EQ(b->items.size(), 1u);
    EXPECT_EQ(b->items[0].index, 4);
    r->AddCurrentToBlock(MarketBlock(0));  // not a user block: unchanged
    EXPECT_EQ(m_blocks->FindBlockById(MarketBlock(0))->items.size(), size_t(kStocks));
    r->TabsChange(true, 1);
    EXPECT_EQ(r->RowCount(), 1);
    // The user's blocks.ini now lists it.
    std::ifstream in(User() + "blocks.ini", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("fut " + Code("IF", 4)), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ReportTable, PageKeysStepOneInstrumentInTheNextInstrumentMode)
{
    TReport* r = MakeReport({MarketBlock(3), MarketBlock(0)}, 900, 300);
    r->Grid()->setFocus();
    r->Grid()->SetTopRow(1);
    r->Grid()->SetRow(2);
    r->Attr().property |= kScrollNextInstrument;
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_PageDown);
    EXPECT_EQ(r->Grid()->Row(), 3);  // futures, natural order: one instrument
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_PageUp);
    EXPECT_EQ(r->Grid()->Row(), 2);
    r->Attr().property &= ~kScrollNextInstrument;
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_PageDown);
    EXPECT_GT(r->Grid()->Row(), 3);  // a page
    r->TabsChange(true, 1);  // a stock market: pages even in that mode
    r->Attr().property |= kScrollNextInstrument;
    r->Grid()->SetTopRow(1);
    r->Grid()->SetRow(2);
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_PageDown);
    EXPECT_GT(r->Grid()->Row(), 3);
}

}  // namespace

// The wheel follows "滚动鼠标滚轮时": one row a notch, a page a notch, or the next instrument.
TEST_F(ReportTable, WheelFollowsTheScrollMode)
{
    TReport* r = MakeReport({MarketBlock(0)});  // 400 stocks
    auto wheel = [&](int notches) {
        const QPointF at = r->Grid()->viewport()->rect().center();
        QWheelEvent event(at, r->Grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(r->Grid()->viewport(), &event);
    };
    const int page = r->Grid()->VisibleRowCount();
    ASSERT_GT(page, 2);
    struct Case {
        uint32_t mode;
        int notches;
        int topRow, row;  // after the wheel, from top row 1 and row 1
    } cases[] = {
        {0, -1, 2, -1},
        {0, -3, 4, -1},
        {kScrollPage, -1, 1 + page, -1},
        {kScrollPage, 1, 1, -1},  // never above the first row
        {kScrollNextInstrument, -2, -1, 3},
    };
    for (const Case& c : cases) {
        r->Attr().property = (r->Attr().property & ~(kScrollPage | kScrollNextInstrument)) | c.mode;
        r->Grid()->SetTopRow(1);
        r->Grid()->SetRow(1);
        wheel(c.notches);
        if (c.topRow > 0) {
            EXPECT_EQ(r->Grid()->TopRow(), c.topRow) << c.mode << " " << c.notches;
        }
        if (c.row > 0) {
            EXPECT_EQ(r->Grid()->Row(), c.row) << c.mode << " " << c.notches;
        }
    }
}
