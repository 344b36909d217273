// The socket layer (ESock, ESockWnd) over loopback against the real quote server process.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "market/esock.h"
#include "market/sock_wnd.h"
#include "server_fixture.h"

namespace {

using qstest::ServerProcess;

// Records its events; reads what arrives in pieces of at most `piece` bytes, one piece an event.
class ProbeSock final : public ESock {
public:
    explicit ProbeSock(int piece = 7) : m_piece(piece) {}
    void OnRead(int error) override
    {
        ++reads;
        lastError = error;
        if (onRead)
            onRead(*this);
        if (!IsOpen())
            return;
        uint8_t buffer[64];
        const int n = Receive(buffer, m_piece);
        if (n > 0)
            received.insert(received.end(), buffer, buffer + n);
    }
    void OnWrite(int) override { ++writes; }
    void OnOOB(int) override {}
    void OnAccept(int) override {}
    void OnConnect(int) override {}
    void OnClose(int error) override
    {
        ++closes;
        lastError = error;
        Close();
    }

    int reads = 0;
    int writes = 0;
    int closes = 0;
    int lastError = 0;
    std::vector<uint8_t> received;
    std::function<void(ProbeSock&)> onRead;

private:
    int m_piece;
};

// Runs the event loop until done() or the time-out; done()'s last value.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// A frame of the code-3 log-in of the test account.
std::vector<uint8_t> LoginFrame()
{
    return qstest::LoginFrame(ServerProcess::kUser, ServerProcess::kPassword);
}

std::vector<uint8_t> VersionFrame()
{
    wire::WireRequest r;
    r.type = 21;
    std::vector<uint8_t> frame(64);
    frame.resize(wire::BuildRequestFrame(r, frame.data(), frame.size()));
    return frame;
}

ServerProcess& Server() { return qstest::DefaultServer(); }

class ESockLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        qstest::App();
        ASSERT_NE(Server().Port(), 0);
        ASSERT_EQ(ESock::OpenCount(), 0) << "a test left a socket open";
    }
};

TEST_F(ESockLoopback, ConnectSendAndReceiveInPiecesAsEvents)
{
    ProbeSock s(7);
    ASSERT_TRUE(s.Create());
    ASSERT_NE(ESock::SocketWindow(), nullptr);
    EXPECT_EQ(ESock::FromHandle(s.GetHandle()), &s);
    ASSERT_TRUE(s.Connect("127.0.0.1", Server().Port()));
    const std::vector<uint8_t> login = LoginFrame();
    ASSERT_EQ(s.Send(login.data(), int(login.size())), int(login.size())) << "blocking send before AsyncSelect";
    ASSERT_TRUE(s.AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
    const size_t expected = wire::kHeaderSize + 128 + 4;
    ASSERT_TRUE(PumpUntil([&] { return s.received.size() >= expected; }));
    EXPECT_GE(s.reads, int((expected + 6) / 7)) << "one piece an event";
    const wire::FrameHeader h = wire::ReadHeader(s.received.data());
    EXPECT_EQ(h.code, 3);
    EXPECT_EQ(h.length, 132);
    Pump(100);
    EXPECT_EQ(s.received.size(), expected) << "nothing more arrives";
    EXPECT_EQ(s.writes, 0) << "no write event without pending bytes";

    // A request sent asynchronously is answered through the same events.
    const std::vector<uint8_t> version = VersionFrame();
    ASSERT_EQ(s.Send(version.data(), int(version.size())), int(version.size()));
    ASSERT_TRUE(PumpUntil([&] { return s.received.size() >= expected + 14; }));
    EXPECT_EQ(wire::ReadHeader(s.received.data() + expected).code, 202);
    EXPECT_EQ(s.closes, 0);
    s.Close();
    EXPECT_EQ(ESock::OpenCount(), 0);
}

TEST_F(ESockLoopback, PeerCloseArrivesOnceAsOnClose)
{
    ProbeSock s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect("127.0.0.1", Server().Port()));
    ASSERT_TRUE(s.AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
    const uint8_t bad[10] = {'!', 1, 1, 0, 0, 0, 0, 0, 0, 0};  // a bad marker: the server drops us
    ASSERT_EQ(s.Send(bad, sizeof bad), int(sizeof bad));
    ASSERT_TRUE(PumpUntil([&] { return s.closes > 0; }));
    Pump(200);
    EXPECT_EQ(s.closes, 1);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(ESock::OpenCount(), 0);
}

TEST_F(ESockLoopback, TheNinthSocketIsRefusedAndClosingKeepsTheOrder)
{
    std::vector<std::unique_ptr<ProbeSock>> socks;
    for (int i = 0; i < ESock::kMaxSockets; ++i) {
        socks.push_back(std::make_unique<ProbeSock>());
        ASSERT_TRUE(socks.back()->Create()) << i;
    }
    ProbeSock ninth;
    EXPECT_FALSE(ninth.Create());
    EXPECT_EQ(ninth.GetHandle(), INVALID_SOCKET);
    EXPECT_EQ(ESock::OpenCount(), ESock::kMaxSockets);

    // Closing one in the middle keeps the others found by their handles; its place is free again.
    socks[3]->Close();
    for (int i = 0; i < ESock::kMaxSockets; ++i)
        if (i != 3) {
            EXPECT_EQ(ESock::FromHandle(socks[size_t(i)]->GetHandle()), socks[size_t(i)].get()) << i;
        }
    EXPECT_TRUE(ninth.Create());
    EXPECT_TRUE(ninth.Connect("127.0.0.1", Server().Port()));
    ninth.Close();
    socks.clear();
    EXPECT_EQ(ESock::OpenCount(), 0);
}

TEST_F(ESockLoopback, ACloseInTheMiddleOfDispatchReachesNoDeadObject)
{
    // Two logged-in sockets get their answers at once; whichever is dispatched first closes the
    // other and opens a third one, which may take the closed one's descriptor number. The closed
    // one's queued event must reach neither it nor the newcomer.
    ProbeSock a, b;
    ProbeSock* first = nullptr;
    ProbeSock* victim = nullptr;
    std::unique_ptr<ProbeSock> newcomer;
    auto closeOther = [&](ProbeSock& self) {
        if (first)
            return;
        first = &self;
        victim = &self == &a ? &b : &a;
        const SOCKET old = victim->GetHandle();
        victim->Close();
        newcomer = std::make_unique<ProbeSock>();
        ASSERT_TRUE(newcomer->Create());
        ASSERT_TRUE(newcomer->Connect("127.0.0.1", Server().Port()));
        ASSERT_TRUE(newcomer->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
        (void)old;
    };
    a.onRead = closeOther;
    b.onRead = closeOther;
    const std::vector<uint8_t> login = LoginFrame();
    for (ProbeSock* s : {&a, &b}) {
        ASSERT_TRUE(s->Create());
        ASSERT_TRUE(s->Connect("127.0.0.1", Server().Port()));
        ASSERT_EQ(s->Send(login.data(), int(login.size())), int(login.size()));
    }
    // Both answers are waiting before either socket goes asynchronous.
    for (ProbeSock* s : {&a, &b})
        ASSERT_EQ(sock::WaitReadable(s->GetHandle(), 5000), 1);
    ASSERT_TRUE(a.AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
    ASSERT_TRUE(b.AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
    ASSERT_TRUE(PumpUntil([&] { return first != nullptr; }));
    Pump(300);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(victim->reads, 0) << "the closed socket got an event";
    EXPECT_EQ(victim->closes, 0);
    EXPECT_EQ(newcomer->reads, 0) << "the newcomer got the closed socket's event";
    EXPECT_GT(first->received.size(), 0u);
    a.Close();
    b.Close();
    newcomer.reset();
}

TEST_F(ESockLoopback, BlockingStepsAreBounded)
{
    // A dotted address is taken as it is; a name that cannot be resolved fails after the retries
    // with WSAEINVAL.
    ESock::SetResolveRetryDelayMs(100);
    ProbeSock s;
    ASSERT_TRUE(s.Create());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.Connect("no-such-host.invalid", Server().Port()));
    const auto spent = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_GE(spent, std::chrono::milliseconds(200)) << "two pauses between three attempts";
    ESock::SetResolveRetryDelayMs(500);
    s.Close();

    // A port nobody listens on is refused at once.
    ProbeSock refused;
    ASSERT_TRUE(refused.Create());
    ServerProcess gone;
    ASSERT_EQ(gone.Start(), "");
    const uint16_t port = gone.Port();
    gone.Stop();
    EXPECT_FALSE(refused.Connect("127.0.0.1", port));
    refused.Close();

    // A server that stops answering: the blocking receive ends at the time-out.
    ServerProcess silent;
    ASSERT_EQ(silent.Start({"--fault", "silent", "--fault-code", "202"}), "");
    ProbeSock quiet;
    quiet.SetTimeouts(2000, 400);
    ASSERT_TRUE(quiet.Create());
    ASSERT_TRUE(quiet.Connect("127.0.0.1", silent.Port()));
    const std::vector<uint8_t> login = LoginFrame();
    ASSERT_EQ(quiet.Send(login.data(), int(login.size())), int(login.size()));
    uint8_t reply[142];
    int got = 0;
    while (got < 142) {
        const int n = quiet.Receive(reply + got, 142 - got);
        ASSERT_GT(n, 0);
        got += n;
    }
    const std::vector<uint8_t> version = VersionFrame();
    ASSERT_EQ(quiet.Send(version.data(), int(version.size())), int(version.size()));
    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_EQ(quiet.Receive(reply, 10), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(3000));
    quiet.Close();
}

}  // namespace
