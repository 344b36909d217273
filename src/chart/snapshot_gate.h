#pragma once

#include <cstdint>

// One outstanding snapshot request per view: a request is let through only when none is open; the
// answer (or a time-out, for an answer that never comes) opens the gate again. Times are the
// millisecond tick count (wrapping).
class TSnapshotGate {
public:
    static constexpr uint32_t kTimeoutMs = 3000;

    // True when a request may be sent now; it is then outstanding.
    bool TryOpen(uint32_t now)
    {
        if (m_outstanding && now - m_sentAt < kTimeoutMs)
            return false;
        m_outstanding = true;
        m_sentAt = now;
        return true;
    }
    void Answered() { m_outstanding = false; }
    bool Outstanding() const { return m_outstanding; }

private:
    bool m_outstanding = false;
    uint32_t m_sentAt = 0;
};
