#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trading/stop_entry.h"

// The stop-order file of one contract, direction and hedge flag of an account:
// "<user>/<account>/stoporder/<code><dir><hedge>.sto". Body: the magic "vmstop2\0" and 56-byte
// entries; the older "vmstop1\0" body of 48-byte entries (no valid-for-day field) is still read.
namespace trading {

// direction '2' long, '3' short, else '1'; hedge '1' or '3', else '0'.
std::string StopOrderFileName(const std::string& accountFolder, const std::string& code, char direction, char hedge);

// The most entries a file may hold; a longer file is refused whole.
constexpr size_t kMaxStopEntries = 4096;

enum class StopFileLoad { Loaded, Missing, Unknown };
// The valid entries of the file in file order; entries valid for a trade date before tradeDate
// (yyyymmdd) are dropped. Unknown: a bad magic, a size that is not whole entries or too large.
StopFileLoad LoadStopFile(const std::string& path, uint32_t tradeDate, std::vector<StopEntry>& out);
// Writes the magic and each valid entry by temporary file and rename; false on failure (the old
// file is left as it was).
bool SaveStopFile(const std::string& path, const std::vector<StopEntry>& entries);

}  // namespace trading
