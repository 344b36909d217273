#pragma once

// Real peers of the network tests: the quote server and the proxies, started as programs (argument
// lists, never a shell) on free loopback ports with their own files in a temporary folder, and
// stopped by the fixture that started them. Scripted peers: a loopback listener on a thread that
// plays a fixed answer.

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/socket.h"
#include "platform/test_app.h"
#include "market/esock.h"
#include "market/wire_frame.h"
#include "market/wire_request.h"
#include "quote-server/login_frame.h"
#include "quote-server/server_process.h"

namespace connect_peers {

// The test program's application: a QApplication (the dialogs need one) unless another test made
// a core application first, which the socket tests can use as well.
inline void EnsureApp()
{
    if (!QCoreApplication::instance())
        TestAppEnvironment::Get();
}

// A socket for the tests: events are not used (blocking handshakes only).
class TestSock final : public ESock {
public:
    void OnRead(int) override {}
    void OnWrite(int) override {}
    void OnOOB(int) override {}
    void OnAccept(int) override {}
    void OnConnect(int) override {}
    void OnClose(int) override {}
};

inline uint16_t FreeLoopbackPort()
{
    const SOCKET s = sock::Open(sock::kAfInet, sock::kSockStream, 0);
    sock::Address any;
    sock::Resolve("127.0.0.1", 0, sock::kAfInet, any);
    sock::Bind(s, any);
    const uint16_t port = sock::LocalPort(s);
    closesocket(s);
    return port;
}

inline bool PortAccepts(uint16_t port)
{
    const SOCKET s = sock::Open(sock::kAfInet, sock::kSockStream, 0);
    sock::Address a;
    sock::Resolve("127.0.0.1", port, sock::kAfInet, a);
    const bool ok = sock::Connect(s, a, 200) != SOCKET_ERROR;
    closesocket(s);
    return ok;
}

inline QString FindProgram(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin", "/usr/bin"});
    return path;
}

// One started program; terminated (then killed) when it goes.
class Program {
public:
    ~Program() { Stop(); }
    bool Start(const QString& path, const QStringList& args)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(path);
        m_process->setArguments(args);
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start();
        return m_process->waitForStarted(5000);
    }
    // The first line of stdout (the quote server prints its port there).
    std::string FirstLine(int timeoutMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!m_process->canReadLine() && std::chrono::steady_clock::now() < end)
            m_process->waitForReadyRead(100);
        return m_process->readLine().trimmed().toStdString();
    }
    bool WaitListening(uint16_t port, int timeoutMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (m_process->state() == QProcess::NotRunning)
                return false;
            if (PortAccepts(port))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Stop()
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    bool Running() const { return m_process && m_process->state() == QProcess::Running; }
    std::string Errors() { return m_process ? m_process->readAllStandardError().toStdString() : std::string(); }

private:
    std::unique_ptr<QProcess> m_process;
};

// The quote server with one account, on a free port.
class QuoteServer {
public:
    static constexpr const char* kUser = "demo";
    static constexpr const char* kPassword = "secret1";

    // Empty when it started; else why not.
    std::string Start()
    {
        const QString program = qstest::QuoteServerProcess::Program();
        if (!QFile::exists(program))
            return "vemo-quote-server is not built at " + program.toStdString();
        const QString accounts = m_server.Accounts();
        return m_server.Start(accounts, kUser, kPassword, {"--port", "0", "--seed", "7", "--accounts", accounts}, false);
    }
    uint16_t Port() const { return m_server.Port(); }

private:
    qstest::QuoteServerProcess m_server;
};

// The code-3 log-in over an open connection: its reply code (3 accepted, 2 refused), 0 when no
// reply frame came.
inline int LoginReply(ESock& s, const char* user, const char* password)
{
    const std::vector<uint8_t> frame = qstest::LoginFrame(user, password);
    if (frame.empty() || s.Send(frame.data(), int(frame.size())) != int(frame.size()))
        return 0;
    uint8_t header[wire::kHeaderSize];
    size_t got = 0;
    while (got < sizeof header) {
        const int r = s.Receive(header + got, int(sizeof header - got));
        if (r <= 0)
            return 0;
        got += size_t(r);
    }
    const wire::FrameHeader h = wire::ReadHeader(header);
    return wire::IsValidHeader(h, false) ? h.code : 0;
}

// A listener on a free loopback port that accepts one connection and plays its steps: read a
// request of the step's size (kHttpRequest: up to a blank line), send the step's answer. Then it
// half-closes, reads what the client sends behind the handshake and records everything received.
class ScriptedPeer {
public:
    ScriptedPeer(std::vector<std::string> answers, std::vector<size_t> requestSizes)
        : m_answers(std::move(answers)), m_sizes(std::move(requestSizes))
    {
        m_listener = sock::Open(sock::kAfInet, sock::kSockStream, 0);
        sock::Address a;
        sock::Resolve("127.0.0.1", 0, sock::kAfInet, a);
        sock::SetReuseAddress(m_listener);
        sock::Bind(m_listener, a);
        sock::Listen(m_listener, 1);
        m_port = sock::LocalPort(m_listener);
        m_thread = std::thread([this] { Run(); });
    }
    ~ScriptedPeer()
    {
        m_stop = true;
        sock::Shutdown(m_listener, 2);
        closesocket(m_listener);
        if (m_thread.joinable())
            m_thread.join();
    }
    uint16_t Port() const { return m_port; }
    // Everything received, once the peer is done.
    std::string Received()
    {
        if (!m_accepted)
            return {};
        for (int i = 0; i < 200 && !m_done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_received;
    }

    // A request size of 0 reads up to and including a blank line ("\r\n\r\n").
    static constexpr size_t kHttpRequest = 0;

private:
    void Run()
    {
        int waited = 0;
        while (!m_stop && sock::WaitReadable(m_listener, 50) != 1)
            if ((waited += 50) > 5000)
                break;
        if (m_stop || waited > 5000) {
            m_done = true;
            return;
        }
        const SOCKET c = sock::Accept(m_listener, nullptr);
        if (c == INVALID_SOCKET) {
            m_done = true;
            return;
        }
        m_accepted = true;
        sock::SetTimeouts(c, 2000, 2000);
        for (size_t step = 0; step < m_answers.size(); ++step) {
            const size_t want = step < m_sizes.size() ? m_sizes[step] : 0;
            std::string part;
            while (true) {
                char ch = 0;
                if (want != kHttpRequest && part.size() >= want)
                    break;
                if (want == kHttpRequest && part.size() >= 4 && part.compare(part.size() - 4, 4, "\r\n\r\n") == 0)
                    break;
                if (sock::Recv(c, &ch, 1, 0) != 1)
                    break;
                part.push_back(ch);
            }
            m_received += part;
            sock::Send(c, m_answers[step].data(), int(m_answers[step].size()), 0);
        }
        // Half-close: the client sees the end of the answers, and can still send its marker.
        sock::Shutdown(c, 1);
        // Whatever follows the handshake (the tests send a marker through the tunnel).
        char tail[64];
        const int r = sock::Recv(c, tail, sizeof tail, 0);
        if (r > 0)
            m_received.append(tail, size_t(r));
        closesocket(c);
        m_done = true;
    }

    std::vector<std::string> m_answers;
    std::vector<size_t> m_sizes;
    SOCKET m_listener = INVALID_SOCKET;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_accepted{false};
    std::string m_received;
};

inline constexpr const char* kProxyUser = "alice";
inline constexpr const char* kProxyPassword = "s3cret-pw";

// Which real proxy runs in front of the quote server, and how.
enum class Peer { Tinyproxy, TinyproxyAuth, Microsocks, MicrosocksAuth, Dante };

inline const char* ProgramName(Peer p)
{
    switch (p) {
    case Peer::Tinyproxy:
    case Peer::TinyproxyAuth:
        return "tinyproxy";
    case Peer::Microsocks:
    case Peer::MicrosocksAuth:
        return "microsocks";
    case Peer::Dante:
        return "danted";
    }
    return "";
}

// One real proxy on a free loopback port with its configuration in `dir`.
class ProxyPeer {
public:
    // False when the proxy's program is not installed.
    bool Start(Peer p, const QString& dir)
    {
        Stop();
        const QString program = FindProgram(ProgramName(p));
        if (program.isEmpty())
            return false;
        m_port = FreeLoopbackPort();
        const QString port = QString::number(m_port);
        QStringList args;
        if (p == Peer::Tinyproxy || p == Peer::TinyproxyAuth) {
            std::ofstream conf((dir + "/tinyproxy.conf").toStdString());
            conf << "Port " << m_port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\n";
            if (p == Peer::TinyproxyAuth)
                conf << "BasicAuth " << kProxyUser << " " << kProxyPassword << "\n";
            args = {"-d", "-c", dir + "/tinyproxy.conf"};
        } else if (p == Peer::Microsocks || p == Peer::MicrosocksAuth) {
            args = {"-i", "127.0.0.1", "-p", port};
            if (p == Peer::MicrosocksAuth)
                args << "-u" << kProxyUser << "-P" << kProxyPassword;
        } else {
            std::ofstream conf((dir + "/danted.conf").toStdString());
            conf << "logoutput: stderr\ninternal: 127.0.0.1 port = " << m_port
                 << "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                    "user.privileged: root\nuser.unprivileged: nobody\n"
                    "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                    "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 protocol: tcp }\n";
            args = {"-f", dir + "/danted.conf", "-p", dir + "/danted.pid"};
        }
        EXPECT_TRUE(m_program.Start(program, args));
        EXPECT_TRUE(m_program.WaitListening(m_port)) << m_program.Errors();
        // Another listener may have had the port: the proxy must still run once it answers.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(m_program.Running()) << ProgramName(p) << " ended: " << m_program.Errors();
        return true;
    }
    void Stop() { m_program.Stop(); }
    uint16_t Port() const { return m_port; }

private:
    Program m_program;
    uint16_t m_port = 0;
};

}  // namespace connect_peers
