// Bytes in as a stream of the market-data wire: cut by CutFrame and through the receiver in the
// read sizes the first byte picks, on the request and the push connection. Every frame handed
// over must lie inside the buffer, and the receiver's buffer never overflows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "market/frame_receiver.h"
#include "market/wire_frame.h"

namespace {

wire::FrameReceiver g_request(false);
wire::FrameReceiver g_push(true);

void Feed(wire::FrameReceiver& rx, const uint8_t* data, size_t size, size_t step)
{
    rx.Clear();
    size_t at = 0;
    while (at < size) {
        size_t n = size - at < step ? size - at : step;
        if (n > rx.FreeSize())
            n = rx.FreeSize();
        // After a pass the buffer is never full: a full buffer holds a whole frame.
        if (n == 0)
            std::abort();
        if (!rx.Append(data + at, n))
            std::abort();
        at += n;
        const auto status = rx.Process([](const wire::FrameHeader& h, const uint8_t* body, size_t length) {
            if (!h.IsCompressed() && length != h.length)
                std::abort();
            if (length > wire::kMaxExpanded || (length && !body))
                std::abort();
            volatile uint8_t sink = 0;
            for (size_t i = 0; i < length; i += 97)
                sink = sink + body[i];
            return 0;
        });
        if (status != wire::FrameReceiver::Status::Ok)
            rx.Clear();
        if (rx.Pending() > wire::kMaxFrame)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t step = size_t(data[0] % 64) + 1;
    ++data;
    --size;
    wire::FrameHeader h;
    size_t frameSize = 0;
    for (bool slow : {false, true}) {
        const wire::CutResult cut = wire::CutFrame(data, size, slow, h, frameSize);
        if (cut == wire::CutResult::Complete && (frameSize > size || frameSize > wire::kMaxFrame))
            std::abort();
        if (cut != wire::CutResult::Complete && frameSize != 0)
            std::abort();
    }
    Feed(g_request, data, size, step);
    Feed(g_push, data, size, step * 131);
    return 0;
}
