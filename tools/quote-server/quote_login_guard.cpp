/*
 * Counts failed log-ins per address in one map and turns the count into a waiting time. Failed
 * starts or lengthens the wait, Allowed only reads it, and MakeRoom runs from Failed when a new
 * address meets a full map.
 */
#include "quote_login_guard.h"

#include <algorithm>

bool QuoteLoginGuard::Allowed(const std::string& address, uint32_t nowMs) const
{
    const auto it = m_entries.find(address);
    // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond counter:
    // since 0xFFFFFF00 and now 0x100 give 512 ms.
    return it == m_entries.end() || it->second.length == 0 || uint32_t(nowMs - it->second.since) >= it->second.length;
}

void QuoteLoginGuard::Failed(const std::string& address, uint32_t nowMs)
{
    if (m_entries.size() >= kMaxAddresses && m_entries.find(address) == m_entries.end())
        MakeRoom(nowMs);
    Entry& e = m_entries[address];
    ++e.failures;
    if (e.failures < kFreeFailures)
        return;
    // The fifth failure gives 1000 ms, the eighth 8000, and the eleventh 64000, cut to 60000. The
    // limit of 16 keeps the shifted value within 32 bits.
    const int doublings = std::min(e.failures - kFreeFailures, 16);
    e.since = nowMs;
    e.length = std::min<uint32_t>(kFirstPenaltyMs << doublings, kMaxPenaltyMs);
}

void QuoteLoginGuard::MakeRoom(uint32_t nowMs)
{
    // Addresses out of their penalty go first; if none is, the one whose penalty ends soonest.
    auto soonest = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry& e = it->second;
        if (e.length == 0 || uint32_t(nowMs - e.since) >= e.length) {
            it = m_entries.erase(it);
            continue;
        }
        // Both entries compared are still in their penalty, so neither remaining time can go below
        // zero.
        if (soonest == m_entries.end() ||
            e.length - uint32_t(nowMs - e.since) < soonest->second.length - uint32_t(nowMs - soonest->second.since))
            soonest = it;
        ++it;
    }
    if (m_entries.size() >= kMaxAddresses && soonest != m_entries.end())
        m_entries.erase(soonest);
}
