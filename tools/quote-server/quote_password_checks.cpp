/*
 * Runs password checks on worker threads that take them from a queue ordered by priority and
 * ticket. Submit, Forget and the workers share the queue and the counters under m_mutex, and the
 * hashing itself runs without it. A check counts towards the limits from Submit until Release, so
 * running checks are included.
 */
#include "quote_password_checks.h"

#include <iterator>

#include "platform/messages.h"

void QuotePasswordChecks::Start(HWND hwnd, UINT msg)
{
    // Joins the workers of an earlier Start before m_stopping is cleared; otherwise they could
    // miss the stop and keep running.
    Stop();
    std::lock_guard lock(m_mutex);
    m_hwnd = hwnd;
    m_msg = msg;
    m_stopping = false;
    for (int i = 0; i < kWorkers; ++i)
        m_workers.emplace_back([this] { Work(); });
}

void QuotePasswordChecks::Stop()
{
    {
        // Setting the flag under the mutex prevents a lost wake-up: a worker cannot slip between
        // testing the flag and going to sleep. The lock is given up before the joins, because a
        // worker needs it to finish.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
    m_workers.clear();
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_perAddress.clear();
    m_active = 0;
}

uint64_t QuotePasswordChecks::Submit(const std::string& address, int priority, const QuoteAccounts::Record& record,
                                     std::string password)
{
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_workers.empty())
            return 0;
        if (const auto it = m_perAddress.find(address); it != m_perAddress.end() && it->second >= kMaxPerAddress)
            return 0;
        if (m_active >= kMaxWaiting) {
            // Tickets break ties, so the last entry is the newest of the highest priority number.
            // With 5 as the worst, a newcomer of 3 replaces it, while one of 5 is refused.
            if (m_queue.empty() || std::prev(m_queue.end())->first.first <= priority)
                return 0;
            const auto worst = std::prev(m_queue.end());
            PostMessage(m_hwnd, m_msg, WPARAM(worst->second.ticket), kBusy);
            // Release reads the address inside the queue entry, so it must run before the erase.
            Release(worst->second.address);
            m_queue.erase(worst);
        }
        ++m_perAddress[address];
        ++m_active;
        ticket = m_nextTicket++;
        m_queue.emplace(std::make_pair(priority, ticket), Check {ticket, address, record, std::move(password)});
    }
    m_wake.notify_one();
    return ticket;
}

// Searches by ticket alone, since the caller does not give the priority that leads the key. A
// check already taken by a worker is not found here, and its answer is still posted.
void QuotePasswordChecks::Forget(uint64_t ticket)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->second.ticket == ticket) {
            Release(it->second.address);
            m_queue.erase(it);
            return;
        }
    }
}

size_t QuotePasswordChecks::Waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

size_t QuotePasswordChecks::OfAddress(const std::string& address) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_perAddress.find(address);
    return it == m_perAddress.end() ? 0 : it->second;
}

void QuotePasswordChecks::Release(const std::string& address)
{
    const auto it = m_perAddress.find(address);
    // Dropping the entry at zero keeps the map limited to addresses that have checks under way.
    if (it != m_perAddress.end() && --it->second == 0)
        m_perAddress.erase(it);
    --m_active;
}

void QuotePasswordChecks::Work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        // The check and the window values are copied out under the lock, as other threads may
        // change the queue and the members once it is released.
        Check check = std::move(m_queue.begin()->second);
        m_queue.erase(m_queue.begin());
        const HWND hwnd = m_hwnd;
        const UINT msg = m_msg;
        lock.unlock();
        const bool ok = QuoteAccounts::Matches(check.record, check.password);
        // A stale handle (the server stopped) makes this a no-op.
        PostMessage(hwnd, msg, WPARAM(check.ticket), ok ? kRight : kWrong);
        lock.lock();
        Release(check.address);
    }
}
