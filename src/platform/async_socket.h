#pragma once

#include <cstdint>

#include "platform/socket.h"
#include "platform/win_types.h"

// Asynchronous socket events delivered as a window message, as WSAAsyncSelect does:
// PostMessage(hwnd, msg, socket, lParam) with the event in the low word of lParam, the WinSock
// error in the high word, and the selection's serial number in bits 32-63 (a socket handle that
// is closed and reused gets a new serial, so a stale event can be told from a live one).
//
// FD_READ is posted when bytes arrive and not again until the socket is read (sock::Recv);
// a peer's orderly close (a read of 0 bytes) or a reset is FD_CLOSE, posted once. FD_WRITE is
// posted only after a send left bytes pending (and once after a connect completes). FD_CONNECT
// reports a non-blocking connect. FD_ACCEPT: a listening socket has a connection waiting.
// Built on QSocketNotifier: call WSAAsyncSelect on the GUI thread, with a QCoreApplication.

constexpr long FD_READ = 1;
constexpr long FD_WRITE = 2;
constexpr long FD_OOB = 4;
constexpr long FD_ACCEPT = 8;
constexpr long FD_CONNECT = 16;
constexpr long FD_CLOSE = 32;

// Makes the socket non-blocking and selects the events (0 ends the selection). 0 or SOCKET_ERROR.
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events);

constexpr uint16_t WSAGETSELECTEVENT(LPARAM l) { return uint16_t(uint64_t(l) & 0xFFFF); }
constexpr uint16_t WSAGETSELECTERROR(LPARAM l) { return uint16_t((uint64_t(l) >> 16) & 0xFFFF); }
constexpr uint32_t WSAGETSELECTSERIAL(LPARAM l) { return uint32_t(uint64_t(l) >> 32); }
constexpr LPARAM WSAMAKESELECTREPLY(uint16_t event, uint16_t error, uint32_t serial = 0)
{
    return LPARAM(uint64_t(event) | (uint64_t(error) << 16) | (uint64_t(serial) << 32));
}

namespace sock {
// The serial of the socket's live selection, 0 when it has none.
uint32_t SelectionSerial(SOCKET s);
}  // namespace sock
