#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Failed log-ins per peer address: after kFreeFailures, every further attempt from that address
// waits out a penalty that doubles with each failure (up to kMaxPenaltyMs); a good log-in forgets the
// address. Attempts in a penalty are refused without hashing the password. At most kMaxAddresses
// are kept (the oldest penalties go first).
class QuoteLoginGuard {
public:
    static constexpr int kFreeFailures = 5;
    static constexpr uint32_t kFirstPenaltyMs = 1000;
    static constexpr uint32_t kMaxPenaltyMs = 60000;
    static constexpr size_t kMaxAddresses = 4096;

    bool Allowed(const std::string& address, uint32_t nowMs) const;
    void Failed(const std::string& address, uint32_t nowMs);
    void Succeeded(const std::string& address) { m_entries.erase(address); }
    // The failures kept for the address (0 for one not tracked).
    int Failures(const std::string& address) const
    {
        const auto it = m_entries.find(address);
        return it == m_entries.end() ? 0 : it->second.failures;
    }
    size_t Tracked() const { return m_entries.size(); }

private:
    struct Entry {
        int failures = 0;
        uint32_t since = 0;   // when the penalty began
        uint32_t length = 0;  // ms; 0 none
    };
    void MakeRoom(uint32_t nowMs);

    std::map<std::string, Entry> m_entries;
};
