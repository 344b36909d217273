// The main window's menus reach their dialogs; the shut-down writes back only what the start-up read;
// Esc leaves a pane of a kind this build shows as a placeholder.
#include "shell/mframe.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include "core/util_data.h"
#include "info/info_text_box.h"
#include "info/sys_msg_dlg.h"
#include "market/block_group.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/next_modal.h"
#include "platform/profile.h"
#include "platform/test_app.h"
#include "platform/tick.h"
#include "shell/color_font_dlg.h"
#include "shell/frame_fixture.h"
#include "shell/program_folder.h"
#include "shell/quote_option_dlg.h"
#include "shell/sel_stock_dlg.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/report.h"
#include "views/view_attr.h"

namespace {

class FrameDialogs : public FrameFixture {
protected:
    FrameDialogs() : FrameFixture("[Parameter]\r\nLastTheme=0\r\n") {}

    TMFrame& Open(bool connect = false)
    {
        FrameFixture::Open(connect);
        boxes.clear();  // the start-up's own (no indicator library in this folder)
        return *frame;
    }

    // The item path "menu/item" (captions without their "&"), or null.
    QAction* Item(const QString& path) const
    {
        const QStringList parts = path.split(QLatin1Char('/'));
        QList<QAction*> actions = frame->menuBar()->actions();
        QAction* found = nullptr;
        for (const QString& part : parts) {
            found = nullptr;
            for (QAction* a : actions) {
                QString text = a->text();
                text.remove(QLatin1Char('&'));
                text = text.section(QLatin1Char('\t'), 0, 0);
                if (text == part) {
                    found = a;
                    break;
                }
            }
            if (!found)
                return nullptr;
            if (found->menu()) {
                emit found->menu()->aboutToShow();
                actions = found->menu()->actions();
            }
        }
        return found;
    }

    // Triggers the item and answers the first modal window with Cancel; its title, empty when none.
    QString TitleOfDialogOf(QAction* item)
    {
        QString title;
        std::function<void()> answerModal;
        int tries = 0;
        answerModal = [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                title = d->windowTitle();
                d->reject();
            } else if (++tries < 1000) {
                QTimer::singleShot(20, answerModal);
            }
        };
        QTimer::singleShot(20, answerModal);
        item->trigger();
        return title;
    }

    std::string Setting(const char* key) const
    {
        return ReadProfileString("Parameter", key, "<none>", settings->SettingFile());
    }

};

}  // namespace

// Every dialog of the menus opens from its item.
TEST_F(FrameDialogs, MenuItemsOpenTheirDialogs)
{
    Open();
    struct Case {
        const char* item;
        const char* title;
    } const cases[] = {
        {"工具(O)/参数设置", "参数设置"},
        {"工具(O)/周期循环次序", "周期循环次序"},
        {"工具(O)/热键定义(H)", "设置快捷键"},
        {"帮助(H)/快捷键说明", "快捷键说明"},
        {"帮助(H)/用户信息", "用户信息"},
        {"帮助(H)/关于", "关于"},
        {"页面(P)/页面管理(M)", "页面管理"},
        {"页面(P)/页面另存为(E)...", "页面管理"},
    };
    for (const Case& c : cases) {
        QAction* item = Item(QString::fromUtf8(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(TitleOfDialogOf(item).toStdString(), c.title) << c.item;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Counts the colour and font editors that show and closes each at once.
class EditorCounter : public QObject {
public:
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* editor = qobject_cast<TColorFontDlg*>(watched)) {
                ++shown;
                QTimer::singleShot(0, editor, &QDialog::reject);
            }
        }
        return false;
    }
};

// "颜色和字体" in 参数设置 opens the colour and font editor once.
TEST_F(FrameDialogs, ColourButtonOpensTheEditorOnce)
{
    Open();
    QAction* options = Item(QStringLiteral("工具(O)/参数设置"));
    ASSERT_NE(options, nullptr);
    EditorCounter editors;
    qApp->installEventFilter(&editors);
    bool optionsSeen = false;
    OnNextModal<TQuoteOptionDlg>([&](TQuoteOptionDlg& dlg) {
        optionsSeen = true;
        dlg.XPButton6->click();  // returns once the editor is closed
    });
    options->trigger();
    qApp->removeEventFilter(&editors);
    EXPECT_TRUE(optionsSeen);
    EXPECT_EQ(editors.shown, 1);
}

// Offline, the password change sends nothing and says why; the ranking menu names no block it cannot rank.
TEST_F(FrameDialogs, OfflineCommandsRefuse)
{
    TMFrame& f = Open();
    QAction* change = Item(QStringLiteral("工具(O)/更改登录密码(W)"));
    ASSERT_NE(change, nullptr);
    EXPECT_FALSE(change->isEnabled());
    f.ChangePassword();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "未联机，无法修改密码。  ");
    EXPECT_TRUE(f.RankableBlocks().empty());  // no rights without a log-in
    QAction* ranking = Item(QStringLiteral("行情(Q)/综合排名(R)"));
    ASSERT_NE(ranking, nullptr);
    ASSERT_EQ(ranking->menu()->actions().size(), 1);
    EXPECT_FALSE(ranking->menu()->actions()[0]->isEnabled());
}

// 帮助 > 系统消息 and 免责条款 show the server's message files of the working folder in the system-message
// window, one window at a time: the messages with their link button, the disclaimer without a close box.
TEST_F(FrameDialogs, HelpMenuShowsSystemMessagesAndTheDisclaimer)
{
    ASSERT_TRUE(WriteFileAtomic(folder.Path("bin/sysmsg.txt"), Utf8ToGbk("URL:https://example.com/m\r\n今晚系统维护。")));
    ASSERT_TRUE(WriteFileAtomic(folder.Path("bin/notice.txt"), Utf8ToGbk("投资有风险，入市需谨慎。")));
    TMFrame& f = Open();
    const auto shown = [&] {
        std::vector<TSysMsgDlg*> open;
        for (TSysMsgDlg* d : f.findChildren<TSysMsgDlg*>())
            if (d->isVisible())
                open.push_back(d);
        return open;
    };
    QAction* messages = Item(QStringLiteral("帮助(H)/系统消息(S)"));
    QAction* disclaimer = Item(QStringLiteral("帮助(H)/免责条款(N)"));
    ASSERT_TRUE(messages && disclaimer);
    messages->trigger();
    std::vector<TSysMsgDlg*> open = shown();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->windowTitle(), QStringLiteral("系统消息"));
    EXPECT_EQ(open[0]->TextBox()->FullText(), QStringLiteral("今晚系统维护。"));
    EXPECT_EQ(open[0]->LinkAddress(), "https://example.com/m");
    EXPECT_FALSE(open[0]->ViewButton()->isHidden());

    disclaimer->trigger();
    open = shown();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(f.findChildren<TSysMsgDlg*>().size(), 1);
    EXPECT_EQ(open[0]->windowTitle(), QStringLiteral("免责公告"));
    EXPECT_TRUE(open[0]->IsNotice());
    EXPECT_EQ(open[0]->TextBox()->FullText(), QStringLiteral("投资有风险，入市需谨慎。"));
    EXPECT_EQ(open[0]->CloseButton()->text(), QStringLiteral("确定"));
    EXPECT_FALSE(open[0]->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    open[0]->CloseButton()->click();
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(boxes.empty());
}

// A quit in the connect dialog: FormCreate stopped at the log-in, so nothing of the view options or
// the window position is written.
TEST_F(FrameDialogs, QuitAtTheLoginWritesNoSettings)
{
    int tries = 0;
    std::function<void()> quit;
    quit = [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->done(2);
        else if (++tries < 1000)
            QTimer::singleShot(20, quit);  // the connect dialog is not up yet
    };
    QTimer::singleShot(50, quit);
    TMFrame& f = Open(true);
    EXPECT_TRUE(PumpUntil([&] { return !f.isVisible(); }, 500) || !f.isVisible());
    QCoreApplication::processEvents();
    f.close();
    for (const char* key : {"ToolBar", "StatusBar", "AutoSavePage", "WndPos", "TickFirst", "QuoteBoard"})
        EXPECT_EQ(Setting(key), "<none>") << key;
}

// The shut-down writes its own keys; the tool bar, status bar and auto-save keys only when the user
// changed them.
TEST_F(FrameDialogs, ShutDownWritesItsKeysAndUserChangesOnly)
{
    TMFrame& f = Open();
    f.show();
    answer = IDNO;  // the default page: do not save it
    ASSERT_TRUE(f.close());
    EXPECT_EQ(Setting("ToolBar"), "<none>");
    EXPECT_EQ(Setting("StatusBar"), "<none>");
    EXPECT_EQ(Setting("AutoSavePage"), "<none>");
    EXPECT_EQ(Setting("TickFirst"), "1");
    EXPECT_EQ(Setting("QuoteCol"), "2");
    EXPECT_NE(Setting("WndPos"), "<none>");
    // Directbysell round trip: 1 at the start leaves the trading button down and writes 1 again.
    EXPECT_EQ(Setting("Directbysell"), "1");

    frame.reset();
    TMFrame& g = Open();
    QAction* toolBar = Item(QStringLiteral("显示(V)/工具栏(T)"));
    ASSERT_NE(toolBar, nullptr);
    ASSERT_TRUE(toolBar->isChecked());
    toolBar->trigger();
    EXPECT_EQ(Setting("ToolBar"), "0");
    toolBar->trigger();
    EXPECT_EQ(Setting("ToolBar"), "1");
    (void)g;
}

// Esc in a placeholder pane goes back as it does from a quote table.
TEST_F(FrameDialogs, EscapeLeavesAPlaceholderPane)
{
    TMFrame& f = Open();
    ASSERT_NE(f.PageHost(), nullptr);
    f.show();
    TMultiViewChild* chart = ShowViewOfKind(f, kViewKLine);
    ASSERT_NE(chart, nullptr);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &esc);
    EXPECT_TRUE(PumpUntil([&] { return f.PageHost()->FindViewOfKind(kViewKLine, true) == nullptr; }));
}

// Without new server time the status-bar clock runs on from the last server time.
TEST_F(FrameDialogs, ClockRunsOnWithoutServerTime)
{
    DWORD now = 1000000;
    SetTickCountSource([&] { return now; });
    TMFrame& f = Open();
    // 2024-10-04 11:30 UTC is 19:30 in UTC+8.
    SendMessage(f.Handle(), 2026, 2, LPARAM(20000u * 1440 + 11 * 60 + 30));
    EXPECT_EQ(f.ClockText(), QStringLiteral("19:30"));
    now += 5 * 60000 + 500;
    SendMessage(f.Handle(), WM_TIMER, 1, 0);
    EXPECT_EQ(f.ClockText(), QStringLiteral("19:35"));
    SetTickCountSource({});
}

// A quote table's "属性(&O)": the options dialog on its quote page; OK hands the scroll mode back,
// Cancel leaves it.
TEST_F(FrameDialogs, TablePropertiesGiveTheScrollMode)
{
    TMFrame& f = Open();
    struct Case {
        bool ok;
        int choose;
        int expectMode;
        bool expectResult;
    } const cases[] = {{true, 2, 2, true}, {true, 0, 0, true}, {false, 2, 1, false}};
    for (const Case& c : cases) {
        bool seen = false;
        int tries = 0;
        std::function<void()> answer;
        answer = [&] {
            auto* d = qobject_cast<TQuoteOptionDlg*>(QApplication::activeModalWidget());
            if (!d) {
                if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    other->reject();
                else if (++tries < 200)
                    QTimer::singleShot(30, answer);  // the dialog is not up yet: look again
                return;
            }
            seen = d->XPListBox1->isHidden() && d->Panel1->isHidden() && !d->Panel2->isHidden() &&
                   d->XPComboBox2->currentIndex() == 1;
            d->XPComboBox2->setCurrentIndex(c.choose);
            if (c.ok)
                d->XPButton1->click();
            if (d->isVisible())
                d->reject();  // Cancel, or an OK the dialog refused: fails below instead of waiting
        };
        QTimer::singleShot(30, answer);
        int mode = 1;
        EXPECT_EQ(f.QuoteOptionsOfTable(mode), c.expectResult);
        EXPECT_TRUE(seen) << "the quote page alone, with the table's mode";
        EXPECT_EQ(mode, c.expectMode);
    }
}

// The chart tools follow the kind of the active pane: over a quote table the sector menu shows and
// the "分析" menu, the period buttons and the chart buttons hide; a K-line pane turns them round.
TEST_F(FrameDialogs, ChartToolsFollowTheActivePane)
{
    TMFrame& f = Open();
    ASSERT_NE(f.PageHost(), nullptr);
    ASSERT_NE(f.PageHost()->ActivePane(), nullptr);
    auto toolButton = [&](const char* caption) -> QAction* {
        for (QToolBar* bar : f.findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->text() == QString::fromUtf8(caption))
                    return a;
        return nullptr;
    };
    struct Expect {
        bool analysis, sector, periods, info;
    };
    auto check = [&](const Expect& e, const char* what) {
        const QAction* analysis = Item(QStringLiteral("分析(A)"));
        ASSERT_NE(analysis, nullptr) << what;
        EXPECT_EQ(analysis->isVisible(), e.analysis) << what;
        EXPECT_EQ(f.SectorMenu()->menuAction()->isVisible(), e.sector) << what;
        for (const char* period : {"1分", "日线", "任意天"}) {
            const QAction* button = toolButton(period);
            ASSERT_NE(button, nullptr) << period;
            EXPECT_EQ(button->isVisible(), e.periods) << what << " " << period;
        }
        ASSERT_NE(toolButton("画线工具"), nullptr);
        EXPECT_EQ(toolButton("画线工具")->isVisible(), e.analysis) << what;
        ASSERT_NE(toolButton("信息窗口"), nullptr);
        EXPECT_EQ(toolButton("信息窗口")->isVisible(), e.info) << what;
    };
    ASSERT_EQ(f.PageHost()->ActivePane()->Kind(), kViewReport);
    check({false, true, false, false}, "quote table");

    f.RunHotkeyCommand(10);  // 日线: the active pane becomes a K-line pane
    ASSERT_EQ(f.PageHost()->ActivePane()->Kind(), kViewKLine);
    check({true, false, true, true}, "K-line");

    f.PageHost()->GoBack(f.PageHost()->ActivePane());
    ASSERT_EQ(f.PageHost()->ActivePane()->Kind(), kViewReport);
    check({false, true, false, false}, "back to the quote table");
}

// Reply 6 (the market tables were loaded again) rebuilds the blocks: an open instrument picker lists
// the new ones instead of keeping pointers into the old table.
TEST_F(FrameDialogs, MarketTablesReloadRefreshesAnOpenPicker)
{
    TMFrame& f = Open();
    ASSERT_NE(f.Blocks(), nullptr);
    TSelStockDlg picker(*f.Blocks(), 1, [](uint8_t, uint16_t) { return std::string(); }, 0, 0, &f);
    picker.show();
    const int blocksBefore = picker.ListBox2->count();
    ASSERT_GT(blocksBefore, 0);
    picker.ListBox2->setCurrentRow(blocksBefore - 1);
    SendMessage(f.Handle(), 2624, WPARAM(6) << 16, 1);
    EXPECT_EQ(picker.ListBox2->count(), blocksBefore);
    EXPECT_EQ(picker.ListBox2->currentRow(), blocksBefore - 1);
    picker.ListBox2Click();  // reads the block of the line: a freed one would show under ASan
    picker.hide();
}

// The cycle commands turn on and off from their keys, menu item and button alike, and the buttons
// follow; without saved pages the page cycle opens nothing.
TEST_F(FrameDialogs, CycleCommandsToggle)
{
    TMFrame& f = Open();
    QAction* quoteCycle = Item(QStringLiteral("显示(V)/循环报价"));
    ASSERT_NE(quoteCycle, nullptr);
    EXPECT_FALSE(f.QuoteCycleOn());
    f.RunHotkeyCommand(58);
    EXPECT_TRUE(f.QuoteCycleOn());
    EXPECT_TRUE(quoteCycle->isChecked());
    quoteCycle->trigger();
    EXPECT_FALSE(f.QuoteCycleOn());
    EXPECT_FALSE(quoteCycle->isChecked());

    QAction* pageButton = f.findChild<QAction*>(QStringLiteral("ToolButton23"));
    ASSERT_NE(pageButton, nullptr);
    for (int command : {61, 75}) {
        f.RunHotkeyCommand(command);
        EXPECT_TRUE(f.PageCycleOn()) << command;
        EXPECT_TRUE(pageButton->isChecked()) << command;
        pageButton->trigger();
        EXPECT_FALSE(f.PageCycleOn()) << command;
        EXPECT_FALSE(pageButton->isChecked()) << command;
    }
    EXPECT_FALSE(f.PageCycleStep());  // this folder has no saved page
    EXPECT_TRUE(f.QuoteCycleStep());  // the start page's quote table
    EXPECT_TRUE(boxes.empty());
}

// "表格线": the start page's tables take the saved option although they are built before the view
// options are read, and a change reaches the open tables at once.
TEST_F(FrameDialogs, GridLinesReachTheOpenTables)
{
    WritePrivateProfileString("Parameter", "ReportGridding", "1", settings->SettingFile());
    TMFrame& f = Open();
    ASSERT_NE(f.PageHost(), nullptr);
    auto* table = dynamic_cast<TReport*>(f.PageHost()->ActivePane());
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->GridLinesShown());
    QAction* item = Item(QStringLiteral("显示(V)/表格线(G)"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(table->GridLinesShown());
    EXPECT_EQ(Setting("ReportGridding"), "0");
}

// Full screen toggled by its key keeps the menu item's tick in step.
TEST_F(FrameDialogs, FullScreenItemFollowsTheKey)
{
    TMFrame& f = Open();
    QAction* item = Item(QStringLiteral("显示(V)/全屏显示"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());
    f.RunHotkeyCommand(59);
    EXPECT_TRUE(item->isChecked());
    f.RunHotkeyCommand(59);
    EXPECT_FALSE(item->isChecked());
}

// The quote strip shows the user block chosen on its pop-up; an id that is no block changes nothing.
TEST_F(FrameDialogs, StripShowsTheChosenUserBlock)
{
    TMFrame& f = Open();
    ASSERT_NE(f.Blocks(), nullptr);
    int userBlock = -1;
    for (const TBlockGroupRecord& g : f.Blocks()->Groups())
        if (g.kind == TBlockGroup::kKindUser && !g.blockIds.empty())
            userBlock = g.blockIds.front();
    ASSERT_GE(userBlock, 0);
    EXPECT_EQ(f.StripBlockId(), -1);
    f.ShowBlockInStrip(userBlock);
    EXPECT_EQ(f.StripBlockId(), userBlock);
    f.ShowBlockInStrip(30000);
    EXPECT_EQ(f.StripBlockId(), userBlock);
}
