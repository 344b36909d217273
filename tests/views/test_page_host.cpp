/*
 * Drives a page of split panes through the messages, mouse drags and menu items a user would
 * cause, and checks the pane tree, the geometry and the views that result. Commands are posted to
 * the host window with the pane's address and take effect when the queue is pumped, so the checks
 * come after a pump. Showing another kind of view can put a new object in the same place, which is
 * why the tests read the pane list again after a switch. Message boxes are collected by the
 * fixture and checked as text.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "views/kind_pane.h"
#include "views/mv_cmd_box.h"
#include "views/views_fixture.h"

namespace {

class PageHostTest : public ViewsFixture {
protected:
    // The caller owns the page, and pane pointers taken from it must not be used once it is gone.
    // With the default kind and no path it starts as one empty pane that fills w by h.
    std::unique_ptr<TMultiViewMain> NewPage(int w, int h, int kind = TMultiViewMain::kPageKindNew,
                                            const std::string& path = {})
    {
        return ShowPage(kind, path, w, h);
    }

    // The pane travels as a raw address in LPARAM, so it must still exist when the message is
    // handled. PostMessage only queues, hence the pumping here; the second round gives a turn to
    // messages that handling the first one may have posted.
    static void Post(TMultiViewMain& host, UINT msg, TMultiViewChild* pane, WPARAM w = 0)
    {
        PostMessage(host.Handle(), msg, w, reinterpret_cast<LPARAM>(pane));
        Pump();
        Pump();
    }

    // Right and bottom edges are exclusive, so where two nodes meet at x = 500 the point 500
    // belongs to the right one and not to both. Gives null when no pane with a node covers the
    // point.
    static TMultiViewChild* PaneAt(TMultiViewMain& host, int x, int y)
    {
        for (TMultiViewChild* p : host.Panes()) {
            const SplitNode* n = p->Node();
            if (n && n->left <= x && x < n->left + n->width && n->top <= y && y < n->top + n->height)
                return p;
        }
        return nullptr;
    }
};

TEST(SplitNodeTest, PlacementsRoundTheirProducts)
{
    SplitNode parent;
    parent.left = 10;
    parent.top = 20;
    parent.width = 1001;
    parent.height = 333;
    struct Case {
        int placement;
        float share;
        int left, top, width, height;
    };
    // Placements 1 and 2 take the left and right part of the parent, 3 and 4 the top and bottom.
    // The share times the parent's extent is rounded, then the part is laid against its own edge:
    // for placement 4 the top is 20 + 333 - 100 = 253. Both halves of 1001 become 501 wide and
    // overlap by one pixel, so the sizes of two siblings need not add up to the parent's.
    const Case cases[] = {
        {1, 0.5f, 10, 20, 501, 333},   // 500.5 rounds up
        {2, 0.5f, 510, 20, 501, 333},  // the right part ends at the parent's right edge
        {3, 0.3f, 10, 20, 1001, 100},  // 99.9 rounds to 100
        {4, 0.3f, 10, 253, 1001, 100},
        {2, 0.0f, 1011, 20, 0, 333},
        {4, 1.0f, 10, 20, 1001, 333},
    };
    for (const Case& c : cases) {
        SplitNode n;
        n.parent = &parent;
        n.placement = c.placement;
        n.share = c.share;
        views::PlaceNode(&n);
        EXPECT_EQ(n.left, c.left) << c.placement << " " << c.share;
        EXPECT_EQ(n.top, c.top) << c.placement << " " << c.share;
        EXPECT_EQ(n.width, c.width) << c.placement << " " << c.share;
        EXPECT_EQ(n.height, c.height) << c.placement << " " << c.share;
    }
}

TEST_F(PageHostTest, SmallPanesRefuseToSplit)
{
    // At 99 high the pane is one pixel short of two rows of 50, the minimum height, while 300 wide
    // is enough for two columns of 100. The same pane therefore refuses one split and takes the
    // other.
    auto host = NewPage(300, 99);
    ASSERT_EQ(host->Panes().size(), 1u);
    TMultiViewChild* pane = host->Panes()[0];
    Post(*host, kMsgSplitHorizontal, pane);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "已有窗口太小，无法切分。  ");
    EXPECT_EQ(captions[0], "提示");
    EXPECT_EQ(host->Panes().size(), 1u);

    Post(*host, kMsgSplitVertical, pane);
    ASSERT_EQ(host->Panes().size(), 2u);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(host->Panes()[0]->Node()->width, 150);
    EXPECT_EQ(host->Panes()[1]->Node()->width, 150);
    EXPECT_EQ(host->Panes()[1]->Node()->left, 150);
    EXPECT_EQ(host->Panes()[1]->Kind(), kViewEmpty);
    EXPECT_EQ(host->ActivePane(), pane);  // the old pane stays active
    // 150 wide is below 200: no further vertical split.
    Post(*host, kMsgSplitVertical, pane);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(host->Panes().size(), 2u);
    // Panes sit 2 pixels inside their node, 5 pixels smaller.
    EXPECT_EQ(pane->geometry(), QRect(2, 2, 145, 94));
}

TEST_F(PageHostTest, DragStopsWhereThePanesSideBySideReachTheirMinimum)
{
    // Three vertical splits, each on the rightmost pane, build widths of 500, 250, 125 and 125.
    // The first split node hangs under the root, and its second child holds the three panes on the
    // right.
    auto host = NewPage(1000, 600);
    Post(*host, kMsgSplitVertical, host->Panes()[0]);
    TMultiViewChild* right = PaneAt(*host, 700, 300);
    Post(*host, kMsgSplitVertical, right);
    Post(*host, kMsgSplitVertical, PaneAt(*host, 900, 300));
    ASSERT_EQ(host->Panes().size(), 4u);
    SplitNode* rightNode = host->Root()->first->second;
    // Minimums of panes side by side add up, 3 * 100 = 300 across, but a single row needs no more
    // height than one pane, 50.
    EXPECT_EQ(TMultiViewMain::MinimumExtent(rightNode, true), 300);
    EXPECT_EQ(TMultiViewMain::MinimumExtent(rightNode, false), 50);

    ASSERT_TRUE(host->DragStart(500, 300));
    host->DragMove(650, 300);
    EXPECT_EQ(host->DragLine(), 650);
    host->DragMove(900, 300);
    // 1000 - 300 = 700 is as far right as the line may go. The limit already applies during the
    // move, so the line shown and the sizes after release agree.
    EXPECT_EQ(host->DragLine(), 700);  // stopped: the right side is 300 wide
    host->DragEnd();
    EXPECT_EQ(rightNode->width, 300);
    EXPECT_EQ(host->Root()->first->first->width, 700);
    // The other way the single pane on the left stops at 100.
    ASSERT_TRUE(host->DragStart(700, 300));
    // A position outside the page is limited in the same way as one inside it.
    host->DragMove(-500, 300);
    host->DragEnd();
    EXPECT_EQ(host->Root()->first->first->width, 100);
    EXPECT_FALSE(host->IsDragging());
}

TEST_F(PageHostTest, DraggingAPageBorderInwardOpensANewPane)
{
    struct Case {
        int pageWidth;
        int drag;
        int panes;
        int newWidth;
    };
    // The drag starts on the page's left edge, so the new pane gets the strip from that edge to
    // the release point. With 1000 and 150 it covers 0 to 150 and the old pane starts at 150; a
    // drag of 50 is raised to 100. A page 190 wide cannot hold two panes of 100, so it ends as it
    // began.
    const Case cases[] = {
        {1000, 150, 2, 150},
        {1000, 50, 2, 100},  // widened to the minimum
        {190, 150, 1, 0},    // too narrow for two panes: gone on release
    };
    for (const Case& c : cases) {
        auto host = NewPage(c.pageWidth, 400);
        TMultiViewChild* old = host->Panes()[0];
        ASSERT_TRUE(host->DragStart(0, 200)) << c.pageWidth;
        host->DragMove(c.drag, 200);
        host->DragEnd();
        Pump();
        ASSERT_EQ(host->Panes().size(), size_t(c.panes)) << c.pageWidth << " " << c.drag;
        // On release the old pane must have its full width back and still be the same object.
        if (c.panes == 1) {
            EXPECT_EQ(host->Panes()[0], old);
            EXPECT_EQ(old->Node()->width, c.pageWidth);
            continue;
        }
        // A new pane is appended to the list whatever side it opens on, so the pane at the left
        // edge is entry 1 here.
        TMultiViewChild* added = host->Panes()[1];
        EXPECT_EQ(added->Kind(), kViewEmpty);
        EXPECT_EQ(added->Node()->left, 0);
        EXPECT_EQ(added->Node()->width, c.newWidth);
        EXPECT_EQ(old->Node()->left, c.newWidth);
        // A pane born from a drag gets the same set-up as one from a split: it is placed, and its
        // after-create step has run once.
        EXPECT_TRUE(added->IsPlaced());
        EXPECT_EQ(added->AfterCreateCount(), 1);
    }
    // Outward or while zoomed nothing happens.
    auto host = NewPage(1000, 400);
    ASSERT_TRUE(host->DragStart(999, 200));
    host->DragMove(1100, 200);
    host->DragEnd();
    EXPECT_EQ(host->Panes().size(), 1u);
}

TEST_F(PageHostTest, TheLastPaneAndAZoomedPaneDoNotClose)
{
    auto host = NewPage(800, 600);
    TMultiViewChild* a = host->Panes()[0];
    Post(*host, kMsgClosePane, a);
    EXPECT_EQ(host->Panes().size(), 1u);

    Post(*host, kMsgSplitHorizontal, a);
    TMultiViewChild* b = host->Panes()[1];
    Post(*host, kMsgZoomPane, b);
    EXPECT_EQ(host->ZoomedPane(), b);
    EXPECT_EQ(host->ActivePane(), b);
    EXPECT_FALSE(a->isVisible());
    // A zoomed pane is laid out against the whole page of 800 by 600 with the usual inset, 2
    // pixels in and 5 pixels smaller.
    EXPECT_EQ(b->geometry(), QRect(2, 2, 795, 595));
    EXPECT_EQ(b->CmdBox()->Kind(0), 2);  // the zoom button shows "restore"
    // While b is zoomed, closing and splitting are both ignored, so the tree behind the zoomed
    // pane stays as it was until the restore.
    Post(*host, kMsgClosePane, b);
    EXPECT_EQ(host->Panes().size(), 2u);
    Post(*host, kMsgSplitVertical, b);  // no split while zoomed
    EXPECT_EQ(host->Panes().size(), 2u);

    Post(*host, kMsgRestorePane, b);
    EXPECT_EQ(host->ZoomedPane(), nullptr);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(b->CmdBox()->Kind(0), 1);
    Post(*host, kMsgClosePane, b);
    ASSERT_EQ(host->Panes().size(), 1u);
    EXPECT_EQ(host->Panes()[0], a);
    EXPECT_EQ(host->ActivePane(), a);
    // Closing b also removes the split node above it: the pane that remains becomes the direct
    // child of the root and gets the full height of 600 back. A split node left behind with one
    // child would fail here.
    EXPECT_EQ(a->Node(), host->Root()->first);
    EXPECT_EQ(a->Node()->height, 600);
}

TEST_F(PageHostTest, SwitchingBackRestoresTheEarlierViewFromTheHistory)
{
    // Each switch forward adds the record of the view being left, so three switches leave empty,
    // K-line, report in the history. Going to a kind that is already recorded brings its settings
    // back: periodCode 10 is set before the K-line is left and is there again on return.
    auto host = NewPage(800, 600);
    Post(*host, kMsgShowKLine, host->Panes()[0]);
    ASSERT_EQ(host->Panes().size(), 1u);
    TMultiViewChild* kline = host->Panes()[0];
    EXPECT_EQ(kline->Kind(), kViewKLine);
    const int32_t id = kline->PaneId();
    kline->Attr().periodCode = 10;
    kline->Attr().SetKeyBytes(1, 0, 1);
    Post(*host, kMsgShowReport, kline);
    TMultiViewChild* report = host->Panes()[0];
    EXPECT_EQ(report->Kind(), kViewReport);
    // The id belongs to the pane's place on the page and survives a change of the view shown in
    // it.
    EXPECT_EQ(report->PaneId(), id);
    EXPECT_EQ(report->Attr().keyIndex, 1);  // the pane's instrument goes along
    EXPECT_EQ(host->ActivePane(), report);
    Post(*host, kMsgShowKLine, report);
    TMultiViewChild* again = host->Panes()[0];
    EXPECT_EQ(again->Kind(), kViewKLine);
    EXPECT_EQ(again->Attr().periodCode, 10);
    const auto& history = *again->History();
    ASSERT_EQ(history.Count(), 3);
    EXPECT_EQ(history[0].kind, kViewEmpty);
    EXPECT_EQ(history[1].kind, kViewKLine);
    EXPECT_EQ(history[2].kind, kViewReport);
    // Back: the newest record (the quote table); the K-line's own record moves to the end,
    // then two records are dropped from the end.
    Post(*host, kMsgGoBack, again);
    // Traced: empty, K-line, report becomes empty, report, K-line, and dropping two leaves only
    // the empty record. The view now shown is the report that left the list.
    EXPECT_EQ(host->Panes()[0]->Kind(), kViewReport);
    ASSERT_EQ(host->Panes()[0]->History()->Count(), 1);
    EXPECT_EQ((*host->Panes()[0]->History())[0].kind, kViewEmpty);
}

TEST_F(PageHostTest, TheTwentyFirstHistoryEntryDropsTheFiveOldest)
{
    auto host = NewPage(800, 600);
    TMultiViewChild* pane = host->Panes()[0];
    // Fills the history to its limit with kinds 0x3000 to 0x3013. The switch to the quote table
    // then adds the record of the empty view as number 21, which costs the five oldest, 0x3000 to
    // 0x3004: 20 - 5 + 1 = 16 entries, the new one last.
    for (int i = 0; i < 20; ++i) {
        VIEW_ATTR_12 r;
        r.kind = int16_t(0x3000 + i);
        pane->History()->Add(r);
    }
    Post(*host, kMsgShowReport, pane);
    const auto& history = *host->Panes()[0]->History();
    ASSERT_EQ(history.Count(), 16);
    EXPECT_EQ(history[0].kind, 0x3005);
    EXPECT_EQ(history[14].kind, 0x3013);
    EXPECT_EQ(history[15].kind, kViewEmpty);
}

TEST_F(PageHostTest, TickAndMinuteMessagesToggleATrendView)
{
    auto host = NewPage(800, 600);
    Post(*host, kMsgShowMinute, host->Panes()[0]);
    TMultiViewChild* trend = host->Panes()[0];
    ASSERT_EQ(trend->Kind(), kViewTrend);
    EXPECT_EQ(trend->Attr().viewFlags & kViewFlagTickMode, 0u);
    struct Step {
        UINT msg;
        bool tick;
    };
    // Each message is sent twice because it sets a mode and does not flip it: a second tick
    // request must leave tick mode on, and a second minute request must leave it off.
    const Step steps[] = {{kMsgShowTick, true}, {kMsgShowTick, true}, {kMsgShowMinute, false}, {kMsgShowMinute, false}};
    for (const Step& s : steps) {
        Post(*host, s.msg, trend);
        ASSERT_EQ(host->Panes()[0], trend);  // the same view, no history entry
        EXPECT_EQ((trend->Attr().viewFlags & kViewFlagTickMode) != 0, s.tick) << s.msg;
        // The single entry is the empty view that the trend view replaced at the start.
        EXPECT_EQ(trend->History()->Count(), 1);
    }
    // A tick chart asked for from another view comes up in tick mode.
    Post(*host, kMsgShowReport, trend);
    Post(*host, kMsgShowTick, host->Panes()[0]);
    Pump();
    EXPECT_EQ(host->Panes()[0]->Kind(), kViewTrend);
    EXPECT_NE(host->Panes()[0]->Attr().viewFlags & kViewFlagTickMode, 0u);
}

TEST_F(PageHostTest, BackWithoutHistoryGivesAQuoteTableOnTheInstrument)
{
    auto host = NewPage(800, 600);
    // Makes the view directly in the root's node and then empties its history, so that Back finds
    // no record and has only the instrument to go by.
    VIEW_ATTR_12 r;
    InitViewAttr(kViewF10, &r);
    r.SetKeyBytes(1, 0, 1);
    TMultiViewChild* f10 = host->CreateView(host->Root()->first, &r, true);
    f10->History()->Clear();
    Post(*host, kMsgGoBack, f10);
    TMultiViewChild* report = host->Panes()[0];
    EXPECT_EQ(report->Kind(), kViewReport);
    EXPECT_EQ(report->Attr().keyIndex, 1);
    // The view being left is not recorded on the way back; otherwise a second Back would return to
    // it.
    EXPECT_EQ(report->History()->Count(), 0);
    Post(*host, kMsgGoBack, report);  // a quote table stays
    EXPECT_EQ(host->Panes()[0], report);
}

// A chart of the page that was handed an instrument (brought to the front) goes back to the page
// and the table the user came from; repeated, it stays a chart.
TEST_F(PageHostTest, BackFromAChartHandedAnInstrumentReturnsToTheTable)
{
    auto host = NewPage(800, 600);
    Post(*host, kMsgSplitVertical, host->Panes()[0]);
    ASSERT_EQ(host->Panes().size(), 2u);
    // The nodes are kept instead of the panes, because a switch of view changes node->pane while
    // the node itself stays in the tree.
    SplitNode* tableNode = host->Panes()[0]->Node();
    SplitNode* chartNode = host->Panes()[1]->Node();
    Post(*host, kMsgShowReport, tableNode->pane);
    Post(*host, kMsgShowKLine, chartNode->pane);
    ASSERT_EQ(host->Panes().size(), 2u);
    TMultiViewChild* table = tableNode->pane;
    TMultiViewChild* chart = chartNode->pane;
    ASSERT_TRUE(table && table->Kind() == kViewReport);
    ASSERT_TRUE(table && chart && chart->Kind() == kViewKLine);
    chart->History()->Clear();  // as a page file brings it
    // ShowInstrument reaches linked charts only, so without this it would return 0. The table is
    // made active next because Back has to return to the pane that was active before the chart
    // came to the front.
    chart->SetLinked(true);
    host->SetActivePane(table);
    VIEW_ATTR_12 r;
    InitViewAttr(kViewKLine, &r);
    r.SetKeyBytes(1, 0, 1);
    ASSERT_EQ(host->ShowInstrument(&r, true), 1);
    Pump();
    ASSERT_EQ(host->ZoomedPane(), chart);
    ASSERT_EQ(host->ActivePane(), chart);
    // The first Back ends the zoom and makes the table active. The second finds neither a zoom nor
    // a history and must change nothing; in particular it must not turn the chart into a quote
    // table, as Back without history does to the F10 view.
    for (int i = 0; i < 2; ++i) {
        Post(*host, kMsgGoBack, chart);
        ASSERT_EQ(host->Panes().size(), 2u);
        EXPECT_TRUE(host->HasPane(chart));
        EXPECT_EQ(chart->Kind(), kViewKLine);
        EXPECT_EQ(host->ZoomedPane(), nullptr);
        EXPECT_EQ(host->ActivePane(), table);
    }
}

TEST_F(PageHostTest, PanesAreNumberedBySixteenAndCreatedOnce)
{
    auto host = NewPage(800, 600);
    TMultiViewChild* a = host->Panes()[0];
    Post(*host, kMsgSplitVertical, a);
    TMultiViewChild* b = host->Panes()[1];
    EXPECT_EQ(b->PaneId() - a->PaneId(), 16);
    // The placed message may arrive more than once, but the after-create step must not run again:
    // three extra messages leave the count at 1.
    for (int i = 0; i < 3; ++i)
        PostMessage(b->Handle(), kMsgPanePlaced, 0, 0);
    Pump();
    EXPECT_EQ(a->AfterCreateCount(), 1);
    EXPECT_EQ(b->AfterCreateCount(), 1);
}

TEST_F(PageHostTest, ZoomItemNamesAndPostsTheRightCommand)
{
    auto host = NewPage(800, 600);
    Post(*host, kMsgSplitVertical, host->Panes()[0]);
    TMultiViewChild* pane = host->Panes()[1];
    QAction* zoom = pane->PaneMenu()->findChild<QAction*>(QStringLiteral("NMVCZoom"));
    ASSERT_NE(zoom, nullptr);
    // The item gets its text when the menu is about to show, so the signal is sent by hand instead
    // of opening the menu. It is sent again after the zoom, when the item has to offer the
    // restore. Triggering the item only posts the command, hence the pump before the zoom is
    // checked.
    emit pane->PaneMenu()->aboutToShow();
    EXPECT_EQ(zoom->text(), QStringLiteral("放大"));
    zoom->trigger();
    Pump();
    EXPECT_EQ(host->ZoomedPane(), pane);
    emit pane->PaneMenu()->aboutToShow();
    EXPECT_EQ(zoom->text(), QStringLiteral("还原"));
    zoom->trigger();
    Pump();
    EXPECT_EQ(host->ZoomedPane(), nullptr);
}

TEST_F(PageHostTest, PaneMenuItemsSwitchSplitAndClose)
{
    struct Case {
        const char* item;
        int kind;
        bool tick;
    };
    // The tick and minute items lead to the same kind of view and differ only in the tick flag, so
    // the kind alone would not tell them apart.
    const Case cases[] = {
        {"NMVCReport", kViewReport, false}, {"NMVCTick", kViewTrend, true}, {"NMVCMin", kViewTrend, false},
        {"NMVCDay", kViewKLine, false},     {"NMVCBG", kViewF10, false},    {"NMVCNEWS", kViewNews, false},
    };
    // A new page for each item keeps the cases independent: every switch starts from an empty pane
    // and not from the view of the case before.
    for (const Case& c : cases) {
        auto host = NewPage(800, 600);
        QAction* a = host->Panes()[0]->PaneMenu()->findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(a, nullptr) << c.item;
        a->trigger();
        Pump();
        Pump();
        ASSERT_EQ(host->Panes().size(), 1u) << c.item;
        EXPECT_EQ(host->Panes()[0]->Kind(), c.kind) << c.item;
        EXPECT_EQ((host->Panes()[0]->Attr().viewFlags & kViewFlagTickMode) != 0, c.tick) << c.item;
    }
    auto host = NewPage(800, 600);
    TMultiViewChild* pane = host->Panes()[0];
    pane->PaneMenu()->findChild<QAction*>(QStringLiteral("NHMVCSplit"))->trigger();
    Pump();
    ASSERT_EQ(host->Panes().size(), 2u);
    EXPECT_EQ(host->Panes()[1]->Node()->top, 300);  // the new pane below
    // This splits the original pane again, so its new neighbour starts at 400, half of 800.
    // Closing the original afterwards leaves the two added panes.
    pane->PaneMenu()->findChild<QAction*>(QStringLiteral("NVMVCSplit"))->trigger();
    Pump();
    ASSERT_EQ(host->Panes().size(), 3u);
    EXPECT_EQ(host->Panes()[2]->Node()->left, 400);  // the new pane on the right
    pane->PaneMenu()->findChild<QAction*>(QStringLiteral("NMVCClose"))->trigger();
    Pump();
    EXPECT_EQ(host->Panes().size(), 2u);
    EXPECT_FALSE(host->HasPane(pane));
}

TEST_F(PageHostTest, MessagesForPanesOfAnotherPageAreIgnored)
{
    auto host = NewPage(800, 600);
    auto other = NewPage(800, 600);
    TMultiViewChild* foreign = other->Panes()[0];
    // The pane exists but is not in host's own list, so its address alone must not be enough to
    // act on it. Neither page may change.
    Post(*host, kMsgSplitVertical, foreign);
    Post(*host, kMsgClosePane, foreign);
    EXPECT_EQ(host->Panes().size(), 1u);
    EXPECT_EQ(other->Panes().size(), 1u);
}

TEST_F(PageHostTest, QuoteTableLayoutTakesOnlyItsOwnFields)
{
    auto host = NewPage(800, 600);
    VIEW_ATTR_12 r;
    InitViewAttr(kViewReport, &r);
    r.columnCount = 5;
    // Index 4 is the last of 5 columns and index 1 the last of 2 blocks, so a copy that stopped
    // one short would show.
    r.columns[4] = 30;
    r.blockCount = 2;
    r.blockIds[1] = 7;
    TMultiViewChild* report = host->CreateView(host->Root()->first, &r, true);
    // These two values are marks set beforehand. Collecting from a quote table writes its columns,
    // blocks and link state into the layout and must leave the charts' part alone, or chart
    // settings would be lost while a table is shown.
    report->Layout()->trendWindows = 9;
    report->Layout()->chartWindows = 4;
    report->SetLinked(true);
    views::CollectViewData(report);
    const MVCDATA_12& d = *report->Layout();
    EXPECT_EQ(d.columnCount, 5u);
    EXPECT_EQ(d.columns[4], 30);
    EXPECT_EQ(d.blockCount, 2u);
    EXPECT_EQ(d.blockIds[1], 7);
    EXPECT_EQ(d.trendWindows, 9u);  // fields from 212 on belong to the charts
    EXPECT_EQ(d.chartWindows, 4u);
    EXPECT_EQ(d.linked, 1);
    EXPECT_EQ(report->Attr().word336, -1);  // the saved row is the table's own
}

TEST_F(PageHostTest, FindViewOfKindAndShowInstrumentReachLinkedCharts)
{
    auto host = NewPage(800, 600);
    Post(*host, kMsgSplitVertical, host->Panes()[0]);
    Post(*host, kMsgShowKLine, host->Panes()[1]);
    TMultiViewChild* chart = host->Panes()[1];
    ASSERT_EQ(chart->Kind(), kViewKLine);
    // With false only linked charts are found; with true an unlinked one counts as well.
    EXPECT_EQ(host->FindViewOfKind(kViewKLine, false), nullptr);
    EXPECT_EQ(host->FindViewOfKind(kViewKLine, true), chart);
    VIEW_ATTR_12 r;
    r.kind = kViewReport;
    // No chart is linked yet, so the record reaches none and 0 comes back. After SetLinked the
    // same record gives 1, although its kind is the quote table and the chart is a K-line.
    EXPECT_EQ(host->ShowInstrument(&r, false), 0);
    chart->SetLinked(true);
    EXPECT_EQ(host->FindViewOfKind(kViewKLine, false), chart);
    EXPECT_EQ(host->ShowInstrument(&r, true), 1);
    Pump();
    EXPECT_EQ(host->ZoomedPane(), chart);
}

}  // namespace

namespace {
// An intraday pane that records the days the host hands it.
class DayRecordingPane final : public TMultiViewChild {
public:
    // The base class takes the host, layout, history and node but not the record, so the body
    // copies it. Without that copy the pane would lack the settings it was created with.
    DayRecordingPane(TMultiViewMain* host, const VIEW_ATTR_12& record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
        : TMultiViewChild(host, std::move(layout), std::move(history), node)
    {
        Attr() = record;
    }
    void AddHistoryDay(uint32_t packedDate) override { days.push_back(packedDate); }
    std::vector<uint32_t> days;
};
}  // namespace

TEST_F(PageHostTest, MinuteMessageHandsItsPackedDateToTheIntradayChart)
{
    // Puts the recording pane in the place of the normal trend view. The factory is registered
    // outside any page, and it must be there before the first switch to a trend view.
    views::RegisterViewFactory(kViewTrend, [](TMultiViewMain* host, const VIEW_ATTR_12* record,
                                              std::shared_ptr<MVCDATA_12> layout,
                                              std::shared_ptr<TViewHistory> history, SplitNode* node) {
        return static_cast<TMultiViewChild*>(
            new DayRecordingPane(host, *record, std::move(layout), std::move(history), node));
    });
    auto host = NewPage(800, 600);
    // The year starts at bit 20, the month at bit 16 and the day at bit 11: this is 28 December
    // 2026 with the low 11 bits zero. Adding 1u << 11 therefore moves on by one day, to the 29th.
    const WPARAM day = (2026u << 20) | (12u << 16) | (28u << 11);
    // From another view: the chart is made, then shows that day.
    Post(*host, kMsgShowMinute, host->Panes()[0], day);
    // The cast succeeds only if the registered factory made the view, and it gives access to the
    // recorded days.
    auto* trend = dynamic_cast<DayRecordingPane*>(host->Panes()[0]);
    ASSERT_NE(trend, nullptr);
    ASSERT_EQ(trend->days.size(), 1u);
    EXPECT_EQ(trend->days[0], uint32_t(day));
    // On the chart itself: the same view takes the day (a date, not a count of days).
    Post(*host, kMsgShowMinute, trend, day + (1u << 11));
    ASSERT_EQ(host->Panes()[0], trend);
    ASSERT_EQ(trend->days.size(), 2u);
    EXPECT_EQ(trend->days[1], uint32_t(day + (1u << 11)));
    Post(*host, kMsgShowMinute, trend);  // no date: nothing to show
    EXPECT_EQ(trend->days.size(), 2u);
    views::RegisterViewFactory(kViewTrend, nullptr);
}
