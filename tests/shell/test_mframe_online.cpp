// The main window against the project's quote server: the start-up logs in, builds the registry and the
// sector menu from the server's markets, subscribes, and routes the pushed quotes; a closed-client
// message for a client whose socket is still open deletes nothing. A session that browsed offline
// first connects to the same state, its start page with the tabs of an online start; a password
// change is the session's log-in from then on; a refused log-in from the environment asks in the dialog.
#include "shell/mframe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "core/util_data.h"
#include "info/info_text_box.h"
#include "info/sys_msg_dlg.h"
#include "market/block_group.h"
#include "market/data_agent.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/normal_clnt.h"
#include "market/proxy_connect.h"
#include "market/real_data_clnt.h"
#include "market/ui/change_diag.h"
#include "market/ui/client_right.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/test_app.h"
#include "quote-server/server_process.h"
#include "shell/frame_fixture.h"
#include "shell/program_folder.h"
#include "shell/trading_day_watch.h"
#include "views/multi_view_main.h"
#include "views/report.h"
#include "market/connect_peers.h"

namespace {

constexpr const char* kUser = "mainwin";
constexpr const char* kPassword = "pw4321";
constexpr const char* kNoOfflineData = "市场信息不存在，不能脱机浏览。请连接服务器查看。  ";

// vemo-quote-server on free loopback ports, with one account; stopped at the end.
class QuoteServer {
public:
    // clock: the market clock (a weekday morning by default: the markets trade).
    std::string Start(const QStringList& clock = {"--date", "2026-12-30", "--time", "10:00"})
    {
        const QString program = qstest::QuoteServerProcess::Program();
        if (!QFile::exists(program))
            return "vemo-quote-server is not built at " + program.toStdString();
        const QString accounts = m_server.Accounts();
        return m_server.Start(accounts, kUser, kPassword,
                              QStringList{"--port", "0", "--seed", "3", "--accounts", accounts, "--data",
                                          m_server.Folder(), "--always-open", "--rate", "200"} + clock);
    }
    int Port() const { return m_server.Port(); }
    int PushPort() const { return m_server.PushPort(); }
    // The server's log so far (its standard error).
    const std::string& Log() { return m_server.Log(); }
    int LogCount(const std::string& what)
    {
        const std::string& log = Log();
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + what.size()))
            ++n;
        return n;
    }

private:
    qstest::QuoteServerProcess m_server;
};

constexpr int kStayedOpenMs = 30000;

// Acts on the next modal dialog of type D once it is up (the modal loops run inside the calls).
class ModalDriver {
public:
    ~ModalDriver() { m_timer.stop(); }
    template <class D>
    void Arm(std::function<void(D*)> act)
    {
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
                m_timer.stop();
                act(d);
                // A dialog that stays open (its connect failed) is closed: the test goes on to fail.
                // (A connect that succeeded closes it once the registry is built, off this thread.)
                QTimer::singleShot(kStayedOpenMs, d, [d] {
                    if (d->isVisible()) {
                        ADD_FAILURE() << "the dialog stayed open";
                        d->done(2);
                    }
                });
            }
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// The quote server, a program folder whose SERVER.INI points at it (also as the connect dialog's
// one entry), the settings, and the message boxes recorded.
class MainWindowOnline : public FrameFixture {
protected:
    MainWindowOnline() : FrameFixture("[Parameter]\r\nLastTheme=0\r\n", false) {}
    void SetUp() override
    {
        const std::string error = server.Start();
        ASSERT_TRUE(error.empty()) << error;
        WriteServerIni();
        ASSERT_TRUE(WriteFileAtomic(folder.Path("bin/version.txt"), "1"));
        StartSettings();
    }
    // The program folder's SERVER.INI for the server's ports (also as the connect dialog's one entry).
    // pushPort: the push client's port when not the server's.
    void WriteServerIni(int pushPort = 0)
    {
        const std::string port = std::to_string(server.Port());
        const std::string ini = "[Server]\r\nAddress=127.0.0.1\r\nPort=" + port + "\r\nPort1=" + port +
                                "\r\nPort2=" + std::to_string(pushPort ? pushPort : server.PushPort()) +
                                "\r\nNOJH=1\r\n" +
                                "[RIGHT]\r\nsvraddr0=127.0.0.1\r\ncompany0=local\r\nsvrport0=" + port + "\r\n";
        ASSERT_TRUE(WriteFileAtomic(folder.Path("bin/SERVER.INI"), ini));
    }
    void TearDown() override
    {
        unsetenv("VEMO_QUOTE_USER");
        unsetenv("VEMO_QUOTE_PASSWORD");
    }

    // Tabs of the page's quote tables that show a market's block.
    static int MarketTabs(const TMFrame& frame)
    {
        int tabs = 0;
        if (!frame.PageHost() || !frame.Blocks())
            return 0;
        for (TMultiViewChild* pane : frame.PageHost()->Panes())
            if (auto* table = dynamic_cast<TReport*>(pane))
                for (int i = 0; i < table->TabCount(); ++i)
                    if (const TBlock* b = frame.Blocks()->FindBlockById(table->TabBlockId(i));
                        b && b->kind == TBlockGroup::kKindMarket)
                        ++tabs;
        return tabs;
    }
    // Block names (UTF-8) of the tabs of the page's first quote table.
    static std::vector<std::string> TabNames(const TMFrame& frame)
    {
        std::vector<std::string> names;
        if (!frame.PageHost() || !frame.Blocks())
            return names;
        for (TMultiViewChild* pane : frame.PageHost()->Panes())
            if (auto* table = dynamic_cast<TReport*>(pane)) {
                for (int i = 0; i < table->TabCount(); ++i) {
                    const TBlock* b = frame.Blocks()->FindBlockById(table->TabBlockId(i));
                    names.push_back(b ? GbkToUtf8(b->name) : "?");
                }
                break;
            }
        return names;
    }
    static TReport* FirstTable(const TMFrame& frame)
    {
        for (TMultiViewChild* pane : frame.PageHost()->Panes())
            if (auto* table = dynamic_cast<TReport*>(pane))
                return table;
        return nullptr;
    }
    // The program folder's shipped start page and settings (its tabs name the settings' markets).
    void UseShippedStartPage()
    {
        for (const char* name : {"Default.ppg", "SETTING.INI"}) {
            const QString target = QString::fromStdString(folder.Path("CFG/")) + QLatin1String(name);
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/../CFG/" + QLatin1String(name), target));
        }
    }
    // Market submenus of the sector menu (each begins with "所有品种").
    static int MarketMenus(const TMFrame& frame)
    {
        int markets = 0;
        for (const QAction* a : frame.SectorMenu()->actions())
            if (a->menu() && !a->menu()->actions().isEmpty() &&
                a->menu()->actions().front()->text() == QStringLiteral("所有品种"))
                ++markets;
        return markets;
    }
    // The request client lost and its 2527 handled: offline until Timer1's reconnect duty runs.
    static void LoseConnection(TMFrame& frame)
    {
        frame.RequestClient()->Close();
        SendMessage(frame.Handle(), 2527, 0, 0);
    }
    // Timer1 for one reconnect round (the duty runs every 57th tick), until its log-in (on a worker
    // thread) has ended and been taken.
    static void TicksOfOneReconnect(TMFrame& frame)
    {
        for (int tick = 0; tick < 57; ++tick)
            SendMessage(frame.Handle(), WM_TIMER, 1, 0);
        PumpUntil([&] { return !frame.ReconnectRunning(); }, 40000);
    }
    // The server's texts (2533) show in one system-message window "提示": the text on show, empty
    // when none is.
    static std::vector<TSysMsgDlg*> ServerTextWindows(const TMFrame& frame)
    {
        std::vector<TSysMsgDlg*> windows;
        for (TSysMsgDlg* d : frame.findChildren<TSysMsgDlg*>())
            if (d->windowTitle() == QStringLiteral("提示"))
                windows.push_back(d);
        return windows;
    }
    static std::string ShownServerText(const TMFrame& frame)
    {
        for (const TSysMsgDlg* d : ServerTextWindows(frame))
            if (d->isVisible())
                return d->TextBox()->FullText().toStdString();
        return {};
    }
    static void CloseServerText(const TMFrame& frame)
    {
        for (TSysMsgDlg* d : ServerTextWindows(frame))
            d->close();
    }
    // Boxes other than the missing indicator library of this bare folder.
    std::vector<std::string> UnexpectedBoxes(const std::vector<std::string>& allowed = {}) const
    {
        std::vector<std::string> out;
        for (const std::string& b : boxes)
            if (b.find("指标") == std::string::npos &&
                std::find(allowed.begin(), allowed.end(), b) == allowed.end())
                out.push_back(b);
        return out;
    }

    QuoteServer server;
    ModalDriver driver;
};

// A chart's stand-in: counts the rebuild notices of the series it subscribed.
class AgentWindow final : public IMessageTarget {
public:
    AgentWindow() : hwnd(RegisterMessageTarget(this)) {}
    ~AgentWindow() override { UnregisterMessageTarget(hwnd); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM) override
    {
        if (msg == WM_AGENT_DATA && wParam == CDataAgent::kRebuilt)
            ++rebuilt;
        return 0;
    }
    uintptr_t Id() const { return uintptr_t(hwnd); }
    HWND hwnd;
    int rebuilt = 0;
};

}  // namespace

TEST_F(MainWindowOnline, LogsInSubscribesAndRoutesQuotes)
{
    setenv("VEMO_QUOTE_USER", kUser, 1);
    setenv("VEMO_QUOTE_PASSWORD", kPassword, 1);

    {
        TMFrame frame;
        unsetenv("VEMO_QUOTE_USER");
        unsetenv("VEMO_QUOTE_PASSWORD");
        ASSERT_NE(frame.RequestClient(), nullptr);
        EXPECT_TRUE(frame.RequestClient()->IsAsync());
        ASSERT_NE(frame.PushClient(), nullptr);
        EXPECT_TRUE(frame.NetworkHint().startsWith(QStringLiteral("已联机"))) << frame.NetworkHint().toStdString();
        ASSERT_NE(frame.Registry(), nullptr);
        EXPECT_GT(frame.Registry()->MarketCount(), 0);

        // One submenu per market of the server, each beginning with "所有品种".
        EXPECT_GE(MarketMenus(frame), 1);

        // The page's quote table subscribes; pushed quotes arrive and pass the window procedure.
        ASSERT_TRUE(PumpUntil([&] { return frame.PushClient() && frame.PushClient()->QuotesApplied() > 0; }, 20000))
            << "subscribed " << (frame.PushClient() ? frame.PushClient()->SubscribedCount() : -1);

        // A new trading day of a class clears its quotes at once, and the whole subscription sent
        // again brings them back.
        {
            TMarketData* store = market::StoreAt(0);
            ASSERT_NE(store, nullptr);
            int shown = -1;
            ASSERT_TRUE(PumpUntil([&] {
                for (int i = 0; i < store->Count() && shown < 0; ++i)
                    if (store->Real()[i].last != 0)
                        shown = i;
                return shown >= 0;
            }, 20000));
            const int cls = store->ClassOf(shown);
            const int start = TTradingDayWatch::DayStartMinute(store->Info().classes[cls]);
            ASSERT_GE(start, 0);
            // A Monday well ahead of the real clock, in the market's own time (UTC+8 + its offset).
            const uint32_t monday = 20815;  // 2026-12-28, days since 1970-01-01
            const int64_t base = (int64_t(monday) + 7) * 1440 - 480 - int64_t(store->Info().hourOffset) * 60;
            // An open chart's series of that class is built again when its day begins, not before.
            AgentWindow chart;
            const int agent = CDataAgent::Subscribe(STKPTR(uint8_t(0), shown), CDataAgent::kTicks, 0, chart.Id(), 0);
            ASSERT_GE(agent, 0);
            SendMessage(frame.Handle(), 2026, 2, LPARAM(base + start - 1));
            EXPECT_NE(store->Real()[shown].last, 0u);
            const int rebuiltBefore = chart.rebuilt;
            SendMessage(frame.Handle(), 2026, 2, LPARAM(base + start));
            EXPECT_EQ(store->Real()[shown].last, 0u);
            EXPECT_EQ(chart.rebuilt, rebuiltBefore + 1);
            CDataAgent::Unsubscribe(agent, chart.Id(), 0);
            EXPECT_TRUE(PumpUntil([&] { return store->Real()[shown].last != 0; }, 20000));
        }

        // 2527 (0, 0) and (0, 1) while both sockets are open delete nothing.
        SendMessage(frame.Handle(), 2527, 0, 0);
        SendMessage(frame.Handle(), 2527, 0, 1);
        EXPECT_NE(frame.RequestClient(), nullptr);
        EXPECT_NE(frame.PushClient(), nullptr);
        EXPECT_TRUE(frame.NetworkHint().startsWith(QStringLiteral("已联机"))) << frame.NetworkHint().toStdString();
        // Once the request client's socket is closed, 2527 (0, 0) deletes it and the window goes offline;
        // the push client lives on without it.
        frame.RequestClient()->Close();
        SendMessage(frame.Handle(), 2527, 0, 0);
        EXPECT_EQ(frame.RequestClient(), nullptr);
        EXPECT_EQ(frame.NetworkHint(), QStringLiteral("未联机"));
        ASSERT_NE(frame.PushClient(), nullptr);
        frame.PushClient()->Close();
        SendMessage(frame.Handle(), 2527, 0, 1);
        EXPECT_EQ(frame.PushClient(), nullptr);

        // Timer1's reconnect duty logs in again with the session's login: both clients come back and
        // quotes flow again.
        TicksOfOneReconnect(frame);
        ASSERT_NE(frame.RequestClient(), nullptr);
        EXPECT_TRUE(frame.RequestClient()->IsAsync());
        ASSERT_NE(frame.PushClient(), nullptr);
        EXPECT_TRUE(frame.NetworkHint().startsWith(QStringLiteral("已联机"))) << frame.NetworkHint().toStdString();
        ASSERT_TRUE(PumpUntil([&] { return frame.PushClient() && frame.PushClient()->QuotesApplied() > 0; }, 20000));

        // "脱机浏览" in the connect dialog of a running session leaves the working connection alone.
        QTimer::singleShot(100, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->done(3);
        });
        EXPECT_TRUE(frame.ConnectCommand());
        ASSERT_NE(frame.RequestClient(), nullptr);
        EXPECT_TRUE(frame.NetworkHint().startsWith(QStringLiteral("已联机"))) << frame.NetworkHint().toStdString();

        // Only the missing indicator library of this bare folder may have been reported.
        for (const std::string& b : UnexpectedBoxes())
            ADD_FAILURE() << "unexpected message box: " << b;
    }
}

// 脱机浏览 at start-up with an empty user folder says there is nothing to browse; 连接服务器 then
// brings what a start-up log-in brings: the server's markets in the registry, the sector menu, the
// market blocks, the subscription, quotes and the clock.
TEST_F(MainWindowOnline, OfflineSessionConnectsLikeAStartUp)
{
    // The program's start page, whose quote table shows the market of its instrument.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/../CFG/Default.ppg",
                            QString::fromStdString(folder.Path("CFG/Default.ppg"))));
    driver.Arm<TClientRight>([](TClientRight* d) { d->Button2->click(); });
    TMFrame frame;
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kNoOfflineData), 1);
    EXPECT_EQ(frame.RequestClient(), nullptr);
    ASSERT_NE(frame.Registry(), nullptr);
    EXPECT_EQ(frame.Registry()->MarketCount(), 0);
    EXPECT_EQ(MarketMenus(frame), 0);
    EXPECT_EQ(MarketTabs(frame), 0);
    EXPECT_EQ(frame.NetworkHint(), QStringLiteral("未联机"));

    driver.Arm<TClientRight>([](TClientRight* d) {
        d->CheckBox1->setChecked(false);  // nothing for the desktop's secret store
        d->Edit1->setText(QString::fromLatin1(kUser));
        d->Edit2->setText(QString::fromLatin1(kPassword));
        d->Button1->click();
    });
    EXPECT_TRUE(frame.ConnectCommand());
    ASSERT_NE(frame.RequestClient(), nullptr) << testing::PrintToString(boxes) << server.Log();
    EXPECT_TRUE(frame.RequestClient()->IsAsync());
    ASSERT_GT(frame.Registry()->MarketCount(), 0);
    TMarketData* store = market::StoreAt(0);
    ASSERT_NE(store, nullptr);
    EXPECT_GT(store->Count(), 0);
    int loaded = 0;
    for (int m = 0; m < frame.Registry()->MarketCount(); ++m)
        loaded += frame.Registry()->Store(m) != nullptr;
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(MarketMenus(frame), loaded);
    ASSERT_NE(frame.Blocks(), nullptr);
    int marketBlocks = 0;
    for (int id = 0; id < TBlockGroup::kMaxBlocks; ++id)
        if (const TBlock* b = frame.Blocks()->FindBlockById(id); b && b->kind == TBlockGroup::kKindMarket)
            ++marketBlocks;
    EXPECT_GT(marketBlocks, 0);
    ASSERT_TRUE(PumpUntil([&] { return frame.PushClient() && frame.PushClient()->QuotesApplied() > 0; }, 20000))
        << "subscribed " << (frame.PushClient() ? frame.PushClient()->SubscribedCount() : -1);
    EXPECT_GT(frame.PushClient()->SubscribedCount(), 0);
    // The page's table shows the markets the page names (the shipped page names the shipped
    // settings' markets; what a start-up online shows is checked against a real one below).
    EXPECT_TRUE(PumpUntil([&] { return MarketTabs(frame) >= 1; }, 10000)) << MarketTabs(frame);
    EXPECT_TRUE(PumpUntil([&] { return !frame.ClockText().isEmpty(); }, 20000));
    EXPECT_TRUE(PumpUntil([&] { return frame.NetworkHint() == QStringLiteral("已联机，网络正常"); }, 5000))
        << frame.NetworkHint().toStdString();
    for (const std::string& b : UnexpectedBoxes({kNoOfflineData}))
        ADD_FAILURE() << "unexpected message box: " << b;
}

// In the evening no market trades: connected, the status bar says so (not a blocked stream).
TEST_F(MainWindowOnline, ClosedMarketsShowRestInTheStatusBar)
{
    ASSERT_EQ(server.Start({"--date", "2026-12-30", "--time", "20:00"}), "");
    WriteServerIni();
    setenv("VEMO_QUOTE_USER", kUser, 1);
    setenv("VEMO_QUOTE_PASSWORD", kPassword, 1);
    TMFrame frame;
    unsetenv("VEMO_QUOTE_USER");
    unsetenv("VEMO_QUOTE_PASSWORD");
    ASSERT_NE(frame.RequestClient(), nullptr) << testing::PrintToString(boxes) << server.Log();
    EXPECT_TRUE(PumpUntil([&] { return frame.NetworkHint() == QStringLiteral("已联机，休市"); }, 10000))
        << frame.NetworkHint().toStdString();
}

// Started as run.sh starts it (the log-in in the environment), a changed password is what the session
// logs in with: 连接服务器 asks in the dialog, which offers the new one, and Timer1's reconnect uses
// it. A reconnect the server refuses shows no box and is not tried again.
TEST_F(MainWindowOnline, PasswordChangeIsTheSessionsLogIn)
{
    constexpr const char* kNewPassword = "pw98765";
    setenv("VEMO_QUOTE_USER", kUser, 1);
    setenv("VEMO_QUOTE_PASSWORD", kPassword, 1);
    TMFrame frame;
    ASSERT_NE(frame.RequestClient(), nullptr);
    ASSERT_TRUE(frame.RequestClient()->IsAsync());

    driver.Arm<TChangeDiag>([&](TChangeDiag* d) {
        d->Edit2->setText(QString::fromLatin1(kPassword));
        d->Edit3->setText(QString::fromLatin1(kNewPassword));
        d->Edit4->setText(QString::fromLatin1(kNewPassword));
        d->Button1->click();
    });
    frame.ChangePassword();
    const std::string changed = "用户密码修改成功，下次登录时请使用新密码。  ";
    ASSERT_TRUE(PumpUntil([&] { return ShownServerText(frame) == changed; }, 10000)) << ShownServerText(frame);
    ASSERT_TRUE(PumpUntil([&] { return server.LogCount("password changed") == 1; }, 5000)) << server.Log();
    CloseServerText(frame);

    // 连接服务器: the dialog, not the environment's old password.
    QString offeredUser, offeredPassword;
    driver.Arm<TClientRight>([&](TClientRight* d) {
        offeredUser = d->Edit1->text();
        offeredPassword = d->Edit2->text();
        d->CheckBox1->setChecked(false);
        d->Button1->click();
    });
    EXPECT_TRUE(frame.ConnectCommand());
    EXPECT_EQ(offeredUser.toStdString(), kUser);
    EXPECT_EQ(offeredPassword.toStdString(), kNewPassword);
    ASSERT_NE(frame.RequestClient(), nullptr);
    EXPECT_TRUE(frame.RequestClient()->IsAsync());
    EXPECT_TRUE(frame.NetworkHint().startsWith(QStringLiteral("已联机"))) << frame.NetworkHint().toStdString();

    // Timer1's quiet reconnect logs in with the new password as well.
    LoseConnection(frame);
    TicksOfOneReconnect(frame);
    ASSERT_NE(frame.RequestClient(), nullptr);
    EXPECT_TRUE(frame.RequestClient()->IsAsync());
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(server.LogCount("login refused"), 0) << server.Log();

    // The password changed behind the session's back (request 29 straight to the server): the next
    // quiet reconnect is refused once, says so in the status bar's hint, and is not repeated.
    ASSERT_TRUE(frame.RequestClient()->RequestChangePassword("pw55555"));
    ASSERT_TRUE(PumpUntil([&] { return server.LogCount("password changed") == 2; }, 10000)) << server.Log();
    ASSERT_TRUE(PumpUntil([&] { return ShownServerText(frame) == changed; }, 10000)) << ShownServerText(frame);
    EXPECT_EQ(ServerTextWindows(frame).size(), 1u);  // the one window again, not a second
    const size_t boxesBefore = boxes.size();
    LoseConnection(frame);
    TicksOfOneReconnect(frame);
    EXPECT_EQ(frame.RequestClient(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return server.LogCount("login refused") == 1; }, 5000)) << server.Log();
    auto* panel = frame.findChild<QLabel*>(QStringLiteral("Panel5"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->toolTip().contains(QStringLiteral("连接服务器"))) << panel->toolTip().toStdString();
    TicksOfOneReconnect(frame);
    TicksOfOneReconnect(frame);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(server.LogCount("login refused"), 1) << server.Log();
    EXPECT_EQ(boxes.size(), boxesBefore);
    EXPECT_EQ(frame.NetworkHint(), QStringLiteral("未联机"));
    for (const std::string& b : UnexpectedBoxes())
        ADD_FAILURE() << "unexpected message box: " << b;
}

// A Chinese password goes to the server in GBK, as the connect dialog sends it at the next log-in,
// and a later change checks it as typed.
TEST_F(MainWindowOnline, ChinesePasswordIsSentAndCheckedInGbk)
{
    const QString chinese = QStringLiteral("密码ab12");
    setenv("VEMO_QUOTE_USER", kUser, 1);
    setenv("VEMO_QUOTE_PASSWORD", kPassword, 1);
    TMFrame frame;
    ASSERT_NE(frame.RequestClient(), nullptr);
    ASSERT_TRUE(frame.RequestClient()->IsAsync());
    auto changeTo = [&](const QString& current, const QString& fresh) {
        driver.Arm<TChangeDiag>([&](TChangeDiag* d) {
            d->Edit2->setText(current);
            d->Edit3->setText(fresh);
            d->Edit4->setText(fresh);
            d->Button1->click();
        });
        frame.ChangePassword();
    };
    const std::string changed = "用户密码修改成功，下次登录时请使用新密码。  ";
    changeTo(QString::fromLatin1(kPassword), chinese);
    ASSERT_TRUE(PumpUntil([&] { return server.LogCount("password changed") == 1; }, 10000)) << server.Log();
    ASSERT_TRUE(PumpUntil([&] { return ShownServerText(frame) == changed; }, 10000)) << ShownServerText(frame);

    QString offered;
    driver.Arm<TClientRight>([&](TClientRight* d) {
        offered = d->Edit2->text();
        d->CheckBox1->setChecked(false);
        d->Edit2->setText(chinese);
        d->Button1->click();
    });
    EXPECT_TRUE(frame.ConnectCommand());
    EXPECT_EQ(offered, chinese);
    ASSERT_NE(frame.RequestClient(), nullptr);
    EXPECT_TRUE(frame.RequestClient()->IsAsync());
    EXPECT_EQ(server.LogCount("login refused"), 0) << server.Log();

    changeTo(chinese, QStringLiteral("pw13579"));
    ASSERT_TRUE(PumpUntil([&] { return server.LogCount("password changed") == 2; }, 10000)) << server.Log();
    for (const std::string& b : UnexpectedBoxes())
        ADD_FAILURE() << "unexpected message box: " << b;
}

// 脱机浏览 after a session filled the cache browses its markets without a word; with the market
// information but without the code tables the notice comes once (from the market that misses them).
TEST_F(MainWindowOnline, OfflineBrowsingReadsTheCache)
{
    setenv("VEMO_QUOTE_USER", kUser, 1);
    setenv("VEMO_QUOTE_PASSWORD", kPassword, 1);
    int online = 0;
    {
        TMFrame frame;
        ASSERT_NE(frame.RequestClient(), nullptr);
        online = frame.Registry()->MarketCount();
    }
    ASSERT_GT(online, 0);
    unsetenv("VEMO_QUOTE_USER");
    unsetenv("VEMO_QUOTE_PASSWORD");
    auto offline = [&] {
        driver.Arm<TClientRight>([](TClientRight* d) { d->Button2->click(); });
        auto frame = std::make_unique<TMFrame>();
        EXPECT_EQ(frame->RequestClient(), nullptr);
        return frame;
    };
    {
        auto frame = offline();
        EXPECT_EQ(frame->Registry()->MarketCount(), online);
        ASSERT_NE(market::StoreAt(0), nullptr);
        EXPECT_GT(market::StoreAt(0)->Count(), 0);
        EXPECT_GT(MarketMenus(*frame), 0);
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kNoOfflineData), 0);
    }
    int removed = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.UserFolder() + "data"))
        if (entry.is_regular_file() && entry.path().stem() == "nametbl")
            removed += std::filesystem::remove(entry.path());
    ASSERT_GT(removed, 0);
    {
        auto frame = offline();
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kNoOfflineData), 1);
    }
    for (const std::string& b : UnexpectedBoxes({kNoOfflineData}))
        ADD_FAILURE() << "unexpected message box: " << b;
}


// The start page opened offline, before the markets it names existed (no market information at all,
// or the information without the code tables): 连接服务器 gives its quote table the tabs a start-up
// online gives. Tabs a user changed while the markets were there stay as they are when market tables
// arrive again.
TEST_F(MainWindowOnline, OfflineStartPageTakesTheOnlineTabsOnConnect)
{
    UseShippedStartPage();
    std::vector<std::string> shippedCfg;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("CFG")))
        shippedCfg.push_back(entry.path().filename().string());
    std::vector<std::string> online;
    int onlineCurrent = -1;
    {
        setenv("VEMO_QUOTE_USER", kUser, 1);
        setenv("VEMO_QUOTE_PASSWORD", kPassword, 1);
        TMFrame frame;
        unsetenv("VEMO_QUOTE_USER");
        unsetenv("VEMO_QUOTE_PASSWORD");
        ASSERT_NE(frame.RequestClient(), nullptr);
        ASSERT_TRUE(PumpUntil([&] { return MarketTabs(frame) >= 2; }, 20000)) << testing::PrintToString(TabNames(frame));
        online = TabNames(frame);
        onlineCurrent = FirstTable(frame)->CurrentTab();

        // The user closes a tab; the market tables arriving again (reply 6) leave the choice alone.
        TReport* table = FirstTable(frame);
        ASSERT_NE(table, nullptr);
        table->CloseCurrentTab();
        const std::vector<std::string> chosen = TabNames(frame);
        ASSERT_EQ(chosen.size() + 1, online.size());
        SendMessage(frame.Handle(), 2624, WPARAM(6) << 16, 1);
        PumpUntil([] { return false; }, 200);
        EXPECT_EQ(TabNames(frame), chosen);
    }
    ASSERT_GE(online.size(), 2u);

    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        {"market information without the code tables",
         [&] {
             for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.UserFolder() + "data"))
                 if (entry.is_regular_file() && entry.path().stem() == "nametbl")
                     std::filesystem::remove(entry.path());
         }},
        {"no market information",
         [&] {
             std::filesystem::remove_all(folder.UserFolder() + "data");
             for (const auto& entry : std::filesystem::directory_iterator(folder.Path("CFG")))
                 if (std::find(shippedCfg.begin(), shippedCfg.end(), entry.path().filename().string()) ==
                     shippedCfg.end())
                     std::filesystem::remove_all(entry.path());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        driver.Arm<TClientRight>([](TClientRight* d) { d->Button2->click(); });
        TMFrame frame;
        ASSERT_EQ(frame.RequestClient(), nullptr);
        PumpUntil([&] { return FirstTable(frame) && FirstTable(frame)->IsPlaced(); }, 10000);
        EXPECT_NE(TabNames(frame), online);

        driver.Arm<TClientRight>([](TClientRight* d) {
            d->CheckBox1->setChecked(false);
            d->Edit1->setText(QString::fromLatin1(kUser));
            d->Edit2->setText(QString::fromLatin1(kPassword));
            d->Button1->click();
        });
        EXPECT_TRUE(frame.ConnectCommand());
        ASSERT_NE(frame.RequestClient(), nullptr) << testing::PrintToString(boxes) << server.Log();
        EXPECT_TRUE(PumpUntil([&] { return TabNames(frame) == online; }, 20000))
            << testing::PrintToString(TabNames(frame)) << " online " << testing::PrintToString(online);
        // The table shows the block a start-up shows.
        const TReport* table = FirstTable(frame);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->CurrentTab(), onlineCurrent);
        EXPECT_GT(table->RowCount(), 0);
    }
    for (const std::string& b : UnexpectedBoxes({kNoOfflineData}))
        ADD_FAILURE() << "unexpected message box: " << b;
}

// Started with the log-in in the environment (as run.sh starts it) and a password the server refuses:
// the connect dialog comes up as at a start without one, with the server's reason and the user name,
// never the refused password; what the user does there is what the program does.
TEST_F(MainWindowOnline, RefusedEnvironmentLogInOffersTheDialog)
{
    constexpr const char* kWrongPassword = "wrong77";
    const QString refusal = QStringLiteral("用户名或密码错误，请重新登录。");
    struct Case {
        const char* what;
        bool connect;  // type the right password and connect, else browse offline
    };
    for (const Case c : {Case{"connect with another password", true}, Case{"browse offline", false}}) {
        SCOPED_TRACE(c.what);
        setenv("VEMO_QUOTE_USER", kUser, 1);
        setenv("VEMO_QUOTE_PASSWORD", kWrongPassword, 1);
        int offered = 0;
        QString user, password, status;
        bool passwordFocused = false;
        const bool connect = c.connect;
        driver.Arm<TClientRight>([&](TClientRight* d) {
            ++offered;
            user = d->Edit1->text();
            password = d->Edit2->text();
            status = d->Label6->text();
            passwordFocused = d->focusWidget() == d->Edit2;
            if (!connect) {
                d->Button2->click();
                return;
            }
            d->CheckBox1->setChecked(false);
            d->Edit2->setText(QString::fromLatin1(kPassword));
            d->Button1->click();
        });
        const int refusedBefore = server.LogCount("login refused");
        TMFrame frame;
        unsetenv("VEMO_QUOTE_USER");
        unsetenv("VEMO_QUOTE_PASSWORD");
        EXPECT_EQ(offered, 1);
        EXPECT_EQ(user.toStdString(), kUser);
        EXPECT_TRUE(password.isEmpty()) << "the refused password was offered";
        EXPECT_EQ(status, refusal);
        EXPECT_TRUE(passwordFocused);
        EXPECT_TRUE(PumpUntil([&] { return server.LogCount("login refused") == refusedBefore + 1; }, 10000))
            << server.Log();
        if (connect) {
            ASSERT_NE(frame.RequestClient(), nullptr) << testing::PrintToString(boxes) << server.Log();
            EXPECT_TRUE(frame.RequestClient()->IsAsync());
            EXPECT_GT(frame.Registry()->MarketCount(), 0);
            EXPECT_TRUE(frame.NetworkHint().startsWith(QStringLiteral("已联机"))) << frame.NetworkHint().toStdString();
            EXPECT_TRUE(PumpUntil([&] { return frame.PushClient() && frame.PushClient()->QuotesApplied() > 0; }, 20000));
        } else {
            EXPECT_EQ(frame.RequestClient(), nullptr);
            EXPECT_EQ(frame.NetworkHint(), QStringLiteral("未联机"));
        }
        EXPECT_EQ(server.LogCount(kWrongPassword), 0);
    }
    // The reason was in the dialog, not in a box before it.
    for (const std::string& b : UnexpectedBoxes({kNoOfflineData}))
        ADD_FAILURE() << "unexpected message box: " << b;
}

// The connect dialog drives the main window's own log-in: a password the server refuses is shown and
// asked again in the open dialog, the password field cleared; the right one then connects the window.
TEST_F(MainWindowOnline, ConnectDialogAsksAgainAfterARefusedPassword)
{
    bool keptOpen = false, cleared = false, enabled = false;
    size_t boxesAfterRefusal = 0;
    driver.Arm<TClientRight>([&](TClientRight* d) {
        d->CheckBox1->setChecked(false);
        d->Edit1->setText(QString::fromLatin1(kUser));
        d->Edit2->setText(QStringLiteral("wrong77"));
        d->Button1->click();
        keptOpen = d->isVisible();
        cleared = d->Edit2->text().isEmpty();
        enabled = d->Button1->isEnabled();
        boxesAfterRefusal = boxes.size();
        d->Edit2->setText(QString::fromLatin1(kPassword));
        d->Button1->click();
    });
    TMFrame frame;
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(std::count(boxes.begin(), boxes.begin() + std::ptrdiff_t(boxesAfterRefusal),
                         "用户名或密码错误，请重新登录。"), 1)
        << testing::PrintToString(boxes);
    ASSERT_NE(frame.RequestClient(), nullptr) << testing::PrintToString(boxes);
    EXPECT_TRUE(frame.RequestClient()->IsAsync());
    ASSERT_NE(frame.Registry(), nullptr);
    EXPECT_GT(frame.Registry()->MarketCount(), 0);
    EXPECT_TRUE(PumpUntil([&] { return frame.PushClient() && frame.PushClient()->QuotesApplied() > 0; }, 20000));
}

// A log-in the request server takes while the push server cannot be reached: the user is told that no
// real-time data comes, and no push client is kept as though it worked.
TEST_F(MainWindowOnline, ConnectDialogReportsAFailedPushLogIn)
{
    WriteServerIni(connect_peers::FreeLoopbackPort());
    driver.Arm<TClientRight>([&](TClientRight* d) {
        d->Edit1->setText(QString::fromLatin1(kUser));
        d->Edit2->setText(QString::fromLatin1(kPassword));
        d->Button1->click();
    });
    TMFrame frame;
    ASSERT_NE(frame.RequestClient(), nullptr) << testing::PrintToString(boxes);
    EXPECT_TRUE(frame.RequestClient()->IsAsync());
    EXPECT_EQ(frame.PushClient(), nullptr);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "连接服务器失败，无法取得即时数据。  "), 1)
        << testing::PrintToString(boxes);
}

// The dialog's proxy settings reach both clients of the main window: each real proxy, with the proxy
// password typed in the dialog; a wrong one shows the handshake's text and the program quits.
TEST_F(MainWindowOnline, ConnectDialogThroughEachRealProxy)
{
    using connect_peers::Peer;
    struct Case {
        const char* name;
        Peer peer;
        int kind;  // 1 SOCKS 5, 2 SOCKS 4, 3 HTTP
        bool cert;
        const char* proxyPassword;
        bool connects;
        const char* text;
    };
    const Case cases[] = {
        {"HTTP with Basic", Peer::TinyproxyAuth, 3, true, connect_peers::kProxyPassword, true, ""},
        {"SOCKS 5 with user and password", Peer::MicrosocksAuth, 1, true, connect_peers::kProxyPassword, true, ""},
        {"SOCKS 4", Peer::Dante, 2, false, "", true, ""},
        {"SOCKS 5 wrong password", Peer::MicrosocksAuth, 1, true, "wrong", false, "代理服务器认证失败。"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect_peers::ProxyPeer proxyPeer;
        if (!proxyPeer.Start(c.peer, dir.path())) {
            std::printf("[  SKIP    ] %s: %s is not installed\n", c.name, connect_peers::ProgramName(c.peer));
            continue;
        }
        boxes.clear();
        int result = -1;
        driver.Arm<TClientRight>([&](TClientRight* d) {
            d->Edit1->setText(QString::fromLatin1(kUser));
            d->Edit2->setText(QString::fromLatin1(kPassword));
            d->CheckBox3->setChecked(true);
            (c.kind == 1 ? d->RadioSocks5 : c.kind == 2 ? d->RadioSocks4 : d->RadioHttp)->setChecked(true);
            d->Edit_proxy_add->setText(QStringLiteral("127.0.0.1"));
            d->Edit_proxy_port->setText(QString::number(proxyPeer.Port()));
            d->CheckBox2->setChecked(c.cert);
            d->Edit_Proxy_user->setText(QString::fromLatin1(connect_peers::kProxyUser));
            d->Edit_Proxy_Pass->setText(QString::fromUtf8(c.proxyPassword));
            d->Button1->click();
            result = d->result();
        });
        {
            TMFrame frame;
            if (c.connects) {
                ASSERT_NE(frame.RequestClient(), nullptr) << testing::PrintToString(boxes);
                EXPECT_TRUE(frame.RequestClient()->IsAsync());
                ASSERT_NE(frame.PushClient(), nullptr) << testing::PrintToString(boxes);
                EXPECT_TRUE(PumpUntil([&] { return frame.PushClient() && frame.PushClient()->QuotesApplied() > 0; },
                                      20000));
            } else {
                EXPECT_EQ(result, TClientRight::mrCancel);
                EXPECT_EQ(frame.RequestClient(), nullptr);
                EXPECT_EQ(std::count(boxes.begin(), boxes.end(), c.text), 1) << testing::PrintToString(boxes);
            }
        }
        proxy::SetProxyPassword("");
    }
}

// The connect dialog shows the registry's progress while the stores are built (off the GUI thread):
// when it closes, its status line names the last market synchronised and its bar has moved.
TEST_F(MainWindowOnline, ConnectDialogShowsTheMarketsItSynchronises)
{
    QString statusAtClose;
    int goalAtClose = -1;
    driver.Arm<TClientRight>([&](TClientRight* d) {
        QObject::connect(d, &QDialog::finished, d, [&statusAtClose, &goalAtClose, d] {
            statusAtClose = d->Label6->text();
            goalAtClose = d->ProgressGoal();
        });
        d->Edit1->setText(QString::fromLatin1(kUser));
        d->Edit2->setText(QString::fromLatin1(kPassword));
        d->Button1->click();
    });
    TMFrame frame;
    ASSERT_NE(frame.Registry(), nullptr) << testing::PrintToString(boxes);
    ASSERT_GT(frame.Registry()->MarketCount(), 1);
    const TMarketData* last = nullptr;
    for (int m = 0; m < frame.Registry()->MarketCount(); ++m)
        if (const TMarketData* store = frame.Registry()->Store(m))
            last = store;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(statusAtClose.toStdString(), "提示: 同步 " + GbkToUtf8(last->Folder()) + " 信息");
    EXPECT_GT(goalAtClose, 0);
    EXPECT_TRUE(frame.RequestClient() && frame.RequestClient()->IsAsync());
}

// The log-in from the environment (UTF-8 there) goes out in GBK as the dialog's does: a Chinese
// password set through the password dialog logs the next start-up in without asking.
TEST_F(MainWindowOnline, EnvironmentPasswordIsSentInGbk)
{
    const QString chinese = QStringLiteral("密码ab12");
    setenv("VEMO_QUOTE_USER", kUser, 1);
    setenv("VEMO_QUOTE_PASSWORD", kPassword, 1);
    {
        TMFrame frame;
        ASSERT_TRUE(frame.RequestClient() && frame.RequestClient()->IsAsync());
        driver.Arm<TChangeDiag>([&](TChangeDiag* d) {
            d->Edit2->setText(QString::fromLatin1(kPassword));
            d->Edit3->setText(chinese);
            d->Edit4->setText(chinese);
            d->Button1->click();
        });
        frame.ChangePassword();
        ASSERT_TRUE(PumpUntil([&] { return server.LogCount("password changed") == 1; }, 10000)) << server.Log();
    }
    setenv("VEMO_QUOTE_PASSWORD", chinese.toUtf8().constData(), 1);
    int offered = 0;
    driver.Arm<TClientRight>([&](TClientRight* d) {
        ++offered;
        d->Button2->click();
    });
    TMFrame frame;
    unsetenv("VEMO_QUOTE_USER");
    unsetenv("VEMO_QUOTE_PASSWORD");
    EXPECT_EQ(offered, 0);
    ASSERT_NE(frame.RequestClient(), nullptr) << testing::PrintToString(boxes);
    EXPECT_TRUE(frame.RequestClient()->IsAsync());
    EXPECT_EQ(server.LogCount("login refused"), 0) << server.Log();
}
