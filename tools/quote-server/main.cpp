/*
 * Reads the command line into QuoteServerOptions, then either adds an account and exits or runs
 * the quote server, with an optional broker server on its live data, until a signal arrives. An
 * option value refused here ends the process with code 2 before a server starts; a failed start or
 * file write gives 1. The order of the start matters: the quote server first, then the ini file,
 * which needs the real ports, then the broker. The signal handler and the event loop share just
 * g_stop, and at the end the broker goes before the quote server.
 */
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <type_traits>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTimer>

#include "platform/gbk.h"
#include "platform/profile.h"
#include "broker/broker_options.h"
#include "quote_accounts.h"
#include "quote_server.h"

namespace {

// Written by the signal handler and polled by the timer in main. A handler may portably write this
// type, whereas calling into Qt from one is not async-signal-safe.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// Loads the file first, so that the accounts already in it are still there when it is saved back,
// and returns the exit code of the process.
int AddAccount(const std::string& file, const std::string& name)
{
    QuoteAccounts accounts;
    if (!accounts.Load(file)) {
        std::fprintf(stderr, "vemo-quote-server: cannot read %s\n", file.c_str());
        return 1;
    }
    // Taken from stdin, so the password does not appear in the process's argument list.
    std::string password;
    if (!std::getline(std::cin, password)) {
        std::fprintf(stderr, "vemo-quote-server: the password is read from the first line of stdin\n");
        return 1;
    }
    // getline strips the "\n" alone; with input ending in "\r\n" the "\r" would otherwise become
    // part of the password.
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (!accounts.SetPassword(name, password)) {
        std::fprintf(stderr, "vemo-quote-server: a name of 1-15 bytes without blanks and a password of 1-11 bytes\n");
        return 1;
    }
    // The --data folder of a first run may not exist yet.
    std::error_code ec;
    // A bare file name such as accounts.txt has an empty parent and needs no folder. The error
    // code is not examined, because a folder that could not be made shows up as a failed Save.
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (!accounts.Save(file)) {
        std::fprintf(stderr, "vemo-quote-server: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

// The keys the terminal reads to reach this server (balanced log-in: the front and the data server
// are both this process): [Server] for the clients, and an entry of the connect dialog's server list
// [RIGHT] (the entry of an earlier run is reused, the others are kept) chosen as the last one used.
// Other keys and lines of the file are kept; each write replaces the file atomically.
bool WriteServerIni(const std::string& file, const QuoteServer& server)
{
    // Asked of the server and not of the options: with --port 0 the number is known only after
    // Start, so this function must run after it.
    const std::string port = std::to_string(server.Port());
    // A push port of 0 falls back to the main port, as the port lines printed by main do.
    const std::string push = std::to_string(server.PushPort() ? server.PushPort() : server.Port());
    const std::string address = server.DataServerAddress();
    // Converted once, so the comparison with stored entries and the value written use the same GBK
    // bytes.
    const std::string name = Utf8ToGbk("本机模拟行情");
    constexpr int kEntries = 32;
    // Stays 31 when no entry is free or matches, in which case the last entry is the one
    // rewritten.
    int entry = kEntries - 1;
    for (int i = 0; i < kEntries; ++i) {
        const std::string n = std::to_string(i);
        const std::string a = ReadProfileString("RIGHT", ("svraddr" + n).c_str(), "", file, 63);
        const std::string c = ReadProfileString("RIGHT", ("company" + n).c_str(), "", file, 31);
        // An entry lacking either its address or its name counts as free. The first hit wins, so a
        // free entry 0 is taken even when entry 3 already holds this server.
        if (a.empty() || c.empty() || (a == address && c == name)) {
            entry = i;
            break;
        }
    }
    const std::string n = std::to_string(entry);
    auto put = [&](const char* section, const std::string& key, const std::string& value) {
        return WritePrivateProfileString(section, key.c_str(), value.c_str(), file) != FALSE;
    };
    // The chain stops at the first failed write and returns false; keys written before it stay in
    // the file.
    return put("RIGHT", "svraddr" + n, address) && put("RIGHT", "company" + n, name) &&
           put("RIGHT", "Network" + n, "1") && put("RIGHT", "svrport" + n, port) && put("RIGHT", "login" + n, "") &&
           put("RIGHT", "loginport" + n, "0") && put("RIGHT", "GC" + n, "") && put("RIGHT", "GCPort" + n, "0") &&
           put("RIGHT", "lastindex", n) && put("Server", "NOJH", "0") && put("Server", "Address", address) &&
           put("Server", "Port", port) && put("Server", "Port1", port) && put("Server", "Port2", push);
}

// The integer text of option --name into out when it parses as T and lies in [low, high]; else says
// so on stderr and is false.
template <typename T>
bool IntOption(const QString& text, const char* name, T low, T high, T& out)
{
    bool ok = false;
    T value;
    // The signedness of T picks the conversion, so "-1" fails to parse for an unsigned option and
    // does not wrap to a large number. On failure out keeps its earlier value.
    if constexpr (std::is_signed_v<T>)
        value = text.toInt(&ok);
    else
        value = text.toUInt(&ok);
    if (!ok || value < low || value > high) {
        std::fprintf(stderr, "vemo-quote-server: bad --%s\n", name);
        return false;
    }
    out = value;
    return true;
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
    const QCommandLineOption data("data", "Folder the simulated market is built in (cfg/, data/, accounts.txt).",
                                  "folder");
    const QCommandLineOption accounts("accounts", "Accounts file (name, salt, PBKDF2 hash).", "file");
    const QCommandLineOption addAccount("add-account", "Add or replace an account (password on stdin), then exit.",
                                        "name");
    const QCommandLineOption dataAddress("data-address", "IPv4 address given to clients for the data server.",
                                         "address");
    const QCommandLineOption version("client-version", "Version number answered to clients.", "number", "1");
    const QCommandLineOption idle("idle", "Seconds of silence before a connection is dropped.", "seconds", "180");
    const QCommandLineOption pushPort("push-port", "Port of the push stream; 0 picks a free one. Default: port + 1.",
                                      "port");
    const QCommandLineOption rate("rate", "Quote updates a second in the simulated market. Default 20.", "n", "20");
    const QCommandLineOption startTime("time", "Start the market clock at this time of today (HH:MM).", "hh:mm");
    const QCommandLineOption startDate("date", "Run the market clock on this day (YYYY-MM-DD).", "date");
    const QCommandLineOption alwaysOpen("always-open", "Prices move outside the trading sessions too.");
    const QCommandLineOption world("world", "The simulated market: full (four futures exchanges, two stock "
                                   "markets) or small (20 contracts, 11 stocks). Default full.", "size", "full");
    const QCommandLineOption compression("push-compression", "Quote frames: zlib, lite, plain or mixed.", "method",
                                         "zlib");
    const QCommandLineOption fault("fault", "Misbehave for client tests: cut, garbage, oversize, wrong-code, silent, close, delay.",
                                   "mode");
    const QCommandLineOption faultCode("fault-code", "The request code the fault hits (0: the first after log-in).",
                                       "code", "0");
    const QCommandLineOption faultCount("fault-count", "Times the fault fires (0: every time). Default 1.", "n", "1");
    const QCommandLineOption faultDelay("fault-delay-ms", "How late the delay fault's replies come. Default 1500.",
                                        "ms", "1500");
    const QCommandLineOption socketBuffer("socket-buffer", "Socket buffer bytes of each connection (a slow link).",
                                          "bytes", "0");
    const QCommandLineOption maxSessions("max-sessions", "Connections at once; more are closed. Default 1024.", "n",
                                         "1024");
    const QCommandLineOption maxPerAddress("max-sessions-per-address",
                                           "Connections at once from one address. Default 256.", "n", "256");
    const QCommandLineOption writeIni("write-ini", "Write the terminal's [Server] keys for this server into this file.",
                                      "file");
    // Gets the parser before process() runs, since an option added after that would be unknown
    // when the arguments are read.
    BrokerCommandLine broker(parser);
    parser.addOptions({port, bind, seed, data, accounts, addAccount, dataAddress, version, idle, pushPort, rate,
                       startTime, startDate, alwaysOpen, world, compression, fault, faultCode, faultCount, faultDelay,
                       socketBuffer, maxSessions, maxPerAddress, writeIni});
    // Help and unknown options end the process inside this call, so the code below sees only
    // arguments that the parser accepted.
    parser.process(app);

    QuoteServerOptions options;
    // Parsed as unsigned and narrowed afterwards; the limit of 65535 keeps the cast to uint16_t
    // lossless.
    unsigned portValue = 0;
    if (!IntOption(parser.value(port), "port", 0u, 65535u, portValue))
        return 2;
    options.port = uint16_t(portValue);
    options.bindAddress = parser.value(bind).toStdString();
    options.seed = parser.value(seed).toUInt();
    options.dataFolder = parser.value(data).toStdString();
    options.accountsFile = parser.value(accounts).toStdString();
    // An explicit --accounts wins over the file in the data folder. With neither option the path
    // stays empty, which --add-account refuses further down.
    if (options.accountsFile.empty() && !options.dataFolder.empty())
        options.accountsFile = options.dataFolder + "/accounts.txt";
    options.dataServerAddress = parser.value(dataAddress).toStdString();
    options.clientVersion = parser.value(version).toUInt();
    options.idleTimeoutMs = int(parser.value(idle).toUInt() * 1000);
    if (parser.isSet(pushPort)) {
        unsigned value = 0;
        if (!IntOption(parser.value(pushPort), "push-port", 0u, 65535u, value))
            return 2;
        options.pushPort = int(value);
    } else {
        // Port 13152 gives push port 13153. A main port of 0 leaves the push port to the system as
        // well, and 65535 has no port after it, so it gives -1.
        options.pushPort = options.port == 0 ? 0 : options.port == 65535 ? -1 : options.port + 1;
    }
    if (!IntOption(parser.value(rate), "rate", 0, 10000000, options.rate))
        return 2;
    if (parser.isSet(startTime)) {
        const QStringList parts = parser.value(startTime).split(':');
        bool okHour = false, okMinute = false;
        // Anything but exactly two parts leaves both flags false and is refused below, so "9" and
        // "9:30:00" both fail.
        const int hour = parts.size() == 2 ? parts[0].toInt(&okHour) : -1;
        const int minute = parts.size() == 2 ? parts[1].toInt(&okMinute) : -1;
        if (!okHour || !okMinute || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
            std::fprintf(stderr, "vemo-quote-server: --time takes HH:MM\n");
            return 2;
        }
        // Minutes since midnight: 9:30 becomes 9 * 60 + 30 = 570.
        options.startMinute = hour * 60 + minute;
    }
    if (parser.isSet(startDate)) {
        const QDate date = QDate::fromString(parser.value(startDate), "yyyy-MM-dd");
        if (!date.isValid() || date.year() < 1980 || date.year() > 4000) {
            std::fprintf(stderr, "vemo-quote-server: --date takes YYYY-MM-DD\n");
            return 2;
        }
        // 2440588 is the Julian day of 1970-01-01, so 1970-01-02 would give 1. The year check
        // above keeps the result positive.
        options.startDay = date.toJulianDay() - 2440588;  // days since 1970-01-01
    }
    options.alwaysOpen = parser.isSet(alwaysOpen);
    // The option's default is "full", so leaving it out passes through the same test as giving it.
    if (parser.value(world) == "small")
        options.world = sim::SimWorldSize::Small;
    else if (parser.value(world) == "full")
        options.world = sim::SimWorldSize::Full;
    else {
        std::fprintf(stderr, "vemo-quote-server: --world takes full or small\n");
        return 2;
    }
    const QString method = parser.value(compression);
    if (method == "zlib")
        options.compression = PushCompression::Zlib;
    else if (method == "lite")
        options.compression = PushCompression::Lite;
    else if (method == "plain")
        options.compression = PushCompression::Plain;
    else if (method == "mixed")
        options.compression = PushCompression::Mixed;
    else {
        std::fprintf(stderr, "vemo-quote-server: --push-compression takes zlib, lite, plain or mixed\n");
        return 2;
    }
    // ParseMode runs only when the option was given; without it options.fault keeps its default.
    if (parser.isSet(fault) && !QuoteFault::ParseMode(parser.value(fault).toStdString(), options.fault)) {
        std::fprintf(stderr, "vemo-quote-server: unknown --fault mode\n");
        return 2;
    }
    // At most 255, so that the cast to uint8_t below loses nothing.
    unsigned codeValue = 0;
    if (!IntOption(parser.value(faultCode), "fault-code", 0u, 255u, codeValue))
        return 2;
    options.faultCode = uint8_t(codeValue);
    // The checks run left to right and stop at the first bad value, so one message is printed. The
    // socket buffer may be at most 64 << 20 = 67108864 bytes.
    if (!IntOption(parser.value(faultCount), "fault-count", 0, std::numeric_limits<int>::max(), options.faultCount) ||
        !IntOption(parser.value(socketBuffer), "socket-buffer", 0, 64 << 20, options.socketBuffer) ||
        !IntOption(parser.value(faultDelay), "fault-delay-ms", 0, 600000, options.faultDelayMs) ||
        !IntOption(parser.value(maxSessions), "max-sessions", 1, 1000000, options.maxSessions) ||
        !IntOption(parser.value(maxPerAddress), "max-sessions-per-address", 1, 1000000, options.maxSessionsPerAddress))
        return 2;

    // Account jobs return before a signal handler is set or a port opened. When both kinds are
    // asked for, the broker's is the one that runs.
    if (broker.AddingAccount())
        return broker.AddAccount();
    if (parser.isSet(addAccount)) {
        if (options.accountsFile.empty()) {
            std::fprintf(stderr, "vemo-quote-server: --add-account needs --accounts or --data\n");
            return 2;
        }
        return AddAccount(options.accountsFile, parser.value(addAccount).toStdString());
    }

    // Before the port is printed: whoever reads it may stop the server at once.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    QuoteServer server(options);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "vemo-quote-server: %s\n", error.c_str());
        return 1;
    }
    // Comes after Start, because the ports written to the file are read from the running server.
    if (parser.isSet(writeIni) && !WriteServerIni(parser.value(writeIni).toStdString(), server)) {
        std::fprintf(stderr, "vemo-quote-server: cannot write %s\n", parser.value(writeIni).toUtf8().constData());
        return 1;
    }
    // Declared after server, so it is also destroyed first on an early return; a BrokerServer
    // keeps a reference to the live data it is given. It may still be null after broker.Start
    // succeeds, hence the test before its port is printed.
    std::unique_ptr<BrokerServer> brokerServer;
    if (!broker.Start(server.Live(), options.alwaysOpen, brokerServer))
        return 1;
    // The first stdout line: the port (tests start the server with --port 0 and read it); the
    // second: "push <port>"; with --broker-port the third: "broker <port>".
    std::printf("%u\npush %u\n", unsigned(server.Port()), unsigned(server.PushPort() ? server.PushPort() : server.Port()));
    if (brokerServer)
        std::printf("broker %u\n", unsigned(brokerServer->Port()));
    // Output to a pipe is normally buffered in full, so without the flush a program waiting for
    // the port would see nothing while the server runs.
    std::fflush(stdout);

    QTimer stopCheck;
    // Carries the stop request from the signal handler into the event loop, where quit() may be
    // called. With a period of 100 ms a signal takes effect after roughly that long at most.
    QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stopCheck.start(100);
    const int rc = app.exec();
    // Ends the broker while the quote server is still up, because the broker works on that
    // server's live data; swapping these two lines would stop the source under a running broker.
    brokerServer.reset();
    server.Stop();
    return rc;
}
