/*
 * Enciphers and deciphers whole byte strings, and files by way of them, with key schedules built
 * once in the constructor. A refused key leaves m_keys null, so IsValid must hold before any block
 * is processed. The enciphered key block has two uses: Decrypt compares it to detect a wrong key
 * before touching the body, and its first 8 bytes start the CBC chain. The file methods write only
 * after the in-memory step has succeeded.
 */
#include "core/des_enc.h"

#include <cstring>

#include <nettle/des.h>

#include "platform/files.h"

// Keys of up to 8 bytes fill only single, longer ones only k1 and k2; triple tells which schedules
// are initialised.
struct CDesEnc::Keys {
    bool triple = false;
    des_ctx single;
    des_ctx k1;
    des_ctx k2;
};

namespace {

// Writes byte by byte so the layout does not depend on the host: 300 becomes 2C 01 00 00.
void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

CDesEnc::CDesEnc(std::string_view key)
{
    // m_keyLength stays 0, which is what IsValid reports.
    if (key.empty() || key.size() > 16)
        return;
    m_keys = new Keys;
    m_keyLength = key.size();
    // m_keyText starts zeroed, so the copy leaves the NUL padding in place: a 10-byte key gives k2
    // two key bytes and six NULs.
    std::memcpy(m_keyText, key.data(), key.size());
    // Weak keys are accepted: des_set_key builds the schedule whatever it answers.
    if (key.size() <= 8) {
        des_set_key(&m_keys->single, m_keyText);
    } else {
        m_keys->triple = true;
        des_set_key(&m_keys->k1, m_keyText);
        des_set_key(&m_keys->k2, m_keyText + 8);
    }
}

CDesEnc::~CDesEnc()
{
    delete m_keys;
}

void CDesEnc::EncryptBlock(const uint8_t* in, uint8_t* out) const
{
    if (!m_keys->triple) {
        des_encrypt(&m_keys->single, 8, out, in);
        return;
    }
    // If both key halves are equal, the first two steps cancel out and single DES with k1 remains.
    uint8_t t[8];
    des_encrypt(&m_keys->k1, 8, t, in);
    des_decrypt(&m_keys->k2, 8, t, t);
    des_encrypt(&m_keys->k1, 8, out, t);
}

void CDesEnc::DecryptBlock(const uint8_t* in, uint8_t* out) const
{
    if (!m_keys->triple) {
        des_decrypt(&m_keys->single, 8, out, in);
        return;
    }
    // Undoes EncryptBlock by running the inverse steps in reverse order.
    uint8_t t[8];
    des_decrypt(&m_keys->k1, 8, t, in);
    des_encrypt(&m_keys->k2, 8, t, t);
    des_decrypt(&m_keys->k1, 8, out, t);
}

// Each half is enciphered on its own; for keys of up to 8 bytes the second half is eight NULs.
void CDesEnc::KeyBlock(uint8_t out[16]) const
{
    EncryptBlock(m_keyText, out);
    EncryptBlock(m_keyText + 8, out + 8);
}

CDesEnc::Result CDesEnc::Encrypt(std::string_view plain, std::string& out) const
{
    // Cleared before plain is read, so plain must not view the storage of out.
    out.clear();
    if (!IsValid())
        return Result::BadKey;
    // Oversized input is reported as CannotWrite; the limit also keeps the size within its 32-bit
    // header field.
    if (plain.size() > kMaxFileBytes)
        return Result::CannotWrite;
    // 13 bytes need 2 blocks, giving 24 + 16 = 40 bytes of output; empty input gives the header
    // alone.
    const size_t blocks = (plain.size() + 7) / 8;
    out.resize(kHeaderSize + blocks * 8);
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    PutU32(o, kVersion);
    PutU32(o + 4, uint32_t(plain.size()));
    KeyBlock(o + 8);
    uint8_t chain[8];
    std::memcpy(chain, o + 8, 8);
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t block[8] = {};
        const size_t at = b * 8;
        std::memcpy(block, plain.data() + at, plain.size() - at < 8 ? plain.size() - at : 8);
        for (int i = 0; i < 8; ++i)
            block[i] ^= chain[i];
        EncryptBlock(block, o + kHeaderSize + at);
        std::memcpy(chain, o + kHeaderSize + at, 8);
    }
    return Result::Ok;
}

CDesEnc::Result CDesEnc::Decrypt(std::string_view enciphered, std::string& plain) const
{
    plain.clear();
    if (!IsValid())
        return Result::BadKey;
    if (enciphered.size() < kHeaderSize)
        return Result::ShortHeader;
    const auto* in = reinterpret_cast<const uint8_t*>(enciphered.data());
    uint8_t expected[16];
    KeyBlock(expected);
    // Tested before the version, so a header wrong in both respects reports WrongKey.
    if (std::memcmp(expected, in + 8, 16) != 0)
        return Result::WrongKey;
    if (GetU32(in) != kVersion)
        return Result::WrongVersion;
    // Held in 64 bits so that adding 7 cannot wrap for sizes near the 32-bit limit.
    const uint64_t size = GetU32(in + 4);
    const uint64_t blocks = (size + 7) / 8;
    // The header test above keeps this subtraction from going below zero. Bytes beyond the needed
    // blocks are ignored.
    if (enciphered.size() - kHeaderSize < blocks * 8)
        return Result::ShortBody;
    plain.resize(size_t(blocks * 8));
    auto* p = reinterpret_cast<uint8_t*>(plain.data());
    const uint8_t* chain = in + 8;
    for (uint64_t b = 0; b < blocks; ++b) {
        const uint8_t* c = in + kHeaderSize + b * 8;
        DecryptBlock(c, p + b * 8);
        for (int i = 0; i < 8; ++i)
            p[b * 8 + i] ^= chain[i];
        chain = c;
    }
    // Cuts the zero padding off the last block, as the header holds the exact length.
    plain.resize(size_t(size));
    return Result::Ok;
}

bool CDesEnc::EncryptFile(const std::string& plainPath, const std::string& encipheredPath) const
{
    std::string plain;
    std::string out;
    if (!ReadWholeFile(plainPath, kMaxFileBytes, plain))
        return false;
    if (Encrypt(plain, out) != Result::Ok)
        return false;
    return WriteFileAtomic(encipheredPath, out);
}

CDesEnc::Result CDesEnc::DecryptFileResult(const std::string& encipheredPath,
                                           const std::string& plainPath) const
{
    // Tested before reading so that a bad key is not reported as CannotRead when the file is
    // missing too.
    if (!IsValid())
        return Result::BadKey;
    std::string in;
    std::string plain;
    // Allows for the header and up to one block of padding on top of the largest plain size.
    if (!ReadWholeFile(encipheredPath, kMaxFileBytes + kHeaderSize + 8, in))
        return Result::CannotRead;
    const Result r = Decrypt(in, plain);
    if (r != Result::Ok)
        return r;
    return WriteFileAtomic(plainPath, plain) ? Result::Ok : Result::CannotWrite;
}

bool CDesEnc::DecryptFile(const std::string& encipheredPath, const std::string& plainPath) const
{
    return DecryptFileResult(encipheredPath, plainPath) == Result::Ok;
}
