#pragma once

#include <cstdint>
#include <string>

#include "core/time64.h"

// The checks the program runs before its main window exists. Each works on the current directory (the
// program folder) or on the folders it is given, so that tests can run them on a temporary tree.
namespace startup {

constexpr uint64_t kProgramFolderMinFree = 20971520;  // 20 MiB
constexpr uint64_t kUserFolderMinFree = 10485760;     // 10 MiB

// Creates and deletes a uniquely named ".\___wt___*.dat" (exclusive create); false when the folder cannot be written.
bool CheckWriteAccess();

// [Update] Result of ".\update\update.ini" reads exactly 1.
bool IsUpdatePending();

// The warning text for a folder below its free-space limit, or "" when there is enough room or the query
// failed. The text names the file system (its mount point) where the original named the drive.
std::string LowDiskSpaceWarning(const std::string &folder, uint64_t minFree, const char *limitText);

// The date a broker log name carries ("BrokerLogin<yyyymmdd>.klg", any case); false when the name does not
// match or its date part is no real calendar date.
bool BrokerLogDate(const std::string &name, CTime64 &date);

// True when a log dated `date` is past its 30 days on `today` (both with the time of day cleared).
bool BrokerLogExpired(CTime64 date, CTime64 today);

// Deletes the expired broker logs of `folder`; folders and logs without a real date are kept.
// Returns the number of files deleted.
int PurgeBrokerLogs(const std::string &folder, CTime64 today);

// Removes the temporary files that saves cut short left in the program's own folders (the program
// folder, its ..\CFG\ and the user folder with its market cache), when their writer no longer runs.
int RemoveInterruptedSaves(const std::string &programFolder, const std::string &userFolder);

} // namespace startup
