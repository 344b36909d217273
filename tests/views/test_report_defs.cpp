/*
 * Checks the settings behind the quote table through small ini files and direct calls: column
 * definitions, the choice among them, hidden code lists and hotkey text. Tests that need a file
 * share a fixture which gives them a path in a temporary folder. They write or save there, then
 * load the file back or read single keys. The definition tests depend on what was in the file
 * before Load, as an absent section falls back to defaults. The remaining tests run tables of
 * inputs through single functions.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/hot_keys.h"
#include "platform/profile.h"
#include "platform/temp_folder.h"
#include "views/hide_code.h"
#include "views/mvc_data.h"
#include "views/report_hotkeys.h"
#include "views/table_def.h"

namespace {

class TableDefFile : public ::testing::Test {
protected:
    void Write(const std::string& text)
    {
        // Binary mode keeps each \n as written, and truncation makes a second call replace the
        // text instead of adding to it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    TempFolder folder;
    // Must stay below folder: members are initialised in declaration order, and this initialiser
    // calls folder.
    std::string path = folder.Path("tabledef.ini");
};

TEST_F(TableDefFile, CountsListsAndTheLayoutFallback)
{
    // Seventy ids running 0..38 and then 0..30, so the list is longer than the 64 columns a
    // definition takes.
    std::string ids70;
    for (int i = 0; i < 70; ++i)
        ids70 += (i ? "," : "") + std::to_string(i % 39);
    Write("[TableDef1]\nCount=70\nFixedCol=80\nId=" + ids70 +
          "\n"
          "[TableDef2]\nCount=0\n"
          "[TableDef3]\nCount=5\nFixedCol=2\nId=6,7,x,9\nColWidth=10,12\n"
          "[TableDef4]\nCount=-3\n"
          "[TableDef5]\nCount=3\nId=1,2,3,4,5,6\n");
    // Stands in for definitions 2 and 4, whose counts are 0 and -3. Only column ids are set here,
    // and the widths are expected to come out as 8.
    MVCDATA_12 layout;
    layout.columnCount = 3;
    layout.columns[0] = 9;
    layout.columns[1] = 1;
    layout.columns[2] = 6;
    layout.stateWord = 1;
    TTableDefs defs;
    defs.Load(path, &layout);

    const TTableDef& d1 = defs.Def(1);
    EXPECT_EQ(d1.count, 64);             // Count=70 loads 64 columns
    EXPECT_EQ(d1.fixedCols, 63);         // FixedCol stays below Count
    // 63 % 39 is 24, the last id taken from the list of 70.
    EXPECT_EQ(d1.columns[63], 63 % 39);
    EXPECT_EQ(d1.defaultSort, 0);

    for (int k : {2, 4}) {               // Count 0 or less: the pane's layout record
        const TTableDef& d = defs.Def(k);
        EXPECT_EQ(d.count, 3) << k;
        EXPECT_EQ(d.columns[0], 9);
        EXPECT_EQ(d.columns[2], 6);
        EXPECT_EQ(d.widths[0], 8);
        EXPECT_EQ(d.widths[2], 8);
        EXPECT_EQ(d.fixedCols, 1);
    }

    const TTableDef& d3 = defs.Def(3);   // a short or broken list leaves -1
    EXPECT_EQ(d3.count, 5);
    EXPECT_EQ(d3.fixedCols, 2);
    EXPECT_EQ(d3.columns[0], 6);
    EXPECT_EQ(d3.columns[1], 7);
    // Entry 2 is the "x", which is no number; entry 4 lies past the end of the four listed ids.
    EXPECT_EQ(d3.columns[2], -1);
    EXPECT_EQ(d3.columns[4], -1);
    EXPECT_EQ(d3.widths[1], 12);
    EXPECT_EQ(d3.widths[2], -1);

    const TTableDef& d6 = defs.Def(6);   // no section: the 16 defaults
    EXPECT_EQ(d6.count, 16);
    EXPECT_EQ(d6.columns[0], 0);
    EXPECT_EQ(d6.columns[15], 2);
    EXPECT_EQ(d6.widths[15], 8);
}

TEST_F(TableDefFile, SaveWritesExactlyCountValuesAndMovesKeepWidths)
{
    TTableDefs defs;
    // This test has written no file, so the definitions start from their defaults; the "0,9"
    // expected at the end rests on that.
    defs.Load(path, nullptr);
    TTableDef& d = defs.Def(7);
    d.count = 64;
    for (int i = 0; i < 64; ++i) {
        d.columns[i] = i % 39;
        // Sixty-four numbers of ten digits and 63 commas make 703 bytes on one line.
        d.widths[i] = 1000000000 + i;  // wide numbers: far more than 256 bytes
    }
    // Moving 0 to 3 turns the ids 0,1,2,3 into 1,2,3,0, and the width goes with its id.
    ASSERT_TRUE(defs.MoveColumn(7, 0, 3));
    EXPECT_EQ(d.columns[3], 0);
    EXPECT_EQ(d.widths[3], 1000000000);
    EXPECT_EQ(d.columns[0], 1);
    // With a count of 64 the valid positions are 0..63, so 64 is already outside.
    EXPECT_FALSE(defs.MoveColumn(7, 0, 64));
    EXPECT_FALSE(defs.MoveColumn(7, -1, 2));
    defs.Def(5).count = 2;
    ASSERT_TRUE(defs.Save(path));

    TTableDefs back;
    back.Load(path, nullptr);
    EXPECT_EQ(back.Def(7).count, 64);
    EXPECT_EQ(back.Def(7).widths[63], 1000000063);
    EXPECT_EQ(back.Def(7).columns[3], 0);
    // Reads the raw text, because Load might pass over surplus values. The definition still holds
    // more than two default columns, but only the first two may be written.
    const std::string ids = ReadProfileString("TableDef5", "Id", "", path, 1024);
    EXPECT_EQ(ids, "0,9");
}

TEST(TableDefChoice, ByBlockAndMarketKind)
{
    // Without a block, or with block kind 2 or 3, the answer is 7 whatever the market kind. Block
    // kinds 0 and 1 leave the choice to the market kind, and market kind 5 also ends at 7.
    struct Case {
        bool hasBlock;
        int blockKind, marketKind, def;
    } cases[] = {{false, 0, 2, 7}, {true, 2, 2, 7}, {true, 3, 2, 7}, {true, 0, 2, 1}, {true, 1, 1, 2},
                 {true, 0, 3, 3},  {true, 0, 4, 4}, {true, 0, 6, 5}, {true, 0, 7, 6}, {true, 0, 5, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(TTableDefs::ChooseDefinition(c.hasBlock, c.blockKind, c.marketKind), c.def)
            << c.blockKind << "/" << c.marketKind;
}

TEST(HiddenCodes, WholeItemMatching)
{
    // A code must fill the whole space between commas: "IF" is not found in "IF0" or "XIF". An
    // empty code is never found.
    struct Case {
        const char* list;
        const char* code;
        bool found;
    } cases[] = {{"IF0,IF", "IF", true}, {"IF0", "IF", false}, {"IF", "IF", true},   {"XIF,IF0", "IF", false},
                 {"a,IF,b", "IF", true}, {"", "IF", false},    {"IF,", "IF", true}, {"IF0,IF", "", false}};
    for (const Case& c : cases)
        EXPECT_EQ(hide_code::ContainsWholeItem(c.list, c.code), c.found) << c.list << " / " << c.code;
}

TEST_F(TableDefFile, HidingAppendsOnceAndStopsBelow4096Bytes)
{
    ASSERT_TRUE(hide_code::Add(path, "blk", "IF0"));
    ASSERT_TRUE(hide_code::Add(path, "blk", "IF"));
    ASSERT_TRUE(hide_code::Add(path, "blk", "IF"));  // already listed
    EXPECT_EQ(hide_code::Read(path, "blk"), "IF0,IF");
    EXPECT_FALSE(hide_code::Add(path, "b=x", "IF"));  // not a usable key
    EXPECT_FALSE(hide_code::Add(path, "blk", "A,B"));  // one code only
    // The joining comma counts: 4090 + 1 + 5 is 4096 and is refused, while 4090 + 1 + 4 is 4095
    // and fits.
    std::string big(4090, 'A');
    ASSERT_TRUE(hide_code::Clear(path, "blk"));
    ASSERT_TRUE(hide_code::Add(path, "blk", big));
    EXPECT_FALSE(hide_code::Add(path, "blk", "XYZWV"));  // would reach 4096 bytes
    // A refused code leaves the stored list as it was.
    EXPECT_EQ(hide_code::Read(path, "blk").size(), big.size());
    EXPECT_TRUE(hide_code::Add(path, "blk", "XYZW"));  // 4095 bytes stay below
    EXPECT_EQ(hide_code::Read(path, "blk").size(), 4095u);
}

TEST(HotkeyText, FlagsAndKeys)
{
    // Modifiers appear in the order CTRL, ALT, SHIFT. ENTER is named only when there is neither a
    // modifier nor key text.
    struct Case {
        uint32_t flags;
        const char* keys;
        const char* text;
    } cases[] = {
        {kHotKeyCtrl | kHotKeyAlt, "Q", "CTRL+ALT+Q"},
        {kHotKeyEnter, "", "ENTER"},
        {kHotKeyShift | kHotKeyEnter, "", "SHIFT"},
        {kHotKeyCtrl | kHotKeyShift | kHotKeyAlt | kHotKeyEnter, "", "CTRL+ALT+SHIFT"},
        {kHotKeyCtrl | kHotKeyAlt | kHotKeyEnter, "", "CTRL+ALT"},
        {kHotKeyCtrl | kHotKeyShift | kHotKeyEnter, "", "CTRL+SHIFT"},
        {kHotKeyShift | kHotKeyAlt | kHotKeyEnter, "", "ALT+SHIFT"},
        {kHotKeyCtrl | kHotKeyEnter, "", "CTRL"},
        {kHotKeyAlt | kHotKeyEnter, "", "ALT"},
        {kHotKeyCtrl | 0x80, "", "CTRL+DELETE"},
        {0x20000 | 0x40000, "", "F1"},          // the lowest named key wins
        {0x20000000, "", "ESC"},
        {0, "61", "61"},
        {kHotKeyEnter, "61", "61"},
    };
    for (const Case& c : cases) {
        HOTKEY hk{};
        hk.flags = c.flags;
        std::snprintf(hk.keys, sizeof hk.keys, "%s", c.keys);
        char text[64];
        EXPECT_STREQ(FormatHotkeyText(hk, text, sizeof text), c.text) << c.flags;
    }
    HOTKEY hk{};
    hk.flags = kHotKeyCtrl | kHotKeyAlt | kHotKeyShift | 0x10000000;
    // Six bytes leave room for five characters and the terminating zero.
    char small[6];
    EXPECT_STREQ(FormatHotkeyText(hk, small, sizeof small), "CTRL+");  // cut to the buffer
}

}  // namespace
