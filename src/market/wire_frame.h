#pragma once

#include <cstddef>
#include <cstdint>

// Frame of the market-data wire: a 10-byte header, then `length` body bytes. Little-endian.
//
//   0  u8   marker   '@' normal frame; '#' slow-network notice (push connection only)
//   1  u8   code     message code
//   2  u16  count    frames of this message (1 in every request)
//   4  u16  index    0 .. count-1; the frame with index count-1 is the last
//   6  u16  length   body bytes, at most 8192
//   8  u16  flag     0 plain body; else a compressed block expanding to at most 16384 bytes

namespace wire {

constexpr size_t kHeaderSize = 10;
constexpr size_t kMaxBody = 8192;
constexpr size_t kMaxFrame = kHeaderSize + kMaxBody;
constexpr size_t kMaxExpanded = 16384;
constexpr uint8_t kMarker = '@';
constexpr uint8_t kSlowMarker = '#';

constexpr uint8_t kCodeError = 2;
constexpr uint8_t kCodeHeartbeat = 1;

struct FrameHeader {
    uint8_t marker = kMarker;
    uint8_t code = 0;
    uint16_t count = 1;
    uint16_t index = 0;
    uint16_t length = 0;
    uint16_t flag = 0;

    bool IsLast() const { return index + 1 == count; }
    bool IsCompressed() const { return flag != 0; }
};

// Reads 10 bytes; no validation.
FrameHeader ReadHeader(const uint8_t* p);
void WriteHeader(const FrameHeader& h, uint8_t* p);
// The marker is '@' (or '#' when allowSlow), the length at most 8192 and the index below the count.
bool IsValidHeader(const FrameHeader& h, bool allowSlow);

enum class CutResult { Complete, Incomplete, Bad };

// The frame cutter: looks at the bytes at the start of a stream. Complete: header holds the
// frame's header and frameSize its full size (header + body), which is at most size.
// Incomplete: more bytes are needed (frameSize = 0). Bad: the header is invalid; the peer must be
// dropped. Pure: reads at most the first min(size, kMaxFrame) bytes, keeps no state.
CutResult CutFrame(const uint8_t* data, size_t size, bool allowSlow, FrameHeader& header, size_t& frameSize);

// A header-only frame of code 1.
void WriteHeartbeat(uint8_t* p);

// Little-endian field access.
inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace wire
