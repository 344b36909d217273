#pragma once

#include <cstddef>
#include <cstdint>

#include "core/lcompress_lite.h"
#include "market/wire_frame.h"

namespace wire {

// Expands compressed frame bodies into its own 16384-byte buffer. Two methods exist on the wire:
// LCompressLite blocks and zlib streams. The one that worked last is tried first, the other is
// the fallback (method 0 untried, 1 LCompressLite, 2 zlib). Allocates nothing per frame.
class FrameExpander {
public:
    static constexpr int kUntried = 0;
    static constexpr int kLite = 1;
    static constexpr int kZlib = 2;

    // True with out/outLength set to the expanded bytes (valid until the next call).
    bool Expand(const uint8_t* body, size_t length, const uint8_t*& out, size_t& outLength);
    int Method() const { return m_method; }
    // The method in use when the last failure happened (0, 1 or 2).
    int FailedMethod() const { return m_failedMethod; }

private:
    bool TryLite(const uint8_t* body, size_t length, size_t& outLength);
    bool TryZlib(const uint8_t* body, size_t length, size_t& outLength);

    LCompressLite m_lite;
    int m_method = kUntried;
    int m_failedMethod = kUntried;
    uint8_t m_buffer[kMaxExpanded];
};

}  // namespace wire
