/*
 * Loads and stores one log-in section of an ini file and moves a clear password found there into
 * the secret store. Read bounds the server index, files the password under SecretKey, removes the
 * entry and wipes its own copy; Write puts back only the server, the flag and the account.
 */
#include "tradepanel/saved_login.h"

#include <QString>

#include "market/ui/secret_store.h"
#include "platform/profile.h"

void WipeSecret(char* buffer, size_t size)
{
    // Volatile keeps the compiler from dropping writes to memory that is not read again.
    volatile char* p = buffer;
    for (size_t i = 0; i < size; ++i)
        p[i] = 0;
}

void WipeSecret(std::string& text)
{
    if (!text.empty())
        WipeSecret(text.data(), text.size());
    text.clear();
}

std::string TSavedLogin::SecretKey(const std::string& section, const std::string& accountGbk)
{
    return "Trade/" + section + "/" + accountGbk;
}

TSavedLogin TSavedLogin::Read(const std::string& ini, const std::string& section, int serverCount, TSecretStore* store)
{
    TSavedLogin s;
    const char* sec = section.c_str();
    s.server = int(GetPrivateProfileInt(sec, "server", 0, ini));
    if (s.server < 0 || s.server >= serverCount)
        s.server = 0;
    s.saveAccount = GetPrivateProfileInt(sec, "SaveAccount", 1, ini) != 0;
    s.account = ReadProfileString(sec, "Account", "", ini, 31);
    // The \x01 default tells a missing key from an empty one: a missing key leaves the file alone,
    // an empty entry is erased without a store write.
    std::string clear = ReadProfileString(sec, "Password", "\x01", ini, 63);
    if (clear != "\x01") {
        if (!clear.empty() && store && !s.account.empty())
            store->Write(QString::fromStdString(SecretKey(section, s.account)), clear, [](TSecretStore::Status) {});
        WritePrivateProfileString(sec, "Password", nullptr, ini);
    }
    WipeSecret(clear);
    return s;
}

void TSavedLogin::Write(const std::string& ini, const std::string& section) const
{
    const char* sec = section.c_str();
    WritePrivateProfileString(sec, "SaveAccount", saveAccount ? "1" : "0", ini);
    WritePrivateProfileString(sec, "server", std::to_string(server).c_str(), ini);
    WritePrivateProfileString(sec, "Account", saveAccount ? account.c_str() : "", ini);
}
