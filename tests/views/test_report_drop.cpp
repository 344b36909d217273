/*
 * Tests the drop rules on a block group alone, with no table or window. A small market directory
 * and a user.ini feed the group, and DropIntoBlock then moves, inserts or refuses instruments
 * while the fixture records message boxes instead of showing them. Results are checked in the
 * returned entry, in the block in memory and, after the moves, in a group loaded afresh. A last
 * test takes the drag text through mime data and back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QMimeData>

#include "market/block_group.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "views/report_drop.h"

namespace {

// One market "mk" of 20 instruments with codes C0..C19.
class OneMarket : public blocks::IMarketDirectory {
public:
    int MarketSlotCount() const override { return 1; }
    bool IsMarketLoaded(int) const override { return true; }
    std::string MarketFolder(int) const override { return "mk"; }
    std::string MarketName(int) const override { return "mk"; }
    int InstrumentCount(int) const override { return 20; }
    int ClassCount(int) const override { return 1; }
    std::string ClassName(int, int) const override { return "c"; }
    // Returns false outside market 0 and indexes 0..19 and leaves both outputs untouched; a valid
    // index gets class 0 and its code.
    bool Instrument(int m, int i, uint8_t& cls, std::string& code) const override
    {
        if (m != 0 || i < 0 || i >= 20)
            return false;
        cls = 0;
        code = "C" + std::to_string(i);
        return true;
    }
    int FindMarketByName(std::string_view name) const override { return name == "mk" ? 0 : -1; }
    int FindInstrumentInMarketByCode(int m, std::string_view code) const override
    {
        // The market test sits in the loop condition, so another market skips the loop and gets
        // -1.
        for (int i = 0; m == 0 && i < 20; ++i)
            if (code == "C" + std::to_string(i))
                return i;
        return -1;
    }
    bool ParseInstrument(std::string_view, blocks::StockKey&) const override { return false; }
};

// The market and the class are both 0, the only ones this directory has.
blocks::StockKey Key(int index) { return blocks::StockKey{0, 0, uint16_t(index)}; }

class ReportDrop : public ::testing::Test {
protected:
    ReportDrop()
    {
        TestAppEnvironment::Get();
        // Must be written before the group is built, since the group reads it on construction. No
        // preset.ini is created, so "Mine" comes from here and "mk" from the market directory.
        folder.Write("user.ini", "[FileInfo]\r\nVersion=1\r\n[Mine]\r\n1=mk C1\r\n2=mk C2\r\n3=mk C3\r\n");
        group = std::make_unique<TBlockGroup>(folder.Path("preset.ini"), folder.Path("user.ini"), &market);
        // Answers every box with OK at once, so a refusal cannot stop the test run, and keeps the
        // text for comparison.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    // The handler captures this fixture, so it must be removed before the fixture is gone.
    ~ReportDrop() override { SetMessageBoxHandler({}); }

    TBlock& Mine() { return *group->FindBlockByName("Mine"); }
    // Also checks that the positions run 0, 1, 2 without gaps, which each move or insert has to
    // restore.
    std::vector<int> Indices(const TBlock& b) const
    {
        std::vector<int> out;
        for (const TBlockItem& item : b.items) {
            EXPECT_EQ(item.position, out.size());
            out.push_back(item.index);
        }
        return out;
    }

    // The order matters: members are destroyed in reverse, so the group goes before the market it
    // was given a pointer to.
    TempFolder folder;
    OneMarket market;
    std::unique_ptr<TBlockGroup> group;
    std::vector<std::string> boxes;
};

}  // namespace

TEST_F(ReportDrop, MovesAndInsertsInAUserBlock)
{
    // Each case continues from the list left by the one before. dropEntry is an entry of the
    // block, with -1 for a point below the rows, and entry is where the instrument ends up. The
    // last case puts 8 at entry 1 of {1, 2, 3, 7}, which gives {1, 8, 2, 3, 7}.
    const struct {
        int key;
        int dropEntry;
        int result;
        int entry;
        bool changed;
        std::vector<int> after;
    } cases[] = {
        {2, 1, 0, 1, false, {1, 2, 3}},     // onto itself: unchanged, that row selected
        {1, -1, 0, 2, true, {2, 3, 1}},     // below the last row: moved to the end
        {1, 0, 0, 0, true, {1, 2, 3}},      // moved back to the front, the others shift
        {7, -1, 0, 3, true, {1, 2, 3, 7}},  // a new one below the last row is appended
        {8, 1, 0, 1, true, {1, 8, 2, 3, 7}},
    };
    for (const auto& c : cases) {
        const report_drop::DropResult r = report_drop::DropIntoBlock(*group, Mine(), Key(c.key), c.dropEntry);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.entry, c.entry);
        EXPECT_EQ(r.changed, c.changed);
        EXPECT_EQ(Indices(Mine()), c.after) << c.key;
    }
    EXPECT_TRUE(boxes.empty());
    // The moves were saved: a fresh load sees the last order.
    TBlockGroup again(folder.Path("preset.ini"), folder.Path("user.ini"), &market);
    EXPECT_EQ(Indices(*again.FindBlockByName("Mine")), (std::vector<int>{1, 8, 2, 3, 7}));
}

TEST_F(ReportDrop, SystemAndFullBlocksAndUnknownKeys)
{
    TBlock& marketBlock = *group->FindBlockByName("mk");
    // Confirms that the market's block has one of the system kinds, on which the refusals below
    // depend.
    ASSERT_LE(marketBlock.kind, TBlockGroup::kKindPreset);
    const auto before = Indices(marketBlock);
    // In the market's block already: nothing, and no message.
    EXPECT_EQ(report_drop::DropIntoBlock(*group, marketBlock, Key(3), 0).result, -1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Indices(marketBlock), before);

    // The real market block already holds each of its instruments, so an emptied copy is used: it
    // keeps the system kind but lacks the instrument, which brings up the message.
    TBlock foreign = marketBlock;
    foreign.items.clear();
    EXPECT_EQ(report_drop::DropIntoBlock(*group, foreign, Key(3), -1).result, -1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"不能向系统板块中添加品种。  "}));

    boxes.clear();
    TBlock& mine = Mine();
    // Filled with instrument 5 only, so instrument 9 would have to be added and cannot pass as a
    // move.
    while (mine.items.size() < size_t(TBlockGroup::kMaxItems))
        mine.items.push_back(TBlockItem{0, 0, 5, 0});
    EXPECT_EQ(report_drop::DropIntoBlock(*group, mine, Key(9), -1).result, -1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"自选品种数量太多，请加至其它自选板块。  "}));

    boxes.clear();
    // A key of no instrument is refused silently even though the block is full, so no size message
    // appears.
    EXPECT_EQ(report_drop::DropIntoBlock(*group, mine, blocks::StockKey{}, -1).result, -1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ReportDrop, DragTextTravelsAsGbkBesidePlainText)
{
    const std::string name = Utf8ToGbk("上海期货");
    const std::string text = report_drop::DragText(name, "cu0809");
    std::unique_ptr<QMimeData> data(report_drop::MakeMimeData(text));
    std::string read, market, code;
    ASSERT_TRUE(report_drop::ReadMimeData(data.get(), read));
    EXPECT_EQ(read, text);
    ASSERT_TRUE(report_drop::SplitDragText(read, market, code));
    EXPECT_EQ(market, name);
    EXPECT_EQ(code, "cu0809");
    // The same data also offers ordinary Unicode text, which other programs can read.
    EXPECT_EQ(data->text(), QStringLiteral("上海期货,cu0809"));

    // Plain text from elsewhere is taken when it fits and names two parts.
    QMimeData plain;
    plain.setText(QStringLiteral("mk,C3"));
    EXPECT_TRUE(report_drop::ReadMimeData(&plain, read));
    plain.setText(QStringLiteral("no comma"));
    EXPECT_FALSE(report_drop::ReadMimeData(&plain, read));
    // It has a comma and two parts, but its 66 characters are over the limit.
    plain.setText(QString(64, QChar('a')) + ",x");
    EXPECT_FALSE(report_drop::ReadMimeData(&plain, read));
    // The drag text itself is cut to 63 bytes on a character boundary.
    const std::string longName = Utf8ToGbk(QString(40, QChar(0x4E2D)).toStdString());
    // Forty characters of two bytes are 80 bytes. A cut at 63 would split the 32nd character, so
    // 31 whole ones remain, which is 62 bytes.
    EXPECT_EQ(report_drop::DragText(longName, "x").size(), 62u);
}
