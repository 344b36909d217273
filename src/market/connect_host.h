#pragma once

#include <functional>
#include <string>

#include "platform/win_types.h"

// What the connect dialog drives: the log-in with its downloads, then the finishing work that
// builds the market registry and starts the push client. The main window is the one host of the
// program (the dialog's real-server tests drive it too). GUI thread only: the clients' sockets live
// there.
class IConnectHost {
public:
    virtual ~IConnectHost() = default;
    // 0 connected; 1 no connection to this server; 2 the data-server connection failed; 3 any
    // other failure (already shown to the user).
    virtual int ConnectMainServer(HWND dialog, bool skipInit, bool downloadMarketInfo, bool useCachedRecord,
                                  const std::string& userGbk, const std::string& passwordGbk) = 0;
    // Unless skipInit, builds the registry with the dialog as progress window, off the GUI thread
    // (the dialog's event loop runs meanwhile); then a new push client and the request client's
    // asynchronous mode. done(ok) runs on the GUI thread once, false when it failed (shown).
    virtual void FinishConnect(HWND dialog, bool skipInit, std::function<void(bool ok)> done) = 0;
};
