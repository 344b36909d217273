#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/async_socket.h"
#include "platform/socket.h"

class ESockWnd;

// The socket message of the hidden socket window.
constexpr UINT WM_SOCKET_EVENT = 883;

// A TCP socket whose network events arrive on the one hidden window ESockWnd as message 883 and
// are turned into the virtual handlers of the object that owns the handle. Blocking calls
// (Connect, Send, Receive before AsyncSelect) are bounded by time-outs.
//
// The socket table holds at most 8 open sockets; an event reaches an object only while it is in
// the table with the selection that produced the event, so a closed and reused handle never
// reaches a dead object. GUI thread only once asynchronous.
class ESock {
public:
    static constexpr int kMaxSockets = 8;
    static constexpr int kDefaultConnectTimeoutMs = 10000;
    static constexpr int kDefaultIoTimeoutMs = 15000;
    static constexpr long kFionRead = 0x4004667F;

    ESock();
    virtual ~ESock();
    ESock(const ESock&) = delete;
    ESock& operator=(const ESock&) = delete;

    // Slot 0: accepts a connection into `into` (closed before), which joins the socket table.
    virtual bool Accept(ESock& into);
    // Slot 1: leaves the table and closes; nothing when closed.
    virtual void Close();
    // Slots 2 and 3: as recv / send.
    virtual int Receive(void* buffer, int size, int flags = 0);
    virtual int Send(const void* data, int length, int flags = 0);
    // Blocking loops over Send / Receive: every byte sent (false when a send fails); reads until n
    // bytes are in, the peer closes or a read fails (the bytes read).
    bool SendAll(const void* data, size_t length);
    size_t ReceiveUpTo(void* buffer, size_t n);
    // Slots 4 to 9: the event handlers, with the event's WinSock error (0 when none).
    virtual void OnRead(int error) = 0;
    virtual void OnWrite(int error) = 0;
    virtual void OnOOB(int error) = 0;
    virtual void OnAccept(int error) = 0;
    virtual void OnConnect(int error) = 0;
    virtual void OnClose(int error) = 0;

    // Fails when the socket window is missing, the table is full or the socket cannot be made.
    bool Create(int type = sock::kSockStream, int protocol = 0, int family = sock::kAfInet);
    // Blocking: a dotted address is used as it is; a name is resolved, at most 3 attempts with
    // 500 ms between them (WSAEINVAL when all fail); then a connect bounded by the time-out.
    bool Connect(const char* host, uint16_t port);
    bool AsyncSelect(long events);
    // FIONREAD only.
    bool IoCtl(long command, uint32_t* argument);
    // Time-outs of the blocking connect and of blocking receives and sends (ms, 0 = none).
    void SetTimeouts(int connectMs, int ioMs);
    // One deadline over every blocking step from now on (connect, receives, sends): each step waits
    // at most what is left, and fails with WSAETIMEDOUT once it has passed, however the peer drips
    // its bytes. 0 ends it (before the socket goes asynchronous).
    void SetOverallDeadline(int totalMs);
    bool DeadlinePassed() const;

    SOCKET GetHandle() const { return m_hSocket; }
    bool IsOpen() const { return m_hSocket != INVALID_SOCKET; }

    static ESockWnd* SocketWindow();
    static int OpenCount();
    // The registered object for a handle, or null.
    static ESock* FromHandle(SOCKET s);
    // The resolve pause between attempts (tests shorten it); 500 ms by default.
    static void SetResolveRetryDelayMs(int ms);

protected:
    SOCKET m_hSocket = INVALID_SOCKET;

private:
    bool Register();
    void Unregister();
    // The time-out for the next blocking step: the step's own, cut to what the deadline leaves;
    // false when the deadline has passed.
    bool StepTimeout(int stepMs, int& timeoutMs) const;
    bool PrepareBlockingStep();

    int64_t m_deadlineMs = 0;  // steady clock, 0 = none

    int m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    int m_ioTimeoutMs = kDefaultIoTimeoutMs;
};

// The overall deadline of one blocking exchange, ended when the scope ends.
class TBlockingDeadline {
public:
    TBlockingDeadline(ESock& socket, int totalMs) : m_socket(socket) { m_socket.SetOverallDeadline(totalMs); }
    ~TBlockingDeadline() { m_socket.SetOverallDeadline(0); }
    TBlockingDeadline(const TBlockingDeadline&) = delete;
    TBlockingDeadline& operator=(const TBlockingDeadline&) = delete;

private:
    ESock& m_socket;
};
