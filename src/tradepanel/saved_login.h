#pragma once

#include <string>

class TSecretStore;

// The log-in settings of the user folder's Consign.ini, in the section named after the trading
// system: the last site ("server"), "SaveAccount" and the remembered "Account". The remembered
// password lives in the desktop's secret store; a clear "Password" that an older file still holds
// is handed to the store and erased from the file on the first read.
struct TSavedLogin {
    int server = 0;
    bool saveAccount = true;
    std::string account;  // GBK

    // serverCount: the sites the library offers (an index outside them reads as 0).
    static TSavedLogin Read(const std::string& ini, const std::string& section, int serverCount, TSecretStore* store);
    void Write(const std::string& ini, const std::string& section) const;
    // The secret-store key of an account's password.
    static std::string SecretKey(const std::string& section, const std::string& accountGbk);
};

// Overwrites a buffer so that no copy of a password stays in memory.
void WipeSecret(char* buffer, size_t size);
void WipeSecret(std::string& text);
