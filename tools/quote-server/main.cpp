#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include "quote_accounts.h"
#include "quote_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

int AddAccount(const std::string& file, const std::string& name)
{
    QuoteAccounts accounts;
    if (!accounts.Load(file)) {
        std::fprintf(stderr, "vemo-quote-server: cannot read %s\n", file.c_str());
        return 1;
    }
    std::string password;
    if (!std::getline(std::cin, password)) {
        std::fprintf(stderr, "vemo-quote-server: the password is read from the first line of stdin\n");
        return 1;
    }
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (!accounts.SetPassword(name, password)) {
        std::fprintf(stderr, "vemo-quote-server: a name of 1-15 bytes without blanks and a password of 1-11 bytes\n");
        return 1;
    }
    if (!accounts.Save(file)) {
        std::fprintf(stderr, "vemo-quote-server: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vemo-quote-server");

    QCommandLineParser parser;
    parser.setApplicationDescription("Market-data server of the Vemo terminal (loopback by default).");
    parser.addHelpOption();
    const QCommandLineOption port("port", "Port to listen on; 0 picks a free one. Default 13152.", "port", "13152");
    const QCommandLineOption bind("bind", "Address to listen on. Default 127.0.0.1.", "address", "127.0.0.1");
    const QCommandLineOption seed("seed", "Seed of the simulated market.", "seed", "1");
    const QCommandLineOption data("data", "Folder with mkinfo.cfg, systime.dat and name tables.", "folder");
    const QCommandLineOption accounts("accounts", "Accounts file (name, salt, PBKDF2 hash).", "file");
    const QCommandLineOption addAccount("add-account", "Add or replace an account (password on stdin), then exit.",
                                        "name");
    const QCommandLineOption dataAddress("data-address", "IPv4 address given to clients for the data server.",
                                         "address");
    const QCommandLineOption version("client-version", "Version number answered to clients.", "number", "1");
    const QCommandLineOption idle("idle", "Seconds of silence before a connection is dropped.", "seconds", "180");
    parser.addOptions({port, bind, seed, data, accounts, addAccount, dataAddress, version, idle});
    parser.process(app);

    QuoteServerOptions options;
    bool ok = true;
    const unsigned portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        std::fprintf(stderr, "vemo-quote-server: bad --port\n");
        return 2;
    }
    options.port = uint16_t(portValue);
    options.bindAddress = parser.value(bind).toStdString();
    options.seed = parser.value(seed).toUInt();
    options.dataFolder = parser.value(data).toStdString();
    options.accountsFile = parser.value(accounts).toStdString();
    if (options.accountsFile.empty() && !options.dataFolder.empty())
        options.accountsFile = options.dataFolder + "/accounts.txt";
    options.dataServerAddress = parser.value(dataAddress).toStdString();
    options.clientVersion = parser.value(version).toUInt();
    options.idleTimeoutMs = int(parser.value(idle).toUInt() * 1000);

    if (parser.isSet(addAccount)) {
        if (options.accountsFile.empty()) {
            std::fprintf(stderr, "vemo-quote-server: --add-account needs --accounts or --data\n");
            return 2;
        }
        return AddAccount(options.accountsFile, parser.value(addAccount).toStdString());
    }

    QuoteServer server(options);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "vemo-quote-server: %s\n", error.c_str());
        return 1;
    }
    // The first stdout line: the port (tests start the server with --port 0 and read it).
    std::printf("%u\n", unsigned(server.Port()));
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stopCheck.start(100);
    const int rc = app.exec();
    server.Stop();
    return rc;
}
