// The alarm windows offscreen: the condition dialog, the alarm list and the triggered-alarm window, as
// a user drives them.
#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "alarms/alarm_fixture.h"
#include "alarms/ui/alarm_host.h"
#include "alarms/ui/alarm_ui.h"
#include "alarms/ui/alarm_win.h"
#include "alarms/ui/alartfm.h"
#include "alarms/ui/modify_alert.h"
#include "platform/messages.h"
#include "platform/test_app.h"

namespace {

// Stands in for the main window: it answers from pick and counts or stores each call, so a test
// can assert what the windows asked of it. Nothing here opens a real picker, chart or settings
// page.
class FakeHost final : public TAlarmHost {
public:
    bool PickInstrument(QWidget*, STKPTR& chosen) override
    {
        ++picks;
        chosen = pick;
        // A none pick is reported as no choice made; the call has been counted by then either way.
        return !pick.IsNone();
    }
    // Only switching on is counted, so modal is the number of dialogs opened, not whether one is
    // open now.
    void SetModalDialog(bool on) override { modal += on ? 1 : 0; }
    void PushListChanged() override { ++pushes; }
    void ShowIntraday(STKPTR stock) override { shown.push_back(stock); }
    void OpenAlarmSettings() override { ++settings; }

    STKPTR pick;
    int picks = 0, modal = 0, pushes = 0, settings = 0;
    std::vector<STKPTR> shown;
};

// Keeps the message numbers in order of arrival and drops their parameters, so a test can compare
// the whole sequence.
class MessageSpy final : public IMessageTarget {
public:
    LRESULT WindowProc(UINT msg, WPARAM, LPARAM) override
    {
        messages.push_back(msg);
        return 0;
    }
    std::vector<UINT> messages;
};

// Runs `act` on the modal condition dialog once it shows.
void OnDialog(std::function<void(TModifyAlert&)> act)
{
    // The zero timer fires only once an event loop runs, which here is the dialog's own. So
    // OnDialog must be called before the click that opens the dialog, and act must close it, or
    // that click never returns. The lambda holds a copy of act because OnDialog has returned by
    // then.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<TModifyAlert*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda; the test itself goes on, with act not run.
        ASSERT_NE(dlg, nullptr);
        act(*dlg);
    });
}

QString Cell(const QTableWidget* grid, int row, int column)
{
    // A cell that was never filled has no item; it reads as an empty string instead of crashing
    // the test.
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

class AlarmWindows : public AlarmFolder {
protected:
    void SetUp() override
    {
        // Widgets cannot be built without the application object, so it comes before the rest of
        // the setup.
        TestApp();
        AlarmFolder::SetUp();
    }
    // The fixture is built anew for each test, so the counters start at zero every time.
    FakeHost host;
};

TEST_F(AlarmWindows, ConditionDialogShowsTheSetThresholdsAndReadsTheEdits)
{
    AlarmData a = Alarm(0, 0);
    a.priceUpper = 12.5f;
    a.volumeUpper = 30000;
    TModifyAlert dlg(nullptr, a);
    EXPECT_EQ(dlg.Edit_Up->text(), "12.50");  // the instrument's two decimals
    EXPECT_TRUE(dlg.CheckBox1->isChecked());
    EXPECT_EQ(dlg.Edit_Vol->text(), "30000");
    // priceLower was not set, so its edit starts disabled and its box unchecked; ticking the box
    // is what opens the edit for typing.
    EXPECT_FALSE(dlg.Edit_Low->isEnabled());
    EXPECT_FALSE(dlg.CheckBox2->isChecked());

    // Unchecking drops the typed value; a price that is no number becomes 0.
    QTest::mouseClick(dlg.CheckBox4, Qt::LeftButton);
    EXPECT_TRUE(dlg.Edit_Vol->text().isEmpty());
    EXPECT_FALSE(dlg.Edit_Vol->isEnabled());
    QTest::mouseClick(dlg.CheckBox2, Qt::LeftButton);
    ASSERT_TRUE(dlg.Edit_Low->isEnabled());
    QTest::keyClicks(dlg.Edit_Low, "abc");
    dlg.Button1Click();
    // The dialog is never run modally here; accepting it still sets result(), which is enough to
    // tell OK from a refusal.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // 12.5 has an exact binary form, so the trip through the text "12.50" gives back the same
    // float and plain equality holds.
    EXPECT_EQ(dlg.Alarm().priceUpper, 12.5f);
    EXPECT_EQ(dlg.Alarm().priceLower, 0.0f);
    EXPECT_FALSE(alarms::IsSet(dlg.Alarm().volumeUpper));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AlarmWindows, ConditionDialogRefusesNoConditionAndAsksAboutAMissingSound)
{
    TModifyAlert empty(nullptr, Alarm(0, 0));
    empty.Button1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "必须设定至少一项报警条件。  ");
    // result() starts as Rejected, so this only shows that the click did not accept the dialog.
    EXPECT_NE(empty.result(), QDialog::Accepted);

    AlarmData a = Alarm(0, 0);
    a.priceLower = 3;
    TModifyAlert dlg(nullptr, a);
    dlg.XPEdit1->setText(QString::fromStdString(Path("gone.wav")));
    answer = IDYES;  // choose again: the dialog stays open
    dlg.Button1Click();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // boxes keeps growing through the test: one entry from the empty dialog above, one from this
    // question.
    ASSERT_EQ(boxes.size(), 2u);
    // Only the end of the path and the text after it are compared, as the folder in front differs
    // from run to run.
    EXPECT_NE(boxes[1].find("gone.wav”不存在或路径太深"), std::string::npos);
    answer = IDNO;  // the default sound will do
    dlg.Button1Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Accepting without the file leaves an empty name, not the missing path.
    EXPECT_EQ(dlg.Alarm().sound[0], 0);

    const std::string wave = Wave("ok.wav");
    TModifyAlert withSound(nullptr, a);
    withSound.XPEdit1->setText(QString::fromStdString(wave));
    withSound.Button1Click();
    EXPECT_STREQ(withSound.Alarm().sound, wave.c_str());
}

TEST_F(AlarmWindows, TestButtonPlaysTheChosenFileOrTheBeepAndWarnsOfAMissingOne)
{
    RecordingPlayer player;
    const std::string wave = Wave("try.wav");
    TModifyAlert dlg(nullptr, Alarm(0, 0), &player);
    dlg.XPEdit1->setText(QString::fromStdString(wave));
    QTest::mouseClick(dlg.XPButton2, Qt::LeftButton);
    dlg.XPEdit1->setText(QString::fromStdString(Path("none.wav")));
    QTest::mouseClick(dlg.XPButton2, Qt::LeftButton);
    dlg.XPEdit1->clear();
    QTest::mouseClick(dlg.XPButton2, Qt::LeftButton);  // .\Alarm.wav, missing here: the beep
    // Three clicks give two sounds: the wave and, for the empty field, the beep. The missing file
    // in between plays nothing and raises the one box.
    EXPECT_EQ(player.Played(), (std::vector<std::string>{wave, "BEEP 597 500"}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"指定的报警声音不存在。  "}));
}

TEST_F(AlarmWindows, EmptyListShowsOneEmptyRowAndEmptyingAsksNothing)
{
    auto engine = Engine();
    TAlartfm list(engine.get(), &host, nullptr, [] {});
    EXPECT_EQ(list.BaseGrid->rowCount(), 1);
    EXPECT_EQ(list.BaseGrid->horizontalHeaderItem(6)->text(), "持仓（金额）上限");
    list.BRemoveAllClick();
    // The single row has no alarm behind it. Modify and erase must notice that: a dialog opened
    // here would wait for ever, as no OnDialog is pending.
    list.BModifyClick();
    list.BEraiseClick();
    EXPECT_TRUE(boxes.empty());

    // Esc in the grid or on the sound box hides the window; closing hides it too.
    for (QWidget* w : {static_cast<QWidget*>(list.BaseGrid), static_cast<QWidget*>(list.CBSound)}) {
        // Shown again on each pass, because the Esc of the pass before has hidden the window.
        list.show();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(list.isVisible());
    }
    list.show();
    list.close();
    EXPECT_FALSE(list.isVisible());
    // The sound box is the engine's option.
    list.show();
    QTest::mouseClick(list.CBSound, Qt::LeftButton);
    EXPECT_FALSE(engine->SoundOn());
}

// The alarm stays in the list while its dialog is open; Cancel leaves the list as it was, OK moves the
// edited alarm, armed again, to the end.
TEST_F(AlarmWindows, ModifyKeepsTheAlarmUntilOk)
{
    auto engine = Engine();
    for (int i = 0; i < 3; ++i) {
        AlarmData a = Alarm(0, i);
        a.priceUpper = 1;
        engine->Add(a);
    }
    const REALREC q = Quote(500);
    // Quote(500) is 5.00 at two decimals, above the limit of 1, so the first alarm fires. The
    // other two instruments get no quote and stay armed.
    engine->CheckQuote(STKPTR(0, 0), &q);
    TAlartfm list(engine.get(), &host, nullptr, [] {});
    EXPECT_EQ(Cell(list.BaseGrid, 0, 0), "cu2601");
    EXPECT_EQ(Cell(list.BaseGrid, 0, 1), "沪铜");
    EXPECT_EQ(Cell(list.BaseGrid, 0, 2), "1.00");
    // Fired and armed differ only in the number of spaces: two for fired, one for armed.
    EXPECT_EQ(Cell(list.BaseGrid, 0, 7), "  ");  // fired
    EXPECT_EQ(Cell(list.BaseGrid, 1, 7), " ");

    // -1 cannot be a real count, so it would show that the dialog never ran.
    int countDuringDialog = -1;
    list.BaseGrid->setCurrentCell(1, 0);
    OnDialog([&](TModifyAlert& dlg) {
        countDuringDialog = engine->Count();
        dlg.reject();
    });
    list.BModifyClick();
    EXPECT_EQ(countDuringDialog, 3);
    EXPECT_EQ(Cell(list.BaseGrid, 1, 0), "al2602");
    EXPECT_EQ(host.pushes, 0);

    list.BaseGrid->setCurrentCell(0, 0);
    OnDialog([&](TModifyAlert& dlg) {
        countDuringDialog = engine->Count();
        dlg.Edit_Up->setText("7.5");
        dlg.Button1Click();
    });
    list.BModifyClick();
    EXPECT_EQ(countDuringDialog, 3);
    ASSERT_EQ(engine->Count(), 3);
    // The list was 0, 1, 2; taking out 0 and adding it at the end gives 1, 2, 0, so the edited
    // alarm is now at index 2 and the selection follows it there.
    EXPECT_TRUE(engine->At(2).stock == STKPTR(0, 0));
    EXPECT_EQ(engine->At(2).priceUpper, 7.5f);
    EXPECT_EQ(engine->At(2).triggerFlags, 0u);
    EXPECT_EQ(list.BaseGrid->currentRow(), 2);
    EXPECT_EQ(Cell(list.BaseGrid, 2, 7), " ");
    EXPECT_EQ(host.pushes, 1);
    // Both dialogs count, the cancelled one too, while only the accepted one caused a push.
    EXPECT_EQ(host.modal, 2);
}

TEST_F(AlarmWindows, AddPicksAnInstrumentAndAFullListRefusesBeforeThePicker)
{
    auto engine = Engine();
    TAlartfm list(engine.get(), &host, nullptr, [] {});
    host.pick = STKPTR(1, 0);
    OnDialog([](TModifyAlert& dlg) {
        EXPECT_EQ(dlg.Label5->text(), "豆粕(m2605)");
        QTest::mouseClick(dlg.CheckBox1, Qt::LeftButton);
        QTest::keyClicks(dlg.Edit_Up, "3000");
        dlg.Button1Click();
    });
    list.BAddClick();
    ASSERT_EQ(engine->Count(), 1);
    EXPECT_EQ(engine->At(0).priceUpper, 3000.0f);
    // This instrument has no decimals, so 3000 is shown without the ".00" the copper contract
    // would get.
    EXPECT_EQ(Cell(list.BaseGrid, 0, 2), "3000");
    EXPECT_EQ(host.pushes, 1);

    // Filled through the engine directly, past the dialog, up to the limit of 100.
    while (engine->Count() < 100)
        engine->Add(Alarm(0, 0));
    list.BAddClick();
    // Still the one pick from the first add: the full list was refused before the picker was
    // called.
    EXPECT_EQ(host.picks, 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"报警项目个数已达到上限，无法添加。  "}));

    answer = IDYES;
    list.BaseGrid->setCurrentCell(0, 0);
    list.BEraiseClick();
    EXPECT_EQ(boxes.back(), "删除 豆粕 ？  ");
    EXPECT_EQ(engine->Count(), 99);
    list.BRemoveAllClick();
    EXPECT_EQ(engine->Count(), 0);
    EXPECT_EQ(list.BaseGrid->rowCount(), 1);
}

TEST_F(AlarmWindows, TriggeredWindowListsFiredAlarmsNewestInListOrderFirstWithOneReason)
{
    auto engine = Engine();
    // armed and low watch the same instrument, so one quote has to fire one of them and leave the
    // other.
    AlarmData both = Alarm(0, 0), volume = Alarm(0, 1), armed = Alarm(1, 0), low = Alarm(1, 0);
    both.priceUpper = 1, both.volumeUpper = 1;
    volume.volumeUpper = 5;
    armed.priceUpper = 1e9f;
    low.priceLower = 5000;
    for (const AlarmData& a : {both, volume, armed, low})
        engine->Add(a);
    TAlarmWin win(engine.get(), &host);
    EXPECT_EQ(win.AlarmGrid->rowCount(), 1);  // none fired: one empty row
    EXPECT_TRUE(win.Instruments().empty());

    const REALREC cu = Quote(1234, 10), al = Quote(880, 10), m = Quote(3100);
    m_shfe->Real()[0] = cu;
    engine->CheckQuote(STKPTR(0, 0), &cu);
    engine->CheckQuote(STKPTR(0, 1), &al);
    // 3100 is below the lower limit of 5000 and far from the upper limit of 1e9, so low fires and
    // armed does not.
    engine->CheckQuote(STKPTR(1, 0), &m);
    win.RefreshGrid();
    // Three of the four fired. The rows run against the list order: low, volume, both.
    ASSERT_EQ(win.AlarmGrid->rowCount(), 3);
    EXPECT_EQ(Cell(win.AlarmGrid, 0, 0), "豆粕");
    EXPECT_EQ(Cell(win.AlarmGrid, 0, 3), "低于价格下限");
    EXPECT_EQ(Cell(win.AlarmGrid, 1, 3), "成交量上限");
    EXPECT_EQ(Cell(win.AlarmGrid, 2, 0), "沪铜");
    EXPECT_EQ(Cell(win.AlarmGrid, 2, 2), "12.34");
    // Both limits of this alarm were passed, price and volume; the row names the price alone.
    EXPECT_EQ(Cell(win.AlarmGrid, 2, 3), "超过价格上限");
    EXPECT_EQ(Cell(win.AlarmGrid, 2, 1).size(), 16);  // "yyyy-mm-dd hh:mm"

    win.show();
    win.AlarmGrid->setCurrentCell(2, 0);
    QTest::mouseClick(win.XPButton1, Qt::LeftButton);  // 查看走势
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_TRUE(host.shown[0] == STKPTR(0, 0));
    EXPECT_FALSE(win.isVisible());

    QTest::mouseClick(win.XPButton4, Qt::LeftButton);  // 中止声音
    char name[alarms::kSoundNameSize];
    EXPECT_FALSE(engine->Sound().Take(name));

    engine->ClearTriggered();  // the daily reset
    win.RefreshGrid();
    EXPECT_EQ(win.AlarmGrid->rowCount(), 1);
    win.AlarmGrid->setCurrentCell(0, 0);
    QTest::mouseClick(win.XPButton1, Qt::LeftButton);
    // The empty row has no instrument to show, so the count stays at the one from before.
    EXPECT_EQ(host.shown.size(), 1u);
}

// A firing check refreshes a shown triggered-alarm window, else asks the main window to show it (2530);
// the push list is rebuilt either way (2626).
TEST_F(AlarmWindows, FiringShowsOrRefreshesTheTriggeredWindow)
{
    MessageSpy spy;
    const HWND frame = RegisterMessageTarget(&spy);
    {
        // The inner block ends the engine and its windows before the target is unregistered, so
        // they never outlive the window they post to.
        TAlarm engine(File(), frame, nullptr);
        TAlarmUi ui(&engine, &host);
        for (int i = 0; i < 2; ++i) {
            AlarmData a = Alarm(0, i);
            a.priceUpper = 1;
            engine.Add(a);
        }
        const REALREC q = Quote(500);
        engine.CheckQuote(STKPTR(0, 0), &q);
        // The messages are posted, not sent, so they reach the spy only while the event loop is
        // pumped.
        ASSERT_TRUE(PumpUntil([&] { return spy.messages.size() == 2; }));
        EXPECT_EQ(spy.messages, (std::vector<UINT>{2530, 2626}));

        ui.ShowTriggered();  // what 2530 does
        ASSERT_NE(ui.TriggeredWindow(), nullptr);
        EXPECT_TRUE(ui.TriggeredWindow()->isVisible());
        EXPECT_EQ(ui.TriggeredWindow()->Instruments().size(), 1u);
        engine.CheckQuote(STKPTR(0, 1), &q);
        // Checked without pumping: the shown window is refreshed within CheckQuote itself.
        EXPECT_EQ(ui.TriggeredWindow()->Instruments().size(), 2u);
        // One message more, not two: with the window visible, 2530 is left out and only 2626
        // follows.
        ASSERT_TRUE(PumpUntil([&] { return spy.messages.size() == 3; }));
        EXPECT_EQ(spy.messages.back(), 2626u);

        QTest::mouseClick(ui.TriggeredWindow()->XPButton2, Qt::LeftButton);  // 设置
        EXPECT_EQ(host.settings, 1);
        EXPECT_FALSE(ui.TriggeredWindow()->isVisible());
    }
    UnregisterMessageTarget(frame);
}
