// The main window and the user-block editor: hot key 65, the block settings, and what open quote
// tables and the sector menu show after an edit.
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include "core/hot_keys.h"
#include "core/util_data.h"
#include "market/block_group.h"
#include "market/fake_directory.h"
#include "market/ui/edit_blk.h"
#include "market/ui/modi_bk.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/next_modal.h"
#include "platform/test_app.h"
#include "shell/frame_fixture.h"
#include "shell/mframe.h"
#include "shell/program_folder.h"
#include "views/multi_view_main.h"
#include "views/report.h"
#include "views/view_attr.h"

namespace {

// The block file and the block names are GBK while the literals here are UTF-8, so every name
// looked up and every file text compared has to pass through this.
std::string G(const char* utf8) { return Utf8ToGbk(utf8); }

class FrameBlocks : public FrameFixture {
protected:
    // The block file has to exist before the settings and the frame start.
    FrameBlocks() : FrameFixture("[Parameter]\r\nLastTheme=0\r\n", false)
    {
        std::filesystem::create_directories(folder.UserFolder());
        WriteFileAtomic(folder.UserFolder() + "blocks.ini",
                        G("[FileInfo]\r\nVersion=1\r\n[我的板块]\r\n1=SHFE cu0\r\n[自选2]\r\n1=DCE m0\r\n"));
        answer = IDYES;
        StartSettings();
        Open();
        // The frame set up its own (empty, offline) registry's directory: the markets come from ours.
        blocks::SetMarketDirectory(&dir);
        // Reloading after the directory switch resolves the codes against the fake markets. The
        // menu comes last because it lists the reloaded blocks.
        frame->Blocks()->Reload();
        frame->BuildSectorMenu();
    }
    // The frame belongs to the base class and would outlive dir, so it is destroyed here while dir
    // still exists. Only then is the global directory pointer cleared, before it could dangle.
    ~FrameBlocks() override
    {
        frame.reset();
        blocks::SetMarketDirectory(nullptr);
    }

    // Takes a UTF-8 name and returns -1 when no block has it; after a rename only the new name
    // finds the block.
    int IdOf(const char* utf8) const
    {
        const TBlock* b = frame->Blocks()->FindBlockByName(G(utf8));
        return b ? b->id : -1;
    }
    std::string UserFile() const { return folder.ReadFile(folder.UserFolder() + "blocks.ini"); }
    // Returns the entries in menu order, or an empty list when the sector menu has no such
    // submenu.
    std::vector<std::string> UserBlockMenu() const
    {
        std::vector<std::string> items;
        for (const QAction* a : frame->SectorMenu()->actions())
            if (a->menu() && a->text() == QStringLiteral("自选板块"))
                for (const QAction* b : a->menu()->actions())
                    items.push_back(b->text().toStdString());
        return items;
    }

    // Initialised before the constructor body runs, so its address can be handed out there.
    FakeDirectory dir = FakeDirectory::Standard();
};

}  // namespace

// "板块设置": a rename shows in the open table's tab and in the menu, a deleted block's tab closes.
TEST_F(FrameBlocks, EditsReachOpenTablesAndTheMenu)
{
    ASSERT_NE(frame->PageHost(), nullptr);
    const int mine = IdOf("我的板块");
    const int second = IdOf("自选2");
    ASSERT_GE(mine, 0);
    ASSERT_GE(second, 0);
    frame->ShowBlockInQuoteTable(mine);
    frame->ShowBlockInQuoteTable(second);
    auto* table = dynamic_cast<TReport*>(frame->PageHost()->FindViewOfKind(kViewReport, true));
    ASSERT_NE(table, nullptr);
    // Searches by block id because positions shift when a tab closes; -1 means the block has no
    // tab.
    auto tabOf = [table](int id) {
        for (int i = 0; i < table->TabCount(); ++i)
            if (table->TabBlockId(i) == id)
                return i;
        return -1;
    };
    ASSERT_GE(tabOf(mine), 0);
    ASSERT_GE(tabOf(second), 0);
    table->TabsChange(false, tabOf(second));  // the deleted block is the one shown
    EXPECT_EQ(UserBlockMenu(), (std::vector<std::string>{"我的板块", "自选2"}));

    // BlockSettings blocks while its dialog is open, so the handler is registered first. The
    // nested handler is likewise in place before ModifyClick opens the second dialog.
    OnNextModal<TEdtBlk>([](TEdtBlk& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("板块设置"));
        d.ListBox1->setCurrentRow(0);
        OnNextModal<TModiBk>([](TModiBk& m) {
            m.EditName->setText(QStringLiteral("主力"));
            m.EditCode->setText(QStringLiteral("zn0"));
            m.AddCodes();
            if (m.OkClick())
                m.accept();
        });
        ASSERT_TRUE(d.ModifyClick());
        // The rename leaves the list order alone, so row 1 is still 自选2.
        d.ListBox1->setCurrentRow(1);
        ASSERT_TRUE(d.DeleteClick());
        d.ButtonOk->click();
    });
    frame->BlockSettings();

    // The rename keeps the id, which is how the open tab still finds its block.
    EXPECT_EQ(IdOf("主力"), mine);
    EXPECT_EQ(tabOf(second), -1);
    ASSERT_GE(tabOf(mine), 0);
    EXPECT_EQ(table->Tabs()->tabText(tabOf(mine)), QStringLiteral("主力"));
    EXPECT_EQ(table->TabBlockId(table->CurrentTab()), mine);  // the table moved off the deleted block
    // cu0 from the start file plus the added zn0.
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(UserBlockMenu(), std::vector<std::string>{"主力"});
    // Compares the whole file, so a leftover section of the deleted block would fail too.
    EXPECT_EQ(UserFile(), G("[FileInfo]\r\nVersion=1\r\n\r\n[主力]\r\n1=SHFE cu0\r\n2=SHFE zn0\r\n"));
}

// Hot key 65 on a chart: "加入自选板块" opens, and OK puts the pane's instrument into the chosen block.
TEST_F(FrameBlocks, HotKey65AddsThePaneInstrument)
{
    // Hot keys are numbered from 1. All are emptied so that no other command can claim ALT+Z.
    for (int n = 1; n <= kHotKeyCount; ++n)
        ParseHotKeyText("", *settings->GetHotKey(n));
    ASSERT_TRUE(ParseHotKeyText("ALT+Z", *settings->GetHotKey(65)));
    frame->show();
    QCoreApplication::processEvents();
    VIEW_ATTR_12 record;
    InitViewAttr(kViewKLine, &record);
    record.SetKeyBytes(0, 0, 1);  // SHFE al0
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), static_cast<const void*>(&record), sizeof record);
    ASSERT_TRUE(PostMessage(frame->Handle(), 2026, 0, 0, bytes));
    // A posted message is handled later by the event loop, so the test pumps until the active pane
    // is a K-line chart.
    ASSERT_TRUE(PumpUntil([&] {
        const TMultiViewChild* p = frame->PageHost()->ActivePane();
        return p && p->Kind() == kViewKLine;
    }));
    TMultiViewChild* pane = frame->PageHost()->ActivePane();

    // Cancel adds nothing.
    OnNextModal<TEdtBlk>([](TEdtBlk& d) { d.ButtonCancel->click(); });
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Z, Qt::AltModifier);
    QCoreApplication::sendEvent(pane, &first);
    // Still just m0 from the start file.
    EXPECT_EQ(frame->Blocks()->FindBlockById(IdOf("自选2"))->Count(), 1);

    // Stays empty if the dialog never opens, so the title check below also proves that it did.
    std::string title;
    OnNextModal<TEdtBlk>([&title, this](TEdtBlk& d) {
        title = d.windowTitle().toStdString();
        // isVisibleTo asks about the button relative to the dialog, whether or not the dialog
        // itself is on screen yet.
        EXPECT_TRUE(d.ButtonNew->isVisibleTo(&d));
        EXPECT_TRUE(d.ButtonModify->isVisibleTo(&d));
        d.SelectBlock(IdOf("自选2"));
        d.ButtonOk->click();
    });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::AltModifier);
    QCoreApplication::sendEvent(pane, &press);
    EXPECT_EQ(title, "加入自选板块");
    const TBlock* b = frame->Blocks()->FindBlockById(IdOf("自选2"));
    ASSERT_NE(b, nullptr);
    // The same 0 and 1 that SetKeyBytes put into the chart's record.
    EXPECT_TRUE(b->Contains(0, 1));
    // The new code goes to the end: m0 keeps number 1 and al0 becomes 2.
    EXPECT_NE(UserFile().find(G("[自选2]\r\n1=DCE m0\r\n2=SHFE al0\r\n")), std::string::npos) << UserFile();
}
