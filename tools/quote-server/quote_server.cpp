#include "quote_server.h"

#include <cstdio>
#include <vector>

#include <QDateTime>

#include "platform/async_socket.h"
#include "platform/tick.h"
#include "quote_session.h"

QuoteServer::QuoteServer(QuoteServerOptions options) : m_options(std::move(options)) {}

QuoteServer::~QuoteServer() { Stop(); }

bool QuoteServer::Start(std::string& error)
{
    if (m_options.dataFolder.empty()) {
        m_markets = QuoteMarketSet::Fixed(m_options.seed);
    } else if (!QuoteMarketSet::LoadFolder(m_options.dataFolder, m_markets, error)) {
        return false;
    }
    if (!m_options.accountsFile.empty() && !m_accounts.Load(m_options.accountsFile)) {
        error = "cannot read the accounts file " + m_options.accountsFile;
        return false;
    }
    if (m_accounts.SkippedLines())
        Log("accounts file: " + std::to_string(m_accounts.SkippedLines()) + " malformed lines skipped");
    if (m_accounts.Count() == 0)
        Log("no accounts: every login will be refused (add one with --add-account)");

    sock::Address address;
    if (!sock::IsNumericHost(m_options.bindAddress) ||
        !sock::Resolve(m_options.bindAddress, m_options.port, sock::kAfUnspec, address)) {
        error = "bad bind address " + m_options.bindAddress;
        return false;
    }
    m_listener = sock::Open(address.family, sock::kSockStream, 0);
    if (m_listener == INVALID_SOCKET) {
        error = "cannot create the listening socket";
        return false;
    }
    sock::SetReuseAddress(m_listener);
    if (sock::Bind(m_listener, address) != 0 || sock::Listen(m_listener, 16) != 0) {
        error = "cannot listen on " + m_options.bindAddress + " port " + std::to_string(m_options.port) + " (" +
                std::to_string(WSAGetLastError()) + ")";
        Stop();
        return false;
    }
    m_port = sock::LocalPort(m_listener);
    m_hwnd = RegisterMessageTarget(this);
    if (!m_hwnd || WSAAsyncSelect(m_listener, m_hwnd, kSocketMessage, FD_ACCEPT) != 0) {
        error = "cannot watch the listening socket";
        Stop();
        return false;
    }
    SetTimer(m_hwnd, kIdleTimer, 1000);
    return true;
}

void QuoteServer::Stop()
{
    m_sessions.clear();
    if (m_listener != INVALID_SOCKET) {
        closesocket(m_listener);
        m_listener = INVALID_SOCKET;
    }
    if (m_hwnd) {
        KillTimer(m_hwnd, kIdleTimer);
        UnregisterMessageTarget(m_hwnd);
        m_hwnd = 0;
    }
}

LRESULT QuoteServer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == kIdleTimer) {
        CheckIdle();
        return 0;
    }
    if (msg != kSocketMessage)
        return 0;
    const SOCKET s = SOCKET(wParam);
    if (WSAGETSELECTSERIAL(lParam) != sock::SelectionSerial(s))
        return 0;  // an event of a socket closed since
    if (s == m_listener) {
        OnAccept();
        return 0;
    }
    OnSessionEvent(s, WSAGETSELECTEVENT(lParam));
    return 0;
}

void QuoteServer::OnAccept()
{
    for (int i = 0; i < 16; ++i) {
        sock::Address peer;
        const SOCKET s = sock::Accept(m_listener, &peer);
        if (s == INVALID_SOCKET)
            return;
        const std::string name = sock::AddressText(peer) + ":" + std::to_string(sock::AddressPort(peer));
        if (WSAAsyncSelect(s, m_hwnd, kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
            Log(name + ": cannot watch the connection");
            closesocket(s);
            continue;
        }
        m_sessions[s] = std::make_unique<QuoteSession>(*this, s, name);
        Log(name + ": connected");
    }
}

void QuoteServer::OnSessionEvent(SOCKET s, int event)
{
    const auto it = m_sessions.find(s);
    if (it == m_sessions.end())
        return;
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

void QuoteServer::DropSession(SOCKET s) { m_sessions.erase(s); }

void QuoteServer::CheckIdle()
{
    if (m_options.idleTimeoutMs <= 0)
        return;
    const DWORD now = GetTickCount();
    std::vector<SOCKET> idle;
    for (const auto& [s, session] : m_sessions)
        if (now - session->LastActivity() > DWORD(m_options.idleTimeoutMs))
            idle.push_back(s);
    for (SOCKET s : idle) {
        Log(m_sessions[s]->Peer() + ": silent too long, connection dropped");
        DropSession(s);
    }
}

bool QuoteServer::ChangePassword(const std::string& user, const std::string& password)
{
    if (m_options.accountsFile.empty())
        return false;
    QuoteAccounts updated = m_accounts;
    if (!updated.SetPassword(user, password) || !updated.Save(m_options.accountsFile))
        return false;
    m_accounts = std::move(updated);
    return true;
}

bool QuoteServer::HasLoggedInPeer(const std::string& address) const
{
    for (const auto& [s, session] : m_sessions)
        if (session->LoggedIn() && !session->IsPush() && session->PeerAddress() == address)
            return true;
    return false;
}

uint32_t QuoteServer::ServerMinutes() const { return uint32_t(QDateTime::currentSecsSinceEpoch() / 60); }

std::string QuoteServer::DataServerAddress() const
{
    if (!m_options.dataServerAddress.empty())
        return m_options.dataServerAddress;
    if (m_options.bindAddress.find(':') != std::string::npos || m_options.bindAddress == "0.0.0.0")
        return "127.0.0.1";
    return m_options.bindAddress;
}

void QuoteServer::Log(const std::string& line) const
{
    if (m_logSink) {
        m_logSink(line);
        return;
    }
    std::fprintf(stderr, "vemo-quote-server: %s\n", line.c_str());
}
