// The quote table's block items and its alarm item reach the main window, or say why they cannot.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include "controls/msg_draw_grid.h"
#include "report_fixture.h"

namespace {

using report_test::ReportFixture;

// The main window's side as far as the block items need it.
class ChoosingHost final : public IReportHost {
public:
    bool ChooseBlock(STKPTR stock, int& id) override
    {
        asked.push_back(stock);
        if (whileOpen)
            whileOpen();
        id = answer;
        return answer >= 0;
    }
    void BlockSettings() override { ++settings; }
    bool HasAlarmEditor() const override { return alarms; }
    void AddAlarm(STKPTR, const std::string& name) override { alarmNames.push_back(name); }

    int answer = -1;
    std::function<void()> whileOpen;
    std::vector<STKPTR> asked;
    int settings = 0;
    bool alarms = false;
    std::vector<std::string> alarmNames;
};

class ReportPopup : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        report::SetReportHost(&chooser);
    }
    QAction* Action(TReport* r, const char* name) const
    {
        return r->PopupMenu()->findChild<QAction*>(QString::fromLatin1(name));
    }
    ChoosingHost chooser;
};

}  // namespace

// "添加板块" shows the chosen block in a new tab (nothing on Cancel); "板块设置(&B)" is the main window's.
TEST_F(ReportPopup, BlockItemsReachTheMainWindow)
{
    TReport* r = MakeReport({MarketBlock(0)});
    const int empty = BlockIdByName("自选空");
    chooser.answer = -1;
    Action(r, "N1")->trigger();
    EXPECT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(r->TabCount(), 1);

    chooser.answer = empty;
    Action(r, "N1")->trigger();
    ASSERT_EQ(r->TabCount(), 2);
    EXPECT_EQ(r->TabBlockId(r->CurrentTab()), empty);
    EXPECT_EQ(r->Tabs()->tabText(1), QStringLiteral("自选空"));

    Action(r, "N12")->trigger();
    EXPECT_EQ(chooser.settings, 1);
}

// Ctrl+Z: the instrument of the row when the key was pressed joins the chosen block, even when the
// rows moved while the chooser was open.
TEST_F(ReportPopup, CtrlZAddsTheRowOfTheKeyPress)
{
    TReport* r = MakeReport({MarketBlock(0)});
    r->Grid()->SetRow(5);
    const STKPTR pressed = r->Rows().Row(4).Key();
    chooser.answer = BlockIdByName("自选空");
    chooser.whileOpen = [r] { r->Grid()->SetRow(9); };
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0], pressed);
    const TBlock* b = m_blocks->FindBlockById(chooser.answer);
    ASSERT_EQ(b->Count(), 1);
    EXPECT_EQ(b->items[0].market, pressed.market);
    EXPECT_EQ(b->items[0].index, pressed.index);

    // Cancel adds nothing.
    chooser.answer = -1;
    QTest::keyClick(r->Grid()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(b->Count(), 1);
}

// Without an alarm editor "加入预警" is greyed out and its tip says why; with one it names the row.
TEST_F(ReportPopup, AlarmItemOnlyWithAnEditor)
{
    TReport* r = MakeReport({MarketBlock(0)});
    QAction* alarm = Action(r, "N8");
    r->MenuPopupForTest();
    EXPECT_FALSE(alarm->isEnabled());
    EXPECT_EQ(alarm->toolTip(), QStringLiteral("预警功能尚未提供"));
    EXPECT_TRUE(r->PopupMenu()->toolTipsVisible());

    chooser.alarms = true;
    r->MenuPopupForTest();
    EXPECT_TRUE(alarm->isEnabled());
    alarm->trigger();
    ASSERT_EQ(chooser.alarmNames.size(), 1u);
    const std::string code(report::CodeOf(r->Rows().Row(r->Grid()->Row() - 1).Key()));
    EXPECT_NE(chooser.alarmNames[0].find("(" + code + ")"), std::string::npos) << chooser.alarmNames[0];
}

// "加入自选" lists the user blocks; with none it says so in a greyed-out line.
TEST_F(ReportPopup, FavouritesMenuWithoutUserBlocks)
{
    TReport* r = MakeReport({MarketBlock(0)});
    QMenu* favourites = r->PopupMenu()->findChild<QMenu*>(QStringLiteral("A1"));
    ASSERT_NE(favourites, nullptr);
    r->MenuPopupForTest();
    EXPECT_EQ(favourites->actions().size(), 2);
    for (const char* name : {"自选一", "自选空"})
        m_blocks->DeleteBlock(int16_t(BlockIdByName(name)));
    r->MenuPopupForTest();
    ASSERT_EQ(favourites->actions().size(), 1);
    EXPECT_EQ(favourites->actions()[0]->text(), QStringLiteral("（没有自选板块）"));
    EXPECT_FALSE(favourites->actions()[0]->isEnabled());
}
