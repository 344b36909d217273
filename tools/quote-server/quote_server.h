#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/messages.h"
#include "platform/socket.h"
#include "quote_accounts.h"
#include "quote_market_set.h"

class QuoteSession;

struct QuoteServerOptions {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 13152;        // 0: the system picks one (Port() tells which)
    uint32_t seed = 1;
    std::string dataFolder;       // empty: the fixed market set
    std::string accountsFile;     // empty: no account, every login is refused
    std::string dataServerAddress;  // IPv4 sent in the server record; empty: the bind address
    uint32_t clientVersion = 1;   // answered to the version request (code 202)
    int idleTimeoutMs = 180000;   // a connection silent this long is dropped
};

// The market-data server: one listening socket, every role on it (front login, data-server
// login, version, file and name-table downloads, push login). Runs on the Qt event loop of the
// thread that starts it; socket events arrive through WSAAsyncSelect.
class QuoteServer final : public IMessageTarget {
public:
    static constexpr UINT kSocketMessage = 0x0400 + 883;
    static constexpr UINT_PTR kIdleTimer = 1;

    explicit QuoteServer(QuoteServerOptions options);
    ~QuoteServer() override;
    QuoteServer(const QuoteServer&) = delete;
    QuoteServer& operator=(const QuoteServer&) = delete;

    bool Start(std::string& error);
    void Stop();
    uint16_t Port() const { return m_port; }
    int SessionCount() const { return int(m_sessions.size()); }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // For the sessions.
    const QuoteServerOptions& Options() const { return m_options; }
    const QuoteMarketSet& Markets() const { return m_markets; }
    const QuoteAccounts& Accounts() const { return m_accounts; }
    bool ChangePassword(const std::string& user, const std::string& password);
    // Whether a logged-in request connection from this address exists (push logins need one).
    bool HasLoggedInPeer(const std::string& address) const;
    uint32_t ServerMinutes() const;
    std::string DataServerAddress() const;
    void Log(const std::string& line) const;
    void SetLogSink(std::function<void(const std::string&)> sink) { m_logSink = std::move(sink); }

private:
    void OnAccept();
    void OnSessionEvent(SOCKET s, int event);
    void DropSession(SOCKET s);
    void CheckIdle();

    QuoteServerOptions m_options;
    QuoteMarketSet m_markets;
    QuoteAccounts m_accounts;
    HWND m_hwnd = 0;
    SOCKET m_listener = INVALID_SOCKET;
    uint16_t m_port = 0;
    std::map<SOCKET, std::unique_ptr<QuoteSession>> m_sessions;
    std::function<void(const std::string&)> m_logSink;
};
