#pragma once

#include <cstdint>
#include <memory>

// Expander of the compressed frame bodies of the quote servers.
//
// Block: the tag "WMC15", then codes read most significant bit first. Codes 0-255 are literal
// bytes, 256 ends the block, 257 widens the code by one bit (9 bits at the start, 16 at most),
// 258 resets the dictionary, 259 and up are dictionary entries assigned in order: each code after
// the first of a (re)start adds the entry "previous string + first byte of this string".
// The first code after a start or reset is a literal (or 256). A code that needs more bits than
// remain ends the input, as does the end of the data without code 256: both are a success.
//
// One instance per client; Decompress allocates nothing.
class LCompressLite {
public:
    static constexpr int kOk = 0;
    static constexpr int kOutputFull = 201;  // the output does not fit the capacity
    static constexpr int kBadTag = 203;      // the block does not start with "WMC15"
    static constexpr int kCorrupt = 206;     // an impossible code or string

    static constexpr uint32_t kTableSize = 35072;   // room for dictionary entries
    static constexpr uint32_t kMaxString = 35022;   // longest string a code may stand for
    static constexpr uint32_t kMaxPrefix = 32767;   // highest code that may be a prefix
    static constexpr uint32_t kReserve = 5;         // a code is read only with this much room left
    static constexpr int kMaxWidth = 16;

    LCompressLite();
    ~LCompressLite();
    LCompressLite(const LCompressLite&) = delete;
    LCompressLite& operator=(const LCompressLite&) = delete;

    // 0 with outLength = bytes written, else one of the codes above (outLength = bytes written
    // before the failure). Never writes beyond out + capacity.
    int Decompress(const uint8_t* data, uint32_t length, uint8_t* out, uint32_t capacity, uint32_t& outLength);

private:
    // Entry strings live in the output already: the offset and length of their first occurrence.
    struct Entry {
        uint32_t offset;
        uint32_t length;
    };
    std::unique_ptr<Entry[]> m_entries;
};

namespace core {
// zlib's uncompress into out; 0 with outLength set, else the zlib error (Z_BUF_ERROR, Z_DATA_ERROR...).
int ZlibUncompress(const uint8_t* data, uint32_t length, uint8_t* out, uint32_t capacity, uint32_t& outLength);
}  // namespace core
