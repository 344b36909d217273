#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/test_app.h"
#include "market/market_env.h"
#include "market/ui/client_right.h"
#include "market/ui/secret_store.h"
#include "connect_peers.h"
#include "keyring_daemon.h"

// A secret store (and the connect dialog that owns one) going away while the keyring has not
// answered yet: the connect dialog closes right after "联      机", before the Secret Service
// has stored the password. The keyring's late answer must reach nothing that is gone. The real
// case runs in a child of this test inside a private D-Bus session with gnome-keyring-daemon, so
// that neither the user's keyring nor this process's session bus is touched, and a crash of the
// child is a failure of the test, not of the whole program.

namespace {

constexpr const char* kChildVariable = "VEMO_SECRET_LIFETIME_CHILD";

bool InChild() { return !qEnvironmentVariableIsEmpty(kChildVariable); }

// Runs a real event loop (deferred deletions are delivered only inside one, unlike in
// processEvents at the top level) until done() or the time-out; false on time-out.
bool LoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return done();
}

// What a fresh store reads under key, once every request queued before has been answered (the
// keychain runs its requests one after the other).
std::string ReadBack(const QString& service, const char* key, TSecretStore::Status& status)
{
    TSecretStore reader(service);
    bool done = false;
    std::string value;
    status = TSecretStore::kFailed;
    reader.Read(QString::fromLatin1(key), [&](TSecretStore::Status s, const std::string& v) {
        status = s;
        value = v;
        done = true;
    });
    EXPECT_TRUE(LoopUntil([&] { return done; }, 30000));
    LoopUntil([] { return false; }, 200);  // the finished jobs delete themselves
    return value;
}

// A store of the caller's that keeps every callback until the test answers it.
class HeldStore final : public TSecretStore {
public:
    void Read(const QString&, ReadDone done) override { reads.push_back(std::move(done)); }
    void Write(const QString&, std::string_view, WriteDone done) override { writes.push_back(std::move(done)); }
    void Remove(const QString&, WriteDone done) override { writes.push_back(std::move(done)); }
    std::vector<ReadDone> reads;
    std::vector<WriteDone> writes;
};

class SecretStoreLifetime : public ::testing::Test {
protected:
    void SetUp() override
    {
        connect_peers::EnsureApp();
        SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return 1; });
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        market::SetUserFolder(m_folder);
        // One server in the program's list, so that "联      机" gets as far as saving the login.
        WritePrivateProfileString("RIGHT", "svraddr0", "127.0.0.1", m_folder + "SERVER.INI");
        WritePrivateProfileString("RIGHT", "company0", "loopback", m_folder + "SERVER.INI");
        WritePrivateProfileString("RIGHT", "lastindex", "0", m_folder + "SERVER.INI");
    }
    void TearDown() override
    {
        market::SetUserFolder({});
        SetMessageBoxHandler({});
    }

    QTemporaryDir m_dir;
    std::string m_folder;
};

TEST_F(SecretStoreLifetime, StoreAndDialogGoneBeforeTheKeyringAnswered)
{
    if (!InChild()) {
        const QString session = connect_peers::FindProgram("dbus-run-session");
        if (session.isEmpty() || connect_peers::FindProgram("gnome-keyring-daemon").isEmpty())
            GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
        QTemporaryDir home;
        QProcessEnvironment extra = PrivateSessionEnv(home.path());
        extra.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        extra.insert("DISPLAY", "");
        const ChildRun run = RunSelf(session, {"--"}, extra);
        EXPECT_FALSE(run.crashed) << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return;
    }

    KeyringDaemon daemon;
    ASSERT_TRUE(daemon.Start()) << "gnome-keyring-daemon did not start";
    TSecretStore::Status status = TSecretStore::kFailed;

    // A store deleted with a write and a read still running: the write is carried out, and
    // neither callback runs.
    {
        int callbacks = 0;
        auto store = std::make_unique<TSecretStore>(QStringLiteral("vemo-test"));
        store->Write(QStringLiteral("k1"), "early", [&](TSecretStore::Status) { ++callbacks; });
        store->Read(QStringLiteral("k1"), [&](TSecretStore::Status, const std::string&) { ++callbacks; });
        QCoreApplication::processEvents();  // the write reaches the keyring; its answer takes longer
        store.reset();
        EXPECT_EQ(ReadBack(QStringLiteral("vemo-test"), "k1", status), "early");
        EXPECT_EQ(status, TSecretStore::kOk);
        EXPECT_EQ(callbacks, 0);
    }

    // The connect dialog with its own store, closed at once after "联      机" (no host: the press
    // saves the login and stops there), as the main window's dialog is when the log-in is fast.
    {
        auto dialog = std::make_unique<TClientRight>(nullptr, true, m_folder);
        dialog->Edit1->setText(QStringLiteral("qa"));
        dialog->Edit2->setText(QStringLiteral("pw-9"));
        dialog->Button1->click();
        QCoreApplication::processEvents();
        dialog.reset();
        EXPECT_EQ(ReadBack(QStringLiteral("vemo"), TSecretStore::kQuotePassword, status), "pw-9");
        EXPECT_EQ(status, TSecretStore::kOk);
    }
    EXPECT_EQ(ReadProfileString("Server", "Password", "", m_folder + "SERVER.INI"), "");
}

// A store that outlives the dialog answers its reads and writes after the dialog is gone.
TEST_F(SecretStoreLifetime, AnswersOfALongerLivedStoreAfterTheDialogIsGone)
{
    HeldStore store;
    {
        TClientRight dialog(nullptr, true, m_folder, nullptr, &store);
        dialog.Edit1->setText(QStringLiteral("qa"));
        dialog.Edit2->setText(QStringLiteral("pw-9"));
        dialog.Button1->click();
        ASSERT_EQ(store.reads.size(), 2u);
        ASSERT_FALSE(store.writes.empty());
    }
    for (const auto& done : store.reads)
        done(TSecretStore::kOk, "late");
    for (const auto& done : store.writes)
        done(TSecretStore::kNoStore);
    SUCCEED();
}

}  // namespace
