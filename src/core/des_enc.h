#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// DES / two-key triple DES file cipher of the formula library and the
// indicator export files. A key text of 1 to 8 bytes gives single DES, 9 to
// 16 bytes two-key triple DES (EDE with K1, K2, K1); the text is padded with
// NUL bytes to 8 or 16 bytes and split into the keys.
//
// Enciphered layout (little-endian):
//    0  4  version, 1
//    4  4  plain size in bytes
//    8 16  the key text padded to 16 bytes, enciphered with the key (ECB)
//   24     body: the plain bytes padded with zeros to whole 8-byte blocks,
//          enciphered in CBC mode; the IV is bytes 8..15 of the header
class CDesEnc {
public:
    enum class Result {
        Ok,
        BadKey,        // empty or longer than 16 bytes
        CannotRead,    // the enciphered file is missing or too large
        CannotWrite,   // the output cannot be written
        ShortHeader,   // fewer than 24 bytes
        WrongKey,      // the key block does not match this key
        WrongVersion,  // version other than 1
        ShortBody,     // fewer body bytes than the plain size needs
    };

    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kHeaderSize = 24;
    // Largest file either direction handles.
    static constexpr size_t kMaxFileBytes = size_t(256) << 20;

    explicit CDesEnc(std::string_view key);
    ~CDesEnc();
    CDesEnc(const CDesEnc&) = delete;
    CDesEnc& operator=(const CDesEnc&) = delete;

    bool IsValid() const { return m_keyLength > 0; }

    // In memory.
    Result Encrypt(std::string_view plain, std::string& out) const;
    Result Decrypt(std::string_view enciphered, std::string& plain) const;

    // Files; the output file is replaced atomically.
    bool EncryptFile(const std::string& plainPath, const std::string& encipheredPath) const;
    bool DecryptFile(const std::string& encipheredPath, const std::string& plainPath) const;
    Result DecryptFileResult(const std::string& encipheredPath, const std::string& plainPath) const;

private:
    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;
    void KeyBlock(uint8_t out[16]) const;

    struct Keys;
    Keys* m_keys = nullptr;
    size_t m_keyLength = 0;
    uint8_t m_keyText[16] = {};
};
