#pragma once

#include "platform/socket.h"

// Hooks from the socket calls into the asynchronous selection.
namespace sock::detail {
void OnReceived(SOCKET s);        // a read (or accept) happened: FD_READ / FD_ACCEPT may come again
void OnSendShort(SOCKET s);       // bytes stayed pending: arm FD_WRITE
void OnConnectStarted(SOCKET s);  // a non-blocking connect is in progress: arm FD_CONNECT
void OnClosing(SOCKET s);         // the handle is about to be closed
}  // namespace sock::detail
