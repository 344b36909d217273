#pragma once

#include <memory>
#include <string>

#include "platform/win_types.h"

class TDataIO;
class TNormalClnt;
class TRealDataClnt;

// What the connect dialog drives: the log-in with its downloads, then the finishing work that
// builds the market registry and starts the push client. The main window implements it (or hands
// it to TConnectSession). GUI thread only: the clients' sockets live there.
class IConnectHost {
public:
    virtual ~IConnectHost() = default;
    // 0 connected; 1 no connection to this server; 2 the data-server connection failed; 3 any
    // other failure (already shown to the user).
    virtual int ConnectMainServer(HWND dialog, bool skipInit, bool downloadMarketInfo, bool useCachedRecord,
                                  const std::string& userGbk, const std::string& passwordGbk) = 0;
    // Unless skipInit, builds the registry with the dialog as progress window; then a new push
    // client and the request client's asynchronous mode. False when it failed (shown).
    virtual bool StartRealData(HWND dialog, bool skipInit) = 0;
};

// The host's work as the system does it, over the request client, the registry and the push
// client, which it owns until the main window takes them.
class TConnectSession final : public IConnectHost {
public:
    TConnectSession();
    ~TConnectSession() override;
    TConnectSession(const TConnectSession&) = delete;
    TConnectSession& operator=(const TConnectSession&) = delete;

    // The program folder (server.ini, version.txt; ending in '/') and the main window.
    void SetProgramPath(const std::string& path) { m_programPath = path; }
    void SetMainWindow(HWND window) { m_main = window; }

    int ConnectMainServer(HWND dialog, bool skipInit, bool downloadMarketInfo, bool useCachedRecord,
                          const std::string& userGbk, const std::string& passwordGbk) override;
    bool StartRealData(HWND dialog, bool skipInit) override;

    TNormalClnt* RequestClient() const { return m_request.get(); }
    TDataIO* Registry() const { return m_registry.get(); }
    TRealDataClnt* PushClient() const { return m_push.get(); }
    std::unique_ptr<TNormalClnt> TakeRequestClient();
    std::unique_ptr<TDataIO> TakeRegistry();
    std::unique_ptr<TRealDataClnt> TakePushClient();

private:
    std::string m_programPath = "./";
    HWND m_main = 0;
    std::unique_ptr<TNormalClnt> m_request;
    std::unique_ptr<TDataIO> m_registry;
    std::unique_ptr<TRealDataClnt> m_push;
};
