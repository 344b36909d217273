#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win_types.h"
#include "quote_accounts.h"

// Password checks (the PBKDF2 derivation) on a few worker threads, so that the event thread never
// hashes. A check's answer is posted to the event thread as the message (msg, ticket, Answer).
// The queue is bounded in total and per peer address; among the waiting checks the one of lowest
// priority number goes first (the server passes the address's recent failures and checks under
// way, so an address that keeps trying waits behind the others), in order of submission within
// one priority. A full queue makes room for a check by dropping the waiting one of the highest
// priority number, if that is higher than the newcomer's; the dropped one is answered kBusy.
class QuotePasswordChecks {
public:
    enum Answer : int { kWrong = 0, kRight = 1, kBusy = 2 };
    static constexpr int kWorkers = 2;
    static constexpr size_t kMaxWaiting = 256;    // checks waiting or running
    static constexpr size_t kMaxPerAddress = 8;   // ... of one peer address

    QuotePasswordChecks() = default;
    ~QuotePasswordChecks() { Stop(); }
    QuotePasswordChecks(const QuotePasswordChecks&) = delete;
    QuotePasswordChecks& operator=(const QuotePasswordChecks&) = delete;

    void Start(HWND hwnd, UINT msg);
    // Joins the workers; the checks not yet begun are dropped unanswered.
    void Stop();
    // The check's ticket (never 0), or 0 when the queue or the address's share is full.
    // On the event thread.
    uint64_t Submit(const std::string& address, int priority, const QuoteAccounts::Record& record,
                    std::string password);
    // A check nobody waits for any more: dropped if it has not begun (its answer is not posted).
    void Forget(uint64_t ticket);
    size_t Waiting() const;
    // Checks of the address waiting or running.
    size_t OfAddress(const std::string& address) const;

private:
    struct Check {
        uint64_t ticket = 0;
        std::string address;
        QuoteAccounts::Record record;
        std::string password;
    };
    void Work();
    void Release(const std::string& address);  // under m_mutex

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::pair<int, uint64_t>, Check> m_queue;  // (priority, ticket)
    std::map<std::string, size_t> m_perAddress;          // waiting or running
    size_t m_active = 0;                                 // waiting or running
    uint64_t m_nextTicket = 1;
    bool m_stopping = false;
    HWND m_hwnd = 0;
    UINT m_msg = 0;
    std::vector<std::thread> m_workers;
};
