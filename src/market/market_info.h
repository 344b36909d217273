#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "market/cache_records.h"

// One trading class of a market: its sessions (minutes of day, end exclusive) and the
// minute its trading day ends.
struct TClassInfo {
    int sessionCount = 0;  // 0..4
    uint16_t start[market::kMaxSessions] = {};
    uint16_t end[market::kMaxSessions] = {};
    uint16_t dayEnd = 0;
    uint16_t tradingMinutes = 0;  // sum of end - start
};

// A market record of mkinfo.cfg, decoded and bounded: the class count is at most 15,
// session counts lie in 0..4, session bounds within the day with end >= start, the hour
// offset within +-23. `raw` is the record as read, for the parts the store passes through.
struct TMarketInfo {
    std::array<uint8_t, market::mkinfo::kRecordSize> raw = {};
    uint8_t kind = 0;
    std::string folder;     // the market folder under data/ (text up to its NUL)
    std::string extension;  // extension of nametbl / nametble / real
    int hourOffset = 0;
    int capacity = 0;
    int classCount = 0;
    TClassInfo classes[market::kMaxClasses];
};

namespace market {

// Decodes one 1590-byte record.
TMarketInfo DecodeMarketRecord(const uint8_t* record);
// The records of a whole mkinfo.cfg image: size / 1590 of them (odd bytes ignored), at
// most 48.
std::vector<TMarketInfo> DecodeMarketInfoFile(std::string_view bytes);
// Builds a record from the decoded fields (the writer of the test data and the server).
void EncodeMarketRecord(const TMarketInfo& info, uint8_t* record);

// Markets whose bar field at 24 is a turnover (summed when bars are joined).
inline bool IsTurnoverKind(int kind) { return kind == 1 || kind == 6; }

}  // namespace market
