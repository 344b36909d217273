#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "market/frame_expander.h"
#include "market/wire_frame.h"

namespace wire {

// The receive side of a connection: one bounded buffer (one header and the largest body) that the
// socket reads into, cut into whole frames by CutFrame. Compressed bodies are expanded before the
// handler sees them. Bytes of an incomplete frame stay at the buffer's start for the next read.
class FrameReceiver {
public:
    enum class Status {
        Ok,             // every whole frame handled; a partial one may be kept
        BadHeader,      // invalid marker, length or index: drop the peer
        ExpandFailed,   // a compressed body did not expand: drop the peer
        HandlerFailed,  // the handler returned a negative value: drop the peer
        Paused,         // the handler returned kPause: the frames after it wait for the next pass
    };
    // A handler's result: this frame is handled, stop before the next one.
    static constexpr int kPause = 1;

    explicit FrameReceiver(bool allowSlowMarker = false) : m_allowSlow(allowSlowMarker) {}

    // Room for the next read.
    uint8_t* FreeSpace() { return m_buffer + m_fill; }
    size_t FreeSize() const { return sizeof m_buffer - m_fill; }
    void Commit(size_t n) { m_fill += n <= FreeSize() ? n : FreeSize(); }
    // Copies bytes in; false (nothing copied) when they do not fit.
    bool Append(const uint8_t* data, size_t n);
    size_t Pending() const { return m_fill; }
    void Clear() { m_fill = 0; }
    FrameExpander& Expander() { return m_expander; }

    // Calls handler(const FrameHeader&, const uint8_t* body, size_t length) -> int for every whole
    // frame in order. Stops at the first failure; the buffer is then cleared. The handler may call
    // Clear(); the pass then ends. A handler that returns kPause ends the pass after its frame.
    template <class Handler>
    Status Process(Handler&& handler)
    {
        size_t offset = 0;
        Status status = Status::Ok;
        for (;;) {
            FrameHeader header;
            size_t frameSize = 0;
            const CutResult cut = CutFrame(m_buffer + offset, m_fill - offset, m_allowSlow, header, frameSize);
            if (cut == CutResult::Incomplete)
                break;
            if (cut == CutResult::Bad) {
                status = Status::BadHeader;
                break;
            }
            const uint8_t* body = m_buffer + offset + kHeaderSize;
            size_t length = header.length;
            if (header.IsCompressed() && !m_expander.Expand(body, header.length, body, length)) {
                status = Status::ExpandFailed;
                break;
            }
            offset += frameSize;
            const int result = handler(static_cast<const FrameHeader&>(header), body, length);
            if (result < 0) {
                status = Status::HandlerFailed;
                break;
            }
            if (m_fill < offset)
                return Status::Ok;  // the handler cleared the buffer (connection closed)
            if (result == kPause) {
                status = Status::Paused;
                break;
            }
        }
        if (status != Status::Ok && status != Status::Paused) {
            m_fill = 0;
            return status;
        }
        Consume(offset);
        return status;
    }

private:
    void Consume(size_t n);

    bool m_allowSlow;
    size_t m_fill = 0;
    uint8_t m_buffer[kMaxFrame];
    FrameExpander m_expander;
};

}  // namespace wire
