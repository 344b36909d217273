/*
 * Runs the quote server on one message target: socket events, two timers and finished password
 * checks arrive in WindowProc and are handled there one by one. m_sessions owns the sessions by
 * socket; a session method that returns false asks to be dropped, which is done only after the
 * call has returned. The market timer moves the simulated market and then lets the sessions send.
 * A password check is tied to its session by a ticket, so an answer that comes after the session
 * has gone is ignored.
 */
#include "quote_server.h"

#include <cstdio>
#include <vector>

#include <QDateTime>

#include <QTemporaryDir>

#include "platform/async_socket.h"
#include "platform/tick.h"
#include "quote_session.h"

// The later initializers read m_options because the parameter has been moved from. Members are
// built in the order the class declares them, so m_options must stay declared before m_live, and
// m_live before m_requests, which keeps a reference to it.
QuoteServer::QuoteServer(QuoteServerOptions options)
    : m_options(std::move(options)), m_live(m_options.seed, m_options.alwaysOpen, m_options.world), m_requests(m_live)
{
}

QuoteServer::~QuoteServer() { Stop(); }

// Builds the market set from the world as it stands, so it has to run again after a day roll-over.
// m_folder must be set before the first call.
bool QuoteServer::BuildMarkets(std::string& error)
{
    return QuoteMarketSet::FromWorld(m_live.World(), m_folder, m_markets, error);
}

// Needs m_hwnd, so the message target must be registered first. After a failure past Open the
// socket stays in listener, and Start relies on Stop to close it.
bool QuoteServer::Listen(uint16_t port, SOCKET& listener, uint16_t& bound, std::string& error)
{
    sock::Address address;
    // Only a numeric address is accepted, so a host name is refused instead of being looked up.
    if (!sock::IsNumericHost(m_options.bindAddress) ||
        !sock::Resolve(m_options.bindAddress, port, sock::kAfUnspec, address)) {
        error = "bad bind address " + m_options.bindAddress;
        return false;
    }
    listener = sock::Open(address.family, sock::kSockStream, 0);
    if (listener == INVALID_SOCKET) {
        error = "cannot create the listening socket";
        return false;
    }
    sock::SetReuseAddress(listener);
    if (sock::Bind(listener, address) != 0 || sock::Listen(listener, kListenBacklog) != 0) {
        error = "cannot listen on " + m_options.bindAddress + " port " + std::to_string(port) + " (" +
                std::to_string(WSAGetLastError()) + ")";
        return false;
    }
    // The port really in use: when port is 0 the system chooses one.
    bound = sock::LocalPort(listener);
    // Also makes the socket non-blocking, which lets OnAccept call Accept until nothing is
    // waiting.
    if (WSAAsyncSelect(listener, m_hwnd, kSocketMessage, FD_ACCEPT) != 0) {
        error = "cannot watch the listening socket";
        return false;
    }
    return true;
}

bool QuoteServer::Start(std::string& error)
{
    if (m_options.dataFolder.empty()) {
        // Held in a member because QTemporaryDir deletes its folder when it is destroyed, and the
        // market set is built there again at a roll-over.
        m_tempFolder = std::make_unique<QTemporaryDir>();
        if (!m_tempFolder->isValid()) {
            error = "cannot make a temporary folder for the market";
            return false;
        }
        m_folder = m_tempFolder->path().toStdString();
    } else {
        m_folder = m_options.dataFolder;
    }
    if (m_options.startMinute >= 0 || m_options.startDay >= 0)
        m_clock.StartAt(m_options.startDay, m_options.startMinute);
    // After StartAt, so the market begins at the chosen time, and before BuildMarkets, which reads
    // the world.
    m_live.Reset(m_clock.NowMs());
    if (!BuildMarkets(error))
        return false;
    if (!m_options.accountsFile.empty() && !m_accounts.Load(m_options.accountsFile)) {
        error = "cannot read the accounts file " + m_options.accountsFile;
        return false;
    }
    if (m_accounts.SkippedLines())
        Log("accounts file: " + std::to_string(m_accounts.SkippedLines()) + " malformed lines skipped");
    if (m_accounts.Count() == 0)
        Log("no accounts: every login will be refused (add one with --add-account)");
    m_fault.Configure(m_options.fault, m_options.faultCode, m_options.faultCount);

    // Up to here a failure can simply return; once the target exists and the checks run, a failure
    // has to go through Stop.
    m_hwnd = RegisterMessageTarget(this);
    if (!m_hwnd) {
        error = "cannot register the server's message target";
        return false;
    }
    // The checks report through a message to m_hwnd, so they start after it is registered.
    m_checks.Start(m_hwnd, kCheckMessage);
    // A negative push port means no push listener, while 0 lets the system choose its port.
    if (!Listen(m_options.port, m_listener, m_port, error) ||
        (m_options.pushPort >= 0 && !Listen(uint16_t(m_options.pushPort), m_pushListener, m_pushPort, error))) {
        Stop();
        return false;
    }
    SetTimer(m_hwnd, kIdleTimer, 1000);
    SetTimer(m_hwnd, kMarketTimer, kMarketTickMs);
    return true;
}

// Ends the checks and sessions before the message target they report to. Listeners and m_hwnd are
// reset once released, so the destructor's call after an earlier Stop does not release them twice.
void QuoteServer::Stop()
{
    m_checks.Stop();
    m_checkOwners.clear();
    m_sessions.clear();
    for (SOCKET* s : {&m_listener, &m_pushListener}) {
        if (*s != INVALID_SOCKET) {
            closesocket(*s);
            *s = INVALID_SOCKET;
        }
    }
    if (m_hwnd) {
        KillTimer(m_hwnd, kIdleTimer);
        KillTimer(m_hwnd, kMarketTimer);
        UnregisterMessageTarget(m_hwnd);
        m_hwnd = 0;
    }
}

LRESULT QuoteServer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER) {
        if (wParam == kIdleTimer)
            CheckIdle();
        else if (wParam == kMarketTimer)
            OnMarketTick();
        return 0;
    }
    if (msg == kCheckMessage) {
        OnCheckDone(uint64_t(wParam), int(lParam));
        return 0;
    }
    if (msg != kSocketMessage)
        return 0;
    const SOCKET s = SOCKET(wParam);
    // Windows can give a new socket the handle value of a closed one, so the value alone does not
    // show whether a queued event belongs to the present socket.
    if (WSAGETSELECTSERIAL(lParam) != sock::SelectionSerial(s))
        return 0;  // an event of a socket closed since
    // Both listeners lead to the same OnAccept, and the session is not told which port its peer
    // used.
    if (s == m_listener || s == m_pushListener) {
        OnAccept(s);
        return 0;
    }
    OnSessionEvent(s, WSAGETSELECTEVENT(lParam));
    return 0;
}

void QuoteServer::OnAccept(SOCKET listener)
{
    // At most 16 connections per event, so a burst does not hold up the other messages. Accept
    // re-arms FD_ACCEPT, so Windows posts another event while connections are waiting.
    for (int i = 0; i < 16; ++i) {
        sock::Address peer;
        const SOCKET s = sock::Accept(listener, &peer);
        if (s == INVALID_SOCKET)
            return;
        const std::string address = sock::AddressText(peer);
        const std::string name = address + ":" + std::to_string(sock::AddressPort(peer));
        // Checked before the session is created, so the new connection is not in the counts.
        if (!RoomForSession(address)) {
            Log(name + ": too many connections, closed");
            closesocket(s);
            continue;
        }
        // A bounded send buffer: a peer that asks and never reads meets the session's backlog limit
        // after a few hundred kilobytes instead of megabytes of replies the kernel would take.
        if (m_options.socketBuffer > 0)
            sock::SetBufferSizes(s, m_options.socketBuffer, m_options.socketBuffer);
        else
            sock::SetBufferSizes(s, 0, kSendBufferBytes);
        // An accepted socket inherits the listener's event selection; this replaces FD_ACCEPT with
        // the events of a data connection. No session holds the socket yet, so a failure has to
        // close it here.
        if (WSAAsyncSelect(s, m_hwnd, kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
            Log(name + ": cannot watch the connection");
            closesocket(s);
            continue;
        }
        m_sessions[s] = std::make_unique<QuoteSession>(*this, s, name);
        Log(name + ": connected");
    }
}

// A limit of 0 or less is no limit. With a limit of 2 per address, a third connection is refused:
// 2 < 2 is false.
bool QuoteServer::RoomForSession(const std::string& address) const
{
    if (m_options.maxSessions > 0 && m_sessions.size() >= size_t(m_options.maxSessions))
        return false;
    if (m_options.maxSessionsPerAddress <= 0)
        return true;
    int fromAddress = 0;
    for (const auto& [s, session] : m_sessions)
        fromAddress += session->PeerAddress() == address;
    return fromAddress < m_options.maxSessionsPerAddress;
}

void QuoteServer::OnSessionEvent(SOCKET s, int event)
{
    const auto it = m_sessions.find(s);
    if (it == m_sessions.end())
        return;
    // Valid only until DropSession below, which destroys the session.
    QuoteSession& session = *it->second;
    bool keep = true;
    switch (event) {
    case FD_READ: keep = session.OnReadable(); break;
    case FD_WRITE: keep = session.OnWritable(); break;
    case FD_CLOSE:
        // Take what is still buffered, then end.
        session.OnReadable();
        Log(session.Peer() + ": disconnected");
        keep = false;
        break;
    default: break;
    }
    if (!keep)
        DropSession(s);
}

void QuoteServer::DropSession(SOCKET s)
{
    const auto it = m_sessions.find(s);
    if (it == m_sessions.end())
        return;
    // Ticket 0 means no check is running. The ticket must be read before the erase destroys the
    // session.
    if (const uint64_t ticket = it->second->CheckTicket()) {
        m_checks.Forget(ticket);
        m_checkOwners.erase(ticket);
    }
    m_sessions.erase(it);
}

uint64_t QuoteServer::StartCheck(const QuoteSession& session, const std::string& user, std::string password)
{
    const std::string& address = session.PeerAddress();
    // Failed logins and checks in progress count alike: 3 failures and 2 checks from an address
    // give 5.
    const int priority = m_loginGuard.Failures(address) + int(m_checks.OfAddress(address));
    const uint64_t ticket = m_checks.Submit(address, priority, m_accounts.Find(user), std::move(password));
    // A ticket of 0 gets no owner, since no answer will be matched to it; the session sees the 0
    // as the return value.
    if (ticket)
        m_checkOwners[ticket] = session.Socket();
    return ticket;
}

void QuoteServer::OnCheckDone(uint64_t ticket, int answer)
{
    const auto owner = m_checkOwners.find(ticket);
    if (owner == m_checkOwners.end())
        return;  // its session is gone
    const SOCKET s = owner->second;
    // Removed before the session is called, so a ticket is answered once.
    m_checkOwners.erase(owner);
    const auto it = m_sessions.find(s);
    // The socket value may by now belong to another session, or the session may wait for another
    // check; only a matching ticket gets the answer.
    if (it == m_sessions.end() || it->second->CheckTicket() != ticket)
        return;
    if (!it->second->OnCheckDone(answer))
        DropSession(s);
}

void QuoteServer::CheckIdle()
{
    // Collected first and dropped afterwards, because DropSession erases from the map this loop
    // walks. This check runs even when the idle timeout is off.
    std::vector<SOCKET> stuck;
    for (const auto& [s, session] : m_sessions)
        if (!session->BacklogCheck())
            stuck.push_back(s);
    for (SOCKET s : stuck)
        DropSession(s);
    if (m_options.idleTimeoutMs <= 0)
        return;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
    // 0x200, or 512 ms.
    const DWORD now = GetTickCount();
    std::vector<SOCKET> idle;
    for (const auto& [s, session] : m_sessions)
        if (now - session->LastActivity() > DWORD(m_options.idleTimeoutMs))
            idle.push_back(s);
    for (SOCKET s : idle) {
        // Logged first, as the session and its peer name are gone after the drop.
        Log(m_sessions[s]->Peer() + ": silent too long, connection dropped");
        DropSession(s);
    }
}

// Moves the market by its rate and feeds the push streams.
void QuoteServer::OnMarketTick()
{
    // Carries the fraction of a move to the next tick, so low rates are kept on average. At a rate
    // of 3 and a tick of 100 ms, say, the credit grows by 0.3: three ticks move nothing, the
    // fourth reaches 1.2, makes one move and keeps 0.2.
    m_moveCredit += double(m_options.rate) * kMarketTickMs / 1000.0;
    const int moves = int(m_moveCredit);
    m_moveCredit -= moves;
    // True on a new trading day, when the market set has to be rebuilt; a failure there is logged
    // and the server runs on.
    if (m_live.Advance(m_clock.NowMs(), moves)) {
        std::string error;
        if (!BuildMarkets(error))
            Log("day roll-over: " + error);
        Log("day roll-over to " + std::to_string(m_live.World().today));
    }
    // Each push stream may take its share of a second's rate, and at least one frame's worth.
    const int budget = std::max(QuotePush::kRecordsPerFrame, m_options.rate * kMarketTickMs / 1000 + 1);
    std::vector<SOCKET> lost;
    for (const auto& [s, session] : m_sessions)
        if (!session->Tick(budget))
            lost.push_back(s);
    for (SOCKET s : lost)
        DropSession(s);
}

bool QuoteServer::ChangePassword(const std::string& user, const std::string& password)
{
    if (m_options.accountsFile.empty())
        return false;
    // Changed and saved as a copy, so if either step fails the accounts in use stay as they were.
    // Without an accounts file there is nowhere to keep the change, and it is refused.
    QuoteAccounts updated = m_accounts;
    if (!updated.SetPassword(user, password) || !updated.Save(m_options.accountsFile))
        return false;
    m_accounts = std::move(updated);
    return true;
}

// Push connections do not count, even when logged in.
bool QuoteServer::HasLoggedInPeer(const std::string& address) const
{
    for (const auto& [s, session] : m_sessions)
        if (session->LoggedIn() && !session->IsPush() && session->PeerAddress() == address)
            return true;
    return false;
}

std::string QuoteServer::DataServerAddress() const
{
    if (!m_options.dataServerAddress.empty())
        return m_options.dataServerAddress;
    // A colon marks an IPv6 address, and the IPv4 wildcard is not an address a client can connect
    // to; both give the loopback address unless the option names another.
    if (m_options.bindAddress.find(':') != std::string::npos || m_options.bindAddress == "0.0.0.0")
        return "127.0.0.1";
    return m_options.bindAddress;
}

void QuoteServer::Log(const std::string& line) const
{
    const std::string stamped =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ")).toStdString() + " " + line;
    // The sink gets the line with its UTC time but without the program name, which is added only
    // on stderr.
    if (m_logSink) {
        m_logSink(stamped);
        return;
    }
    std::fprintf(stderr, "vemo-quote-server: %s\n", stamped.c_str());
}

// Quotes a name for the log so that it stays on one line and its end is clear: control characters,
// quotes and backslashes become \xNN, so a'b is logged as 'a\x27b'. Bytes from 0x80 up pass
// unchanged, which keeps UTF-8 text readable.
std::string QuoteServer::LogName(std::string_view name)
{
    std::string out = "'";
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the < 0x20 test
        // without this cast.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '\'' || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "'";
}
