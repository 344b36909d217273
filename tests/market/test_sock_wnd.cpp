// The hidden socket window: message 883 turned into the handlers of the socket's object.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "market/esock.h"
#include "market/sock_wnd.h"
#include "platform/core_test_app.h"
#include "platform/messages.h"

namespace {

class LogSock final : public ESock {
public:
    void OnRead(int e) override { Log("read", e); }
    void OnWrite(int e) override { Log("write", e); }
    void OnOOB(int e) override { Log("oob", e); }
    void OnAccept(int e) override { Log("accept", e); }
    void OnConnect(int e) override { Log("connect", e); }
    void OnClose(int e) override { Log("close", e); }
    void Log(const char* what, int error)
    {
        log.push_back(std::string(what) + ":" + std::to_string(error));
        if (onEvent)
            onEvent();
    }
    std::vector<std::string> log;
    std::function<void()> onEvent;
};

LRESULT Event(SOCKET s, long event, int error, uint32_t serial = 0)
{
    return SendMessage(ESock::SocketWindow()->GetHandle(), WM_SOCKET_EVENT, WPARAM(s),
                       WSAMAKESELECTREPLY(uint16_t(event), uint16_t(error), serial));
}

TEST(ESockWnd, EventsReachTheirHandlers)
{
    CoreTestApp();
    LogSock s;
    ASSERT_TRUE(s.Create());
    ASSERT_NE(ESock::SocketWindow(), nullptr);
    struct Case {
        long event;
        int error;
        const char* expected;  // nullptr: no handler
    };
    const Case cases[] = {
        {FD_READ, 0, nullptr},  // no byte waits and no error: ignored
        {FD_READ, WSAECONNRESET, "read:10054"},
        {FD_WRITE, 0, "write:0"},
        {FD_OOB, 0, "oob:0"},
        {FD_ACCEPT, 0, "accept:0"},
        {FD_CONNECT, WSAECONNREFUSED, "connect:10061"},
        {FD_CLOSE, 0, "close:0"},
        {64, 0, nullptr},  // not an event
    };
    for (const Case& c : cases) {
        s.log.clear();
        EXPECT_EQ(Event(s.GetHandle(), c.event, c.error), 0);
        if (c.expected) {
            ASSERT_EQ(s.log.size(), 1u) << c.event;
            EXPECT_EQ(s.log[0], c.expected);
        } else {
            EXPECT_TRUE(s.log.empty()) << c.event;
        }
    }
    // Nothing for a handle no object owns, for (0, 0), for another message, or for an event of an
    // earlier selection of the same handle.
    s.log.clear();
    Event(s.GetHandle() + 1000, FD_WRITE, 0);
    SendMessage(ESock::SocketWindow()->GetHandle(), WM_SOCKET_EVENT, 0, 0);
    SendMessage(ESock::SocketWindow()->GetHandle(), WM_USER + 5, WPARAM(s.GetHandle()), FD_WRITE);
    ASSERT_TRUE(s.AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE));
    Event(s.GetHandle(), FD_WRITE, 0, sock::SelectionSerial(s.GetHandle()) + 1);
    EXPECT_TRUE(s.log.empty());
    Event(s.GetHandle(), FD_WRITE, 0, sock::SelectionSerial(s.GetHandle()));
    EXPECT_EQ(s.log.size(), 1u);
    const SOCKET old = s.GetHandle();
    s.Close();
    Event(old, FD_WRITE, 0);
    EXPECT_EQ(s.log.size(), 1u) << "a closed socket hears nothing";
}

TEST(ESockWnd, NestedEventsAreDispatchedOnceInOrder)
{
    CoreTestApp();
    LogSock a, b;
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(b.Create());
    // a's handler delivers two events of b while it runs (as a nested message loop would).
    bool nested = false;
    a.onEvent = [&] {
        if (nested)
            return;
        nested = true;
        Event(b.GetHandle(), FD_WRITE, 0);
        Event(b.GetHandle(), FD_CLOSE, 0);
    };
    Event(a.GetHandle(), FD_WRITE, 0);
    Event(a.GetHandle(), FD_OOB, 0);
    EXPECT_EQ(a.log, (std::vector<std::string> {"write:0", "oob:0"}));
    EXPECT_EQ(b.log, (std::vector<std::string> {"write:0", "close:0"}));
    EXPECT_EQ(ESock::SocketWindow()->QueuedCount(), 0);

    // A handler that closes the other socket: the other's next event finds no object.
    b.log.clear();
    a.onEvent = [&] { b.Close(); };
    const SOCKET bHandle = b.GetHandle();
    Event(a.GetHandle(), FD_WRITE, 0);
    Event(bHandle, FD_WRITE, 0);
    EXPECT_TRUE(b.log.empty());
}

}  // namespace
