/*
 * Runs CDesEnc forwards and backwards over strings and files, then compares its output byte for
 * byte with a layout built here from nettle's DES calls. Round trips alone would pass even if both
 * directions shared the same mistake, so the last test is the one that pins the stored format. The
 * refusal tests damage one valid block in a single place each and expect the matching result code.
 */
#include "core/des_enc.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <nettle/des.h>

#include "platform/files.h"
#include "test_folder.h"

namespace {

// Repeatable filler: 131 is odd, so the first 256 bytes are all different (7, 138, 13, ...) and a
// misplaced block shows up in the comparison.
std::string Bytes(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i * 131 + 7) & 0xFF);
    return s;
}

TEST(DesEnc, RoundTripsEverySizeWithSingleAndTripleKeys)
{
    // Lengths 1, 8, 16 and 9: both ends of the single DES range and of the triple DES range.
    for (const char* key : {"k", "8bytekey", "K3RMZ8TQ2HXD5JCE", "nine char"}) {
        CDesEnc cipher(key);
        ASSERT_TRUE(cipher.IsValid()) << key;
        for (size_t n : {0u, 1u, 7u, 8u, 9u, 1000u}) {
            const std::string plain = Bytes(n);
            std::string enc, back;
            ASSERT_EQ(cipher.Encrypt(plain, enc), CDesEnc::Result::Ok);
            // The body is rounded up to whole 8-byte blocks: n = 0 adds nothing, 1 adds 8, 9 adds
            // 16 and 1000 stays 1000.
            EXPECT_EQ(enc.size(), CDesEnc::kHeaderSize + (n + 7) / 8 * 8);
            // Shorter input gives no full block to look for, and an empty string would be found at
            // position 0.
            if (n >= 8) {
                EXPECT_EQ(enc.find(plain.substr(0, 8)), std::string::npos) << "body is enciphered";
            }
            ASSERT_EQ(cipher.Decrypt(enc, back), CDesEnc::Result::Ok) << key << " " << n;
            EXPECT_EQ(back, plain);
        }
    }
}

TEST(DesEnc, KeyLengthChoosesTheCipher)
{
    // The same first eight bytes: single DES and two-key triple DES must differ.
    CDesEnc single("ABCDEFGH");
    CDesEnc triple("ABCDEFGHIJ");
    std::string a, b;
    single.Encrypt("same plain text.", a);
    triple.Encrypt("same plain text.", b);
    // The header holds a check made from the key, which differs in any case, so only the bodies
    // are compared.
    EXPECT_NE(a.substr(CDesEnc::kHeaderSize), b.substr(CDesEnc::kHeaderSize));
    EXPECT_FALSE(CDesEnc("").IsValid());
    // 17 characters, one more than the two 8-byte keys can take.
    EXPECT_FALSE(CDesEnc("12345678901234567").IsValid());
}

TEST(DesEnc, RefusesWrongKeyVersionAndShortInput)
{
    CDesEnc cipher("K3RMZ8TQ2HXD5JCE");
    std::string enc, out;
    ASSERT_EQ(cipher.Encrypt(Bytes(100), enc), CDesEnc::Result::Ok);

    EXPECT_EQ(CDesEnc("another key").Decrypt(enc, out), CDesEnc::Result::WrongKey);
    EXPECT_TRUE(out.empty());

    std::string wrongVersion = enc;
    wrongVersion[0] = 2;
    EXPECT_EQ(cipher.Decrypt(wrongVersion, out), CDesEnc::Result::WrongVersion);

    // 23 bytes is one short of the 24-byte header.
    EXPECT_EQ(cipher.Decrypt(enc.substr(0, 23), out), CDesEnc::Result::ShortHeader);
    // 100 bytes make a 104-byte body, so 127 of the 128 bytes are left.
    EXPECT_EQ(cipher.Decrypt(enc.substr(0, enc.size() - 1), out), CDesEnc::Result::ShortBody);

    // A plain size that claims more than the body holds (a huge value included).
    std::string bigSize = enc;
    // Bytes 4 to 7 hold the plain size. 0xFFFFFFFF + 7 wraps to 6 in 32 bits and would round down
    // to an empty body, so this value also catches a size check that overflows.
    bigSize[4] = bigSize[5] = bigSize[6] = bigSize[7] = char(0xFF);
    EXPECT_EQ(cipher.Decrypt(bigSize, out), CDesEnc::Result::ShortBody);
}

TEST(DesEnc, FilesRoundTripAndMissingInputFails)
{
    const TestFolder dir;
    const std::string plain = dir / "plain.bin";
    const std::string enc = dir / "enc.dat";
    const std::string back = dir / "back.bin";
    ASSERT_TRUE(WriteFileAtomic(plain, Bytes(333)));

    CDesEnc cipher("library key 16ch");
    ASSERT_TRUE(cipher.EncryptFile(plain, enc));
    ASSERT_TRUE(cipher.DecryptFile(enc, back));
    std::string got;
    ASSERT_TRUE(ReadWholeFile(back, 1 << 20, got));
    EXPECT_EQ(got, Bytes(333));

    EXPECT_FALSE(cipher.DecryptFile(dir / "missing.dat", back));
    EXPECT_EQ(cipher.DecryptFileResult(dir / "missing.dat", back), CDesEnc::Result::CannotRead);
    EXPECT_FALSE(CDesEnc("other").DecryptFile(enc, back));
}

// The enciphered layout written out with the DES primitive itself: version,
// plain size, the key text enciphered with itself (two ECB blocks), then the
// body in CBC mode from the first key-check block, zero padded.
TEST(DesEnc, LayoutIsHeaderThenCbcBody)
{
    for (const std::string& key : {std::string("\x13\x34\x57\x79\x9B\xBC\xDF\xF1"), std::string("K3RMZ8TQ2HXD5JCE")}) {
        uint8_t text[16] = {};
        std::memcpy(text, key.data(), key.size());
        des_ctx k1, k2;
        des_set_key(&k1, text);
        des_set_key(&k2, text + 8);
        const bool triple = key.size() > 8;
        // One ECB block: plain DES for a short key, otherwise encrypt with k1, decrypt with k2,
        // encrypt with k1. nettle takes the destination before the source and allows both to be
        // the same buffer.
        auto block = [&](const uint8_t* in, uint8_t* out) {
            des_encrypt(&k1, 8, out, in);
            if (triple) {
                des_decrypt(&k2, 8, out, out);
                des_encrypt(&k1, 8, out, out);
            }
        };
        const std::string plain = "Formula library, 29 bytes....";
        // 24 header bytes plus 29 bytes padded to 32; the zero fill also supplies the header bytes
        // not set below.
        std::string want(24 + 32, '\0');
        auto* w = reinterpret_cast<uint8_t*>(want.data());
        w[0] = 1;
        w[4] = uint8_t(plain.size());
        block(text, w + 8);
        block(text + 8, w + 16);
        // The first key-check block serves as the CBC start value; after that each cipher block
        // feeds the next one.
        const uint8_t* chain = w + 8;
        for (size_t b = 0; b < 4; ++b) {
            uint8_t in[8] = {};
            for (size_t i = 0; i < 8 && b * 8 + i < plain.size(); ++i)
                in[i] = uint8_t(plain[b * 8 + i]);
            for (int i = 0; i < 8; ++i)
                in[i] ^= chain[i];
            block(in, w + 24 + b * 8);
            chain = w + 24 + b * 8;
        }
        std::string got;
        ASSERT_EQ(CDesEnc(key).Encrypt(plain, got), CDesEnc::Result::Ok);
        EXPECT_EQ(got, want) << key.size() << "-byte key";
    }
    // The classic DES test vector through the same primitive.
    const uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    const uint8_t in[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const uint8_t expected[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
    des_ctx ctx;
    des_set_key(&ctx, key);
    uint8_t out[8];
    des_encrypt(&ctx, 8, out, in);
    EXPECT_EQ(std::memcmp(out, expected, 8), 0);
}

}  // namespace
