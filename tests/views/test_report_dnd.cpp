/*
 * Drives whole quote tables through drops, posted messages and refresh replies, and compares the
 * visible rows with the block data behind them. A drop names an instrument as "market,code" and a
 * screen point; the table changes the block, saves it, and the resulting notice is passed back to
 * the tables so that they reload. Mouse drops and server data come through the message queue, so
 * those tests must process events before looking at the result. The last test covers the hour
 * shift per market and restores the shared zone table it changes.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "controls/msg_draw_grid.h"
#include "market/market_time.h"
#include "platform/messages.h"
#include "report_fixture.h"
#include "views/report_drop.h"

namespace {

using report_test::ReportFixture;

class ReportDnd : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The main window's broadcast: every table of the page hears code 10.
        host.forward = [this](int code, STKPTR stock, int param, const void* data) {
            for (auto& r : m_reports)
                r->Notify(code, stock, param, data);
        };
    }

    // DropInstrument takes a global point, while CellRect is relative to the viewport, so the
    // centre of the cell is mapped. Column 1 serves as the target for the whole row.
    static QPoint RowPoint(TReport* r, int gridRow)
    {
        return r->Grid()->viewport()->mapToGlobal(r->Grid()->CellRect(1, gridRow).center());
    }
    // Lies 4 pixels above the lower edge of the viewport. It is below the last row only while the
    // rows do not fill the view, as with the short lists here.
    static QPoint BelowTheRows(TReport* r)
    {
        QWidget* v = r->Grid()->viewport();
        return v->mapToGlobal(QPoint(10, v->height() - 4));
    }
    // Reads the block in memory and also checks that each item's position equals its place in the
    // list. The named block must exist, since the lookup result is used directly.
    std::vector<int> Indices(const char* blockUtf8) const
    {
        std::vector<int> out;
        const TBlock* b = m_blocks->FindBlockByName(Utf8ToGbk(blockUtf8));
        for (const TBlockItem& item : b->items) {
            EXPECT_EQ(item.position, out.size()) << "sequences renumbered";
            out.push_back(item.index);
        }
        return out;
    }
    std::vector<int> SavedIndices(const char* blockUtf8)
    {
        // A second group built from the same files shows what was really written, not what the
        // first group holds in memory.
        TBlockGroup again(Cfg() + "blocks.ini", User() + "blocks.ini", &m_dir);
        std::vector<int> out;
        for (const TBlockItem& item : again.FindBlockByName(Utf8ToGbk(blockUtf8))->items)
            out.push_back(item.index);
        return out;
    }
    static std::string Stock(int i) { return "sh," + Code("60", i); }
};

TEST_F(ReportDnd, DropsOntoAUserBlockMoveInsertRenumberAndSave)
{
    TReport* r = MakeReport({BlockIdByName("自选空"), MarketBlock(3)});
    const int id = BlockIdByName("自选空");
    // The cases run in order on one block, so each starts from the list the previous one left.
    // Reordering them or adding one in the middle changes the later expectations.
    struct Case {
        std::string text;
        int onto;  // the instrument of the row under the point; -1: below the last row
        int result;
        std::vector<int> after;
        bool broadcast;
    };
    // For example, the sixth case starts from {5, 9, 7}; dropping 7 on the row of 5 takes it out
    // and puts it back at entry 0, which gives {7, 5, 9}.
    const Case cases[] = {
        {Stock(5), -1, 0, {5}, true},                // into the empty block: appended
        {Stock(7), 5, 0, {7, 5}, true},              // onto a row: inserted at its entry
        {Stock(9), -1, 0, {7, 5, 9}, true},          // below the last row: appended
        {Stock(5), 5, 0, {7, 5, 9}, false},          // a row onto itself: unchanged
        {Stock(7), -1, 0, {5, 9, 7}, true},          // below the last row: moved to the end
        {Stock(7), 5, 0, {7, 5, 9}, true},           // moved back to the front
        {"sh,NOSUCH", 5, -1, {7, 5, 9}, false},      // unknown code
        {"zz," + Code("60", 3), 5, -1, {7, 5, 9}, false},  // unknown market
        {"no comma", 5, -1, {7, 5, 9}, false},
        {"sh," + std::string(61, '6'), 5, -1, {7, 5, 9}, false},  // over 63 bytes
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to this drop alone.
        host.notices.clear();
        // The target row is looked up by instrument, because the table shows its rows in sort
        // order, which need not be the block's order.
        const QPoint at = c.onto >= 0 ? RowPoint(r, GridRowOf(r, 0, uint16_t(c.onto))) : BelowTheRows(r);
        EXPECT_EQ(r->DropInstrument(c.text, at), c.result) << c.text;
        EXPECT_EQ(Indices("自选空"), c.after) << c.text;
        EXPECT_EQ(host.notices.size(), c.broadcast ? 1u : 0u) << c.text;
        if (c.broadcast) {
            EXPECT_EQ(host.notices[0], std::make_pair(int(kNotifyBlockChanged), id));
        }
        // The rows carry the block's new sequences (shown in the table's sort order) and the
        // dropped instrument is selected.
        ASSERT_EQ(r->RowCount(), int(c.after.size()));
        for (int i = 0; i < r->RowCount(); ++i) {
            // Asserted first because the next line uses the sequence as a subscript into the
            // expected list.
            ASSERT_LT(r->Rows().Row(i).sequence, c.after.size());
            EXPECT_EQ(r->Rows().Row(i).index, c.after[r->Rows().Row(i).sequence]);
        }
        if (c.result == 0) {
            // The last four characters of the code are the instrument's number, so a code ending
            // in 0005 gives 5.
            const int index = std::stoi(c.text.substr(c.text.size() - 4));
            EXPECT_EQ(r->Attr().Key().index, index) << c.text;
            EXPECT_EQ(r->Grid()->Row(), GridRowOf(r, 0, uint16_t(index)));
        }
    }
    // The four refused drops at the end left the saved list as the last successful one made it.
    EXPECT_EQ(SavedIndices("自选空"), (std::vector<int>{7, 5, 9}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReportDnd, SystemAndFullBlocksRefuseNewInstruments)
{
    TReport* r = MakeReport({MarketBlock(3), BlockIdByName("自选空")});
    // Taken before the refused drops, so that the rows can be compared one by one afterwards.
    const std::vector<int> before = [&] {
        std::vector<int> v;
        for (int i = 0; i < r->RowCount(); ++i)
            v.push_back(r->Rows().Row(i).index);
        return v;
    }();
    // Already in the market's block: nothing, silently.
    EXPECT_EQ(r->DropInstrument("fut," + Code("IF", 3), RowPoint(r, 1)), -1);
    EXPECT_TRUE(boxes.empty());
    // Not in it: the system-block message.
    EXPECT_EQ(r->DropInstrument(Stock(3), RowPoint(r, 1)), -1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"不能向系统板块中添加品种。  "}));
    ASSERT_EQ(r->RowCount(), int(before.size()));
    for (int i = 0; i < r->RowCount(); ++i)
        EXPECT_EQ(r->Rows().Row(i).index, before[size_t(i)]);

    // A full user block.
    boxes.clear();
    TBlock* full = m_blocks->FindBlockByName(Utf8ToGbk("自选空"));
    // Fills the block directly in memory, repeating valid stock numbers. All items are of market
    // 0, so the "fut" instrument dropped later cannot count as a move of an existing entry and
    // meets the size limit.
    for (int i = 0; i < TBlockGroup::kMaxItems; ++i)
        full->items.push_back(TBlockItem{0, 0, uint16_t(i % kStocks), uint16_t(i)});
    // The items were added behind the table's back; switching to tab 1 shows the filled block.
    r->TabsChange(true, 1);
    EXPECT_EQ(r->DropInstrument("fut," + Code("IF", 1), BelowTheRows(r)), -1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"自选品种数量太多，请加至其它自选板块。  "}));
    EXPECT_EQ(full->items.size(), size_t(TBlockGroup::kMaxItems));
    // None of the refusals in this test may announce a change.
    EXPECT_TRUE(host.notices.empty());
}

TEST_F(ReportDnd, TheDropTravelsInThePostedMessageFromTableToTable)
{
    TReport* source = MakeReport({MarketBlock(3)}, 600, 300);
    TReport* target = MakeReport({BlockIdByName("自选空")}, 600, 300);
    // Grid row 0 is the header, so grid row 4 is data row 3. Selecting it also sets the key that
    // the drag text is made from.
    source->Grid()->SetRow(4);
    const int dragged = source->Rows().Row(3).index;
    const std::string text = TReport::DragTextOf(source->Attr().Key());
    EXPECT_EQ(text, "fut," + Code("IF", dragged));

    // Qt's drag and drop events only borrow the mime data, so it is owned here and outlives them.
    std::unique_ptr<QMimeData> data(report_drop::MakeMimeData(text));
    QWidget* viewport = target->Grid()->viewport();
    const QPoint local(10, viewport->height() - 4);
    QDragEnterEvent enter(local, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QMimeData other;
    other.setText(QStringLiteral("no comma here"));
    QDragEnterEvent refused(local, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QDropEvent drop(QPointF(local), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(target->RowCount(), 0);  // the table handles it from its message queue
    // Runs the posted drop message; until then the target table is still empty.
    QCoreApplication::processEvents();
    ASSERT_EQ(target->RowCount(), 1);
    EXPECT_EQ(target->Rows().Row(0).market, 3);
    EXPECT_EQ(target->Rows().Row(0).index, dragged);
    EXPECT_EQ(target->Grid()->Row(), 1);

    // A payload that does not fit the 64-byte limit is refused unread.
    std::vector<uint8_t> tooLong(80, 'a');
    // The comma makes the payload look like a market and a code, leaving its 80 bytes as the
    // reason to refuse it.
    tooLong[2] = ',';
    PostMessage(target->Handle(), kMsgDropText, 0, report::PackDropPoint(RowPoint(target, 1)), tooLong);
    PostMessage(target->Handle(), kMsgDropText, 0, report::PackDropPoint(RowPoint(target, 1)));  // none at all
    QCoreApplication::processEvents();
    EXPECT_EQ(target->RowCount(), 1);

    // Points keep their sign through the message.
    for (const QPoint p : {QPoint(0, 0), QPoint(-5, 7), QPoint(1919, -1080), QPoint(32767, -32768)})
        EXPECT_EQ(report::UnpackDropPoint(report::PackDropPoint(p)), p);
}

TEST_F(ReportDnd, QuickChangeRefreshRepliesStoreCheckedValues)
{
    TReport* r = MakeReport({MarketBlock(3)});
    // Builds one 11-byte record: the market, the index with its low byte first, and two floats.
    // Index 5000 is 0x1388 and is stored as 0x88, 0x13.
    auto record = [](std::vector<uint8_t>& out, uint8_t m, uint16_t i, float a, float b) {
        const uint8_t key[3] = {m, uint8_t(i), uint8_t(i >> 8)};
        out.insert(out.end(), key, key + 3);
        uint8_t v[8];
        std::memcpy(v, &a, 4);
        std::memcpy(v + 4, &b, 4);
        out.insert(out.end(), v, v + 8);
    };
    std::vector<uint8_t> data;
    record(data, 3, 2, 110, 100);    // +10 %
    record(data, 3, 5000, 110, 100);  // no such instrument: skipped
    record(data, 3, 4, 90, 0);        // zero reference: skipped
    record(data, 3, 6, 0, 100);       // no trade yet: no value (not -100 %)
    // One byte after four whole records, 45 bytes in all; the reader must stop without taking it
    // for a record.
    data.push_back(3);                // a torn record
    std::vector<int> order;
    for (int i = 0; i < r->RowCount(); ++i)
        order.push_back(r->Rows().Row(i).index);
    double before4 = -1;
    // Whether a value exists beforehand is not assumed. Both the return value and the number are
    // kept, so that "unchanged" can be checked either way.
    const bool had4 = report::StockFieldValue(STKPTR(3, 4), 21, before4);
    double before6 = -1;
    const bool had6 = report::StockFieldValue(STKPTR(3, 6), 21, before6);
    // If -100 were already stored, the later comparison could not tell a skipped record from one
    // wrongly computed as (0 - 100) / 100.
    ASSERT_FALSE(had6 && before6 == -100.0);
    PostMessage(r->Handle(), kMsgSortData, 0, 0, data);
    QCoreApplication::processEvents();
    double v = 0;
    ASSERT_TRUE(report::StockFieldValue(STKPTR(3, 2), 21, v));
    // (110 - 100) / 100 is 10 percent.
    EXPECT_NEAR(v, 10.0, 1e-6);
    EXPECT_EQ(report::StockFieldValue(STKPTR(3, 4), 21, v), had4);
    if (had4) {
        EXPECT_EQ(v, before4);
    }
    EXPECT_EQ(report::StockFieldValue(STKPTR(3, 6), 21, v), had6);
    if (had6) {
        EXPECT_EQ(v, before6);
    }
    // The rows are not re-sorted by a refresh.
    for (int i = 0; i < r->RowCount(); ++i)
        EXPECT_EQ(r->Rows().Row(i).index, order[size_t(i)]);
}

TEST_F(ReportDnd, TheTimeColumnFollowsTheMarketsZoneOffset)
{
    TTimeZoneTable& zones = TimeZones();
    // TimeZones gives a reference to a table shared by the process, so a copy is kept and put back
    // at the end.
    const TTimeZoneTable saved = zones;
    zones.effective[3][0].offset = -1;
    zones.effective[0][0].offset = 9;
    const STKPTR fut(3, 2), stock(0, 2), none = STKPTR::None();
    // Hours wrap within a day: 0 - 1 becomes 23, and 20 + 9 is 29, which becomes 5. A key of no
    // instrument, like a null pointer, leaves the hour alone.
    const struct {
        const STKPTR* key;
        int hour, shown;
    } cases[] = {{&fut, 10, 9}, {&fut, 0, 23}, {&stock, 20, 5}, {&stock, 14, 23}, {&none, 10, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(report::ShiftQuoteHour(c.key, c.hour), c.shown) << c.hour;
    EXPECT_EQ(report::ShiftQuoteHour(nullptr, 8), 8);
    zones = saved;
}

}  // namespace
