// The main window offscreen, offline: what FormCreate builds from the INI files, and what its window
// procedure does with the messages that need no connection.
#include "shell/mframe.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

#include "core/hot_keys.h"
#include "core/util_data.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/test_app.h"
#include "shell/frame_fixture.h"
#include "shell/frame_hotkey_host.h"
#include "shell/notify_panes.h"
#include "shell/program_folder.h"
#include "shell/quote_update.h"
#include "chart/line_tool_box.h"
#include "chart/tech_form.h"
#include "trading/trader_dll.h"
#include "trading/trading_engine.h"
#include "controls/msg_draw_grid.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/report.h"
#include "views/table_def.h"
#include "views/view_attr.h"

namespace {

const char* const kSetting =
    "[Parameter]\r\nLastTheme=1\r\n"
    "[PARAMETER]\r\nCaption=Demo\r\n"
    "[Color0]\r\nName=Classic\r\n[Color1]\r\nName=Light\r\n"
    "[WEB]\r\nMenuName=Links\r\nWeb1=Home:https://example.com/\r\nWeb2=no colon\r\nWeb3=Docs:http://docs.example/\r\n";

class MainWindow : public FrameFixture {
protected:
    MainWindow() : FrameFixture(kSetting, false)
    {
        WriteFileAtomic(folder.Path("CFG/TRADING.INI"), "[CONSIGN]\r\nName0=Futures\r\nName2=Paper\r\n");
        StartSettings();
    }

    static std::vector<std::string> Texts(const QMenu* menu)
    {
        std::vector<std::string> texts;
        for (const QAction* a : menu->actions())
            texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return texts;
    }
};

}  // namespace

TEST_F(MainWindow, MenusComeFromTheIniFiles)
{
    TMFrame& f = Open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Vemo"));
    EXPECT_EQ(MFrame, &f);
    EXPECT_EQ(f.WebMenu()->title(), QStringLiteral("Links"));
    EXPECT_EQ(Texts(f.WebMenu()), (std::vector<std::string> {"Home", "Docs"}));
    EXPECT_EQ(f.WebMenu()->actions()[1]->data().toInt(), 2);
    const auto trading = Texts(f.TradingMenu());
    ASSERT_EQ(trading.size(), 4u);
    EXPECT_EQ(trading[2], "Futures");
    EXPECT_EQ(trading[3], "Paper");
    EXPECT_EQ(f.TradingMenu()->actions()[3]->data().toInt(), 3);
    f.BuildTradingMenu();  // rebuilt, not appended
    EXPECT_EQ(Texts(f.TradingMenu()).size(), 4u);
    EXPECT_EQ(Texts(f.ThemeMenu()), (std::vector<std::string> {"Classic", "Light"}));
    EXPECT_TRUE(f.ThemeMenu()->actions()[1]->isChecked());
    EXPECT_FALSE(f.ThemeMenu()->actions()[0]->isChecked());
    EXPECT_EQ(f.NetworkHint(), QStringLiteral("未联机"));
}

TEST_F(MainWindow, UserBlockMenuIsBuiltOnce)
{
    TMFrame& f = Open();
    auto userMenus = [&] {
        int n = 0;
        for (const QAction* a : f.SectorMenu()->actions())
            n += a->menu() && a->text() == QStringLiteral("自选板块");
        return n;
    };
    EXPECT_EQ(userMenus(), 1);  // the new user's "我的板块"
    f.BuildUserBlockMenu();
    f.BuildUserBlockMenu();
    EXPECT_EQ(userMenus(), 1);
}

TEST_F(MainWindow, ClockAndLostConnection)
{
    TMFrame& f = Open();
    boxes.clear();  // the start-up's own (no indicator library in this folder)
    // 2024-10-04 11:30 UTC is 19:30 in UTC+8.
    const uint32_t minutes = 20000u * 1440 + 11 * 60 + 30;
    SendMessage(f.Handle(), 2026, 2, LPARAM(minutes));
    EXPECT_EQ(f.ClockText(), QStringLiteral("19:30"));
    EXPECT_EQ(f.Router().ServerClockMinutes(), minutes);

    SendMessage(f.Handle(), 2527, 1, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "网络故障，与服务器的连接已断开。是否重新连接？  ");
    EXPECT_EQ(f.NetworkHint(), QStringLiteral("未联机"));

    // No client to close, no pane showing the instrument: nothing breaks.
    SendMessage(f.Handle(), 2527, 0, 0);
    SendMessage(f.Handle(), 2527, 0, 1);
    frame::QuoteUpdate u {};
    u.stock = STKPTR(0, 5);
    std::vector<uint8_t> bytes(sizeof u);
    std::memcpy(bytes.data(), &u, sizeof u);
    ASSERT_TRUE(PostMessage(f.Handle(), 2026, 65541, 0, bytes));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MainWindow, SavedPositionOffScreenComesBack)
{
    WritePrivateProfileString("Parameter", "WndPos", "0,-9000,-9000,700,500", settings->SettingFile());
    TMFrame& f = Open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(f.geometry())) << f.geometry().x() << "," << f.geometry().y();
    EXPECT_EQ(f.geometry().size(), QSize(std::min(700, screen.width()), std::min(500, screen.height())));
}

namespace {

// A pane that records the order it is notified in and may leave its list on the way.
class OrderPane final : public TMultiViewChild {
public:
    OrderPane(int id, std::vector<int>* order, bool placed) : TMultiViewChild(nullptr, nullptr, nullptr, nullptr),
        m_id(id), m_order(order)
    {
        if (placed)
            WindowProc(kMsgPanePlaced, 0, 0);
    }
    int Notify(int, STKPTR, int, const void*) override
    {
        m_order->push_back(m_id);
        if (leaveList)
            leaveList();
        return 0;
    }
    std::function<void()> leaveList;

private:
    int m_id;
    std::vector<int>* m_order;
};

}  // namespace

TEST(NotifyPanes, LastPaneFirstPlacedOnly)
{
    TestAppEnvironment::Get();
    std::vector<int> order;
    std::vector<std::unique_ptr<OrderPane>> owned;
    std::vector<TMultiViewChild*> panes;
    for (int i = 0; i < 5; ++i) {
        owned.push_back(std::make_unique<OrderPane>(i, &order, i != 2));
        panes.push_back(owned.back().get());
    }
    frame::NotifyPanes(panes, 0, STKPTR(0, 1), 0, nullptr);
    EXPECT_EQ(order, (std::vector<int> {4, 3, 1, 0}));

    // Pane 3 closes itself and pane 4 while it is notified: the walk goes on with the panes left.
    order.clear();
    owned[3]->leaveList = [&] { panes.erase(panes.begin() + 3, panes.end()); };
    frame::NotifyPanes(panes, 0, STKPTR(0, 1), 0, nullptr);
    EXPECT_EQ(order, (std::vector<int> {4, 3, 1, 0}));
    order.clear();
    frame::NotifyPanes(panes, 0, STKPTR(0, 1), 0, nullptr);
    EXPECT_EQ(order, (std::vector<int> {1, 0}));
}

// 2026 (0, 0): a view record posted by value opens in the page.
TEST_F(MainWindow, ViewRecordOpensInThePage)
{
    TMFrame& f = Open();
    ASSERT_NE(f.PageHost(), nullptr);
    EXPECT_NE(ShowViewOfKind(f, kViewKLine), nullptr);
}

// The drawing-tool button opens the palette for the active K-line chart; it waits hidden over other
// views; Alt+F12's command and closing the palette release the button.
TEST_F(MainWindow, DrawingToolButtonOpensThePaletteForTheActiveChart)
{
    TMFrame& f = Open();
    f.show();
    auto* chart = dynamic_cast<TTechForm*>(ShowViewOfKind(f, kViewKLine));
    ASSERT_NE(chart, nullptr);
    std::vector<int> order;
    OrderPane other(1, &order, false);  // a pane of another kind
    ASSERT_NE(other.Kind(), kViewKLine);

    auto* lineBtn = f.findChild<QAction*>(QStringLiteral("LineBtn"));
    ASSERT_NE(lineBtn, nullptr);
    f.PageHost()->SetActivePane(chart);
    QCoreApplication::processEvents();
    ASSERT_TRUE(lineBtn->isVisible());
    lineBtn->trigger();
    ASSERT_NE(TLineToolBox::Shown(), nullptr);
    EXPECT_EQ(TLineToolBox::Shown()->ActiveChart(), chart);
    EXPECT_TRUE(lineBtn->isChecked());

    f.PaneActivated(&other, false);
    EXPECT_EQ(TLineToolBox::Shown(), nullptr);
    EXPECT_TRUE(lineBtn->isChecked());
    f.PaneActivated(chart, false);
    ASSERT_NE(TLineToolBox::Shown(), nullptr);

    f.RunHotkeyCommand(69);
    EXPECT_EQ(TLineToolBox::Shown(), nullptr);
    EXPECT_FALSE(lineBtn->isChecked());
    f.RunHotkeyCommand(69);
    ASSERT_NE(TLineToolBox::Shown(), nullptr);
    EXPECT_TRUE(lineBtn->isChecked());
    TLineToolBox::Shown()->close();
    EXPECT_FALSE(lineBtn->isChecked());

    // 前复权 / 后复权 of the analysis menu switch the active chart's ex-rights state.
    f.RunHotkeyCommand(71);
    EXPECT_EQ(chart->ExRightsMode(), TTechForm::kBackwardExRights);
    f.RunHotkeyCommand(70);
    EXPECT_EQ(chart->ExRightsMode(), TTechForm::kForwardExRights);
}

// The command hook: a key press that matches a hot key runs its command (44 shows the news view).
TEST_F(MainWindow, HotKeyRunsItsCommand)
{
    TMFrame& f = Open();
    for (int n = 1; n <= kHotKeyCount; ++n)
        ParseHotKeyText("", *settings->GetHotKey(n));
    ASSERT_TRUE(ParseHotKeyText("CTRL+W", *settings->GetHotKey(44)));
    EXPECT_EQ(TFrameHotkeyHost::CommandOfKey('W', kHotKeyCtrl), 44);
    EXPECT_EQ(TFrameHotkeyHost::CommandOfKey('W', 0), 0);
    EXPECT_EQ(TFrameHotkeyHost::CommandOfKey('Q', kHotKeyCtrl), 0);

    ASSERT_NE(f.PageHost(), nullptr);
    f.show();
    QCoreApplication::processEvents();
    TMultiViewChild* active = f.PageHost()->ActivePane();
    ASSERT_NE(active, nullptr);
    ASSERT_EQ(f.PageHost()->FindViewOfKind(kViewNews, true), nullptr);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier);
    QCoreApplication::sendEvent(active, &plain);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.PageHost()->FindViewOfKind(kViewNews, true), nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendEvent(active, &press);
    EXPECT_TRUE(PumpUntil([&] { return f.PageHost()->FindViewOfKind(kViewNews, true) != nullptr; }));
}

// Closing asks first: Cancel keeps the window, No closes it and saves the settings.
TEST_F(MainWindow, CloseAsksFirst)
{
    TMFrame& f = Open();
    f.show();
    boxes.clear();
    answer = IDCANCEL;
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    answer = IDNO;
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(ReadProfileString("Parameter", "WndPos", "", settings->SettingFile()).empty());
}

// A column dragged in a quote table is where it was dragged to after a restart: the shut-down
// writes the table definitions with the other settings.
TEST_F(MainWindow, MovedColumnSurvivesARestart)
{
    report::ResetTableDefs();
    auto openTable = [this]() -> TReport* {
        TMFrame& f = Open();
        if (!f.PageHost())
            return nullptr;
        if (!f.PageHost()->FindViewOfKind(kViewReport, true)) {
            VIEW_ATTR_12 record;
            InitViewAttr(kViewReport, &record);
            std::vector<uint8_t> bytes(sizeof record);
            std::memcpy(bytes.data(), static_cast<const void*>(&record), sizeof record);
            PostMessage(f.Handle(), 2026, 0, 0, bytes);
            PumpUntil([&] { return f.PageHost()->FindViewOfKind(kViewReport, true) != nullptr; });
        }
        return dynamic_cast<TReport*>(f.PageHost()->FindViewOfKind(kViewReport, true));
    };
    TReport* table = openTable();
    ASSERT_NE(table, nullptr);
    const int k = table->Definition();
    const TTableDef before = report::TableDefs().Def(k);
    ASSERT_GE(before.count, 4);
    table->Grid()->MoveColumn(1, 3);
    ASSERT_EQ(report::TableDefs().Def(k).columns[3], before.columns[1]);

    answer = IDNO;
    ASSERT_TRUE(frame->close());
    frame.reset();
    report::ResetTableDefs();

    table = openTable();
    ASSERT_NE(table, nullptr);
    const TTableDef& after = report::TableDefs().Def(k);
    ASSERT_EQ(after.count, before.count);
    EXPECT_EQ(after.columns[1], before.columns[2]);
    EXPECT_EQ(after.columns[2], before.columns[3]);
    EXPECT_EQ(after.columns[3], before.columns[1]);
    EXPECT_EQ(after.widths[3], before.widths[1]);
    report::ResetTableDefs();
}

// 走势图优先 and 闪电图优先 choose what Enter opens: one of them at most is checked, and the
// settings read and written mean what they meant (TrendFirst: the intraday chart; TickFirst: as the
// tick chart).
TEST_F(MainWindow, ChartFirstOptionsExcludeEachOther)
{
    TMFrame& f = Open();
    auto* trend = f.findChild<QAction*>(QStringLiteral("MenuItem94"));
    auto* tick = f.findChild<QAction*>(QStringLiteral("T1"));
    ASSERT_TRUE(trend && tick);
    // The defaults (both keys 1): the tick chart first.
    EXPECT_TRUE(tick->isChecked());
    EXPECT_FALSE(trend->isChecked());
    EXPECT_TRUE(f.TrendFirst() && f.TickFirst());
    trend->trigger();
    EXPECT_TRUE(trend->isChecked());
    EXPECT_FALSE(tick->isChecked());
    EXPECT_TRUE(f.TrendFirst());
    EXPECT_FALSE(f.TickFirst());
    trend->trigger();  // neither: the K-line chart first
    EXPECT_FALSE(trend->isChecked() || tick->isChecked());
    EXPECT_FALSE(f.TrendFirst());
    answer = IDNO;
    ASSERT_TRUE(f.close());
    EXPECT_EQ(ReadProfileString("Parameter", "TrendFirst", "", settings->SettingFile()), "0");
    EXPECT_EQ(ReadProfileString("Parameter", "TickFirst", "", settings->SettingFile()), "0");
}

// A right click on the tool bar opens no toolkit menu (it would name the bar "ToolBar1").
TEST_F(MainWindow, ToolBarHasNoToolkitMenu)
{
    QMainWindow& window = Open();
    std::unique_ptr<QMenu> menu(window.createPopupMenu());
    EXPECT_EQ(menu, nullptr);
}

// The trading panel lets go of the engine while it still exists: closing the window after the panel
// was opened with the broker library bound frees them in order (AddressSanitizer sees any use after).
TEST_F(MainWindow, ClosingAfterTheTradingPanelTookTheEngine)
{
    const std::string library = (QCoreApplication::applicationDirPath() + "/../bin/").toStdString() + trading::kTraderLibraryName;
    ASSERT_EQ(trading::LoadTraderDll(library), 1) << library;
    TMFrame& f = Open();
    ASSERT_NE(trading::ProgramEngine(), nullptr);
    QAction* button = f.findChild<QAction*>(QStringLiteral("ToolButton17"));
    ASSERT_NE(button, nullptr);
    if (button->isChecked())
        button->trigger();
    button->trigger();  // the panel opens and takes the program's engine
    ASSERT_TRUE(button->isChecked());
    frame.reset();
    EXPECT_EQ(trading::ProgramEngine(), nullptr);
    trading::UnbindTraderDll();
}
