#pragma once

#include <cstdint>
#include <string>

#include "market/cache_records.h"

// Writers of the bar files and of the 108-byte record files. Both build the new contents in memory
// and replace the file atomically: a failed write leaves the old file as it was.

constexpr int kMaxMergedBars = 15000;
constexpr size_t kRecord108 = 108;

// Merges bars into a bar file. The batch is refused whole (false, nothing written) unless it is
// strictly ascending by time and every time's high half is at least 16; for period kinds 8-12 the
// minute and hour bits are cleared first. At most the file's last 15000 bars take part; on equal
// times the new bar wins. fileTime (packed, 0 = leave it) becomes the file's modification time.
bool MergeBars(const std::string& path, const market::BAR32* records, int count, int periodKind,
               uint32_t fileTime = 0);

// Merges records sorted by their first u32 into a file of 108-byte records. A batch that starts
// at or after the file's last record is appended; otherwise the file's last 1024 records and the
// batch are merged (a new record wins a tie) and the file is rewritten with the newest 1023.
bool MergeRecords108(const std::string& path, const uint8_t* records, int count);

namespace reply {
// Sets a file's modification time from a packed date-time (UTC minutes).
bool SetFileTimePacked(const std::string& path, uint32_t packed);
// A file's modification date as year * 10000 + month * 100 + day (UTC); 0 when missing.
uint32_t FileDateNumber(const std::string& path);
}  // namespace reply
