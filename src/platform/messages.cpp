/*
 * Gives message targets numeric handles and carries posted, sent and timer messages to their
 * WindowProc through Qt's event loop. Posts from any thread become events for one dispatcher
 * object on the application's thread, which looks the handle up again on delivery, so messages to
 * a target that has gone are dropped. A send from another thread posts the same event and blocks
 * on a shared reply slot. The target table and dispatcher pointer are guarded by one mutex, which
 * is released before WindowProc is called; the timer maps belong to the GUI thread.
 */
#include "platform/messages.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimerEvent>

IMessageTarget::~IMessageTarget() = default;

namespace {

// A target and the number of WindowProc calls running for it.
struct TargetEntry {
    // Not owned: the target must stay alive until UnregisterMessageTarget has returned.
    IMessageTarget* target = nullptr;
    int busy = 0;
};

// The reply slot of a cross-thread SendMessage. Completed exactly once: by delivery, or with 0 when
// the event is destroyed undelivered (target gone, application gone).
struct SendState {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    LRESULT result = 0;

    void Complete(LRESULT r)
    {
        std::lock_guard lock(mutex);
        // The first result wins, so the Complete(0) from the event's destructor can't overwrite a
        // delivered reply.
        if (done)
            return;
        result = r;
        done = true;
        cv.notify_all();
    }
};

QEvent::Type MessageEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

class MessageEvent final : public QEvent {
public:
    MessageEvent(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(MessageEventType())
        , hwnd(h)
        , msg(m)
        , wParam(w)
        , lParam(l)
    {
    }
    ~MessageEvent() override
    {
        if (send)
            send->Complete(0);
    }

    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    // Tells an empty payload from none: CurrentMessagePayload gives a pointer to an empty vector
    // in one case and null in the other.
    bool hasPayload = false;
    std::vector<uint8_t> payload;
    std::shared_ptr<SendState> send;
};

class Dispatcher;

std::mutex g_mutex;  // guards everything below
std::condition_variable g_idle;
std::unordered_map<HWND, std::shared_ptr<TargetEntry>> g_targets;
HWND g_lastId = 0x100;
Dispatcher* g_dispatcher = nullptr;
QCoreApplication* g_dispatcherApp = nullptr;

thread_local const std::vector<uint8_t>* t_payload = nullptr;

bool OnGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Calls the target's WindowProc when the handle is live; *found tells whether it was.
LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const std::vector<uint8_t>* payload,
                bool* found = nullptr)
{
    std::shared_ptr<TargetEntry> entry;
    {
        std::lock_guard lock(g_mutex);
        const auto it = g_targets.find(hwnd);
        if (it == g_targets.end()) {
            if (found)
                *found = false;
            return 0;
        }
        // The shared pointer keeps the entry alive if WindowProc unregisters its own handle, and
        // the count, raised under the same lock as the lookup, lets another thread's unregister
        // see the call.
        entry = it->second;
        ++entry->busy;
    }
    if (found)
        *found = true;
    // Runs on return and on an exception alike. Putting back the saved pointer matters when
    // WindowProc sends a nested message: the outer call finds its own payload again afterwards.
    struct Restore {
        const std::vector<uint8_t>* saved;
        TargetEntry* entry;
        ~Restore()
        {
            t_payload = saved;
            std::lock_guard lock(g_mutex);
            --entry->busy;
            g_idle.notify_all();
        }
    } restore {t_payload, entry.get()};
    t_payload = payload;
    // g_mutex isn't held here, so the target may post, set timers or unregister from inside the
    // call.
    return entry->target->WindowProc(msg, wParam, lParam);
}

// Lives on the GUI thread: receives posted messages and runs the WM_TIMER timers.
class Dispatcher final : public QObject {
public:
    Dispatcher() = default;
    Q_DISABLE_COPY_MOVE(Dispatcher)

    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms)
    {
        // Setting an existing timer replaces it; if startTimer then fails, the old one is already
        // gone.
        KillTimer(hwnd, id);
        // Held within 10 ms and the largest int: 0 becomes 10, 0xFFFFFFFF becomes 0x7FFFFFFF.
        const int qtId = startTimer(int(ms < 10 ? 10 : ms > 0x7FFFFFFF ? 0x7FFFFFFF : ms));
        if (qtId == 0)
            return 0;
        m_byKey[{hwnd, id}] = qtId;
        m_byQtId[qtId] = {hwnd, id};
        return id ? id : 1;
    }

    bool KillTimer(HWND hwnd, UINT_PTR id)
    {
        const auto it = m_byKey.find({hwnd, id});
        if (it == m_byKey.end())
            return false;
        killTimer(it->second);
        m_byQtId.erase(it->second);
        m_byKey.erase(it);
        return true;
    }

    // Runs with g_mutex held from UnregisterMessageTarget and without it from timerEvent, so it
    // must not lock that mutex itself.
    void KillTimersOf(HWND hwnd)
    {
        // Keys sort by handle and then id, so the timers of one handle lie together starting at
        // {hwnd, 0}.
        for (auto it = m_byKey.lower_bound({hwnd, 0}); it != m_byKey.end() && it->first.first == hwnd;) {
            killTimer(it->second);
            m_byQtId.erase(it->second);
            it = m_byKey.erase(it);
        }
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != MessageEventType())
            return QObject::event(e);
        auto* m = static_cast<MessageEvent*>(e);
        const LRESULT r = Deliver(m->hwnd, m->msg, m->wParam, m->lParam, m->hasPayload ? &m->payload : nullptr);
        // Must come before the event is destroyed, or the waiting sender would get 0.
        if (m->send)
            m->send->Complete(r);
        return true;
    }

    void timerEvent(QTimerEvent* e) override
    {
        const auto it = m_byQtId.find(e->timerId());
        if (it == m_byQtId.end())
            return;
        // A copy, because WindowProc may kill this timer and erase the map entry during Deliver.
        const auto [hwnd, id] = it->second;
        bool found = false;
        Deliver(hwnd, WM_TIMER, id, 0, nullptr, &found);
        if (!found)
            KillTimersOf(hwnd);  // the target went away from another thread
    }

private:
    // The two maps mirror each other, so each insertion or removal must change both. They are used
    // on the GUI thread only.
    std::map<std::pair<HWND, UINT_PTR>, int> m_byKey;
    std::unordered_map<int, std::pair<HWND, UINT_PTR>> m_byQtId;
};

// The dispatcher of the running application, made on first use; call with g_mutex held.
Dispatcher* DispatcherLocked()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // The application pointer is compared too, so a later application object gets a dispatcher of
    // its own.
    if (g_dispatcher && g_dispatcherApp == app)
        return g_dispatcher;
    auto* d = new Dispatcher;
    if (d->thread() != app->thread())
        d->moveToThread(app->thread());
    g_dispatcher = d;
    g_dispatcherApp = app;
    // Dies with the application; posted events still queued are destroyed with it, which releases
    // blocked senders.
    QObject::connect(app, &QObject::destroyed, [d] {
        {
            std::lock_guard lock(g_mutex);
            // Leaves the pointers alone if a newer dispatcher has already taken their place.
            if (g_dispatcher == d) {
                g_dispatcher = nullptr;
                g_dispatcherApp = nullptr;
            }
        }
        delete d;
    });
    return d;
}

bool Post(HWND hwnd, std::unique_ptr<MessageEvent> event)
{
    // Held until the event is queued: the clean-up in DispatcherLocked needs this lock before it
    // deletes the dispatcher, so d stays valid. On the early returns the event is destroyed, which
    // completes any reply slot with 0.
    std::lock_guard lock(g_mutex);
    if (!g_targets.count(hwnd))
        return false;
    Dispatcher* d = DispatcherLocked();
    if (!d)
        return false;
    QCoreApplication::postEvent(d, event.release());
    return true;
}

}  // namespace

HWND RegisterMessageTarget(IMessageTarget* target)
{
    if (!target)
        return 0;
    std::lock_guard lock(g_mutex);
    // Skips 0, which means no window, and handles still in use once the counter comes round. The
    // first handle given out is 0x101.
    do {
        ++g_lastId;
    } while (g_lastId == 0 || g_targets.count(g_lastId));
    auto entry = std::make_shared<TargetEntry>();
    entry->target = target;
    g_targets.emplace(g_lastId, std::move(entry));
    return g_lastId;
}

void UnregisterMessageTarget(HWND hwnd)
{
    const bool gui = OnGuiThread();
    std::unique_lock lock(g_mutex);
    const auto it = g_targets.find(hwnd);
    if (it == g_targets.end())
        return;
    // Taken out before the erase so that the busy count can still be read while waiting.
    std::shared_ptr<TargetEntry> entry = std::move(it->second);
    g_targets.erase(it);
    // No waiting on the GUI thread: a target that unregisters inside its own WindowProc has a busy
    // count of at least 1, which can't fall until this returns. From other threads the timers are
    // left for timerEvent to remove at the next tick.
    if (gui) {
        if (g_dispatcher && g_dispatcherApp == QCoreApplication::instance())
            g_dispatcher->KillTimersOf(hwnd);
    } else {
        // WindowProc runs on the GUI thread only; wait until a running call returns.
        g_idle.wait(lock, [&] { return entry->busy == 0; });
    }
}

bool IsWindow(HWND hwnd)
{
    std::lock_guard lock(g_mutex);
    return hwnd != 0 && g_targets.count(hwnd) != 0;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return Post(hwnd, std::make_unique<MessageEvent>(hwnd, msg, wParam, lParam));
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::vector<uint8_t> payload)
{
    auto event = std::make_unique<MessageEvent>(hwnd, msg, wParam, lParam);
    event->hasPayload = true;
    event->payload = std::move(payload);
    return Post(hwnd, std::move(event));
}

const std::vector<uint8_t>* CurrentMessagePayload() { return t_payload; }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // On the GUI thread a posted message would wait for the very thread that has to deliver it, so
    // the call is direct. Without an application there is no event loop, and the target runs on
    // the caller's thread.
    if (OnGuiThread() || !QCoreApplication::instance())
        return Deliver(hwnd, msg, wParam, lParam, nullptr);
    auto event = std::make_unique<MessageEvent>(hwnd, msg, wParam, lParam);
    auto state = std::make_shared<SendState>();
    // Event and sender share the slot, so it lasts until both have finished with it.
    event->send = state;
    if (!Post(hwnd, std::move(event)))
        return 0;
    std::unique_lock lock(state->mutex);
    state->cv.wait(lock, [&] { return state->done; });
    return state->result;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms)
{
    // Qt timers can be started and stopped only on the thread their object lives on.
    if (!OnGuiThread())
        return 0;
    Dispatcher* d;
    {
        std::lock_guard lock(g_mutex);
        if (!g_targets.count(hwnd))
            return 0;
        d = DispatcherLocked();
    }
    return d ? d->SetTimer(hwnd, id, ms) : 0;
}

bool KillTimer(HWND hwnd, UINT_PTR id)
{
    if (!OnGuiThread())
        return false;
    Dispatcher* d;
    {
        std::lock_guard lock(g_mutex);
        // Doesn't create a dispatcher: without one for this application there is no timer to stop.
        d = (g_dispatcher && g_dispatcherApp == QCoreApplication::instance()) ? g_dispatcher : nullptr;
    }
    return d && d->KillTimer(hwnd, id);
}
