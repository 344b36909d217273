/*
 * Builds the names of an account's daily trade logs, appends lines to them and purges old ones. An
 * empty name is the refusal signal: the name builders return it for input they reject, and the
 * append functions turn it into false. The user path is joined without a separator, so it must
 * already end with a slash.
 */
#include "trading/trade_log.h"

#include <cstdio>
#include <ctime>

#include <QDate>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/paths.h"

namespace trading {

std::string MakeTradeLogName(const std::string& userPath, std::string_view account, std::string_view tradeDate,
                             char kind)
{
    if (!IsSafePathPart(account) || tradeDate.size() > 8)
        return std::string();
    return userPath + std::string(account) + "/tradelog/" + std::string(tradeDate) + "tradere" + kind + ".txt";
}

std::string AccountTradeLog(const std::string& accountFolder, const std::string& account, std::string_view tradeDate,
                            char kind)
{
    // The size test comes first because the subtraction in compare would wrap on a folder shorter
    // than the tail. With folder "/u/1001/" and account "1001" the tail "1001/" is cut off,
    // leaving "/u/" as the user path.
    const std::string tail = account + "/";
    if (account.empty() || accountFolder.size() < tail.size() ||
        accountFolder.compare(accountFolder.size() - tail.size(), tail.size(), tail) != 0)
        return std::string();
    return MakeTradeLogName(accountFolder.substr(0, accountFolder.size() - tail.size()), account, tradeDate, kind);
}

std::string TradeLogTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm t {};
    localtime_r(&now, &t);
    char text[48];
    std::snprintf(text, sizeof(text), "<%u-%02u-%02u %02u:%02u:%02u> ", unsigned(t.tm_year + 1900),
                  unsigned(t.tm_mon + 1), unsigned(t.tm_mday), unsigned(t.tm_hour), unsigned(t.tm_min),
                  unsigned(t.tm_sec));
    return text;
}

bool AppendTradeLogRaw(const std::string& logName, std::string_view bytes)
{
    if (logName.empty())
        return false;
    const size_t slash = logName.rfind('/');
    if (slash != std::string::npos && !CreateDirectoryPath(logName.substr(0, slash)))
        return false;
    FILE* file = std::fopen(logName.c_str(), "ab");
    if (!file)
        return false;
    // A short write is remembered rather than returned at once, so the file is closed in either
    // case. Buffered bytes may fail only at the close, hence both results count.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool AppendTradeLog(const std::string& logName, std::string_view textGbk)
{
    return AppendTradeLogRaw(logName, TradeLogTime() + std::string(textGbk) + "\r\n");
}

void PurgeTradeLogs(const std::string& userPath, std::string_view account, unsigned tradeDate)
{
    // These names carry no account, so they are deleted even when the account or the date is
    // refused below.
    for (const char* old : {"tradeodr.txt", "tradere0.txt", "tradere1.txt", "tradere2.txt", "traderec.txt"})
        DeleteFile(userPath + old);
    if (!IsSafePathPart(account))
        return;
    const QDate today(int(tradeDate / 10000), int(tradeDate / 100 % 100), int(tradeDate % 100));
    if (!today.isValid())
        return;
    const std::string folder = userPath + std::string(account) + "/tradelog";
    for (const FoundFile& f : FindFiles(folder, "*trade*.txt")) {
        if (f.isDirectory)
            continue;
        // The position found in the upper-cased copy indexes the original name, so both must have
        // the same byte layout. A name that starts with the word has no date and is kept.
        const size_t at = GbkUpperAscii(f.name).find("TRADE");
        if (at == std::string::npos || at == 0)
            continue;
        unsigned date = 0;
        bool digits = true;
        for (size_t i = 0; i < at; ++i) {
            const char c = f.name[i];
            // The bound is tested before each digit is added, so an accepted value stays below
            // 1000000000 and cannot wrap. Once digits is false the value no longer matters.
            digits = digits && c >= '0' && c <= '9' && date < 100000000u;
            date = date * 10 + unsigned(c - '0');
        }
        const QDate day(int(date / 10000), int(date / 100 % 100), int(date % 100));
        if (!digits || !day.isValid())
            continue;
        // A log exactly 30 days old stays: for 20240331 the file of 20240301 is kept and that of
        // 20240229 is deleted.
        if (day.addDays(30) < today)
            DeleteFile(folder + "/" + f.name);
    }
}

}  // namespace trading
