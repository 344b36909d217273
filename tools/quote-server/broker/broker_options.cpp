/*
 * Turns the parsed command line into one of two broker actions: adding an account, or starting the
 * simulated broker. The constructor registers the options, so it must run before the parser
 * processes the arguments; the other methods then read the values back through the same parser.
 * AddAccount gives an exit code: 2 when the folder option is absent, 1 for a later failure, 0 for
 * success.
 */
#include "broker_options.h"

#include <cstdio>
#include <iostream>
#include <string>

#include <QTemporaryDir>

BrokerCommandLine::BrokerCommandLine(QCommandLineParser& parser) : m_parser(parser)
{
    parser.addOptions({m_port, m_folder, m_add, m_fault, m_faultCount});
}

bool BrokerCommandLine::AddingAccount() const { return m_parser.isSet(m_add); }

int BrokerCommandLine::AddAccount() const
{
    if (!m_parser.isSet(m_folder)) {
        std::fprintf(stderr, "vemo-quote-server: --add-broker-account needs --broker-folder\n");
        return 2;
    }
    std::string password;
    if (!std::getline(std::cin, password)) {
        std::fprintf(stderr, "vemo-quote-server: the password is read from the first line of stdin\n");
        return 1;
    }
    // Input with \r\n line ends leaves the \r in place after getline, and it would become part of
    // the password.
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    std::string error;
    if (!BrokerServer::AddAccount(m_parser.value(m_folder).toStdString(), m_parser.value(m_add).toStdString(), password,
                                  error)) {
        std::fprintf(stderr, "vemo-quote-server: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

bool BrokerCommandLine::Start(QuoteLive& live, bool alwaysOpen, std::unique_ptr<BrokerServer>& server) const
{
    if (!m_parser.isSet(m_port))
        return true;
    BrokerServerOptions options;
    bool ok = false;
    // toUInt sets ok to false for text such as "abc" or "-1", and the range check refuses 65536,
    // so the cast to uint16_t further down cannot wrap.
    const unsigned port = m_parser.value(m_port).toUInt(&ok);
    const int count = m_parser.value(m_faultCount).toInt();
    if (!ok || port > 65535 || count < 0) {
        std::fprintf(stderr, "vemo-quote-server: bad --broker-port or --broker-fault-count\n");
        return false;
    }
    options.port = uint16_t(port);
    options.alwaysOpen = alwaysOpen;
    options.faultCount = count;
    options.folder = m_parser.value(m_folder).toStdString();
    if (m_parser.isSet(m_fault) && !BrokerServer::ParseFault(m_parser.value(m_fault).toStdString(), options.fault)) {
        std::fprintf(stderr, "vemo-quote-server: unknown --broker-fault mode\n");
        return false;
    }
    if (options.folder.empty()) {
        std::fprintf(stderr, "vemo-quote-server: --broker-port needs --broker-folder\n");
        return false;
    }
    server = std::make_unique<BrokerServer>(options, live);
    std::string error;
    if (!server->Start(error)) {
        std::fprintf(stderr, "vemo-quote-server: %s\n", error.c_str());
        // A server that failed to start is destroyed here, so the caller gets a null pointer
        // together with false.
        server.reset();
        return false;
    }
    return true;
}
