#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A deliberate misbehaviour of the quote server for client tests (--fault): it fires on the reply to
// one request code, a limited number of times in the process. docs/protocol.md lists the modes.
class QuoteFault {
public:
    enum Mode { kNone, kCut, kGarbage, kOversize, kWrongCode, kSilent, kClose, kDelay };

    // False for an unknown mode name.
    static bool ParseMode(std::string_view name, Mode& mode);

    void Configure(Mode mode, uint8_t code, int count)
    {
        m_mode = mode;
        m_code = code;
        m_remaining = count;
    }
    // True (and one use spent) when the reply to a request of this code is to go wrong. Code 0
    // chooses the first request outside the log-in phase.
    bool Fires(uint8_t code);
    Mode GetMode() const { return m_mode; }

private:
    Mode m_mode = kNone;
    uint8_t m_code = 0;
    int m_remaining = 1;  // 0: without end
};
