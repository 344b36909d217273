// The main window's smart keyboard and hot-key host: which key presses open the keyboard and with
// what text, how each kind of choice is carried out, and the main window offscreen end to end.
#include "shell/frame_smart_kb.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QPushButton>
#include <QTimer>

#include "core/util_data.h"
#include "market/block_group.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/test_app.h"
#include "shell/frame_fixture.h"
#include "shell/frame_hint_tip.h"
#include "shell/frame_hotkey_host.h"
#include "shell/mframe.h"
#include "shell/program_folder.h"
#include "shell/sel_stock_dlg.h"
#include "shell/smart_kb.h"
#include "shell/smart_kb_fixture.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/report.h"
#include "views/report_hotkeys.h"

namespace {

QKeyEvent Press(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text);
}

// Runs the event loop until done() holds (at most two seconds).
bool RunUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Acts inside the keyboard's modal loop once it shows.
void WhenShown(QWidget* form, std::function<void()> act)
{
    QTimer::singleShot(10, form, [form, act] {
        if (form->isVisible())
            act();
        else
            WhenShown(form, act);
    });
}

class MockActions : public smartkb::IActions {
public:
    int ActivePaneKind() const override { return kind; }
    const VIEW_ATTR_12* ActiveRecord() const override { return kind ? &active : nullptr; }
    bool TrendFirst() const override { return trendFirst; }
    TSelStockDlg* OpenPicker() const override { return picker; }
    void ShowRecord(const VIEW_ATTR_12& record) override { shown.push_back(record); }
    void OpenPage(int page) override { pages.push_back(page); }
    void RunCommand(int number) override { commands.push_back(number); }

    int kind = 0;
    VIEW_ATTR_12 active;
    bool trendFirst = true;
    TSelStockDlg* picker = nullptr;
    std::vector<VIEW_ATTR_12> shown;
    std::vector<int> pages;
    std::vector<int> commands;
};

}  // namespace

TEST(FrameSmartKb, TypedTextIsTheKeysTextNotItsKeyCode)
{
    TestAppEnvironment::Get();
    const struct {
        int key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    } cases[] = {
        {Qt::Key_Period, ".", Qt::NoModifier, "."},  // not Delete (whose key code '.' is on Windows)
        {Qt::Key_Delete, "\x7f", Qt::NoModifier, ""},
        {Qt::Key_A, "a", Qt::NoModifier, "a"},
        {Qt::Key_A, "A", Qt::ShiftModifier, "A"},
        {Qt::Key_6, "6", Qt::KeypadModifier, "6"},
        {Qt::Key_A, "a", Qt::ControlModifier, ""},
        {Qt::Key_A, "a", Qt::AltModifier, ""},
        {Qt::Key_Space, " ", Qt::NoModifier, ""},
        {Qt::Key_Plus, "+", Qt::NoModifier, ""},   // the views' own keys stay theirs
        {Qt::Key_Return, "\r", Qt::NoModifier, ""},
        {Qt::Key_unknown, "中", Qt::NoModifier, "中"},
        {Qt::Key_F10, "", Qt::NoModifier, ""},
    };
    for (const auto& c : cases) {
        const QKeyEvent e = Press(c.key, QString::fromUtf8(c.text), c.modifiers);
        EXPECT_EQ(smartkb::TypedText(e).toStdString(), c.expected) << c.text;
    }
}

TEST(FrameSmartKb, ChoicesAreCarriedOutByKind)
{
    TestAppEnvironment::Get();
    HOTKEY hotKeys[kHotKeyCount];
    core::FillDefaultHotKeys(hotKeys);

    VIEW_ATTR_12 kline;
    InitViewAttr(kViewKLine, &kline);
    kline.periodCode = 9;
    kline.SetKey(STKPTR(1, 7));
    VIEW_ATTR_12 table;
    InitViewAttr(kViewReport, &table);
    table.blockId = 33;

    struct Case {
        const char* what;
        int activeKind;
        bool trendFirst;
        int16_t rowKind;
        int32_t index;
        int expectKind;     // of the shown record, 0 = nothing shown
        int expectPeriod;   // -1 = not checked
    };
    const Case cases[] = {
        {"from a K-line its own record", kViewKLine, true, 1, 0, kViewKLine, 9},
        {"from a table the preferred trend", kViewReport, true, 1, 0, kViewTrend, -1},
        {"from a table the preferred K-line", kViewReport, false, 1, 0, kViewKLine, -1},
        {"with no pane", 0, true, 1, 0, kViewTrend, -1},
        {"an indicator on a K-line", kViewKLine, true, 2, 0, kViewKLine, 9},
        {"an indicator from a table", kViewReport, true, 2, 0, kViewKLine, -1},
    };
    for (const Case& c : cases) {
        MockActions actions;
        actions.kind = c.activeKind;
        actions.active = c.activeKind == kViewKLine ? kline : table;
        actions.trendFirst = c.trendFirst;
        smartkb::Choice choice;
        choice.accepted = true;
        choice.rowKind = c.rowKind;
        choice.index = c.index;
        choice.record.SetKey(STKPTR(0, 42));
        std::strcpy(choice.record.indicatorNames[0], "KDJ");
        smartkb::CarryOut(choice, hotKeys, actions);
        ASSERT_EQ(actions.shown.size(), 1u) << c.what;
        const VIEW_ATTR_12& r = actions.shown[0];
        EXPECT_EQ(r.kind, c.expectKind) << c.what;
        if (c.expectPeriod >= 0) {
            EXPECT_EQ(r.periodCode, c.expectPeriod) << c.what;
        }
        if (c.rowKind == 1) {
            EXPECT_EQ(r.Key().market, 0) << c.what;
            EXPECT_EQ(r.Key().index, 42) << c.what;
            if (c.activeKind == kViewReport) {
                EXPECT_EQ(r.blockId, 33u) << c.what;
            }
        } else {
            // No indicator library: the name counts as found (main graph), keeps the instrument.
            EXPECT_STREQ(r.indicatorNames[0], "KDJ") << c.what;
            if (c.activeKind == kViewKLine) {
                EXPECT_EQ(r.Key().index, 7) << c.what;
            }
        }
        EXPECT_TRUE(actions.pages.empty() && actions.commands.empty()) << c.what;
    }

    // Pages by number, commands by their hot-key number; nothing without Enter on a row.
    MockActions actions;
    smartkb::Choice page;
    page.accepted = true;
    page.rowKind = 3;
    page.index = 12;
    smartkb::CarryOut(page, hotKeys, actions);
    smartkb::Choice command;
    command.accepted = true;
    command.rowKind = 0;
    command.index = 81;  // record 81 is hot-key 82
    smartkb::CarryOut(command, hotKeys, actions);
    command.index = kHotKeyCount;  // past the table
    smartkb::CarryOut(command, hotKeys, actions);
    smartkb::Choice cancelled = page;
    cancelled.accepted = false;
    smartkb::CarryOut(cancelled, hotKeys, actions);
    smartkb::Choice noInstrument;
    noInstrument.accepted = true;
    noInstrument.rowKind = 1;
    noInstrument.record.SetKey(STKPTR::None());
    smartkb::CarryOut(noInstrument, hotKeys, actions);
    EXPECT_EQ(actions.pages, std::vector<int>{12});
    EXPECT_EQ(actions.commands, std::vector<int>{82});
    EXPECT_TRUE(actions.shown.empty());
}

TEST(FrameSmartKb, AnOpenPickerTakesTheInstrumentAndCloses)
{
    TestAppEnvironment::Get();
    TBlockGroup blocks;
    TSelStockDlg picker(blocks, 0, {}, 0, -1);
    EXPECT_TRUE(picker.ChosenKey().IsNone());
    EXPECT_FALSE(picker.Button1->isEnabled());  // nothing chosen yet

    MockActions actions;
    actions.picker = &picker;
    smartkb::Choice choice;
    choice.accepted = true;
    choice.rowKind = 1;
    choice.record.SetKey(STKPTR(2, 5));
    smartkb::CarryOut(choice, nullptr, actions);
    EXPECT_TRUE(actions.shown.empty());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.ChosenKey().market, 2);
    EXPECT_EQ(picker.ChosenKey().index, 5);
}

namespace {

class FrameKeyboard : public FrameFixture {
protected:
    FrameKeyboard()
    {
        Open();
        source.pages = {"p1"};
        source.markets.resize(1);
        source.markets[0].records = {Record(0, 0, "600600", "\xc7\xe0\xb5\xba"), Record(0, 1, "IF2701", "IF")};
        form = std::make_unique<TSmartKB>(source, "/nonexistent/SETTING.INI", frame.get());
        commands = std::make_unique<TFrameHotkeyHost>(*frame);
        keyboard = std::make_unique<TFrameSmartKb>(*frame, *form, *commands);
        qApp->installEventFilter(keyboard.get());
    }
    ~FrameKeyboard() override
    {
        qApp->removeEventFilter(keyboard.get());
        keyboard.reset();
        commands.reset();
        form.reset();
    }

    void Type(QWidget* target, int key, const char* text)
    {
        QKeyEvent e = Press(key, QString::fromUtf8(text));
        QCoreApplication::sendEvent(target, &e);
    }

    // Once the keyboard shows: typeFirst(), its edit field's text into seen, then Esc. True when it
    // closed in time.
    bool EscapeOnceShown(QString& seen, const std::function<void()>& typeFirst = {})
    {
        bool done = false;
        WhenShown(form.get(), [&] {
            if (typeFirst)
                typeFirst();
            seen = form->Edit1->text();
            QKeyEvent esc = Press(Qt::Key_Escape, QString());
            QCoreApplication::sendEvent(form->Edit1, &esc);
            done = true;
        });
        return RunUntil([&] { return done && !form->isVisible(); });
    }

    FakeSource source;
    std::unique_ptr<TSmartKB> form;
    std::unique_ptr<TFrameHotkeyHost> commands;
    std::unique_ptr<TFrameSmartKb> keyboard;
};

}  // namespace

TEST_F(FrameKeyboard, TypingIntoTheMainWindowOpensTheKeyboardWithTheText)
{
    ASSERT_NE(frame->PageHost(), nullptr);
    QWidget* target = frame->PageHost();
    // Two keys before the keyboard shows: both reach its edit field, '.' as a full stop.
    Type(target, Qt::Key_Period, ".");
    Type(target, Qt::Key_1, "1");
    QString seen;
    ASSERT_TRUE(EscapeOnceShown(seen));
    EXPECT_EQ(seen, QStringLiteral(".1"));
    EXPECT_FALSE(form->accepted);

    // Keys typed once the keyboard shows add to the first character (it is not left selected).
    Type(target, Qt::Key_I, "I");
    ASSERT_TRUE(EscapeOnceShown(seen, [&] { Type(form->Edit1, Qt::Key_F, "F"); }));
    EXPECT_EQ(seen, QStringLiteral("IF"));

    // An edit field keeps its own keys.
    QLineEdit edit(frame.get());
    Type(&edit, Qt::Key_A, "a");
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FrameKeyboard, AnInstrumentChosenByInitialsOpensItsChartThroughMessage2026)
{
    TMultiViewMain* host = frame->PageHost();
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->ActivePane(), nullptr);
    Type(host, Qt::Key_Q, "q");
    bool done = false;
    WhenShown(form.get(), [&] {
        form->Edit1->insert(QStringLiteral("d"));  // 青岛: Q, D
        QKeyEvent enter = Press(Qt::Key_Return, QString());
        QCoreApplication::sendEvent(form->Edit1, &enter);
        done = true;
    });
    ASSERT_TRUE(RunUntil([&] { return done && !form->isVisible(); }));
    EXPECT_TRUE(form->accepted);
    // The record went by value through the message queue and opened in the active pane.
    ASSERT_TRUE(RunUntil([&] {
        const TMultiViewChild* pane = host->ActivePane();
        return pane && pane->Kind() == kViewTrend;
    }));
    EXPECT_EQ(host->ActivePane()->Attr().Key().market, 0);
    EXPECT_EQ(host->ActivePane()->Attr().Key().index, 0);
}

TEST_F(FrameKeyboard, HotkeyHostRefusesUnknownBlocksAndClosesFromFullScreenWithState1)
{
    // A block id worked out for the sector hot keys that does not exist adds no tab.
    EXPECT_FALSE(commands->ShowBlock(4000, true));
    EXPECT_FALSE(commands->ShowBlock(-1, false));

    std::vector<bool> told;
    commands->SetFullScreenChanged([&](bool on) { told.push_back(on); });
    hotkeys::ExecuteHotkeyCommand(*commands, 59);  // the hot key toggles as the menu item does
    EXPECT_TRUE(frame->isFullScreen());
    EXPECT_TRUE(commands->IsFullScreen());
    EXPECT_EQ(told, std::vector<bool>{true});
    frame->close();
    const std::string position = ReadProfileString("Parameter", "WndPos", "", UtilData()->SettingFile(), 64);
    EXPECT_EQ(position.substr(0, 2), "1,") << position;
}

TEST_F(FrameKeyboard, The65thTabIsRefusedFromTheSectorMenuAndReplacesTheLastFromAHotKey)
{
    TBlockGroup* blocks = frame->Blocks();
    ASSERT_NE(blocks, nullptr);
    std::vector<int> ids;
    for (int i = 0; i < 70; ++i) {
        TBlock* b = blocks->NewBlock();
        ASSERT_NE(b, nullptr);
        ids.push_back(b->id);
    }
    // Without a quote table on the page the first block opens one in the active pane.
    size_t next = 0;
    ASSERT_TRUE(commands->ShowBlock(ids[next++], false));
    auto* table = dynamic_cast<TReport*>(frame->PageHost()->FindViewOfKind(kViewReport, true));
    ASSERT_NE(table, nullptr);
    while (table->TabCount() < 64 && next < ids.size())
        ASSERT_TRUE(commands->ShowBlock(ids[next++], false));
    ASSERT_EQ(table->TabCount(), 64);
    const int lastBefore = table->TabBlockId(63);

    boxes.clear();
    commands->ShowBlock(ids[next], false);
    EXPECT_EQ(table->TabCount(), 64);
    EXPECT_EQ(table->TabBlockId(63), lastBefore);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ");

    boxes.clear();
    EXPECT_TRUE(commands->ShowBlock(ids[next], true));
    EXPECT_EQ(table->TabCount(), 64);
    EXPECT_EQ(table->TabBlockId(63), ids[next]);
    EXPECT_EQ(table->TabBlockId(table->CurrentTab()), ids[next]);
    EXPECT_TRUE(boxes.empty());
    // A block already listed is selected, not added again.
    EXPECT_TRUE(commands->ShowBlock(table->TabBlockId(3), true));
    EXPECT_EQ(table->CurrentTab(), 3);
    EXPECT_EQ(table->TabCount(), 64);
}

TEST_F(FrameKeyboard, HotkeyCaptionsPutTheKeyAfterATab)
{
    QWidget root;
    QMenu menu(&root);
    QToolBar bar(&root);
    QAction* full = menu.addAction(QStringLiteral("x"));
    full->setProperty(TFrameHotkeyHost::kCommandProperty, 59);
    QAction* news = bar.addAction(QStringLiteral("y"));
    news->setProperty(TFrameHotkeyHost::kCommandProperty, 44);
    QAction* plain = menu.addAction(QStringLiteral("untagged"));
    TFrameHotkeyHost::UpdateHotkeyCaptions(root);

    char key59[64] = {}, key44[64] = {};
    FormatHotkeyText(*UtilData()->GetHotKey(59), key59, sizeof key59);
    FormatHotkeyText(*UtilData()->GetHotKey(44), key44, sizeof key44);
    ASSERT_NE(key59[0], '\0');
    EXPECT_EQ(full->text(), QStringLiteral("全屏显示\t") + QString::fromLatin1(key59));
    EXPECT_EQ(news->toolTip(), QStringLiteral("新闻 ") + QString::fromLatin1(key44));
    EXPECT_EQ(news->text(), QStringLiteral("y"));  // a tool button keeps its text; the hint names the key
    EXPECT_EQ(plain->text(), QStringLiteral("untagged"));
}

TEST_F(FrameKeyboard, AnInputMethodsCommittedTextOpensTheKeyboardToo)
{
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("青"));
    QCoreApplication::sendEvent(frame->PageHost(), &commit);
    QString seen;
    ASSERT_TRUE(EscapeOnceShown(seen));
    EXPECT_EQ(seen, QStringLiteral("青"));
    // The text reaches the matcher as GBK: the name's prefix matches, no initials are tried.
    form->Edit1->setText(QStringLiteral("青"));
    ASSERT_EQ(form->Matcher().MatchCount(), 1);
    EXPECT_STREQ(form->Matcher().Match(0).code, "600600");
}

TEST(FrameHintTip, CaretHintsAreHiddenAndLongOnesCutOnACharacter)
{
    TestAppEnvironment::Get();
    EXPECT_EQ(TFrameHintTip::ShownText(QStringLiteral("^内部")), QString());
    EXPECT_EQ(TFrameHintTip::ShownText(QString()), QString());
    EXPECT_EQ(TFrameHintTip::ShownText(QStringLiteral("数据刷新 F5")), QStringLiteral("数据刷新 F5"));
    // 40 double-byte characters are 80 bytes: 32 of them fit in 64.
    const QString long40 = QString(40, QChar(0x4E2D));
    EXPECT_EQ(TFrameHintTip::ShownText(long40), QString(32, QChar(0x4E2D)));
    // One ASCII byte first: the cut falls before the character that would straddle byte 64.
    EXPECT_EQ(TFrameHintTip::ShownText(QStringLiteral("a") + long40), QStringLiteral("a") + QString(31, QChar(0x4E2D)));
}
