#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "platform/profile.h"
#include "platform/test_app.h"
#include "market/market_env.h"
#include "market/ui/client_right.h"
#include "market/ui/secret_store.h"
#include "connect_peers.h"
#include "keyring_daemon.h"

// The secret store against a real Secret Service: the test runs itself again inside a private
// D-Bus session (dbus-run-session) with gnome-keyring-daemon on it and a throw-away keyring
// folder, so that neither the user's keyring nor the session bus of this process is touched. The
// "no store" case runs itself again with a session bus address that leads nowhere.

namespace {

constexpr const char* kChildVariable = "VEMO_SECRET_STORE_CHILD";

std::string ChildMode() { return qEnvironmentVariable(kChildVariable).toStdString(); }

// Runs the event loop until the store's callback came.
template <typename F>
void WaitFor(F&& done)
{
    ASSERT_TRUE(PumpUntil(done, 30000));
}

class SecretStore : public ::testing::Test {
protected:
    void SetUp() override { TestAppEnvironment::Get(); }
};

TEST_F(SecretStore, RealSecretService)
{
    if (ChildMode().empty()) {
        const QString session = connect_peers::FindProgram("dbus-run-session");
        const QString keyring = connect_peers::FindProgram("gnome-keyring-daemon");
        if (session.isEmpty() || keyring.isEmpty())
            GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
        QTemporaryDir home;
        QProcessEnvironment extra = PrivateSessionEnv(home.path());
        extra.insert(QString::fromLatin1(kChildVariable), "keyring");
        const ChildRun run = RunSelf(session, {"--"}, extra);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return;
    }

    KeyringDaemon daemon;
    ASSERT_TRUE(daemon.Start()) << "gnome-keyring-daemon did not start";
    TSecretStore store(QStringLiteral("vemo-test"));
    const std::string secret = "pa\xC3\xDC" "55";  // GBK bytes travel unchanged

    bool done = false;
    TSecretStore::Status status = TSecretStore::kFailed;
    store.Write(QStringLiteral("k1"), secret, [&](TSecretStore::Status s) { status = s, done = true; });
    EXPECT_FALSE(done);  // never inside the call
    WaitFor([&] { return done; });
    ASSERT_EQ(status, TSecretStore::kOk);

    std::string read;
    done = false;
    store.Read(QStringLiteral("k1"), [&](TSecretStore::Status s, const std::string& v) {
        status = s;
        read = v;
        done = true;
    });
    WaitFor([&] { return done; });
    EXPECT_EQ(status, TSecretStore::kOk);
    EXPECT_EQ(read, secret);

    done = false;
    store.Remove(QStringLiteral("k1"), [&](TSecretStore::Status s) { status = s, done = true; });
    WaitFor([&] { return done; });
    EXPECT_EQ(status, TSecretStore::kOk);
    done = false;
    store.Read(QStringLiteral("k1"), [&](TSecretStore::Status s, const std::string&) { status = s, done = true; });
    WaitFor([&] { return done; });
    EXPECT_EQ(status, TSecretStore::kNotFound);

    // The dialog moves an old file's clear password into this store and out of the file.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    market::SetUserFolder(folder);
    WritePrivateProfileString("Server", "Version", "1", folder + "SERVER.INI");
    WritePrivateProfileString("Server", "Password", "oldpass", folder + "SERVER.INI");
    {
        TSecretStore dialogStore;
        TClientRight dialog(nullptr, false, folder, nullptr, &dialogStore);
        EXPECT_EQ(ReadProfileString("Server", "Password", "", folder + "SERVER.INI"), "");
        done = false;
        // The write was queued before this read: the read sees it.
        dialogStore.Read(QString::fromLatin1(TSecretStore::kQuotePassword),
                         [&](TSecretStore::Status s, const std::string& v) {
                             status = s;
                             read = v;
                             done = true;
                         });
        WaitFor([&] { return done; });
        EXPECT_EQ(status, TSecretStore::kOk);
        EXPECT_EQ(read, "oldpass");
        EXPECT_FALSE(dialog.NoSecretStore());
    }
    market::SetUserFolder({});
}

TEST_F(SecretStore, NoStoreWithoutASessionBus)
{
    if (ChildMode().empty()) {
        QProcessEnvironment extra;
        extra.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vemo-no-bus");
        extra.insert("DISPLAY", "");
        extra.insert(QString::fromLatin1(kChildVariable), "nostore");
        const ChildRun run = RunSelf(QString(), {}, extra);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return;
    }
    TSecretStore store(QStringLiteral("vemo-test"));
    bool done = false;
    TSecretStore::Status status = TSecretStore::kOk;
    store.Write(QStringLiteral("k1"), "secret", [&](TSecretStore::Status s) { status = s, done = true; });
    WaitFor([&] { return done; });
    EXPECT_EQ(status, TSecretStore::kNoStore) << store.LastError().toStdString();
    done = false;
    store.Read(QStringLiteral("k1"), [&](TSecretStore::Status s, const std::string&) { status = s, done = true; });
    WaitFor([&] { return done; });
    EXPECT_EQ(status, TSecretStore::kNoStore);
}

}  // namespace
