#pragma once

#include <cstdint>
#include <string>

// Where the market store finds its files and how large its tables are. By default the
// configuration folder is the program's "..\cfg\" (relative to the program folder, the
// current directory) and the cache root is TUtilData's user folder; tests set both.
namespace market {

// Folder of mkinfo.cfg and systime.dat, ending in a separator.
std::string ConfigFolder();
void SetConfigFolder(const std::string& folder);  // empty restores the default
// The user folder that holds SETTING.INI and data/<market>/, ending in '/'.
std::string UserFolder();
void SetUserFolder(const std::string& folder);  // empty restores the default
// The record limit of bar tables ([Parameter] MaxDataRecords, TUtilData).
int MaxDataRecords();
void SetMaxDataRecords(int records);  // 0 restores the default

// The server clock runs on UTC + 8 hours: the quotes' times, the market time and the file times
// that are compared with it.
constexpr int kServerClockUtcOffsetMinutes = 8 * 60;
// The packed server clock, kept current by the clients; 0 (never set) means the current
// minute on that clock.
uint32_t ServerClock();
// An instant (milliseconds since 1970-01-01 UTC) as a packed minute of the server clock; 0 when
// outside the packed range.
uint32_t ServerClockAt(int64_t msSinceEpochUtc);
// An instant of this computer's clock (a file's write time) on the server clock in use: when the
// server's clock runs apart from this computer's (a simulated market day), moved by as much.
uint32_t ServerClockOfLocalInstant(int64_t msSinceEpochUtc);
// The instant of this computer's clock (milliseconds since 1970-01-01 UTC) at which the server
// clock in use reads `packed`.
int64_t LocalInstantOfServerClock(uint32_t packed);
void SetServerClock(uint32_t packed);

}  // namespace market
