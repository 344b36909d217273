#include "market/frame_expander.h"

namespace wire {

bool FrameExpander::TryLite(const uint8_t* body, size_t length, size_t& outLength)
{
    uint32_t n = 0;
    if (m_lite.Decompress(body, uint32_t(length), m_buffer, sizeof m_buffer, n) != LCompressLite::kOk)
        return false;
    outLength = n;
    return true;
}

bool FrameExpander::TryZlib(const uint8_t* body, size_t length, size_t& outLength)
{
    uint32_t n = 0;
    if (core::ZlibUncompress(body, uint32_t(length), m_buffer, sizeof m_buffer, n) != 0)
        return false;
    outLength = n;
    return true;
}

bool FrameExpander::Expand(const uint8_t* body, size_t length, const uint8_t*& out, size_t& outLength)
{
    out = m_buffer;
    outLength = 0;
    if (length > kMaxBody)
        return false;
    const bool zlibFirst = m_method == kZlib;
    if (zlibFirst ? TryZlib(body, length, outLength) : TryLite(body, length, outLength))
        return (m_method = zlibFirst ? kZlib : kLite), true;
    if (zlibFirst ? TryLite(body, length, outLength) : TryZlib(body, length, outLength))
        return (m_method = zlibFirst ? kLite : kZlib), true;
    m_failedMethod = m_method;
    outLength = 0;
    return false;
}

}  // namespace wire
