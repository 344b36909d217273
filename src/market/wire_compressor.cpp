/*
 * Encodes blocks with LZW, and offers zlib compression as a separate function. Compress extends
 * the current prefix while Find knows it, emits its code otherwise, and stores the longer string
 * under the next free code. The dictionary is an open-addressed hash table that starts empty for
 * each non-empty block.
 */
#include "market/wire_compressor.h"

#include <cstring>

#include <zlib.h>

namespace wire {

namespace {

constexpr uint32_t kEnd = 256;
constexpr uint32_t kWiden = 257;
constexpr uint32_t kReset = 258;
constexpr uint32_t kFirstEntry = 259;
constexpr uint32_t kCodeLimit = 32768;  // codes stay at or below 32767
constexpr uint32_t kSlots = 1u << 16;

// Packs codes most significant bit first. Writing 256 in 9 bits and flushing gives 0x80 0x00;
// Flush pads with zero bits.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void Write(uint32_t code, int width)
    {
        m_buffer = (m_buffer << width) | code;
        m_bits += width;
        while (m_bits >= 8) {
            m_bits -= 8;
            m_out.push_back(uint8_t(m_buffer >> m_bits));
        }
    }
    void Flush()
    {
        if (m_bits > 0)
            m_out.push_back(uint8_t(m_buffer << (8 - m_bits)));
        m_bits = 0;
    }

private:
    std::vector<uint8_t>& m_out;
    uint64_t m_buffer = 0;
    int m_bits = 0;
};

uint32_t Hash(uint32_t key) { return (key * 2654435761u) >> 16; }

}  // namespace

LiteCompressor::LiteCompressor() : m_keys(new uint32_t[kSlots]), m_codes(new uint16_t[kSlots]) {}

LiteCompressor::~LiteCompressor() = default;

void LiteCompressor::ResetDictionary()
{
    std::memset(m_keys.get(), 0, kSlots * sizeof(uint32_t));
    m_next = kFirstEntry;
}

// Returns the code, or -(slot) - 1 for the free slot where the key belongs: slot 0 gives -1, so a
// miss is always negative. Probing ends because at most 32509 of the 65536 slots are filled.
int LiteCompressor::Find(uint32_t key) const
{
    for (uint32_t slot = Hash(key) & (kSlots - 1);; slot = (slot + 1) & (kSlots - 1)) {
        if (m_keys[slot] == 0)
            return -int(slot) - 1;
        if (m_keys[slot] == key + 1)
            return m_codes[slot];
    }
}

void LiteCompressor::Compress(const uint8_t* data, size_t length, std::vector<uint8_t>& out)
{
    out.assign({'W', 'M', 'C', '1', '5'});
    out.reserve(5 + length + length / 2 + 8);
    BitWriter bits(out);
    int width = 9;
    auto emit = [&](uint32_t code) {
        // At width 9, code 512 is sent as 257 in 9 bits, then 512 in 10.
        while (code >= (1u << width)) {
            bits.Write(kWiden, width);
            ++width;
        }
        bits.Write(code, width);
    };
    if (length == 0) {
        bits.Write(kEnd, width);
        bits.Flush();
        return;
    }
    ResetDictionary();
    uint32_t w = data[0];
    for (size_t i = 1; i < length; ++i) {
        const uint32_t key = (w << 8) | data[i];
        const int found = Find(key);
        if (found >= 0) {
            w = uint32_t(found);
            continue;
        }
        emit(w);
        if (m_next < kCodeLimit) {
            const uint32_t slot = uint32_t(-found - 1);
            m_keys[slot] = key + 1;
            m_codes[slot] = uint16_t(m_next++);
        } else {
            // The reset goes out at the old width, before returning to 9 bits.
            bits.Write(kReset, width);
            width = 9;
            ResetDictionary();
        }
        w = data[i];
    }
    emit(w);
    bits.Write(kEnd, width);
    bits.Flush();
}

bool CompressZlib(const uint8_t* data, size_t length, std::vector<uint8_t>& out)
{
    // compressBound gives the worst-case size; compress2 replaces it with the actual one.
    uLongf size = compressBound(uLong(length));
    out.resize(size);
    if (compress2(out.data(), &size, data, uLong(length), 6) != Z_OK) {
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

}  // namespace wire
