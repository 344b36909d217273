#pragma once

// Peers of the network clients' tests: a scripted server on a loopback port (a thread with
// blocking sockets that follows a test's script), the real quote server process, and a message
// sink that records what the clients post to the main window.

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

#include "market/wire_frame.h"
#include "platform/messages.h"
#include "platform/socket.h"
#include "quote-server/server_process.h"

namespace peers {

// Runs the Qt event loop until done() or the time-out; true when done() held.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

struct Posted {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<uint8_t> payload;
};

// The main window as the clients see it.
class MessageSink final : public IMessageTarget {
public:
    MessageSink() : m_hwnd(RegisterMessageTarget(this)) {}
    ~MessageSink() override { UnregisterMessageTarget(m_hwnd); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Posted p{msg, wParam, lParam, {}};
        if (const std::vector<uint8_t>* payload = CurrentMessagePayload())
            p.payload = *payload;
        messages.push_back(std::move(p));
        return 0;
    }
    HWND Handle() const { return m_hwnd; }
    int Count(UINT msg) const
    {
        int n = 0;
        for (const Posted& p : messages)
            n += p.msg == msg;
        return n;
    }
    // wParam of 2624 messages with this reply code in the high word.
    int CountReply(uint8_t code) const
    {
        int n = 0;
        for (const Posted& p : messages)
            n += p.msg == 2624 && (uint32_t(p.wParam) >> 16) == code;
        return n;
    }

    std::vector<Posted> messages;

private:
    HWND m_hwnd;
};

inline std::vector<uint8_t> Frame(uint8_t code, const std::vector<uint8_t>& body, uint16_t count = 1,
                                  uint16_t index = 0, uint8_t marker = '@', uint16_t flag = 0)
{
    wire::FrameHeader h;
    h.marker = marker;
    h.code = code;
    h.count = count;
    h.index = index;
    h.length = uint16_t(body.size());
    h.flag = flag;
    std::vector<uint8_t> out(wire::kHeaderSize);
    wire::WriteHeader(h, out.data());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// One accepted connection of the scripted peer (blocking, bounded by time-outs).
class PeerConn {
public:
    explicit PeerConn(SOCKET s) : m_s(s) { sock::SetTimeouts(s, 5000, 5000); }
    ~PeerConn() { Close(); }

    // The next request frame; false when the client closed or nothing came in time.
    bool ReadFrame(wire::FrameHeader& h, std::vector<uint8_t>& body)
    {
        uint8_t header[wire::kHeaderSize];
        if (!ReadExact(header, sizeof header))
            return false;
        h = wire::ReadHeader(header);
        body.assign(h.length, 0);
        return h.length == 0 || ReadExact(body.data(), h.length);
    }
    // Skips heartbeats.
    bool ReadRequest(wire::FrameHeader& h, std::vector<uint8_t>& body)
    {
        while (ReadFrame(h, body))
            if (h.code != wire::kCodeHeartbeat)
                return true;
        return false;
    }
    bool Send(const std::vector<uint8_t>& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const int n = sock::Send(m_s, bytes.data() + done, int(bytes.size() - done), 0);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    bool SendFrame(uint8_t code, const std::vector<uint8_t>& body, uint16_t count = 1, uint16_t index = 0)
    {
        return Send(Frame(code, body, count, index));
    }
    // Waits until the client closes the connection (or the time-out).
    bool WaitClosed(int timeoutMs = 5000)
    {
        sock::SetTimeouts(m_s, timeoutMs, 5000);
        uint8_t b[256];
        for (;;) {
            const int n = sock::Recv(m_s, b, sizeof b, 0);
            if (n == 0)
                return true;
            if (n < 0)
                return WSAGetLastError() != WSAETIMEDOUT;
        }
    }
    void Close()
    {
        if (m_s != INVALID_SOCKET)
            closesocket(m_s);
        m_s = INVALID_SOCKET;
    }

private:
    bool ReadExact(uint8_t* p, size_t n)
    {
        size_t done = 0;
        while (done < n) {
            const int got = sock::Recv(m_s, p + done, int(n - done), 0);
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
    }
    SOCKET m_s;
};

// A loopback server that runs script(connection, number) for each of `connections` accepted
// connections in turn, on its own thread.
class ScriptedPeer {
public:
    using Script = std::function<void(PeerConn&, int)>;

    explicit ScriptedPeer(Script script, int connections = 1) : m_script(std::move(script))
    {
        m_listener = sock::Open(sock::kAfInet, sock::kSockStream, 0);
        sock::Address a;
        sock::Resolve("127.0.0.1", 0, sock::kAfInet, a);
        sock::SetReuseAddress(m_listener);
        sock::Bind(m_listener, a);
        sock::Listen(m_listener, 4);
        m_port = sock::LocalPort(m_listener);
        m_thread = std::thread([this, connections] {
            for (int i = 0; i < connections; ++i) {
                if (sock::WaitReadable(m_listener, 10000) != 1)
                    break;
                const SOCKET s = sock::Accept(m_listener, nullptr);
                if (s == INVALID_SOCKET)
                    break;
                sock::SetBlocking(s, true);
                PeerConn conn(s);
                m_script(conn, i);
                ++m_done;
            }
        });
    }
    ~ScriptedPeer()
    {
        if (m_thread.joinable())
            m_thread.join();
        closesocket(m_listener);
    }
    uint16_t Port() const { return m_port; }
    int Done() const { return m_done; }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    Script m_script;
    SOCKET m_listener = INVALID_SOCKET;
    uint16_t m_port = 0;
    std::atomic<int> m_done{0};
    std::thread m_thread;
};

// vemo-quote-server from the build's bin/, started on a free loopback port with one account.
class QuoteServerProcess {
public:
    static std::string Program() { return qstest::QuoteServerProcess::Program().toStdString(); }

    // folder: a temporary folder for the server's files (accounts). extra: more arguments.
    bool Start(const std::string& folder, const std::string& user, const std::string& password,
               const QStringList& extra = {})
    {
        const QString accounts = QString::fromStdString(folder + "/accounts.txt");
        QStringList args{"--port", "0", "--accounts", accounts, "--seed", "7"};
        args += extra;
        return m_server.Start(accounts, QString::fromStdString(user), QString::fromStdString(password), args, false)
            .empty();
    }
    void Stop() { m_server.Stop(); }
    uint16_t Port() const { return m_server.Port(); }
    uint16_t PushPort() const { return m_server.PushPort(); }

private:
    qstest::QuoteServerProcess m_server;
};

}  // namespace peers
