#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "login_frame.h"
#include "market/frame_receiver.h"
#include "market/wire_frame.h"
#include "market/wire_request.h"
#include "platform/core_test_app.h"
#include "platform/socket.h"
#include "server_process.h"

namespace qstest {

inline QCoreApplication& App() { return CoreTestApp(); }

// The quote server of these tests: the demo account, seed 7, 2026-12-30 at 10:00; a failed exit or
// a sanitizer report in its log fails the test.
class ServerProcess : public QuoteServerProcess {
public:
    ServerProcess() : QuoteServerProcess(true) {}
    // Empty when it runs; else why not.
    std::string Start(const QStringList& extra = {})
    {
        QStringList args {"--port", "0", "--data", Folder(), "--seed", "7", "--date", "2026-12-30", "--time", "10:00"};
        args += extra;
        return QuoteServerProcess::Start(Accounts(), kUser, kPassword, args);
    }
};

// The one server the tests of this program share, started on first use.
inline ServerProcess& DefaultServer()
{
    static ServerProcess server;
    static const std::string error = server.Start();
    EXPECT_EQ(error, "");
    return server;
}

struct Frame {
    wire::FrameHeader header;
    std::vector<uint8_t> body;  // expanded
};

// A blocking connection to the server: sends frames, reads frames through the project's cutter.
class WireClient {
public:
    ~WireClient() { Close(); }
    // receiveBuffer: SO_RCVBUF before connecting (a slow reader), 0 the system's. from: the loopback
    // address to connect from (127.0.0.2 is another peer address than 127.0.0.1).
    bool Connect(uint16_t port, int receiveBuffer = 0, const char* from = nullptr)
    {
        m_socket = sock::Open(sock::kAfInet, sock::kSockStream, 0);
        sock::Address a;
        if (m_socket != INVALID_SOCKET && receiveBuffer > 0)
            sock::SetBufferSizes(m_socket, receiveBuffer, 0);
        if (m_socket != INVALID_SOCKET && from &&
            !(sock::Resolve(from, 0, sock::kAfInet, a) && sock::Bind(m_socket, a) == 0))
            return false;
        return m_socket != INVALID_SOCKET && sock::Resolve("127.0.0.1", port, sock::kAfInet, a) &&
               sock::Connect(m_socket, a, 5000) == 0 && sock::SetTimeouts(m_socket, 10000, 10000);
    }
    void Close()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    bool SendBytes(const void* data, size_t n) { return sock::Send(m_socket, data, int(n), 0) == int(n); }
    bool SendFrame(uint8_t code, const uint8_t* body, size_t length, uint16_t count = 1, uint16_t index = 0)
    {
        wire::FrameHeader h;
        h.code = code;
        h.count = count;
        h.index = index;
        h.length = uint16_t(length);
        std::vector<uint8_t> f(wire::kHeaderSize);
        wire::WriteHeader(h, f.data());
        f.insert(f.end(), body, body + length);
        return SendBytes(f.data(), f.size());
    }
    bool SendRequest(const wire::WireRequest& r)
    {
        uint8_t frame[wire::kHeaderSize + wire::kMaxRequestBody];
        const size_t n = wire::BuildRequestFrame(r, frame, sizeof frame);
        return n && SendBytes(frame, n);
    }
    // The next frame, waiting at most timeoutMs; false on a time-out, a close or bad bytes.
    bool Next(Frame& out, int timeoutMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (!m_frames.empty()) {
                out = std::move(m_frames.front());
                m_frames.erase(m_frames.begin());
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || sock::WaitReadable(m_socket, int(left.count())) != 1)
                return false;
            const int n = sock::Recv(m_socket, m_rx.FreeSpace(), int(m_rx.FreeSize()), 0);
            if (n <= 0)
                return false;
            m_rx.Commit(size_t(n));
            const auto status = m_rx.Process([this](const wire::FrameHeader& h, const uint8_t* body, size_t length) {
                m_frames.push_back({h, std::vector<uint8_t>(body, body + length)});
                return 0;
            });
            if (status != wire::FrameReceiver::Status::Ok)
                return false;
        }
    }
    // Every frame of one reply (up to the frame whose index is count - 1).
    bool Reply(std::vector<Frame>& frames, int timeoutMs = 10000)
    {
        frames.clear();
        Frame f;
        while (Next(f, timeoutMs)) {
            frames.push_back(f);
            if (f.header.IsLast())
                return true;
        }
        return false;
    }
    // True when the server closed the connection (a read of 0 bytes or a reset) within timeoutMs.
    bool ClosedByPeer(int timeoutMs = 5000)
    {
        uint8_t scratch[4096];
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (sock::WaitReadable(m_socket, 100) != 1)
                continue;
            const int n = sock::Recv(m_socket, scratch, sizeof scratch, 0);
            if (n <= 0)
                return true;
        }
        return false;
    }
    bool Login(const char* user = ServerProcess::kUser, const char* password = ServerProcess::kPassword)
    {
        const std::vector<uint8_t> frame = LoginFrame(user, password);
        Frame f;
        return !frame.empty() && SendBytes(frame.data(), frame.size()) && Next(f) && f.header.code == 3;
    }
    SOCKET Handle() const { return m_socket; }

private:
    SOCKET m_socket = INVALID_SOCKET;
    wire::FrameReceiver m_rx {true};
    std::vector<Frame> m_frames;
};

// The GBK text of a code-2 body.
inline std::string ServerText(const Frame& f)
{
    if (f.body.size() < 4)
        return {};
    return std::string(wire::GetText(f.body.data() + 3, f.body.size() - 3));
}

}  // namespace qstest
