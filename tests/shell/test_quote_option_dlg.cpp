/*
 * Works the options dialog through its controls and click handlers, then reads back what it stored
 * in the ini files of a temporary folder. The fixture supplies the indicator lookup from a map and
 * collects message texts instead of showing boxes, so a refused entry can be checked by its
 * message and by the untouched file. The tests cover indicator validation, the property bits, the
 * reduced saving in view mode and the reordering of the detail items.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "shell/quote_option_dlg.h"

namespace {

class QuoteOptionDlg : public ::testing::Test {
protected:
    QuoteOptionDlg()
    {
        TestAppEnvironment::Get();
        // The handler is installed before the dialog is built, and it answers OK so that no test
        // waits for a user.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        // The expected messages below show the roles: 2 may open the main chart list, 1 may follow
        // it as an overlay, 0 belongs to the sub chart. A name not in the map yields -1, which is
        // reported as not existing.
        kinds = {{"K", 2}, {"BOLL", 2}, {"MA", 1}, {"EXPMA", 1}, {"VOL", 0}, {"MACD", 0}, {"ABCDEFGHIJKLMNO", 0}};
        dlg = std::make_unique<TQuoteOptionDlg>(folder.Path() + "/", [this](const std::string& name) {
            const auto it = kinds.find(name);
            return it == kinds.end() ? -1 : it->second;
        }, 0);
    }
    // The handler captures this fixture, so it must be gone before the fixture is.
    ~QuoteOptionDlg() override { SetMessageBoxHandler({}); }

    std::string DefUi(const char* key) const
    {
        return ReadProfileString("UI", key, "<none>", folder.Path("defui.ini"), 512);
    }

    // The dialog is declared last and so destroyed first, while the folder and the map its lookup
    // reads still exist.
    TempFolder folder;
    std::map<std::string, int> kinds;
    std::vector<std::string> boxes;
    std::unique_ptr<TQuoteOptionDlg> dlg;
};

}  // namespace

TEST_F(QuoteOptionDlg, IndicatorListsAreBothCheckedBeforeEitherIsWritten)
{
    // Blank entries are skipped, so ",," passes as a sub chart list, but the main chart needs at
    // least one name. In the last row the 17 letters are cut to ABCDEFGHIJKLMNO, which the map
    // knows as kind 0.
    const struct {
        const char* mainChart;
        const char* subChart;
        const char* message;  // empty: accepted
    } cases[] = {
        {"K,MA", "VOL,MACD", ""},
        {"k , ma", ",,", ""},                                  // case-insensitive lookup is the library's; blanks trimmed
        {"BOLL,EXPMA,MA", "", ""},
        {"", "VOL", "主图指标不能为空。  "},
        {"MA", "VOL", "MA 不是主图指标。  "},
        {"XYZ", "VOL", "主图指标 XYZ 不存在。  "},
        {"K,XYZ", "VOL", "主图叠加指标 XYZ 不存在。  "},
        {"K,BOLL", "VOL", "BOLL 不是主图叠加指标。  "},
        {"K,MA", "MA", "MA 不是副图指标。  "},
        {"K,MA", "VOL,NOPE", "副图指标 NOPE 不存在。  "},
        {"K,MA", "ABCDEFGHIJKLMNOPQ", ""},                     // checked by its first 15 characters
    };
    // The map is case-sensitive, so the lower-case names are added to imitate a lookup that
    // ignores case.
    kinds["k"] = 2;
    kinds["ma"] = 1;
    for (const auto& c : cases) {
        boxes.clear();
        // Reset for each row, so that a value saved by an accepted row can't be mistaken for one
        // written by a refused row.
        WritePrivateProfileString("UI", "MainGraph", "old", folder.Path("defui.ini"));
        WritePrivateProfileString("UI", "SubGraph", "old", folder.Path("defui.ini"));
        dlg->XPEdit1->setText(QString::fromUtf8(c.mainChart));
        dlg->XPEdit2->setText(QString::fromUtf8(c.subChart));
        const bool ok = dlg->XPButton1Click();
        EXPECT_EQ(ok, c.message[0] == 0) << c.mainChart << " / " << c.subChart;
        if (ok) {
            // The text is stored as typed, blanks and empty entries included.
            EXPECT_EQ(DefUi("MainGraph"), c.mainChart);
            EXPECT_EQ(DefUi("SubGraph"), c.subChart);
        } else {
            // Checking stops at the first error, so exactly one message appears.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.message);
            // For "K,MA" with "VOL,NOPE" the main list is valid, yet it must not be saved either.
            EXPECT_EQ(DefUi("MainGraph"), "old");
            EXPECT_EQ(DefUi("SubGraph"), "old");
        }
    }
}

TEST_F(QuoteOptionDlg, PropertyBitsInvertedWhereUncheckedAndUnknownBitsKept)
{
    WritePrivateProfileString("UI", "Property", "65536", folder.Path("defui.ini"));  // a bit owned elsewhere
    dlg->XPButton5Click();  // defaults: 10, 5 and 11 stay checked; 3, 7, 6, 4 unchecked
    dlg->XPCheckBox11->setChecked(false);
    dlg->XPCheckBox4->setChecked(true);
    dlg->XPComboBox2->setCurrentIndex(2);
    ASSERT_TRUE(dlg->XPButton1Click());
    EXPECT_EQ(DefUi("Property"), std::to_string(65536 | 1024 | 64 | 256));
    EXPECT_EQ(DefUi("InfoVisible"), "1");
    // The codes of the checked items in list order, which is why unchecking them all below leaves
    // an empty value.
    EXPECT_EQ(DefUi("DetailItem"), "31,30,29,28,27,17,18,19,20,21,1,2,3,4,5,6,7,8,9,10,11,12,13,14");
    EXPECT_EQ(DefUi("DefCycle"), "8");
    EXPECT_EQ(ReadProfileString("Parameter", "ZoomLevel", "", folder.Path("SETTING.INI"), 16), "16");

    dlg->XPCheckBox10->setChecked(false);
    dlg->XPCheckBox5->setChecked(false);
    dlg->XPComboBox2->setCurrentIndex(1);
    dlg->XPComboBox1->setCurrentIndex(11);
    for (int i = 0; i < dlg->XPCheckListBox1->count(); ++i)
        dlg->XPCheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(dlg->XPButton1Click());
    // Compared with the first save, the two cleared boxes add 512 and 8, and the other combo box
    // choice puts 128 in place of 256. Bit 65536 survives both saves.
    EXPECT_EQ(DefUi("Property"), std::to_string(65536 | 1024 | 512 | 64 | 8 | 128));
    EXPECT_EQ(DefUi("DetailItem"), "");
    // The stored cycle is a code and not the list index: index 11 is saved as 14.
    EXPECT_EQ(DefUi("DefCycle"), "14");

    // Reading the file back fills the controls the same way.
    TQuoteOptionDlg again(folder.Path() + "/", {}, 0);
    again.LoadFromSettings();
    EXPECT_FALSE(again.XPCheckBox10->isChecked());
    EXPECT_FALSE(again.XPCheckBox5->isChecked());
    EXPECT_TRUE(again.XPCheckBox4->isChecked());
    EXPECT_EQ(again.XPComboBox2->currentIndex(), 1);
    EXPECT_EQ(again.XPComboBox1->currentIndex(), 11);
}

TEST_F(QuoteOptionDlg, ViewModeWithoutSaveAsDefaultWritesOnlyTheChartSettings)
{
    // Hiding this list is what puts the dialog in view mode; the save-as-default box is left
    // alone.
    dlg->XPListBox1->hide();
    dlg->XPButton1Click();
    EXPECT_EQ(DefUi("MainGraph"), "K,MA");
    EXPECT_EQ(DefUi("Property"), "<none>");
    EXPECT_EQ(DefUi("DetailItem"), "<none>");
    EXPECT_TRUE(boxes.empty());  // the full-mode notice is not shown
}

TEST_F(QuoteOptionDlg, MovesKeepASelectedBlockTogether)
{
    // Reads the codes of the first five rows, which start as 31, 30, 29, 28, 27.
    auto codes = [this] {
        std::vector<int> out;
        for (int i = 0; i < 5; ++i)
            out.push_back(dlg->XPCheckListBox1->item(i)->data(Qt::UserRole).toInt());
        return out;
    };
    dlg->XPCheckListBox1->item(0)->setSelected(true);
    dlg->XPCheckListBox1->item(1)->setSelected(true);
    dlg->XPCheckListBox1->item(3)->setSelected(true);
    dlg->XPButton3Click();  // the first two stay, the fourth moves up
    EXPECT_EQ(codes(), (std::vector<int>{31, 30, 28, 29, 27}));
    // The selection travels with the items, so 31, 30 and 28 now form one block and move down
    // together past 29.
    dlg->XPButton4Click();
    EXPECT_EQ(codes(), (std::vector<int>{29, 31, 30, 28, 27}));
}
