#include "market/esock.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "market/sock_wnd.h"
#include "platform/message_box.h"

namespace {

ESockWnd* g_window = nullptr;
bool g_windowTried = false;
ESock* g_table[ESock::kMaxSockets] = {};
int g_count = 0;
int g_resolveDelayMs = 500;
// The table is touched by the GUI thread and by a log-in that runs on a worker thread.
std::recursive_mutex g_tableMutex;

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ESock::ESock()
{
    if (g_windowTried)
        return;
    g_windowTried = true;
    auto* window = new ESockWnd;
    if (!window->Create(0, 0xFFFFFFFFu, 0, 0, 0, 0, 0)) {
        MessageBox(0, "网络窗口初始化失败。  ", "错误", MB_TOPMOST | MB_ICONERROR);
        delete window;
        return;
    }
    g_window = window;
}

ESock::~ESock()
{
    ESock::Close();
}

ESockWnd* ESock::SocketWindow() { return g_window; }
int ESock::OpenCount()
{
    std::lock_guard lock(g_tableMutex);
    return g_count;
}
void ESock::SetResolveRetryDelayMs(int ms) { g_resolveDelayMs = ms < 0 ? 0 : ms; }

ESock* ESock::FromHandle(SOCKET s)
{
    if (s == INVALID_SOCKET)
        return nullptr;
    std::lock_guard lock(g_tableMutex);
    for (int i = 0; i < g_count; ++i)
        if (g_table[i]->m_hSocket == s)
            return g_table[i];
    return nullptr;
}

bool ESock::Register()
{
    std::lock_guard lock(g_tableMutex);
    if (g_count >= kMaxSockets)
        return false;
    g_table[g_count++] = this;
    return true;
}

void ESock::Unregister()
{
    std::lock_guard lock(g_tableMutex);
    for (int i = 0; i < g_count; ++i) {
        if (g_table[i] != this)
            continue;
        for (int j = i + 1; j < g_count; ++j)
            g_table[j - 1] = g_table[j];
        g_table[--g_count] = nullptr;
        return;
    }
}

bool ESock::Create(int type, int protocol, int family)
{
    std::lock_guard lock(g_tableMutex);
    if (!g_window || g_count >= kMaxSockets || m_hSocket != INVALID_SOCKET)
        return false;
    const SOCKET s = sock::Open(family, type, protocol);
    if (s == INVALID_SOCKET)
        return false;
    m_hSocket = s;
    Register();
    sock::SetTimeouts(s, m_ioTimeoutMs, m_ioTimeoutMs);
    return true;
}

void ESock::Close()
{
    if (m_hSocket == INVALID_SOCKET)
        return;
    Unregister();
    closesocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;
}

bool ESock::Accept(ESock& into)
{
    if (m_hSocket == INVALID_SOCKET || into.m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return false;
    }
    const SOCKET s = sock::Accept(m_hSocket, nullptr);
    if (s == INVALID_SOCKET)
        return false;
    if (g_count >= kMaxSockets) {
        closesocket(s);
        WSASetLastError(WSAEMFILE);
        return false;
    }
    into.m_hSocket = s;
    into.Register();
    sock::SetTimeouts(s, into.m_ioTimeoutMs, into.m_ioTimeoutMs);
    return true;
}

int ESock::Receive(void* buffer, int size, int flags)
{
    if (!PrepareBlockingStep())
        return SOCKET_ERROR;
    return sock::Recv(m_hSocket, buffer, size, flags);
}

int ESock::Send(const void* data, int length, int flags)
{
    if (!PrepareBlockingStep())
        return SOCKET_ERROR;
    return sock::Send(m_hSocket, data, length, flags);
}

void ESock::SetOverallDeadline(int totalMs)
{
    m_deadlineMs = totalMs > 0 ? SteadyMs() + totalMs : 0;
    if (totalMs <= 0 && m_hSocket != INVALID_SOCKET)
        sock::SetTimeouts(m_hSocket, m_ioTimeoutMs, m_ioTimeoutMs);
}

bool ESock::DeadlinePassed() const { return m_deadlineMs != 0 && SteadyMs() >= m_deadlineMs; }

bool ESock::StepTimeout(int stepMs, int& timeoutMs) const
{
    timeoutMs = stepMs;
    if (m_deadlineMs == 0)
        return true;
    const int64_t left = m_deadlineMs - SteadyMs();
    if (left <= 0)
        return false;
    if (stepMs <= 0 || left < stepMs)
        timeoutMs = int(left);
    return true;
}

bool ESock::PrepareBlockingStep()
{
    if (m_deadlineMs == 0 || m_hSocket == INVALID_SOCKET)
        return true;
    int ms = 0;
    if (!StepTimeout(m_ioTimeoutMs, ms)) {
        WSASetLastError(WSAETIMEDOUT);
        return false;
    }
    sock::SetTimeouts(m_hSocket, ms, ms);
    return true;
}

bool ESock::SendAll(const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < length) {
        const int sent = Send(p + done, int(length - done));
        if (sent <= 0)
            return false;
        done += size_t(sent);
    }
    return true;
}

size_t ESock::ReceiveUpTo(void* buffer, size_t n)
{
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        const int got = Receive(p + done, int(n - done));
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return done;
}

bool ESock::Connect(const char* host, uint16_t port)
{
    if (m_hSocket == INVALID_SOCKET || !host) {
        WSASetLastError(WSAENOTSOCK);
        return false;
    }
    sock::Address address;
    const bool numeric = sock::IsNumericHost(host);
    bool resolved = false;
    for (int attempt = 0; attempt < (numeric ? 1 : 3) && !resolved; ++attempt) {
        resolved = sock::Resolve(host, port, sock::kAfInet, address);
        if (!resolved && !numeric && attempt < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(g_resolveDelayMs));
    }
    if (!resolved) {
        WSASetLastError(WSAEINVAL);
        return false;
    }
    int timeoutMs = 0;
    if (!StepTimeout(m_connectTimeoutMs, timeoutMs)) {
        WSASetLastError(WSAETIMEDOUT);
        return false;
    }
    return sock::Connect(m_hSocket, address, timeoutMs) != SOCKET_ERROR;
}

bool ESock::AsyncSelect(long events)
{
    if (!g_window || m_hSocket == INVALID_SOCKET)
        return false;
    return WSAAsyncSelect(m_hSocket, g_window->GetHandle(), WM_SOCKET_EVENT, events) != SOCKET_ERROR;
}

bool ESock::IoCtl(long command, uint32_t* argument)
{
    if (command != kFionRead || !argument || m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return false;
    }
    return sock::BytesAvailable(m_hSocket, *argument);
}

void ESock::SetTimeouts(int connectMs, int ioMs)
{
    m_connectTimeoutMs = connectMs;
    m_ioTimeoutMs = ioMs;
    if (m_hSocket != INVALID_SOCKET)
        sock::SetTimeouts(m_hSocket, ioMs, ioMs);
}
