#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qstest {

// The build's vemo-quote-server as a child process on a free loopback port, with one account and a
// temporary folder of its own; stopped when this goes.
class QuoteServerProcess {
public:
    static constexpr const char* kUser = "demo";
    static constexpr const char* kPassword = "secret1";

    // VEMO_BINARY_DIR's bin/, else the one beside the test program's folder, else (no application
    // yet) the current folder's.
    static QString Program()
    {
        const char* bin = std::getenv("VEMO_BINARY_DIR");
        const QString root = bin                            ? QString::fromUtf8(bin)
                             : QCoreApplication::instance() ? QCoreApplication::applicationDirPath() + "/.."
                                                            : QStringLiteral(".");
        return root + "/bin/vemo-quote-server";
    }

    // strictExit: Stop() fails the test (or, after the tests, the test program) on a failed exit or
    // a sanitizer report in the log.
    explicit QuoteServerProcess(bool strictExit = false) : m_strictExit(strictExit) {}
    ~QuoteServerProcess() { Stop(); }
    QuoteServerProcess(const QuoteServerProcess&) = delete;
    QuoteServerProcess& operator=(const QuoteServerProcess&) = delete;

    // Adds user with password to accounts, then starts the server with args. It prints its port,
    // then "push N"; needPush: both are required. Empty when it runs; else why not.
    std::string Start(const QString& accounts, const QString& user, const QString& password, const QStringList& args,
                      bool needPush = true)
    {
        if (!m_dir.isValid())
            return "no temporary folder";
        Stop();
        QProcess add;
        add.start(Program(), {"--accounts", accounts, "--add-account", user});
        if (!add.waitForStarted(5000))
            return "cannot start " + Program().toStdString();
        add.write(password.toUtf8() + "\n");
        add.closeWriteChannel();
        if (!add.waitForFinished(20000) || add.exitCode() != 0)
            return "the account could not be added";
        m_port = m_pushPort = 0;
        m_log.clear();
        m_process = std::make_unique<QProcess>();
        if (!m_logFile.isEmpty())
            m_process->setStandardErrorFile(m_logFile);
        // The tests' small world unless a test asks for another.
        QStringList all = args;
        if (!all.contains(QStringLiteral("--world")))
            all << QStringLiteral("--world") << QStringLiteral("small");
        m_process->start(Program(), all);
        if (!m_process->waitForStarted(5000))
            return "the server did not start";
        std::string lines[2];
        for (std::string& line : lines) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!m_process->canReadLine()) {
                if (std::chrono::steady_clock::now() > end || m_process->state() != QProcess::Running) {
                    if (&line == &lines[0] || needPush)
                        return "no port line: " + Log();
                    break;
                }
                m_process->waitForReadyRead(100);
            }
            if (m_process->canReadLine())
                line = m_process->readLine().trimmed().toStdString();
        }
        m_port = uint16_t(std::atoi(lines[0].c_str()));
        if (lines[1].rfind("push ", 0) == 0)
            m_pushPort = uint16_t(std::atoi(lines[1].c_str() + 5));
        return m_port && (m_pushPort || !needPush) ? std::string() : "bad port lines";
    }
    void Stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
        const std::string log = Log();
        const bool clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0 &&
                           log.find("runtime error") == std::string::npos &&
                           log.find("Sanitizer") == std::string::npos;
        m_process.reset();
        if (clean || !m_strictExit)
            return;
        if (::testing::UnitTest::GetInstance()->current_test_info()) {
            ADD_FAILURE() << "the quote server did not end cleanly:\n" << log;
        } else {
            std::fprintf(stderr, "the quote server did not end cleanly:\n%s\n", log.c_str());
            std::_Exit(1);
        }
    }
    bool Running() const { return m_process && m_process->state() == QProcess::Running; }
    // The server's standard error so far.
    const std::string& Log()
    {
        if (!m_logFile.isEmpty()) {
            QFile file(m_logFile);
            if (file.open(QIODevice::ReadOnly))
                m_log = file.readAll().toStdString();
        } else if (m_process) {
            m_log += m_process->readAllStandardError().toStdString();
        }
        return m_log;
    }
    // Standard error goes to this file from the next Start: a server that logs a lot never waits
    // for a test that does not read its pipe.
    void SetLogFile(const QString& file) { m_logFile = file; }
    uint16_t Port() const { return m_port; }
    uint16_t PushPort() const { return m_pushPort; }
    QString Folder() const { return m_dir.path(); }
    QString Accounts() const { return m_dir.path() + "/accounts.txt"; }

private:
    bool m_strictExit;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    uint16_t m_port = 0;
    uint16_t m_pushPort = 0;
    std::string m_log;
    QString m_logFile;
};

}  // namespace qstest
