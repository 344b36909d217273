/*
 * Queues outgoing frames in one fixed array and pushes them to a socket. Append adds at m_fill;
 * Flush sends from the front and moves the rest down, so unsent bytes start at offset 0.
 */
#include "market/send_buffer.h"

#include <cstring>

#include "market/esock.h"

bool TSendBuffer::Append(const uint8_t* frame, size_t length)
{
    if (length > Room())
        return false;
    std::memcpy(m_bytes + m_fill, frame, length);
    m_fill += length;
    return true;
}

int TSendBuffer::Flush(ESock& socket, bool* sentAny)
{
    while (m_fill > 0) {
        const int sent = socket.Send(m_bytes, int(m_fill));
        if (sent == SOCKET_ERROR)
            return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
        if (sent <= 0)
            return 0;
        // With 300 bytes queued and 100 taken, bytes 100 to 299 move to the front.
        std::memmove(m_bytes, m_bytes + sent, m_fill - size_t(sent));
        m_fill -= size_t(sent);
        if (sentAny)
            *sentAny = true;
    }
    return 1;
}
