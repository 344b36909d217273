// Bytes in as a compressed frame body: LCompressLite and zlib into capacities the first byte picks.
// Output never goes past the capacity (guard bytes behind it), results are only the defined codes,
// and a block that expands re-compresses to a block that expands to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/lcompress_lite.h"
#include "market/wire_compressor.h"

namespace {

LCompressLite g_lite;
wire::LiteCompressor g_compressor;
constexpr uint32_t kGuard = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const uint32_t kCapacities[] = {0, 4, 5, 6, 64, 1000, 16384};
    const uint32_t capacity = kCapacities[data[0] % 7];
    ++data;
    --size;
    std::vector<uint8_t> out(capacity + kGuard, 0xEE);
    uint32_t n = 0;
    const int rc = g_lite.Decompress(data, uint32_t(size), out.data(), capacity, n);
    if (rc != LCompressLite::kOk && rc != LCompressLite::kOutputFull && rc != LCompressLite::kBadTag &&
        rc != LCompressLite::kCorrupt)
        std::abort();
    if (n > capacity)
        std::abort();
    for (uint32_t i = capacity; i < capacity + kGuard; ++i)
        if (out[i] != 0xEE)
            std::abort();
    if (rc == LCompressLite::kOk && n > 0) {
        std::vector<uint8_t> block;
        g_compressor.Compress(out.data(), n, block);
        std::vector<uint8_t> again(n + LCompressLite::kReserve);
        uint32_t m = 0;
        if (g_lite.Decompress(block.data(), uint32_t(block.size()), again.data(), uint32_t(again.size()), m) !=
                LCompressLite::kOk ||
            m != n || std::memcmp(again.data(), out.data(), n) != 0)
            std::abort();
    }
    std::fill(out.begin(), out.end(), 0xEE);
    core::ZlibUncompress(data, uint32_t(size), out.data(), capacity, n);
    if (n > capacity)
        std::abort();
    for (uint32_t i = capacity; i < capacity + kGuard; ++i)
        if (out[i] != 0xEE)
            std::abort();
    return 0;
}
