#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// The quote server's accounts: a text file of lines "name salt-hex hash-hex", where hash is
// PBKDF2-HMAC-SHA256 of the password (10000 rounds, 16-byte random salt, 32-byte result).
// Passwords are never stored in clear. Names are GBK bytes without blanks, at most 15 bytes;
// passwords at most 11 bytes (the login fields' widths).
class QuoteAccounts {
public:
    static constexpr size_t kMaxName = 15;
    static constexpr size_t kMaxPassword = 11;
    static constexpr size_t kMaxFileBytes = 1 << 20;

    // Reads the file; a missing file is an empty set (true). Malformed lines are skipped, counted
    // in SkippedLines(). False when the file exists but cannot be read.
    bool Load(const std::string& path);
    // Writes the whole set back atomically.
    bool Save(const std::string& path) const;

    // Adds or replaces; false for a name or password that does not fit the login fields.
    bool SetPassword(std::string_view name, std::string_view password);
    // What a password is checked against: a copy that another thread may use.
    struct Record {
        uint8_t salt[16] = {};
        uint8_t hash[32] = {};
        bool known = false;  // false: no such name (the check still costs a derivation)
    };
    Record Find(std::string_view name) const;
    // Constant-time comparison of the derived key; thread-safe.
    static bool Matches(const Record& record, std::string_view password);
    bool Verify(std::string_view name, std::string_view password) const { return Matches(Find(name), password); }
    bool Has(std::string_view name) const { return m_entries.count(std::string(name)) != 0; }
    size_t Count() const { return m_entries.size(); }
    int SkippedLines() const { return m_skipped; }

private:
    struct Entry {
        uint8_t salt[16];
        uint8_t hash[32];
    };
    std::map<std::string, Entry> m_entries;
    int m_skipped = 0;
};
