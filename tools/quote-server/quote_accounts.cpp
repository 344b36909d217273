/*
 * Keeps a map from name to salt and hash in memory and moves it to and from a text file with one
 * account per line. SetPassword and Matches run the same derivation, so a password is checked by
 * deriving it again with the stored salt. Load replaces the whole map and Save writes the whole
 * map, so a new password reaches the disk only through a later Save. Matches works on the copy
 * that Find returns and never touches the map.
 */
#include "quote_accounts.h"

#include <cstring>
#include <vector>

#include <nettle/pbkdf2.h>

#include <QRandomGenerator>

#include "platform/files.h"

namespace {

// The file does not record the round count, so with another value here the hashes already stored
// no longer match their passwords.
constexpr unsigned kRounds = 10000;

void Derive(std::string_view password, const uint8_t (&salt)[16], uint8_t (&out)[32])
{
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), kRounds, sizeof salt,
                       salt, sizeof out, out);
}

std::string Hex(const uint8_t* p, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// Takes exactly 2 * n digits of either case: "0aFF" with n = 2 gives 0x0A, 0xFF. On a bad digit,
// out may already be partly written.
bool Unhex(std::string_view text, uint8_t* out, size_t n)
{
    if (text.size() != n * 2)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < n; ++i) {
        const int hi = nibble(text[2 * i]);
        const int lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i] = uint8_t(hi << 4 | lo);
    }
    return true;
}

bool ValidName(std::string_view name)
{
    if (name.empty() || name.size() > QuoteAccounts::kMaxName)
        return false;
    // Unsigned, so that GBK bytes from 0x80 up pass; as negative chars they would count as control
    // characters.
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7F)
            return false;
    return true;
}

}  // namespace

bool QuoteAccounts::Load(const std::string& path)
{
    // Cleared before the file is looked at, so a failed read leaves an empty set, not the old one.
    m_entries.clear();
    m_skipped = 0;
    if (!FileExists(path))
        return true;
    std::string text;
    if (!ReadWholeFile(path, kMaxFileBytes, text))
        return false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t a = line.find(' ');
        // Without a first blank, b is npos too, so the one test of b below covers both missing
        // separators.
        const size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
        Entry e;
        if (b == std::string_view::npos || !ValidName(line.substr(0, a)) ||
            !Unhex(line.substr(a + 1, b - a - 1), e.salt, sizeof e.salt) ||
            !Unhex(line.substr(b + 1), e.hash, sizeof e.hash)) {
            ++m_skipped;
            continue;
        }
        // If a name occurs twice, the later line wins.
        m_entries[std::string(line.substr(0, a))] = e;
    }
    return true;
}

bool QuoteAccounts::Save(const std::string& path) const
{
    std::string text = "# vemo-quote-server accounts: name salt hash (PBKDF2-HMAC-SHA256)\n";
    for (const auto& [name, e] : m_entries)
        text += name + ' ' + Hex(e.salt, sizeof e.salt) + ' ' + Hex(e.hash, sizeof e.hash) + '\n';
    return WriteFileAtomic(path, text);
}

bool QuoteAccounts::SetPassword(std::string_view name, std::string_view password)
{
    if (!ValidName(name) || password.empty() || password.size() > kMaxPassword ||
        password.find('\0') != std::string_view::npos)
        return false;
    Entry e;
    quint32 salt[4];
    QRandomGenerator::system()->fillRange(salt, 4);
    std::memcpy(e.salt, salt, sizeof e.salt);
    Derive(password, e.salt, e.hash);
    m_entries[std::string(name)] = e;
    return true;
}

QuoteAccounts::Record QuoteAccounts::Find(std::string_view name) const
{
    Record r;
    const auto it = m_entries.find(std::string(name));
    if (it == m_entries.end())
        return r;
    std::memcpy(r.salt, it->second.salt, sizeof r.salt);
    std::memcpy(r.hash, it->second.hash, sizeof r.hash);
    r.known = true;
    return r;
}

bool QuoteAccounts::Matches(const Record& record, std::string_view password)
{
    // An unknown name costs the same derivation, so timing does not tell names apart.
    uint8_t hash[32];
    Derive(password, record.salt, hash);
    // Starting at 1 keeps an unknown name from matching, whatever the hash bytes are.
    uint8_t diff = record.known ? 0 : 1;
    for (size_t i = 0; i < sizeof hash; ++i)
        diff |= uint8_t(hash[i] ^ record.hash[i]);
    return diff == 0;
}
