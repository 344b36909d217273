#pragma once

#include <memory>

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "broker_server.h"

class QuoteLive;

// The command-line options of the simulated broker: --broker-port, --broker-folder,
// --add-broker-account (password on stdin), --broker-fault, --broker-fault-count.
class BrokerCommandLine {
public:
    explicit BrokerCommandLine(QCommandLineParser& parser);

    bool AddingAccount() const;
    // Adds the account; the exit code.
    int AddAccount() const;
    // Starts the broker when --broker-port is set (server stays null otherwise); false on a failure (said on stderr).
    bool Start(QuoteLive& live, bool alwaysOpen, std::unique_ptr<BrokerServer>& server) const;

private:
    QCommandLineParser& m_parser;
    QCommandLineOption m_port {"broker-port", "Serve the simulated broker on this port (0 picks one).", "port"};
    QCommandLineOption m_folder {"broker-folder", "Folder of the broker's accounts and books.", "folder"};
    QCommandLineOption m_add {"add-broker-account", "Add or replace a broker account (password on stdin), then exit.",
                              "name"};
    QCommandLineOption m_fault {"broker-fault", "Misbehave on orders: drop, delay, reject-all, garbage.", "mode"};
    QCommandLineOption m_faultCount {"broker-fault-count", "Times the broker fault fires (0: every time).", "n", "1"};
};
