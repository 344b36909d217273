#include "platform/socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/async_socket_p.h"
#include "platform/tick.h"

namespace {

thread_local int t_lastError = 0;

int Fail(int wsaError)
{
    t_lastError = wsaError;
    return SOCKET_ERROR;
}

int FailErrno() { return Fail(sock::WsaErrorFromErrno(errno)); }

const sockaddr* AsSockaddr(const sock::Address& a) { return reinterpret_cast<const sockaddr*>(a.storage); }

// poll() for events, restarted on EINTR within the time-out. 1 ready, 0 time-out, -1 error.
int PollFor(SOCKET s, short events, int timeoutMs, short* revents = nullptr)
{
    const DWORD start = GetTickCount();
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const DWORD elapsed = GetTickCount() - start;
            wait = elapsed >= DWORD(timeoutMs) ? 0 : int(DWORD(timeoutMs) - elapsed);
        }
        pollfd p {s, events, 0};
        const int rc = ::poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc > 0 && revents)
            *revents = p.revents;
        return rc;
    }
}

}  // namespace

int WSAGetLastError() { return t_lastError; }
void WSASetLastError(int error) { t_lastError = error; }

int closesocket(SOCKET s)
{
    if (s < 0)
        return Fail(WSAENOTSOCK);
    sock::detail::OnClosing(s);
    if (::close(s) != 0 && errno != EINTR)
        return FailErrno();
    return 0;
}

namespace sock {

int WsaErrorFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: case EHOSTDOWN: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

SOCKET Open(int family, int type, int protocol)
{
    const int f = family == kAfInet6 ? AF_INET6 : family == kAfInet ? AF_INET : -1;
    if (f < 0 || type != kSockStream)
        return Fail(WSAEAFNOSUPPORT), INVALID_SOCKET;
    const int s = ::socket(f, SOCK_STREAM | SOCK_CLOEXEC, protocol);
    if (s < 0)
        return FailErrno(), INVALID_SOCKET;
    return s;
}

bool IsNumericHost(std::string_view host)
{
    char text[64];
    if (host.empty() || host.size() >= sizeof text)
        return false;
    std::memcpy(text, host.data(), host.size());
    text[host.size()] = 0;
    in_addr a4;
    in6_addr a6;
    return ::inet_pton(AF_INET, text, &a4) == 1 || ::inet_pton(AF_INET6, text, &a6) == 1;
}

bool Resolve(std::string_view host, uint16_t port, int family, Address& out)
{
    out = Address {};
    std::string name(host.substr(0, 255));
    if (name.empty() || name.find('\0') != std::string::npos) {
        t_lastError = WSAHOST_NOT_FOUND;
        return false;
    }
    addrinfo hints {};
    hints.ai_family = family == kAfInet ? AF_INET : family == kAfInet6 ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = IsNumericHost(name) ? AI_NUMERICHOST : 0;
    char service[8];
    std::snprintf(service, sizeof service, "%u", unsigned(port));
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name.c_str(), service, &hints, &list);
    if (rc != 0 || !list) {
        t_lastError = rc == EAI_AGAIN ? WSATRY_AGAIN : WSAHOST_NOT_FOUND;
        return false;
    }
    const addrinfo* ai = list;
    if (ai->ai_addrlen > sizeof out.storage) {
        ::freeaddrinfo(list);
        t_lastError = WSAHOST_NOT_FOUND;
        return false;
    }
    std::memcpy(out.storage, ai->ai_addr, ai->ai_addrlen);
    out.length = uint32_t(ai->ai_addrlen);
    out.family = ai->ai_family == AF_INET6 ? kAfInet6 : kAfInet;
    ::freeaddrinfo(list);
    return true;
}

std::string AddressText(const Address& a)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (a.family == kAfInet)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a.storage)->sin_addr, text, sizeof text);
    else if (a.family == kAfInet6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a.storage)->sin6_addr, text, sizeof text);
    return text;
}

uint16_t AddressPort(const Address& a)
{
    if (a.family == kAfInet)
        return ntohs(reinterpret_cast<const sockaddr_in*>(a.storage)->sin_port);
    if (a.family == kAfInet6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(a.storage)->sin6_port);
    return 0;
}

bool IsBlocking(SOCKET s)
{
    const int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && !(flags & O_NONBLOCK);
}

bool SetBlocking(SOCKET s, bool blocking)
{
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0)
        return FailErrno(), false;
    const int wanted = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    if (wanted != flags && ::fcntl(s, F_SETFL, wanted) < 0)
        return FailErrno(), false;
    return true;
}

int Connect(SOCKET s, const Address& address, int timeoutMs)
{
    if (address.length == 0)
        return Fail(WSAEINVAL);
    if (!IsBlocking(s)) {
        if (::connect(s, AsSockaddr(address), address.length) == 0)
            return 0;
        if (errno == EINPROGRESS) {
            detail::OnConnectStarted(s);
            return Fail(WSAEWOULDBLOCK);
        }
        return FailErrno();
    }
    if (!SetBlocking(s, false))
        return SOCKET_ERROR;
    int result = 0;
    if (::connect(s, AsSockaddr(address), address.length) != 0) {
        if (errno != EINPROGRESS) {
            result = FailErrno();
        } else {
            short revents = 0;
            const int rc = PollFor(s, POLLOUT, timeoutMs, &revents);
            if (rc == 0) {
                result = Fail(WSAETIMEDOUT);
            } else if (rc < 0) {
                result = FailErrno();
            } else {
                int err = 0;
                socklen_t len = sizeof err;
                if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                    err = errno;
                if (err != 0)
                    result = Fail(WsaErrorFromErrno(err));
            }
        }
    }
    const int saved = t_lastError;
    SetBlocking(s, true);
    t_lastError = saved;
    return result;
}

int Send(SOCKET s, const void* data, int length, int flags)
{
    if (length < 0)
        return Fail(WSAEINVAL);
    const int f = MSG_NOSIGNAL | ((flags & kMsgOob) ? MSG_OOB : 0);
    ssize_t n;
    do
        n = ::send(s, data, size_t(length), f);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        const int err = errno;
        if (err == EAGAIN || err == EWOULDBLOCK) {
            if (IsBlocking(s))
                return Fail(WSAETIMEDOUT);
            detail::OnSendShort(s);
        }
        return Fail(WsaErrorFromErrno(err));
    }
    if (n < length && !IsBlocking(s))
        detail::OnSendShort(s);
    return int(n);
}

int Recv(SOCKET s, void* buffer, int length, int flags)
{
    if (length < 0)
        return Fail(WSAEINVAL);
    const int f = ((flags & kMsgPeek) ? MSG_PEEK : 0) | ((flags & kMsgOob) ? MSG_OOB : 0);
    ssize_t n;
    do
        n = ::recv(s, buffer, size_t(length), f);
    while (n < 0 && errno == EINTR);
    const int err = errno;
    if (!(flags & kMsgPeek))
        detail::OnReceived(s);
    if (n < 0) {
        if ((err == EAGAIN || err == EWOULDBLOCK) && IsBlocking(s))
            return Fail(WSAETIMEDOUT);
        return Fail(WsaErrorFromErrno(err));
    }
    return int(n);
}

bool BytesAvailable(SOCKET s, uint32_t& count)
{
    int n = 0;
    if (::ioctl(s, FIONREAD, &n) != 0)
        return count = 0, FailErrno(), false;
    count = n > 0 ? uint32_t(n) : 0;
    return true;
}

bool SetTimeouts(SOCKET s, int receiveMs, int sendMs)
{
    auto set = [s](int option, int ms) {
        timeval tv {};
        if (ms > 0) {
            tv.tv_sec = ms / 1000;
            tv.tv_usec = (ms % 1000) * 1000;
        }
        return ::setsockopt(s, SOL_SOCKET, option, &tv, sizeof tv) == 0;
    };
    if (!set(SO_RCVTIMEO, receiveMs) || !set(SO_SNDTIMEO, sendMs))
        return FailErrno(), false;
    return true;
}

bool SetBufferSizes(SOCKET s, int receiveBytes, int sendBytes)
{
    if ((receiveBytes > 0 && ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes) != 0) ||
        (sendBytes > 0 && ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sendBytes, sizeof sendBytes) != 0))
        return FailErrno(), false;
    return true;
}

int WaitReadable(SOCKET s, int timeoutMs)
{
    const int rc = PollFor(s, POLLIN, timeoutMs);
    if (rc < 0)
        return FailErrno();
    return rc > 0 ? 1 : 0;
}

bool SetReuseAddress(SOCKET s)
{
    const int on = 1;
    return ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

int Bind(SOCKET s, const Address& address)
{
    if (address.length == 0)
        return Fail(WSAEINVAL);
    return ::bind(s, AsSockaddr(address), address.length) == 0 ? 0 : FailErrno();
}

int Listen(SOCKET s, int backlog) { return ::listen(s, backlog) == 0 ? 0 : FailErrno(); }

SOCKET Accept(SOCKET s, Address* peer)
{
    sockaddr_storage storage {};
    socklen_t len = sizeof storage;
    int fd;
    do
        fd = ::accept4(s, reinterpret_cast<sockaddr*>(&storage), &len, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    const int err = errno;
    detail::OnReceived(s);
    if (fd < 0)
        return Fail(WsaErrorFromErrno(err)), INVALID_SOCKET;
    if (peer) {
        *peer = Address {};
        if (len <= sizeof peer->storage) {
            std::memcpy(peer->storage, &storage, len);
            peer->length = len;
            peer->family = storage.ss_family == AF_INET6 ? kAfInet6 : kAfInet;
        }
    }
    return fd;
}

uint16_t LocalPort(SOCKET s)
{
    sockaddr_storage storage {};
    socklen_t len = sizeof storage;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&storage), &len) != 0)
        return 0;
    if (storage.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
    if (storage.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    return 0;
}

int Shutdown(SOCKET s, int how)
{
    const int h = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return ::shutdown(s, h) == 0 ? 0 : FailErrno();
}

}  // namespace sock
