#pragma once

#include <cstddef>
#include <cstdint>

class ESock;

// Frames waiting to go out on a non-blocking socket: appended whole, sent as far as the socket takes
// them; the rest waits for the next FD_WRITE.
class TSendBuffer {
public:
    static constexpr size_t kCapacity = 2048;

    size_t Room() const { return kCapacity - m_fill; }
    // False (and nothing kept) when the frame does not fit.
    bool Append(const uint8_t* frame, size_t length);
    // 1 = all sent, 0 = the rest waits for FD_WRITE, -1 = hard failure. sentAny: some bytes went.
    int Flush(ESock& socket, bool* sentAny = nullptr);
    void Clear() { m_fill = 0; }

private:
    uint8_t m_bytes[kCapacity] = {};
    size_t m_fill = 0;
};
