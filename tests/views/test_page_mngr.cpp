/*
 * Checks the dialog that picks a page to save to and, in manage mode, deletes pages. The tests
 * start with pages A, B and C in the global page list, a small file behind each, and answer
 * message boxes through a handler. The dialog's buttons act on that list and on the disk at once,
 * so the tests read both back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/message_box.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "views/page_mngr.h"

namespace {

class PageMngr : public ::testing::Test {
protected:
    PageMngr()
    {
        // Comes first because Qt widgets may only be created once an application object exists.
        // The page list is global, so it is emptied before the three pages go in.
        TestAppEnvironment::Get();
        SetPageCount(0);
        for (const char* name : {"A", "B", "C"}) {
            CPageData page{};
            std::strcpy(page.name, name);
            const std::string path = folder.Path(std::string("vmpage") + name + ".ppg");
            folder.Write(std::string("vmpage") + name + ".ppg", "x");
            std::strcpy(page.path, path.c_str());
            AppendPage(page);
        }
        SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return answer;
        });
    }
    ~PageMngr() override
    {
        // The handler captures this, so it must be gone before the fixture is. The list is emptied
        // because it outlives the test.
        SetMessageBoxHandler({});
        SetPageCount(0);
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < PageCount(); ++i)
            names.emplace_back(PageList()[i].name);
        return names;
    }

    TempFolder folder;
    std::vector<std::string> boxes;
    int answer = IDYES;
};

}  // namespace

TEST_F(PageMngr, SaveDecisions)
{
    // When the typed name differs from the selected page's, both answers save: row 1 with "New"
    // and Yes takes B's file under the name New, while No gives an empty path for a new file. When
    // the names are equal, No cancels and the dialog stays open.
    const struct {
        int line;          // -1: none selected
        const char* name;  // typed
        int answer;
        bool closes;
        const char* path;  // "": a new page; else the page whose file is taken
        const char* box;
    } cases[] = {
        {-1, "", IDYES, false, "", "请指定页面文件的名称。  "},
        {-1, "B", IDYES, true, "", ""},  // a name but no selection: a new page even when B exists
        {1, "New", IDYES, true, "B", "点击“是”覆盖已有页面 B ，点击“否”创建新页面文件。  "},
        {1, "New", IDNO, true, "", "点击“是”覆盖已有页面 B ，点击“否”创建新页面文件。  "},
        {2, "C", IDYES, true, "C", "确定要覆盖页面 C 吗？  "},
        {2, "C", IDNO, false, "", "确定要覆盖页面 C 吗？  "},
    };
    for (const auto& c : cases) {
        boxes.clear();
        answer = c.answer;
        TPageMngr dlg;
        if (c.line >= 0)
            dlg.ListBox1->setCurrentRow(c.line);
        dlg.Edit1->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(dlg.Button1Click(), c.closes) << c.line << c.name;
        EXPECT_EQ(boxes.empty() ? std::string() : boxes[0], c.box);
        if (c.closes) {
            EXPECT_STREQ(dlg.result.name, c.name);
            const std::string expected = c.path[0] ? folder.Path(std::string("vmpage") + c.path + ".ppg") : "";
            EXPECT_EQ(std::string(dlg.result.path), expected);
        }
    }
}

TEST_F(PageMngr, ThePageInUseCannotBeDeletedOthersGoAtOnce)
{
    TPageMngr dlg;
    dlg.SetManageMode(PageList()[0].path);
    EXPECT_EQ(dlg.Button1->text(), QStringLiteral("删除"));
    EXPECT_FALSE(dlg.Edit1->isEnabled());

    dlg.ListBox1->setCurrentRow(0);
    dlg.Button1Click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"您不能删除当前正在使用的页面。  "}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(dlg.changed);

    boxes.clear();
    answer = IDNO;
    dlg.ListBox1->setCurrentRow(1);
    dlg.Button1Click();
    EXPECT_EQ(Names().size(), 3u);

    answer = IDYES;
    // B is still selected after the refusal, so the click needs no new selection.
    dlg.Button1Click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(dlg.ListBox1->count(), 2);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("vmpageB.ppg")));
    EXPECT_TRUE(dlg.changed);
}

TEST_F(PageMngr, MovesAtTheEndsChangeNothing)
{
    TPageMngr dlg;
    dlg.ListBox1->setCurrentRow(0);
    dlg.XPButton1Click();
    dlg.ListBox1->setCurrentRow(2);
    dlg.XPButton2Click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(dlg.changed);

    // Row 2 is still selected, so this moves C up past B. The selection follows C to row 1, which
    // lets repeated clicks carry the same page further.
    dlg.XPButton1Click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(dlg.ListBox1->item(1)->text(), "C");
    EXPECT_EQ(dlg.ListBox1->currentRow(), 1);
    EXPECT_TRUE(dlg.changed);
}
