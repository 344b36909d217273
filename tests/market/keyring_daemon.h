#pragma once

#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "platform/test_app.h"
#include "market/ui/secret_store.h"
#include "connect_peers.h"

// In a test's child process on a private D-Bus session: gnome-keyring-daemon with its keyring
// unlocked by a test password, stopped when this goes.
class KeyringDaemon {
public:
    // True once the Secret Service answers on the bus.
    bool Start()
    {
        m_process.setProgram(connect_peers::FindProgram("gnome-keyring-daemon"));
        m_process.setArguments({"--foreground", "--unlock", "--components=secrets"});
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        m_process.write("keyring-test\n");
        m_process.closeWriteChannel();
        TSecretStore probe(QStringLiteral("vemo-probe"));
        for (int attempt = 0; attempt < 50 && m_process.state() == QProcess::Running; ++attempt) {
            bool done = false;
            TSecretStore::Status status = TSecretStore::kNoStore;
            probe.Read(QStringLiteral("probe"), [&](TSecretStore::Status s, const std::string&) {
                status = s;
                done = true;
            });
            PumpUntil([&] { return done; }, 10000);
            if (status == TSecretStore::kNotFound || status == TSecretStore::kOk)
                return true;
            PumpUntil([] { return false; }, 200);
        }
        return false;
    }
    ~KeyringDaemon()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

private:
    QProcess m_process;
};

// A run of the current test in a child process.
struct ChildRun {
    int exitCode = -1;
    bool crashed = false;
    std::string output;
};

// Runs the current test again as a child, under wrapper with wrapperArgs before this program (none:
// this program itself), with this process's environment plus extra.
inline ChildRun RunSelf(const QString& wrapper, const QStringList& wrapperArgs, const QProcessEnvironment& extra)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& k : extra.keys())
        env.insert(k, extra.value(k));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = wrapperArgs;
    QString program = QCoreApplication::applicationFilePath();
    if (!wrapper.isEmpty()) {
        args << program;
        program = wrapper;
    }
    args << filter;
    child.start(program, args);
    ChildRun run;
    if (!child.waitForStarted(10000) || !child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(3000);
        run.output = "the child did not finish";
        return run;
    }
    run.exitCode = child.exitCode();
    run.crashed = child.exitStatus() == QProcess::CrashExit;
    run.output = child.readAll().toStdString();
    return run;
}

// HOME and the XDG folders of a child on a private session, all under home; makes home/run, the
// owner's only.
inline QProcessEnvironment PrivateSessionEnv(const QString& home)
{
    QProcessEnvironment env;
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    QDir().mkpath(home + "/run");
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}
