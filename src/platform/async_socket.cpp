#include "platform/async_socket.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <sys/socket.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>

#include "platform/async_socket_p.h"
#include "platform/messages.h"

static_assert(sizeof(LPARAM) >= 8, "the selection serial travels in bits 32-63 of lParam");

namespace {

// One socket's selection. Notifiers live on the GUI thread; a disabled read notifier means an
// FD_READ (or FD_ACCEPT) is posted and not yet answered by a read.
struct Selection {
    SOCKET s = INVALID_SOCKET;
    HWND hwnd = 0;
    UINT msg = 0;
    long events = 0;
    uint32_t serial = 0;
    bool listening = false;
    bool connecting = false;
    bool closePosted = false;
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
};

std::mutex g_mutex;  // guards g_selections (the notifiers are touched on the GUI thread only)
std::unordered_map<SOCKET, std::unique_ptr<Selection>> g_selections;
std::atomic<uint32_t> g_nextSerial {1};

bool OnGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

uint32_t NewSerial()
{
    uint32_t serial = g_nextSerial.fetch_add(1);
    if (serial == 0)
        serial = g_nextSerial.fetch_add(1);
    return serial;
}

void Post(const Selection& sel, long event, int error)
{
    PostMessage(sel.hwnd, sel.msg, WPARAM(sel.s), WSAMAKESELECTREPLY(uint16_t(event), uint16_t(error), sel.serial));
}

// The selection with this handle and serial, or null (GUI thread).
Selection* Find(SOCKET s, uint32_t serial)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_selections.find(s);
    if (it == g_selections.end() || (serial && it->second->serial != serial))
        return nullptr;
    return it->second.get();
}

void PostClose(Selection& sel, int error)
{
    sel.read->setEnabled(false);
    sel.write->setEnabled(false);
    if (sel.closePosted)
        return;
    sel.closePosted = true;
    if (sel.events & FD_CLOSE)
        Post(sel, FD_CLOSE, error);
}

void OnReadable(SOCKET s, uint32_t serial)
{
    Selection* sel = Find(s, serial);
    if (!sel)
        return;
    if (sel->listening) {
        sel->read->setEnabled(false);
        if (sel->events & FD_ACCEPT)
            Post(*sel, FD_ACCEPT, 0);
        return;
    }
    char byte;
    const ssize_t n = ::recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        sel->read->setEnabled(false);
        if (sel->events & FD_READ)
            Post(*sel, FD_READ, 0);
        return;
    }
    if (n == 0) {
        PostClose(*sel, 0);
        return;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return;
    PostClose(*sel, sock::WsaErrorFromErrno(errno));
}

void OnWritable(SOCKET s, uint32_t serial)
{
    Selection* sel = Find(s, serial);
    if (!sel)
        return;
    sel->write->setEnabled(false);
    if (sel->connecting) {
        sel->connecting = false;
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        if (sel->events & FD_CONNECT)
            Post(*sel, FD_CONNECT, sock::WsaErrorFromErrno(err));
        if (err == 0) {
            if (sel->events & FD_WRITE)
                Post(*sel, FD_WRITE, 0);
            sel->read->setEnabled(!sel->closePosted);
        }
        return;
    }
    if (sel->events & FD_WRITE)
        Post(*sel, FD_WRITE, 0);
}

// Runs f(selection) on the GUI thread for the live selection of s.
template <class F>
void OnGui(SOCKET s, F f)
{
    uint32_t serial;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_selections.find(s);
        if (it == g_selections.end())
            return;
        serial = it->second->serial;
    }
    if (OnGuiThread()) {
        if (Selection* sel = Find(s, serial))
            f(*sel);
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [s, serial, f] {
        if (Selection* sel = Find(s, serial))
            f(*sel);
    }, Qt::QueuedConnection);
}

void RemoveSelection(SOCKET s)
{
    std::unique_ptr<Selection> sel;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_selections.find(s);
        if (it == g_selections.end())
            return;
        sel = std::move(it->second);
        g_selections.erase(it);
    }
    // Notifiers must die on their own thread, before the descriptor is closed.
    if (OnGuiThread()) {
        sel.reset();
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
        sel->read->setEnabled(false);
        sel->write->setEnabled(false);
        Selection* raw = sel.release();
        QMetaObject::invokeMethod(app, [raw] { delete raw; }, Qt::BlockingQueuedConnection);
    }
}

}  // namespace

int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events)
{
    if (s < 0) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    if (!OnGuiThread()) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    bool connecting = false;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_selections.find(s);
        if (it != g_selections.end())
            connecting = it->second->connecting;
    }
    RemoveSelection(s);
    if (!sock::SetBlocking(s, false))
        return SOCKET_ERROR;
    if (events == 0)
        return 0;

    auto sel = std::make_unique<Selection>();
    sel->s = s;
    sel->hwnd = hwnd;
    sel->msg = msg;
    sel->events = events;
    sel->serial = NewSerial();
    sel->connecting = connecting;
    int accepting = 0;
    socklen_t len = sizeof accepting;
    sel->listening = ::getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &len) == 0 && accepting;

    const uint32_t serial = sel->serial;
    sel->read = std::make_unique<QSocketNotifier>(qintptr(s), QSocketNotifier::Read);
    sel->write = std::make_unique<QSocketNotifier>(qintptr(s), QSocketNotifier::Write);
    QObject::connect(sel->read.get(), &QSocketNotifier::activated, sel->read.get(),
                     [s, serial] { OnReadable(s, serial); });
    QObject::connect(sel->write.get(), &QSocketNotifier::activated, sel->write.get(),
                     [s, serial] { OnWritable(s, serial); });
    sel->write->setEnabled(connecting);
    sel->read->setEnabled(!connecting);
    {
        std::lock_guard lock(g_mutex);
        g_selections[s] = std::move(sel);
    }
    return 0;
}

namespace sock {

uint32_t SelectionSerial(SOCKET s)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_selections.find(s);
    return it == g_selections.end() ? 0 : it->second->serial;
}

namespace detail {

void OnReceived(SOCKET s)
{
    OnGui(s, [](Selection& sel) {
        if (!sel.closePosted && !sel.connecting)
            sel.read->setEnabled(true);
    });
}

void OnSendShort(SOCKET s)
{
    OnGui(s, [](Selection& sel) {
        if (!sel.closePosted)
            sel.write->setEnabled(true);
    });
}

void OnConnectStarted(SOCKET s)
{
    OnGui(s, [](Selection& sel) {
        sel.connecting = true;
        sel.closePosted = false;
        sel.read->setEnabled(false);
        sel.write->setEnabled(true);
    });
}

void OnClosing(SOCKET s) { RemoveSelection(s); }

}  // namespace detail
}  // namespace sock
