#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace broker_test {

// The build's bin/ folder (vemo-quote-server, libbrokertrader.so).
inline QString BinFolder()
{
    const char* bin = std::getenv("VEMO_BINARY_DIR");
    return (bin ? QString::fromUtf8(bin) : QCoreApplication::applicationDirPath() + "/..") + "/bin";
}

// vemo-quote-server with its simulated broker on a loopback port, one broker account, its books in
// a folder of its own that outlives a restart.
class BrokerProcess {
public:
    static constexpr const char* kAccount = "8800";
    static constexpr const char* kPassword = "pw1234";

    ~BrokerProcess() { Stop(); }

    QString Folder() const { return m_dir.path(); }
    uint16_t BrokerPort() const { return m_brokerPort; }

    // brokerPort 0: a free one. Empty when it runs; else why not.
    std::string Start(uint16_t brokerPort = 0, const QStringList& extra = {})
    {
        if (!m_accountAdded) {
            QProcess add;
            add.start(BinFolder() + "/vemo-quote-server",
                      {"--broker-folder", m_dir.path(), "--add-broker-account", kAccount});
            if (!add.waitForStarted(5000))
                return "cannot start the server";
            add.write(QByteArray(kPassword) + "\n");
            add.closeWriteChannel();
            if (!add.waitForFinished(20000) || add.exitCode() != 0)
                return "the broker account could not be added";
            m_accountAdded = true;
        }
        m_process = std::make_unique<QProcess>();
        QStringList args = {"--port", "0", "--push-port", "0", "--broker-port", QString::number(brokerPort),
                            "--broker-folder", m_dir.path(), "--always-open", "--rate", "0"};
        args += extra;
        // The tests' small world (its sugar contracts fit the test account) unless a test asks for another.
        if (!args.contains(QStringLiteral("--world")))
            args << QStringLiteral("--world") << QStringLiteral("small");
        m_process->start(BinFolder() + "/vemo-quote-server", args);
        if (!m_process->waitForStarted(5000))
            return "the server did not start";
        for (int line = 0; line < 3; ++line) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!m_process->canReadLine()) {
                if (std::chrono::steady_clock::now() > end || m_process->state() != QProcess::Running)
                    return "no port lines: " + m_process->readAllStandardError().toStdString();
                m_process->waitForReadyRead(100);
            }
            const std::string text = m_process->readLine().trimmed().toStdString();
            if (line == 2 && text.rfind("broker ", 0) == 0)
                m_brokerPort = uint16_t(std::atoi(text.c_str() + 7));
        }
        return m_brokerPort ? std::string() : "no broker port";
    }
    // SIGTERM: the server saves the books and ends.
    bool Stop()
    {
        if (!m_process)
            return true;
        m_process->terminate();
        const bool ended = m_process->waitForFinished(10000);
        if (!ended) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
        const bool clean = ended && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
        m_process.reset();
        return clean;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    uint16_t m_brokerPort = 0;
    bool m_accountAdded = false;
};

}  // namespace broker_test
