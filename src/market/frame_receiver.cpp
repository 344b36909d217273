#include "market/frame_receiver.h"

namespace wire {

bool FrameReceiver::Append(const uint8_t* data, size_t n)
{
    if (n > FreeSize())
        return false;
    if (n)
        std::memcpy(m_buffer + m_fill, data, n);
    m_fill += n;
    return true;
}

void FrameReceiver::Consume(size_t n)
{
    if (n == 0)
        return;
    if (n < m_fill)
        std::memmove(m_buffer, m_buffer + n, m_fill - n);
    m_fill -= n < m_fill ? n : m_fill;
}

}  // namespace wire
