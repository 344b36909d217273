/*
 * Runs the settings dialogs against a real TUtilData whose files lie in a ProgramFolder, calling
 * the button handlers directly. A dialog edits its own copy: OK either returns false and leaves
 * memory and file alone, or returns true with both updated. Message boxes go to a handler in the
 * fixture, which records the text and replies with `answer`, so a test must set `answer` before
 * the click that may ask. The last test only reads the text of the key list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "core/util_data.h"
#include "platform/message_box.h"
#include "platform/test_app.h"
#include "shell/cycle_order_dlg.h"
#include "shell/program_folder.h"
#include "shell/set_hotkey_dlg.h"

namespace {

class SettingsDialogs : public ::testing::Test {
protected:
    SettingsDialogs()
    {
        TestAppEnvironment::Get();
        settings = std::make_unique<TUtilData>();
        // Replaces the real box, which would wait for a user. The text is kept so that tests can
        // check both what was asked and how often.
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return answer;
        });
    }
    // The handler captures this fixture, so it has to be removed before the fixture is gone.
    ~SettingsDialogs() override { SetMessageBoxHandler({}); }

    // Reads the period codes in the order the lines are shown. The code travels with its item, so
    // a move shows up as a changed sequence.
    std::vector<int> Codes(const TCycleOrder& dlg) const
    {
        std::vector<int> codes;
        for (int i = 0; i < dlg.XPCheckListBox1->count(); ++i)
            codes.push_back(dlg.XPCheckListBox1->item(i)->data(Qt::UserRole).toInt());
        return codes;
    }

    // Constructed before the body of the constructor creates the settings, and destroyed after
    // them.
    ProgramFolder folder;
    std::unique_ptr<TUtilData> settings;
    std::vector<std::string> boxes;
    int answer = IDYES;
};

}  // namespace

TEST_F(SettingsDialogs, CycleOrderMovesBlocksAndKeepsTheEnds)
{
    TCycleOrder dlg(*settings);
    ASSERT_EQ(dlg.XPCheckListBox1->count(), kCyclePeriodCount);
    const std::vector<int> start = Codes(dlg);

    dlg.XPCheckListBox1->item(0)->setSelected(true);
    dlg.XPButton1Click();  // the first line up: nothing
    EXPECT_EQ(Codes(dlg), start);
    dlg.XPCheckListBox1->clearSelection();
    dlg.XPCheckListBox1->item(14)->setSelected(true);
    dlg.XPButton2Click();  // the last line down: nothing
    EXPECT_EQ(Codes(dlg), start);

    // Two neighbours move up together; a scattered one moves on its own.
    dlg.XPCheckListBox1->clearSelection();
    for (int i : {3, 4, 8})
        dlg.XPCheckListBox1->item(i)->setSelected(true);
    dlg.XPButton1Click();
    // Rows 3 and 4 move up past row 2, which ends up below the pair: rows 2, 3, 4 become old 3, 4,
    // 2. One swap cannot express that, so the first swap lifts row 3 and the second lifts row 4.
    // Row 8 just changes places with row 7.
    std::vector<int> expected = start;
    std::swap(expected[2], expected[3]);
    std::swap(expected[3], expected[4]);
    std::swap(expected[7], expected[8]);
    EXPECT_EQ(Codes(dlg), expected);
}

TEST_F(SettingsDialogs, CycleOrderNeedsTwoPeriodsAndCommitsOnlyOnOk)
{
    const TCycleOrderData before = settings->CycleOrder();
    const std::string fileBefore = folder.ReadFile(settings->SettingFile());
    {
        TCycleOrder dlg(*settings);
        // One checked period is below the minimum of two. The move that follows gives the dialog a
        // changed order as well, so the checks after the block would notice if any of it had
        // leaked into the settings.
        for (int i = 0; i < dlg.XPCheckListBox1->count(); ++i)
            dlg.XPCheckListBox1->item(i)->setCheckState(i == 5 ? Qt::Checked : Qt::Unchecked);
        dlg.XPCheckListBox1->item(0)->setSelected(true);
        dlg.XPCheckListBox1->item(1)->setSelected(true);
        dlg.XPButton2Click();
        EXPECT_FALSE(dlg.XPButton3Click());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "请至少勾选 2 种周期，以实现周期的循环。  ");
    }
    // Neither memory nor the file took the refused edit.
    EXPECT_EQ(0, std::memcmp(&before, &settings->CycleOrder(), sizeof before));
    EXPECT_EQ(folder.ReadFile(settings->SettingFile()), fileBefore);

    TCycleOrder dlg(*settings);
    // Checking both lines meets the minimum whatever the other lines hold. Moving the first one
    // down then swaps codes 0 and 1, which must show in memory and in the file.
    dlg.XPCheckListBox1->item(0)->setCheckState(Qt::Checked);
    dlg.XPCheckListBox1->item(1)->setCheckState(Qt::Checked);
    dlg.XPCheckListBox1->item(0)->setSelected(true);
    dlg.XPButton2Click();
    ASSERT_TRUE(dlg.XPButton3Click());
    EXPECT_EQ(settings->CycleOrder().codes[0], before.codes[1]);
    EXPECT_EQ(settings->CycleOrder().codes[1], before.codes[0]);
    EXPECT_NE(folder.ReadFile(settings->SettingFile()).find(core::FormatCycleOrder(settings->CycleOrder())),
              std::string::npos);
}

TEST_F(SettingsDialogs, HotKeyTextsAreCheckedOnACopy)
{
    // The grid row comes from the key's orderKey, not from its number; column 1 holds the editable
    // text.
    auto cell = [](TSetHotkeyDlg& dlg, int number, TUtilData& s) {
        return dlg.XPStringGrid1->item(s.GetHotKey(number)->orderKey, 1);
    };
    const std::string file = settings->UserFile("HotKey.ini");
    {
        TSetHotkeyDlg dlg(*settings);
        cell(dlg, 1, *settings)->setText(QStringLiteral("ctrl+a"));  // accepted silently, stored upper-case
        cell(dlg, 2, *settings)->setText(QString());                  // clears the key
        cell(dlg, 3, *settings)->setText(QStringLiteral("CTRL+"));    // not the format: asked, answered No
        answer = IDNO;
        // The refusal covers the whole set: keys 1 and 2 are acceptable but are dropped along with
        // the malformed key 3. The single box shows that only key 3 was asked about.
        EXPECT_FALSE(dlg.XPButton1Click());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("格式不正确"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_NE(FormatHotKey(*settings->GetHotKey(1)), "CTRL+A");  // memory untouched by the refused OK

    // A new dialog starts again from the unchanged settings, so the edits to keys 1 and 2 are
    // typed once more.
    TSetHotkeyDlg dlg(*settings);
    cell(dlg, 1, *settings)->setText(QStringLiteral("ctrl+a"));
    cell(dlg, 2, *settings)->setText(QString());
    cell(dlg, 4, *settings)->setText(QStringLiteral("81+enter"));
    answer = IDYES;
    // Drops the earlier question, so that an empty list afterwards means this OK asked nothing.
    boxes.clear();
    ASSERT_TRUE(dlg.XPButton1Click());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(FormatHotKey(*settings->GetHotKey(1)), "CTRL+A");
    EXPECT_EQ(FormatHotKey(*settings->GetHotKey(2)), "");
    EXPECT_EQ(FormatHotKey(*settings->GetHotKey(4)), "81+ENTER");
    EXPECT_NE(folder.ReadFile(file).find("h1=CTRL+A"), std::string::npos);
}

// The default-key list of "快捷键说明" names each key with the command the program runs for it.
TEST_F(SettingsDialogs, DefaultKeyListMatchesTheHotKeyTable)
{
    Thotkeydlg dlg;
    const QStringList lines = dlg.XPMemo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("系统默认快捷键"));
    // A line is a key, spaces, then the command. Field 0 must equal the key exactly, so "F1" does
    // not match a longer key; the rest is trimmed because several spaces may pad the columns. An
    // unlisted key gives an empty string, which the F1 check relies on.
    auto commandOf = [&](const QString& key) {
        for (const QString& line : lines)
            if (line.section(QLatin1Char(' '), 0, 0) == key)
                return line.section(QLatin1Char(' '), 1).trimmed();
        return QString();
    };
    EXPECT_EQ(commandOf(QStringLiteral("ESC")), QStringLiteral("返回"));
    EXPECT_EQ(commandOf(QStringLiteral("06+ENTER")), QStringLiteral("60分钟线"));
    EXPECT_EQ(commandOf(QStringLiteral("F6")), QStringLiteral("自选股"));
    EXPECT_EQ(commandOf(QStringLiteral("81+ENTER")), QStringLiteral("分类涨幅一"));
    EXPECT_EQ(commandOf(QStringLiteral("CTRL+P")), QStringLiteral("全屏显示"));
    EXPECT_TRUE(commandOf(QStringLiteral("F1")).isEmpty());  // no default command has F1
}
