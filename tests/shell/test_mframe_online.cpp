// The main window against the project's quote server: the start-up logs in, builds the registry and the
// sector menu from the server's markets, subscribes, and routes the pushed quotes; a closed-client
// message for a client whose socket is still open deletes nothing.
#include "shell/mframe.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include "core/util_data.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/normal_clnt.h"
#include "market/real_data_clnt.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/test_app.h"
#include "shell/program_folder.h"
#include "shell/trading_day_watch.h"

namespace {

constexpr const char* kUser = "mainwin";
constexpr const char* kPassword = "pw4321";

// vemo-quote-server on free loopback ports, with one account; stopped at the end.
class QuoteServer {
public:
    ~QuoteServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    std::string Start()
    {
        const QString program = QCoreApplication::applicationDirPath() + "/../bin/vemo-quote-server";
        if (!QFile::exists(program))
            return "vemo-quote-server is not built at " + program.toStdString();
        const QString accounts = m_dir.path() + "/accounts.txt";
        QProcess add;
        add.start(program, {"--accounts", accounts, "--add-account", kUser});
        add.waitForStarted(5000);
        add.write(QByteArray(kPassword) + "\n");
        add.closeWriteChannel();
        if (!add.waitForFinished(20000) || add.exitCode() != 0)
            return "the account could not be added";
        m_process.start(program, {"--port", "0", "--seed", "3", "--accounts", accounts, "--data", m_dir.path(),
                                  "--always-open", "--rate", "200"});
        if (!m_process.waitForStarted(5000))
            return "vemo-quote-server did not start";
        QByteArray out;
        while (out.count('\n') < 2 && m_process.waitForReadyRead(20000))
            out += m_process.readAllStandardOutput();
        const QList<QByteArray> lines = out.split('\n');
        if (lines.size() < 2 || !lines[1].startsWith("push "))
            return "no ports printed: " + out.toStdString();
        m_port = lines[0].trimmed().toInt();
        m_pushPort = lines[1].mid(5).trimmed().toInt();
        return m_port && m_pushPort ? std::string() : "bad ports: " + out.toStdString();
    }
    int Port() const { return m_port; }
    int PushPort() const { return m_pushPort; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_pushPort = 0;
};

}  // namespace

TEST(MainWindowOnline, LogsInSubscribesAndRoutesQuotes)
{
    TestAppEnvironment::Get();
    QuoteServer server;
    const std::string error = server.Start();
    ASSERT_TRUE(error.empty()) << error;

    ProgramFolder folder;
    const std::string ports = "[Server]\r\nAddress=127.0.0.1\r\nPort=" + std::to_string(server.Port()) +
                              "\r\nPort1=" + std::to_string(server.Port()) + "\r\nPort2=" +
                              std::to_string(server.PushPort()) + "\r\nNOJH=1\r\n";
    ASSERT_TRUE(WriteFileAtomic(folder.Path("bin/SERVER.INI"), ports));
    ASSERT_TRUE(WriteFileAtomic(folder.Path("bin/version.txt"), "1"));
    auto settings = std::make_unique<TUtilData>();
    SetUtilData(settings.get());
    std::vector<std::string> boxes;
    SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDNO;
    });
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
        int markets = 0;
        for (const QAction* a : frame.SectorMenu()->actions())
            if (a->menu() && !a->menu()->actions().isEmpty() &&
                a->menu()->actions().front()->text() == QStringLiteral("所有品种"))
                ++markets;
        EXPECT_GE(markets, 1);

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
            SendMessage(frame.Handle(), 2026, 2, LPARAM(base + start - 1));
            EXPECT_NE(store->Real()[shown].last, 0u);
            SendMessage(frame.Handle(), 2026, 2, LPARAM(base + start));
            EXPECT_EQ(store->Real()[shown].last, 0u);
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
        for (int tick = 0; tick < 57 && !frame.RequestClient(); ++tick)
            SendMessage(frame.Handle(), WM_TIMER, 1, 0);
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
        for (const std::string& b : boxes)
            if (b.find("指标") == std::string::npos)
                ADD_FAILURE() << "unexpected message box: " << b;
    }
    SetMessageBoxHandler({});
    SetUtilData(nullptr);
}
