/*
 * Expands a dictionary-coded block into a flat output buffer and, separately, wraps zlib.
 * Decompress checks the tag, then feeds codes from BitReader into one loop that writes strings and
 * adds entries. The dictionary holds no text: an entry is an offset and length into the output
 * written so far, so out must stay in place and unmodified during the call. The table belongs to
 * the instance and is reused by each call, so two threads must not run Decompress on the same
 * instance.
 */
#include "core/lcompress_lite.h"

#include <cstring>

#include <zlib.h>

namespace {

constexpr uint32_t kEnd = 256;
constexpr uint32_t kWiden = 257;
constexpr uint32_t kReset = 258;
constexpr uint32_t kFirstEntry = 259;
constexpr uint8_t kTag[5] = {'W', 'M', 'C', '1', '5'};

// Most significant bit first; Read fails when fewer bits than asked remain.
class BitReader {
public:
    BitReader(const uint8_t* data, uint32_t length) : m_data(data), m_end(data + length) {}

    // Counts buffered bits plus unread bytes: 3 buffered bits and one byte left make 11, enough
    // for width 9 but not for 12.
    bool CanRead(int width) const { return m_bits + 8 * (m_end - m_data) >= width; }

    bool Read(int width, uint32_t& code)
    {
        while (m_bits < width) {
            if (m_data == m_end)
                return false;
            m_buffer = (m_buffer << 8) | *m_data++;
            m_bits += 8;
        }
        // The unread bits are the low m_bits of the buffer; older ones above them are masked off.
        // The first 9-bit read loads 16 bits, leaves m_bits at 7 and takes the code from m_buffer
        // >> 7.
        m_bits -= width;
        code = uint32_t(m_buffer >> m_bits) & ((1u << width) - 1);
        return true;
    }

private:
    const uint8_t* m_data;
    const uint8_t* m_end;
    uint64_t m_buffer = 0;
    int m_bits = 0;
};

}  // namespace

// The entries start uninitialized; Decompress reads one only when its code is below nextFree,
// hence already filled.
LCompressLite::LCompressLite() : m_entries(new Entry[kTableSize]) {}

LCompressLite::~LCompressLite() = default;

int LCompressLite::Decompress(const uint8_t* data, uint32_t length, uint8_t* out, uint32_t capacity,
                              uint32_t& outLength)
{
    outLength = 0;
    if (!data || length < sizeof kTag || std::memcmp(data, kTag, sizeof kTag) != 0)
        return kBadTag;
    BitReader bits(data + sizeof kTag, length - uint32_t(sizeof kTag));
    Entry* const entries = m_entries.get();
    uint32_t pos = 0;

// Setting nextFree back is enough to empty the dictionary. pos carries on, because offsets count
// from the start of out.
restart:
    int width = 9;
    uint32_t nextFree = kFirstEntry;
    uint32_t code;
    if (!bits.Read(width, code) || code == kEnd) {
        outLength = pos;
        return kOk;
    }
    // There is no previous string yet, so a dictionary code, a widen or a second reset is
    // impossible here.
    if (code > 255) {
        outLength = pos;
        return kCorrupt;
    }
    if (capacity - pos < kReserve) {
        outLength = pos;
        return kOutputFull;
    }
    uint32_t prevCode = code;
    uint32_t prevOffset = pos;
    uint32_t prevLength = 1;
    out[pos++] = uint8_t(code);

    // Each code read needs the reserve left, whatever the code turns out to be.
    while (bits.CanRead(width)) {
        // Code 256 needs the reserve too: three literals and an end code take capacity 8, since
        // with 7 only 4 bytes remain and the result is kOutputFull.
        if (capacity - pos < kReserve) {
            outLength = pos;
            return kOutputFull;
        }
        bits.Read(width, code);
        if (code == kEnd)
            break;
        if (code == kReset)
            goto restart;
        if (code == kWiden) {
            if (width == kMaxWidth) {
                outLength = pos;
                return kCorrupt;
            }
            ++width;
            continue;
        }
        // The entry this code adds, and where the string goes.
        if (nextFree >= kTableSize || prevCode > kMaxPrefix || code > nextFree) {
            // code == nextFree is let through: it names the entry that this very step defines.
            outLength = pos;
            return kCorrupt;
        }
        const uint32_t start = pos;
        uint32_t stringLength;
        if (code < 256) {
            stringLength = 1;
        } else if (code < nextFree) {
            stringLength = entries[code].length;
        } else {
            // Literal 'a' followed by code 259 lands here: the length is 1 + 1, "aa" is appended,
            // the output is "aaa" and entry 259 becomes offset 0, length 2.
            stringLength = prevLength + 1;  // previous string + its own first byte
        }
        if (stringLength > kMaxString) {
            outLength = pos;
            return kCorrupt;
        }
        if (capacity - pos < stringLength) {
            outLength = pos;
            return kOutputFull;
        }
        if (code < 256) {
            out[pos] = uint8_t(code);
        } else if (code < nextFree) {
            // An entry ends at or before pos, so source and target cannot overlap and memcpy is
            // allowed.
            std::memcpy(out + pos, out + entries[code].offset, stringLength);
        } else {
            // Source and target touch: copy the previous string, then its first byte.
            std::memcpy(out + pos, out + prevOffset, prevLength);
            out[pos + prevLength] = out[prevOffset];
        }
        pos += stringLength;
        // The new entry is the previous string followed by this string's first byte, which in
        // the output directly follows it.
        entries[nextFree].offset = prevOffset;
        // This may be kMaxString + 1; such an entry is refused when a later code uses it.
        entries[nextFree].length = prevLength + 1;
        ++nextFree;
        prevCode = code;
        prevOffset = start;
        prevLength = stringLength;
    }
    outLength = pos;
    return kOk;
}

namespace core {

int ZlibUncompress(const uint8_t* data, uint32_t length, uint8_t* out, uint32_t capacity, uint32_t& outLength)
{
    // uLongf can be wider than uint32_t, so zlib gets its own variable: capacity going in, bytes
    // written coming out.
    uLongf size = capacity;
    const int rc = ::uncompress(out, &size, data, length);
    outLength = rc == Z_OK ? uint32_t(size) : 0;
    return rc;
}

}  // namespace core
