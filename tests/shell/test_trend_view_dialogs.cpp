// The options dialog trimmed to an intraday chart's properties: it shows the view's option bits
// and items, writes no settings file, and gives back what was changed.
#include <gtest/gtest.h>

#include <filesystem>

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "shell/quote_option_dlg.h"
#include "shell/trend_view_dialogs.h"

TEST(TrendViewDialogs, PropertiesShowTheViewAndComeBackEdited)
{
    TestAppEnvironment::Get();
    TempFolder folder;
    TQuoteOptionDlg dlg(folder.Path() + "/", [](const std::string&) { return -1; }, 0);
    trend::ViewProperties in;
    in.infoLeft = true;
    in.property = 8 | 512;  // not centred, Enter toggles the crosshair
    in.items[0] = 3;
    in.items[1] = 1;
    in.items[2] = 99;  // not an item: skipped
    in.stockNames = true;
    shell::ShowTrendProperties(dlg, in);
    EXPECT_TRUE(dlg.XPListBox1->isHidden());
    EXPECT_TRUE(dlg.GroupBox1->isHidden());
    EXPECT_TRUE(dlg.Panel2->isHidden());
    EXPECT_FALSE(dlg.Panel1->isHidden());
    EXPECT_TRUE(dlg.XPButton5->isHidden());
    EXPECT_TRUE(dlg.XPButton6->isHidden());
    EXPECT_FALSE(dlg.XPCheckBox2->isEnabled());  // no info window to show
    EXPECT_TRUE(dlg.XPCheckBox3->isChecked());
    EXPECT_FALSE(dlg.XPCheckBox7->isChecked());
    EXPECT_FALSE(dlg.XPCheckBox10->isChecked());
    EXPECT_FALSE(dlg.XPCheckBox5->isChecked());
    EXPECT_TRUE(dlg.XPCheckBox11->isChecked());
    ASSERT_GE(dlg.XPCheckListBox1->count(), 26);
    EXPECT_EQ(dlg.XPCheckListBox1->item(0)->data(Qt::UserRole).toInt(), 3);
    EXPECT_EQ(dlg.XPCheckListBox1->item(1)->data(Qt::UserRole).toInt(), 1);
    EXPECT_EQ(dlg.XPCheckListBox1->item(2)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(dlg.XPCheckListBox1->isEnabled());

    // Edited: the average hidden in the tick chart, centred again, item 1 unchecked, 最高 added.
    dlg.XPCheckBox11->setChecked(false);
    dlg.XPCheckBox5->setChecked(true);
    dlg.XPCheckListBox1->item(1)->setCheckState(Qt::Unchecked);
    for (int i = 0; i < dlg.XPCheckListBox1->count(); ++i)
        if (dlg.XPCheckListBox1->item(i)->data(Qt::UserRole).toInt() == 8)
            dlg.XPCheckListBox1->item(i)->setCheckState(Qt::Checked);
    dlg.XPButton1->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    trend::ViewProperties out = in;
    shell::ReadTrendProperties(dlg, out);
    EXPECT_EQ(out.property, 512u | 1024u);
    EXPECT_TRUE(out.infoLeft);
    EXPECT_EQ(out.items[0], 3);
    EXPECT_EQ(out.items[1], 8);
    EXPECT_EQ(out.items[2], 0);
    // OK of the trimmed dialog leaves the user's settings alone.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("defui.ini")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("SETTING.INI")));

    // An index of a stock market: its items are not edited.
    in.itemsLocked = true;
    shell::ShowTrendProperties(dlg, in);
    EXPECT_FALSE(dlg.XPCheckListBox1->isEnabled());
    EXPECT_FALSE(dlg.XPButton3->isEnabled());
    EXPECT_FALSE(dlg.XPButton4->isEnabled());
}
