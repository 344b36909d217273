#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/lcompress_lite.h"
#include "market/wire_compressor.h"

namespace {

// Quote-like records: slowly moving prices, codes, counters.
std::vector<uint8_t> QuoteLikeData(size_t records, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> data;
    uint32_t price = 52000;
    for (size_t i = 0; i < records; ++i) {
        uint8_t rec[128] = {};
        std::memcpy(rec, "cu2603", 6);
        price += uint32_t(int(rng() % 21) - 10);
        for (int f = 0; f < 10; ++f)
            std::memcpy(rec + 8 + 4 * f, &price, 4);
        const uint32_t volume = uint32_t(i * 3 + rng() % 5);
        std::memcpy(rec + 60, &volume, 4);
        data.insert(data.end(), rec, rec + sizeof rec);
    }
    return data;
}

std::vector<uint8_t> RandomData(size_t n, uint32_t seed, int alphabet)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(n);
    for (auto& b : data)
        b = uint8_t(rng() % uint32_t(alphabet));
    return data;
}

int Expand(const std::vector<uint8_t>& block, std::vector<uint8_t>& out, uint32_t capacity)
{
    static LCompressLite lite;
    out.assign(capacity, 0);
    uint32_t n = 0;
    const int rc = lite.Decompress(block.data(), uint32_t(block.size()), out.data(), capacity, n);
    out.resize(n);
    return rc;
}

TEST(LiteCompressor, RoundTrips)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {'x'}},
        {"run", std::vector<uint8_t>(20000, 'a')},
        {"random bytes", RandomData(16000, 1, 256)},
        {"random small alphabet", RandomData(16000, 2, 4)},
        {"quote records", QuoteLikeData(120, 3)},
        // Enough distinct strings to fill the dictionary and force resets.
        {"long random text", RandomData(300000, 4, 16)},
    };
    wire::LiteCompressor compressor;
    for (const Case& c : cases) {
        std::vector<uint8_t> block;
        compressor.Compress(c.data.data(), c.data.size(), block);
        std::vector<uint8_t> out;
        ASSERT_EQ(Expand(block, out, uint32_t(c.data.size() + LCompressLite::kReserve)), LCompressLite::kOk) << c.name;
        EXPECT_EQ(out, c.data) << c.name;
    }
    std::vector<uint8_t> block;
    const auto quotes = QuoteLikeData(120, 3);
    compressor.Compress(quotes.data(), quotes.size(), block);
    EXPECT_LT(block.size(), quotes.size() / 2) << "quote records compress";
}

TEST(LiteCompressor, TruncatedAndCorruptedBlocksNeverOverrunAndMostlyFail)
{
    const auto data = QuoteLikeData(100, 9);
    wire::LiteCompressor compressor;
    std::vector<uint8_t> block;
    compressor.Compress(data.data(), data.size(), block);

    // A truncated block gives a prefix of the data (the format has no length) or an error.
    for (size_t cut = 5; cut < block.size(); cut += 7) {
        std::vector<uint8_t> part(block.begin(), block.begin() + long(cut)), out;
        const int rc = Expand(part, out, 16384);
        if (rc == LCompressLite::kOk) {
            ASSERT_LE(out.size(), data.size());
            EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin())) << cut;
        }
    }
    std::mt19937 rng(5);
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bad = block, out;
        bad[5 + rng() % (bad.size() - 6)] ^= uint8_t(1 + rng() % 255);
        const int rc = Expand(bad, out, 16384);
        EXPECT_LE(out.size(), 16384u);
        if (rc != LCompressLite::kOk || out != data)
            ++refused;
    }
    EXPECT_EQ(refused, 300) << "a corrupted block never expands to the original";
}

TEST(CompressZlib, RoundTripsThroughUncompress)
{
    const auto data = QuoteLikeData(100, 11);
    std::vector<uint8_t> packed, out(16384);
    ASSERT_TRUE(wire::CompressZlib(data.data(), data.size(), packed));
    uint32_t n = 0;
    ASSERT_EQ(core::ZlibUncompress(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(out.size()), n), 0);
    out.resize(n);
    EXPECT_EQ(out, data);
}

}  // namespace
