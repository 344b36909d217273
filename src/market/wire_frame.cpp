/*
 * Converts frame headers between bytes and FrameHeader, and finds the first whole frame in a
 * buffer. CutFrame reads and validates the header before it waits for the body, so a bad header is
 * reported as soon as 10 bytes are there.
 */
#include "market/wire_frame.h"

namespace wire {

FrameHeader ReadHeader(const uint8_t* p)
{
    FrameHeader h;
    h.marker = p[0];
    h.code = p[1];
    h.count = GetU16(p + 2);
    h.index = GetU16(p + 4);
    h.length = GetU16(p + 6);
    h.flag = GetU16(p + 8);
    return h;
}

void WriteHeader(const FrameHeader& h, uint8_t* p)
{
    p[0] = h.marker;
    p[1] = h.code;
    PutU16(p + 2, h.count);
    PutU16(p + 4, h.index);
    PutU16(p + 6, h.length);
    PutU16(p + 8, h.flag);
}

bool IsValidHeader(const FrameHeader& h, bool allowSlow)
{
    const bool markerOk = h.marker == kMarker || (allowSlow && h.marker == kSlowMarker);
    // index < count also rejects a count of 0.
    return markerOk && h.length <= kMaxBody && h.index < h.count;
}

CutResult CutFrame(const uint8_t* data, size_t size, bool allowSlow, FrameHeader& header, size_t& frameSize)
{
    frameSize = 0;
    if (size < kHeaderSize)
        return CutResult::Incomplete;
    // From here on header is overwritten, even when the result is Bad or Incomplete.
    header = ReadHeader(data);
    if (!IsValidHeader(header, allowSlow))
        return CutResult::Bad;
    const size_t total = kHeaderSize + header.length;
    if (size < total)
        return CutResult::Incomplete;
    frameSize = total;
    return CutResult::Complete;
}

void WriteHeartbeat(uint8_t* p)
{
    FrameHeader h;
    h.code = kCodeHeartbeat;
    WriteHeader(h, p);
}

}  // namespace wire
