/*
 * Drives the instrument picker without showing it: a small fake market directory and a preset
 * block file feed a real block table, and each test builds the dialog over that table and reads
 * its widgets directly. Selecting a line in ListBox2 fills ListBox1 with the members of that
 * market or block, and ChosenKey follows the line selected there. The constructor's last two
 * arguments are the mode, which decides the option rows, and the line of ListBox2 to start on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "market/block_group.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "shell/sel_stock_dlg.h"

namespace {

// Two markets: "mk0" with three instruments in classes 0 and 1, "mk1" with none.
class TwoMarkets : public blocks::IMarketDirectory {
public:
    int MarketSlotCount() const override { return 2; }
    bool IsMarketLoaded(int) const override { return true; }
    std::string MarketFolder(int m) const override { return "mk" + std::to_string(m); }
    std::string MarketName(int m) const override { return MarketFolder(m); }
    int InstrumentCount(int m) const override { return m == 0 ? 3 : 0; }
    int ClassCount(int) const override { return 1; }
    std::string ClassName(int, int) const override { return "cls"; }
    bool Instrument(int m, int index, uint8_t& cls, std::string& code) const override
    {
        if (m != 0 || index < 0 || index > 2)
            return false;
        // The three instruments share class 0, the single class that ClassCount reports.
        cls = 0;
        code = "C" + std::to_string(index);
        return true;
    }
    int FindMarketByName(std::string_view name) const override
    {
        return name == "mk0" ? 0 : name == "mk1" ? 1 : -1;
    }
    // The inverse of Instrument: "C2" gives 2. It lets the preset lines such as "mk0 C2" be
    // resolved. The length is tested first so that code[0] and code[1] exist.
    int FindInstrumentInMarketByCode(int m, std::string_view code) const override
    {
        if (m != 0 || code.size() != 2 || code[0] != 'C' || code[1] < '0' || code[1] > '2')
            return -1;
        return code[1] - '0';
    }
    bool ParseInstrument(std::string_view, blocks::StockKey&) const override { return false; }
};

class SelStockDlg : public ::testing::Test {
protected:
    SelStockDlg()
    {
        TestAppEnvironment::Get();
        const std::string preset = folder.Path("preset.ini");
        // Binary mode keeps the \r\n as written. The file must be closed before the group is
        // built, or the text could still sit in the stream's buffer.
        std::FILE* f = std::fopen(preset.c_str(), "wb");
        std::fputs("[FileInfo]\r\nVersion=1\r\n[P1]\r\n1=mk0 C2\r\n2=mk0 C0\r\n[Empty]\r\n", f);
        std::fclose(f);
        group = std::make_unique<TBlockGroup>(preset, folder.Path("user.ini"), &markets);
    }

    static std::string Name(uint8_t m, uint16_t index) { return "N" + std::to_string(m) + std::to_string(index); }

    std::vector<QString> Lines(QListWidget* list) const
    {
        std::vector<QString> lines;
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text());
        return lines;
    }

    TempFolder folder;
    // Declared before the group, which is given a pointer to it, so it is destroyed after the
    // group.
    TwoMarkets markets;
    std::unique_ptr<TBlockGroup> group;
};

}  // namespace

TEST_F(SelStockDlg, MarketsFirstThenBlocksAndAnOutOfRangeLineSelectsTheFirst)
{
    for (int initial : {-1, 99}) {
        TSelStockDlg dlg(*group, 2, Name, 0, initial);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("选择商品"));
        const auto blocks = Lines(dlg.ListBox2);
        ASSERT_GE(blocks.size(), 3u);
        EXPECT_EQ(blocks[0], QStringLiteral("mk0"));
        EXPECT_EQ(blocks[1], QStringLiteral("mk1"));
        EXPECT_EQ(blocks[2], QStringLiteral("P1"));
        EXPECT_EQ(dlg.ListBox2->currentRow(), 0);
        EXPECT_EQ(Lines(dlg.ListBox1), (std::vector<QString>{"N00", "N01", "N02"}));
        EXPECT_EQ(dlg.ChosenKey().market, 0);
        EXPECT_EQ(dlg.ChosenKey().index, 0);
    }
}

TEST_F(SelStockDlg, AnEmptyBlockChoosesNothingAndOkStaysOff)
{
    TSelStockDlg dlg(*group, 2, Name, 0, 1);  // mk1 has no instruments
    EXPECT_EQ(dlg.ListBox1->count(), 0);
    EXPECT_TRUE(dlg.ChosenKey().IsNone());
    EXPECT_FALSE(dlg.Button1->isEnabled());
    // Calling the handler directly gets past the disabled button: with nothing chosen it must
    // still not accept, so the result stays 0.
    dlg.Button1Click();
    EXPECT_EQ(dlg.result(), 0);

    dlg.ListBox2->setCurrentRow(2);  // P1: C2 then C0, in member order
    EXPECT_EQ(Lines(dlg.ListBox1), (std::vector<QString>{"N02", "N00"}));
    dlg.ListBox1->setCurrentRow(1);
    // The key holds the instrument's index, not the list row: P1 names C2 first, so row 1 is C0
    // with index 0.
    EXPECT_EQ(dlg.ChosenKey().index, 0);
    EXPECT_TRUE(dlg.Button1->isEnabled());
    dlg.Button1Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(SelStockDlg, ModesPlaceTheOptionRows)
{
    TSelStockDlg none(*group, 2, Name, 0, 0);
    // The dialog is never shown, so isVisible would be false for every panel; isHidden tells which
    // ones were hidden explicitly.
    EXPECT_TRUE(none.Panel1->isHidden() && none.Panel2->isHidden() && none.Panel3->isHidden());
    // QRect::bottom() is the last row inside the rectangle, so + 1 is the first row below it and
    // 14 is the real gap.
    EXPECT_EQ(none.Label1->y(), none.ListBox2->geometry().bottom() + 1 + 14);

    TSelStockDlg coords(*group, 2, Name, 1, 0);
    EXPECT_FALSE(coords.Panel3->isHidden());
    EXPECT_EQ(coords.Label1->y(), coords.Panel3->geometry().bottom() + 1 + 14);

    TSelStockDlg spread(*group, 2, Name, 2, 0);
    EXPECT_TRUE(spread.Panel3->isHidden());
    // In mode 2 Panel2 takes the place Panel3 has in mode 1, and Panel1 follows 5 pixels below it.
    EXPECT_EQ(spread.Panel2->geometry().topLeft(), coords.Panel3->geometry().topLeft());
    EXPECT_EQ(spread.Panel1->y(), spread.Panel2->geometry().bottom() + 1 + 5);
    EXPECT_EQ(spread.Label1->y(), spread.Panel1->geometry().bottom() + 1 + 16);
    EXPECT_EQ(spread.Button1->y(), spread.Label1->y() - 4);
}
