/*
 * Drives the column title dialog through its own widgets and compares its working copies with the
 * definitions and the settings file. Sheets count from 0 and definitions from 1, so sheet 1 edits
 * definition 2. Edits stay in the working copy until Button5Click, which writes them to the
 * definitions and the file; a dialog that just goes away leaves both alone. The last two tests
 * read the shipped settings by a relative path and depend on the working directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>

#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "views/adj_title.h"

namespace {

// Definition 2 starts as "Futures" with columns 0, 1 and 2, widths 10, 11 and 12, and one fixed
// column. The tests' expected numbers build on these.
class AdjTitle : public ::testing::Test {
protected:
    AdjTitle()
    {
        TestAppEnvironment::Get();
        folder.Write("SETTING.INI", "[TableDef2]\r\nName=Futures\r\n");
        TTableDef& def = defs.Def(2);
        def.count = 3;
        def.fixedCols = 1;
        for (int i = 0; i < 3; ++i) {
            def.columns[i] = i;
            def.widths[i] = 10 + i;
        }
    }

    std::string Setting(int k) const
    {
        return ReadProfileString(("TableDef" + std::to_string(k)).c_str(), "Name", "<none>", folder.Path("SETTING.INI"),
                                 64);
    }

    TempFolder folder;
    TTableDefs defs;
};

}  // namespace

TEST_F(AdjTitle, AddStopsAt64AndRemovingAllGivesEveryTitleBack)
{
    TAdjTitle dlg(defs, folder.Path("SETTING.INI"));
    dlg.SelectTab(1);
    EXPECT_EQ(dlg.PageControl1->tabText(1), "Futures");
    // The file has no section for definition 1, so its tab shows the placeholder name.
    EXPECT_EQ(dlg.PageControl1->tabText(0), QStringLiteral("未命名"));
    ASSERT_EQ(dlg.ListBox1->count(), 3);
    // A title is in one list or the other: three in use leave the rest available.
    EXPECT_EQ(dlg.ListBox2->count(), TAdjTitle::kColumnCodes - 3);

    // Everything available added: 39 columns; the new ones are 8 wide.
    dlg.ListBox2->selectAll();
    dlg.Button3Click();
    EXPECT_EQ(dlg.Working(1).count, TAdjTitle::kColumnCodes);
    // Index 3 is the first added column, behind the three that were there.
    EXPECT_EQ(dlg.Working(1).widths[3], 8);
    EXPECT_EQ(dlg.ListBox2->count(), 0);

    dlg.ListBox1->selectAll();
    dlg.Button4Click();
    EXPECT_EQ(dlg.Working(1).count, 0);
    // A freed place holds -1, because 0 is a valid column code.
    EXPECT_EQ(dlg.Working(1).columns[0], -1);
    EXPECT_EQ(dlg.ListBox1->count(), 0);
    EXPECT_EQ(dlg.ListBox2->count(), TAdjTitle::kColumnCodes);
}

TEST_F(AdjTitle, AFullDefinitionTakesNoMore)
{
    TTableDef& def = defs.Def(3);
    def.count = TTableDef::kMaxColumns;
    // There are fewer codes than places, so the definition is filled by repeating code 0. Codes
    // from 30 up stay unused and keep the available list from being empty.
    for (int i = 0; i < def.count; ++i)
        def.columns[i] = i < 30 ? i : 0;
    TAdjTitle dlg(defs, folder.Path("SETTING.INI"));
    dlg.SelectTab(2);
    const int available = dlg.ListBox2->count();
    ASSERT_GT(available, 0);
    dlg.ListBox2->selectAll();
    dlg.Button3Click();
    EXPECT_EQ(dlg.Working(2).count, TTableDef::kMaxColumns);
    // The refused titles stay in the available list, so none is lost.
    EXPECT_EQ(dlg.ListBox2->count(), available);
}

TEST_F(AdjTitle, NonNumbersAndCancelAndNames)
{
    {
        TAdjTitle dlg(defs, folder.Path("SETTING.INI"));
        dlg.SelectTab(1);
        dlg.ListBox1->setCurrentRow(2);
        dlg.Edit1->setText("x");
        // Text that is no number still sets a width: 9 replaces the 12 of the third column.
        EXPECT_EQ(dlg.Working(1).widths[2], 9);
        dlg.Edit2->setText("?");
        EXPECT_EQ(dlg.Working(1).fixedCols, 0);
        dlg.Edit4->setText("New");
        EXPECT_EQ(dlg.PageControl1->tabText(1), "New");
        // Moves keep the width with its column; the first line cannot go up.
        dlg.ListBox1->clearSelection();
        // Making row 2 current also selected it; the selection is cleared first so that the moves
        // act on row 0 alone.
        dlg.ListBox1->item(0)->setSelected(true);
        dlg.Button7Click();
        EXPECT_EQ(dlg.Working(1).columns[0], 0);
        // Column 0 moves down to place 1 and takes its width of 10 along.
        dlg.Button8Click();
        EXPECT_EQ(dlg.Working(1).columns[1], 0);
        EXPECT_EQ(dlg.Working(1).widths[1], 10);
        // Cancel: nothing of it reaches the definitions or the file.
    }
    EXPECT_EQ(defs.Def(2).widths[2], 12);
    EXPECT_EQ(defs.Def(2).fixedCols, 1);
    EXPECT_EQ(Setting(2), "Futures");

    TAdjTitle dlg(defs, folder.Path("SETTING.INI"));
    dlg.SelectTab(1);
    dlg.Edit4->setText("New");
    dlg.ListBox1->setCurrentRow(0);
    dlg.Edit1->setText("15");
    // Commits the working copies to the definitions and the file.
    dlg.Button5Click();
    EXPECT_EQ(defs.Def(2).widths[0], 15);
    EXPECT_EQ(Setting(2), "New");
    // Saving covers the other sheets too: definition 1 had no section before and now has the
    // placeholder as its name.
    EXPECT_EQ(Setting(1), Utf8ToGbk("未命名"));  // the file holds GBK
}

// Each sheet lists the titles of the tables its definition serves: the futures definition (1)
// says 昨结算 and 持仓量 where a stock definition says 昨收 and 成交金额, user blocks both; the
// captions are the names of the shipped definitions.
TEST_F(AdjTitle, TitlesFollowTheMarketKindAndCaptionsTheShippedNames)
{
    const std::string shipped = "CFG/SETTING.INI";  // the build root's program folder
    // Checked first so that a wrong working directory fails here and not as a row of wrong
    // captions.
    ASSERT_TRUE(std::ifstream(shipped).good());
    TTableDefs shippedDefs;
    shippedDefs.Load(shipped, nullptr);
    TAdjTitle dlg(shippedDefs, shipped);
    const char* const names[] = {"期货经典", "股票经典", "外汇经典", "自定义一", "自定义二", "自定义三", "自选板块"};
    for (int k = 0; k < TTableDefs::kDefinitionCount; ++k)
        EXPECT_EQ(dlg.PageControl1->tabText(k).toStdString(), names[k]);
    // Joins both lists, so a title is found whether its column is in use or just available.
    auto titles = [&](int sheet) {
        dlg.SelectTab(sheet);
        std::vector<std::string> all;
        for (QListWidget* list : {dlg.ListBox1, dlg.ListBox2})
            for (int i = 0; i < list->count(); ++i)
                all.push_back(list->item(i)->text().toStdString());
        return all;
    };
    auto has = [](const std::vector<std::string>& all, const char* title) {
        return std::find(all.begin(), all.end(), title) != all.end();
    };
    const std::vector<std::string> futures = titles(0);
    EXPECT_TRUE(has(futures, "昨结算") && has(futures, "持仓量"));
    EXPECT_FALSE(has(futures, "昨收") || has(futures, "成交金额"));
    const std::vector<std::string> stocks = titles(1);
    EXPECT_TRUE(has(stocks, "昨收") && has(stocks, "成交金额"));
    const std::vector<std::string> user = titles(6);
    EXPECT_TRUE(has(user, "昨收/昨结") && has(user, "额/仓"));
    // Closes without committing, which leaves the shipped file as it is.
    dlg.reject();
}

// The shipped futures definition leads with the prices futures traders read first, the book's
// best bid and ask with their volumes.
TEST(ShippedTableDefs, FuturesShowBidAskAndTheirVolumes)
{
    TTableDefs defs;
    defs.Load("CFG/SETTING.INI", nullptr);
    const TTableDef& futures = defs.Def(TTableDefs::ChooseDefinition(true, 0, 2));
    // With no columns the width loop below would pass without checking anything.
    ASSERT_GT(futures.count, 0);
    const std::vector<int> columns(futures.columns, futures.columns + futures.count);
    // 25 and 26 are the best bid and ask, 28 and 29 their volumes, and 8 the amount or open
    // interest.
    for (int code : {25, 26, 28, 29, 8, 27})
        EXPECT_NE(std::find(columns.begin(), columns.end(), code), columns.end()) << code;
    // A column can be listed and still have no width, so the widths are checked separately.
    for (int i = 0; i < futures.count; ++i)
        EXPECT_GT(futures.widths[i], 0) << i;
}
