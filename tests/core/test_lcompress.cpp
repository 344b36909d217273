/*
 * Feeds hand-made bit streams to LCompressLite and damaged zlib data to ZlibUncompress, checking
 * both the result codes and the bytes written. BlockBuilder packs the codes and Expand runs the
 * decoder with guard bytes behind the buffer, so nearly every test also checks for overruns. In
 * the streams 256 ends the data, 257 widens the codes by one bit, 258 resets, and 259 is the first
 * dictionary entry. The builder does not track the width: a test must pass the new one itself
 * after each 257.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <zlib.h>

#include "core/lcompress_lite.h"

namespace {

// Hand-built blocks: the tag, then codes of the given widths, most significant bit first.
class BlockBuilder {
public:
    BlockBuilder() : m_bytes {'W', 'M', 'C', '1', '5'} {}
    BlockBuilder& Code(uint32_t code, int width = 9)
    {
        for (int bit = width - 1; bit >= 0; --bit) {
            // A new byte starts every 8 code bits; the tag is not counted. 'a' in 9 bits is
            // 001100001 and gives the bytes 0x30 0x80.
            if (m_bits % 8 == 0)
                m_bytes.push_back(0);
            if ((code >> bit) & 1)
                m_bytes.back() |= uint8_t(0x80 >> (m_bits % 8));
            ++m_bits;
        }
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_bits = 0;
};

struct Result {
    int rc;
    std::string out;
};

Result Expand(const std::vector<uint8_t>& block, uint32_t capacity = 16384)
{
    // One decoder serves all calls, so anything left over from an earlier block, a failed one
    // included, would spoil a later case.
    static LCompressLite lite;
    // 16 guard bytes follow the capacity the decoder is told about.
    std::vector<uint8_t> out(capacity + 16, 0xEE);
    uint32_t n = 0;
    const int rc = lite.Decompress(block.data(), uint32_t(block.size()), out.data(), capacity, n);
    for (size_t i = capacity; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "written beyond the capacity";
    return {rc, std::string(reinterpret_cast<const char*>(out.data()), n)};
}

TEST(LCompressLite, DecodesHandBuiltBlocks)
{
    struct Case {
        const char* name;
        BlockBuilder block;
        std::string expected;
    };
    // Trace of "dictionary reuse": 'b' defines 259 = "ab"; code 259 writes "ab" and defines 260 =
    // "ba"; 261 is the next free code, so it means "ab" plus its first byte, "aba". Together: a,
    // b, ab, aba. In the reset case 259 means "bb", which shows that the old entries are gone as
    // well as the width.
    const Case cases[] = {
        {"tag and end only", BlockBuilder().Code(256), ""},
        {"literals", BlockBuilder().Code('a').Code('b').Code('c').Code(256), "abc"},
        // "aaa": 'a', then 259 before it is defined = previous string + its first byte.
        {"code equal to the next free one", BlockBuilder().Code('a').Code(259).Code(256), "aaa"},
        {"dictionary reuse", BlockBuilder().Code('a').Code('b').Code(259).Code(261).Code(256), "abababa"},
        {"widen to ten bits", BlockBuilder().Code('x').Code(257).Code('y', 10).Code(259, 10).Code(256, 10), "xyxy"},
        {"reset starts over at nine bits",
         BlockBuilder().Code('a').Code(257).Code(258, 10).Code('b').Code(259).Code(256), "abbb"},
        {"no end code is still a success", BlockBuilder().Code('h').Code('i'), "hi"},
        {"a code cut short ends the input", BlockBuilder().Code('h').Code('i').Code(0x1F, 5), "hi"},
    };
    for (const Case& c : cases) {
        const Result r = Expand(c.block.Bytes());
        EXPECT_EQ(r.rc, LCompressLite::kOk) << c.name;
        EXPECT_EQ(r.out, c.expected) << c.name;
    }
}

TEST(LCompressLite, RefusesImpossibleCodes)
{
    struct Case {
        const char* name;
        BlockBuilder block;
    };
    BlockBuilder tooWide;
    tooWide.Code('a');
    // The seven codes at widths 9 to 15 lead to 16 bits; the eighth, read at 16, asks for a 17th.
    for (int w = 9; w <= 16; ++w)
        tooWide.Code(257, w);
    const Case cases[] = {
        {"first code is a dictionary code", BlockBuilder().Code(259).Code(256)},
        {"first code widens", BlockBuilder().Code(257).Code(256)},
        {"first code after a reset is a dictionary code", BlockBuilder().Code('a').Code(258).Code(260)},
        {"code above the next free entry", BlockBuilder().Code('a').Code(260).Code(256)},
        {"widening beyond 16 bits", tooWide},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.block.Bytes()).rc, LCompressLite::kCorrupt) << c.name;
}

TEST(LCompressLite, RefusesAFullDictionaryAndAHighPrefix)
{
    // Every literal after the first adds an entry: entries 259..35071 fill the table, the next
    // code has nowhere to go.
    BlockBuilder full;
    full.Code('a');
    for (int w = 9; w < 16; ++w)
        full.Code(257, w);
    // 34813 literals fill 259 to 35071. The output is 34814 bytes long, which is why Expand gets
    // 40000 instead of its default.
    for (uint32_t i = 0; i < LCompressLite::kTableSize - 259; ++i)
        full.Code('b', 16);
    // Checked before the extra code is added, so the failure below is due to that one code.
    EXPECT_EQ(Expand(full.Bytes(), 40000).rc, LCompressLite::kOk);
    full.Code('c', 16);
    EXPECT_EQ(Expand(full.Bytes(), 40000).rc, LCompressLite::kCorrupt);

    // A code above 32767 may be decoded but never becomes the prefix of a new entry.
    BlockBuilder high;
    high.Code('a');
    for (int w = 9; w < 16; ++w)
        high.Code(257, w);
    for (uint32_t i = 259; i < 32769; ++i)
        high.Code('b', 16);  // defines entries up to 32768
    // Decoding 32768 still works, because the entry it adds has the literal before it as prefix.
    // The 'c' that follows would need 32768 itself as prefix and fails.
    high.Code(32768, 16);
    EXPECT_EQ(Expand(high.Bytes(), 40000).rc, LCompressLite::kOk);
    high.Code('c', 16);
    EXPECT_EQ(Expand(high.Bytes(), 40000).rc, LCompressLite::kCorrupt);
}

TEST(LCompressLite, OutputFullStopsAtTheCapacity)
{
    BlockBuilder block;
    block.Code('a');
    // Each code is the next free one, so every string is one byte longer than the last: 1 + 2 +
    // ... + 42 = 903 bytes. All codes stay below 512 and fit in 9 bits.
    for (uint32_t code = 259; code < 300; ++code)
        block.Code(code);  // strings of 2, 3, 4 ... bytes of 'a'
    block.Code(256);
    const Result whole = Expand(block.Bytes());
    ASSERT_EQ(whole.rc, LCompressLite::kOk);
    ASSERT_GT(whole.out.size(), 100u);
    EXPECT_EQ(whole.out, std::string(whole.out.size(), 'a'));

    // Output that needs more than capacity - 5 bytes fails, even when the last string fits.
    const uint32_t size = uint32_t(whole.out.size());
    // With 903 bytes of output the largest failing capacity is 907; 908 is the first that
    // succeeds.
    for (uint32_t capacity : {0u, 4u, 5u, 50u, size - 1, size, size + 1, size + LCompressLite::kReserve - 1}) {
        const Result r = Expand(block.Bytes(), capacity);
        EXPECT_EQ(r.rc, LCompressLite::kOutputFull) << capacity;
        EXPECT_LE(r.out.size(), capacity);
    }
    // Room for the whole output plus the reserve: success.
    EXPECT_EQ(Expand(block.Bytes(), uint32_t(whole.out.size() + LCompressLite::kReserve)).rc, LCompressLite::kOk);
}

TEST(LCompressLite, RefusesAWrongTag)
{
    for (const std::vector<uint8_t>& block : {std::vector<uint8_t> {}, std::vector<uint8_t> {'W', 'M', 'C', '1'},
                                              std::vector<uint8_t> {'W', 'M', 'C', '1', '6', 0x80, 0}})
        EXPECT_EQ(Expand(block).rc, LCompressLite::kBadTag);
}

TEST(ZlibUncompress, ExpandsAndRefusesDamage)
{
    const std::string text(5000, 'q');
    std::vector<uint8_t> packed(compressBound(uLong(text.size())));
    // On entry the room in the buffer, on return the packed length, hence the resize below.
    uLongf size = packed.size();
    ASSERT_EQ(compress(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size())), Z_OK);
    packed.resize(size);

    std::vector<uint8_t> out(16384);
    uint32_t n = 0;
    ASSERT_EQ(core::ZlibUncompress(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(out.size()), n), Z_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), n), text);

    // The missing 3 bytes belong to the checksum at the end of the zlib stream, so all the text
    // may be expanded and the call must still fail.
    EXPECT_NE(core::ZlibUncompress(packed.data(), uint32_t(packed.size() - 3), out.data(), uint32_t(out.size()), n), Z_OK);
    EXPECT_NE(core::ZlibUncompress(packed.data(), uint32_t(packed.size()), out.data(), 100, n), Z_OK);
    packed[packed.size() / 2] ^= 0x55;
    EXPECT_NE(core::ZlibUncompress(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(out.size()), n), Z_OK);
}

}  // namespace
