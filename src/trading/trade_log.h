#pragma once

#include <string>
#include <string_view>

// The per-day trade logs of an account: "<user>/<account>/tradelog/<yyyymmdd>tradere<kind>.txt".
// Kinds: 'c' common, '0' panel tasks, '1' stop tasks and fills, '2' conditional orders. Lines begin
// with the local time "<y-mm-dd hh:mm:ss> " and end with "\r\n"; they are appended.
namespace trading {

// Empty when the account is not a safe folder name.
std::string MakeTradeLogName(const std::string& userPath, std::string_view account, std::string_view tradeDate,
                             char kind);
// The log of an account by its folder "<user><account>/"; empty when the folder does not end so.
std::string AccountTradeLog(const std::string& accountFolder, const std::string& account, std::string_view tradeDate,
                            char kind);
// Appends "<time> text\r\n" (text GBK) to the log; false when it cannot be written.
bool AppendTradeLog(const std::string& logName, std::string_view textGbk);
// Appends the bytes as they are (the empty lines between runs); false when they cannot be written.
bool AppendTradeLogRaw(const std::string& logName, std::string_view bytes);
// The local-time prefix of a log line.
std::string TradeLogTime();
// Deletes the old single log files of the user folder and the account's logs older than 30 days
// before tradeDate (yyyymmdd).
void PurgeTradeLogs(const std::string& userPath, std::string_view account, unsigned tradeDate);

}  // namespace trading
