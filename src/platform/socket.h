#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// TCP sockets over POSIX with the WinSock conventions the terminal's code uses: a SOCKET handle,
// SOCKET_ERROR results and the WinSock error numbers through WSAGetLastError (per thread).
// Sends never raise SIGPIPE. Blocking steps are bounded: connects take a time-out, blocking
// receives and sends use the socket's time-outs (SetTimeouts) and fail with WSAETIMEDOUT.

using SOCKET = int32_t;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;

int WSAGetLastError();
void WSASetLastError(int error);
// Closes the handle (and ends its asynchronous selection). 0 or SOCKET_ERROR.
int closesocket(SOCKET s);

namespace sock {

constexpr int kAfUnspec = 0;
constexpr int kAfInet = 2;
constexpr int kAfInet6 = 10;
constexpr int kSockStream = 1;
constexpr int kMsgOob = 1;
constexpr int kMsgPeek = 2;

// The WinSock number for an errno value.
int WsaErrorFromErrno(int err);

// A resolved address (IPv4 or IPv6), opaque to the callers.
struct Address {
    alignas(8) uint8_t storage[128] = {};
    uint32_t length = 0;
    int family = kAfUnspec;
};

// A new socket (close-on-exec), or INVALID_SOCKET.
SOCKET Open(int family, int type, int protocol);
// Numeric addresses are taken as they are and never looked up by name; other names go through
// getaddrinfo. family kAfUnspec takes the first address of either family. False with
// WSAHOST_NOT_FOUND (or WSATRY_AGAIN) set when it fails.
bool Resolve(std::string_view host, uint16_t port, int family, Address& out);
// True when host is a numeric IPv4 or IPv6 address.
bool IsNumericHost(std::string_view host);
std::string AddressText(const Address& address);
uint16_t AddressPort(const Address& address);

// On a blocking socket: waits at most timeoutMs (WSAETIMEDOUT after it) and leaves the socket
// blocking. On a non-blocking (asynchronous) socket: starts the connect and returns SOCKET_ERROR
// with WSAEWOULDBLOCK; FD_CONNECT reports the outcome.
int Connect(SOCKET s, const Address& address, int timeoutMs);
// Bytes sent or SOCKET_ERROR. On an asynchronous socket a short send arms FD_WRITE.
int Send(SOCKET s, const void* data, int length, int flags);
// Bytes received (0 = the peer closed) or SOCKET_ERROR. Re-arms FD_READ.
int Recv(SOCKET s, void* buffer, int length, int flags);
// Bytes waiting to be read (FIONREAD).
bool BytesAvailable(SOCKET s, uint32_t& count);
bool SetBlocking(SOCKET s, bool blocking);
bool IsBlocking(SOCKET s);
// SO_RCVTIMEO / SO_SNDTIMEO in milliseconds; 0 means wait forever.
bool SetTimeouts(SOCKET s, int receiveMs, int sendMs);
// SO_RCVBUF / SO_SNDBUF in bytes (0 leaves one as it is); the system may round them.
bool SetBufferSizes(SOCKET s, int receiveBytes, int sendBytes);
// 1 readable, 0 time-out, SOCKET_ERROR on failure.
int WaitReadable(SOCKET s, int timeoutMs);

bool SetReuseAddress(SOCKET s);
int Bind(SOCKET s, const Address& address);
int Listen(SOCKET s, int backlog);
// The new socket or INVALID_SOCKET; peer filled when given. Re-arms FD_ACCEPT.
SOCKET Accept(SOCKET s, Address* peer);
// The bound local port, 0 on failure.
uint16_t LocalPort(SOCKET s);
// how: 0 receive, 1 send, 2 both.
int Shutdown(SOCKET s, int how);

}  // namespace sock
