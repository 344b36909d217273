/*
 * Decides for each request whether the configured fault spoils its reply, and counts the uses
 * left.
 */
#include "quote_fault.h"

bool QuoteFault::ParseMode(std::string_view name, Mode& mode)
{
    struct Name {
        const char* text;
        Mode mode;
    };
    static constexpr Name kNames[] = {{"none", kNone},           {"cut", kCut},       {"garbage", kGarbage},
                                      {"oversize", kOversize},   {"wrong-code", kWrongCode},
                                      {"silent", kSilent},       {"close", kClose},
                                      {"delay", kDelay}};
    for (const Name& n : kNames) {
        if (name == n.text) {
            mode = n.mode;
            return true;
        }
    }
    return false;
}

bool QuoteFault::Fires(uint8_t code)
{
    if (m_mode == kNone || m_remaining < 0)
        return false;
    // With code 0 the listed codes pass without spending a use.
    if (m_code != 0 ? code != m_code
                    : (code == 1 || code == 3 || code == 6 || code == 34 || code == 202 || code == 206 || code == 207))
        return false;
    // A count of 2 goes to 1 and then to -1, not 0, because 0 means without end.
    if (m_remaining > 0 && --m_remaining == 0)
        m_remaining = -1;  // used up
    return true;
}
