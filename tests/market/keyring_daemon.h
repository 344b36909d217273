#pragma once

#include <QProcess>
#include <QString>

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
