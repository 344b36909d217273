#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace wire {

// Writer of the LCompressLite block format (the quote server's side; the terminal only expands).
// Codes start at 9 bits and are widened with code 257 before the first code that needs more;
// the dictionary is reset with code 258 before a code above 32767 would be assigned; the block
// ends with code 256.
class LiteCompressor {
public:
    LiteCompressor();
    ~LiteCompressor();
    LiteCompressor(const LiteCompressor&) = delete;
    LiteCompressor& operator=(const LiteCompressor&) = delete;

    // out receives the whole block ("WMC15" + codes).
    void Compress(const uint8_t* data, size_t length, std::vector<uint8_t>& out);

private:
    void ResetDictionary();
    int Find(uint32_t key) const;

    std::unique_ptr<uint32_t[]> m_keys;   // (prefix << 8 | byte) + 1, 0 = empty slot
    std::unique_ptr<uint16_t[]> m_codes;
    uint32_t m_next = 0;
};

// zlib's compress2 at level 6; false when it fails.
bool CompressZlib(const uint8_t* data, size_t length, std::vector<uint8_t>& out);

}  // namespace wire
