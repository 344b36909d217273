#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/messages.h"
#include "platform/socket.h"
#include "quote_accounts.h"
#include "quote_fault.h"
#include "quote_login_guard.h"
#include "quote_live.h"
#include "quote_market_set.h"
#include "quote_password_checks.h"
#include "quote_push.h"
#include "quote_requests.h"

class QTemporaryDir;
class QuoteSession;

struct QuoteServerOptions {
    std::string bindAddress = "127.0.0.1";
    uint16_t port = 13152;        // 0: the system picks one (Port() tells which)
    int pushPort = -1;            // -1: none besides the request port; 0: the system picks one
    uint32_t seed = 1;
    std::string dataFolder;       // where the simulated market is built; empty: a temporary folder
    std::string accountsFile;     // empty: no account, every login is refused
    std::string dataServerAddress;  // IPv4 sent in the server record; empty: the bind address
    uint32_t clientVersion = 1;   // answered to the version request (code 202)
    int idleTimeoutMs = 180000;   // a connection silent this long is dropped
    int rate = 20;                // quote updates a second in the simulated market
    int startMinute = -1;         // the market clock starts at this minute of the day; -1: real clock
    int64_t startDay = -1;        // ... of this day (days since 1970-01-01); -1: today
    bool alwaysOpen = false;      // prices move outside the sessions too
    sim::SimWorldSize world = sim::SimWorldSize::Full;
    PushCompression compression = PushCompression::Zlib;
    QuoteFault::Mode fault = QuoteFault::kNone;
    uint8_t faultCode = 0;
    int faultCount = 1;
    int faultDelayMs = 1500;      // the delay fault holds replies back this long
    int socketBuffer = 0;         // SO_SNDBUF / SO_RCVBUF of accepted connections; 0: the system's
    int maxSessions = 1024;       // connections at once; more are closed on accept
    int maxSessionsPerAddress = 256;
};

// The market-data server: listening sockets that take every role (front login, data-server
// login, version, downloads, every request, push login), the live simulated market moved by a
// timer, and the push streams. Runs on the Qt event loop of the thread that starts it; socket
// events arrive through WSAAsyncSelect.
class QuoteServer final : public IMessageTarget {
public:
    static constexpr UINT kSocketMessage = 0x0400 + 883;
    static constexpr UINT kCheckMessage = 0x0400 + 885;  // a password check's answer
    static constexpr UINT_PTR kIdleTimer = 1;
    static constexpr UINT_PTR kMarketTimer = 2;
    static constexpr int kListenBacklog = 1024;
    static constexpr int kSendBufferBytes = 256 << 10;
    static constexpr int kMarketTickMs = 50;

    explicit QuoteServer(QuoteServerOptions options);
    ~QuoteServer() override;
    QuoteServer(const QuoteServer&) = delete;
    QuoteServer& operator=(const QuoteServer&) = delete;

    bool Start(std::string& error);
    void Stop();
    uint16_t Port() const { return m_port; }
    uint16_t PushPort() const { return m_pushPort; }
    int SessionCount() const { return int(m_sessions.size()); }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // For the sessions.
    const QuoteServerOptions& Options() const { return m_options; }
    const QuoteMarketSet& Markets() const { return m_markets; }
    const QuoteAccounts& Accounts() const { return m_accounts; }
    QuoteLoginGuard& LoginGuard() { return m_loginGuard; }
    QuoteLive& Live() { return m_live; }
    QuoteRequests& Requests() { return m_requests; }
    QuoteFault& Fault() { return m_fault; }
    bool ChangePassword(const std::string& user, const std::string& password);
    // Queues the check of user's password for the session off the event thread; the answer comes
    // to session.OnCheckDone as a queued call, never after the session is gone. 0 when the queue has
    // no room for it. An address's failures and checks under way put its checks behind others.
    uint64_t StartCheck(const QuoteSession& session, const std::string& user, std::string password);
    // Whether a logged-in request connection from this address exists (push logins need one).
    bool HasLoggedInPeer(const std::string& address) const;
    // The market clock (packed time).
    uint32_t ServerTime() const { return m_live.Now(); }
    std::string DataServerAddress() const;
    // One line on stderr (or the sink), led by the UTC time to the millisecond.
    void Log(const std::string& line) const;
    // A name from a client as a log shows it: quoted, with control bytes, quotes and backslashes as
    // \xNN escapes, so that no name can split or forge a line.
    static std::string LogName(std::string_view name);
    void SetLogSink(std::function<void(const std::string&)> sink) { m_logSink = std::move(sink); }

private:
    bool Listen(uint16_t port, SOCKET& listener, uint16_t& bound, std::string& error);
    bool BuildMarkets(std::string& error);
    void OnAccept(SOCKET listener);
    // Below the caps of sessions at once and per peer address.
    bool RoomForSession(const std::string& address) const;
    void OnSessionEvent(SOCKET s, int event);
    void DropSession(SOCKET s);
    void CheckIdle();
    void OnMarketTick();
    void OnCheckDone(uint64_t ticket, int answer);

    QuoteServerOptions m_options;
    QuoteMarketSet m_markets;
    QuoteAccounts m_accounts;
    QuoteClock m_clock;
    QuoteLive m_live;
    QuoteRequests m_requests;
    QuoteFault m_fault;
    std::unique_ptr<QTemporaryDir> m_tempFolder;
    std::string m_folder;
    HWND m_hwnd = 0;
    SOCKET m_listener = INVALID_SOCKET;
    SOCKET m_pushListener = INVALID_SOCKET;
    uint16_t m_port = 0;
    uint16_t m_pushPort = 0;
    double m_moveCredit = 0;
    std::map<SOCKET, std::unique_ptr<QuoteSession>> m_sessions;
    std::function<void(const std::string&)> m_logSink;
    QuoteLoginGuard m_loginGuard;
    QuotePasswordChecks m_checks;
    std::map<uint64_t, SOCKET> m_checkOwners;  // the checks sessions wait for
};
