// The main window's alarm commands: hot key 81 and "预警设置(&S)" ask to switch alarms on and open the
// alarm list; message 2530 shows the triggered-alarm window; the engine's file lives in the user folder.
#include <QAction>
#include <QKeyEvent>
#include <QTableWidget>

#include "alarms/alarm.h"
#include "alarms/ui/alarm_ui.h"
#include "alarms/ui/alarm_win.h"
#include "alarms/ui/alartfm.h"
#include "core/hot_keys.h"
#include "shell/frame_fixture.h"
#include "views/multi_view_main.h"

namespace {

class FrameAlarms : public FrameFixture {};

TEST_F(FrameAlarms, HotKey81AsksToSwitchAlarmsOnAndOpensTheList)
{
    TMFrame& f = Open();
    ASSERT_NE(f.Alarms(), nullptr);
    ASSERT_NE(f.AlarmWindows(), nullptr);
    EXPECT_NE(f.Alarms()->File().find("ALARM.SET"), std::string::npos);
    auto* alarmSwitch = f.findChild<QAction*>(QStringLiteral("AlarmSwitch"));
    ASSERT_NE(alarmSwitch, nullptr);
    alarmSwitch->setChecked(false);
    boxes.clear();  // what the start-up said

    for (int n = 1; n <= kHotKeyCount; ++n)
        ParseHotKeyText("", *settings->GetHotKey(n));
    ASSERT_TRUE(ParseHotKeyText("CTRL+J", *settings->GetHotKey(81)));
    ASSERT_NE(f.PageHost(), nullptr);
    f.show();
    QCoreApplication::processEvents();
    answer = IDYES;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier);
    QCoreApplication::sendEvent(f.PageHost()->ActivePane(), &press);
    ASSERT_TRUE(PumpUntil([&] { return f.AlarmWindows()->ListWindow() != nullptr; }));
    EXPECT_EQ(boxes, (std::vector<std::string>{"预警功能已禁用。要启用吗?  "}));
    EXPECT_TRUE(alarmSwitch->isChecked());
    EXPECT_TRUE(f.AlarmWindows()->ListWindow()->isVisible());

    // Switched on, the menu item asks nothing.
    auto* item = f.findChild<QAction*>(QStringLiteral("S1"));
    ASSERT_NE(item, nullptr);
    f.AlarmWindows()->ListWindow()->hide();
    item->trigger();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(f.AlarmWindows()->ListWindow()->isVisible());
}

TEST_F(FrameAlarms, Message2530ShowsTheTriggeredWindowAndItsSettingsButtonTheList)
{
    TMFrame& f = Open();
    SendMessage(f.Handle(), alarms::kMsgShowTriggered, 0, 0);
    TAlarmWin* win = f.AlarmWindows()->TriggeredWindow();
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->AlarmGrid->rowCount(), 1);  // nothing fired: one empty row
    win->XPButton2Click();                      // 设置
    EXPECT_FALSE(win->isVisible());
    ASSERT_NE(f.AlarmWindows()->ListWindow(), nullptr);
    EXPECT_TRUE(f.AlarmWindows()->ListWindow()->isVisible());
}

}  // namespace
