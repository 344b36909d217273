#pragma once

#include <cstdint>
#include <string>

#include "market/cache_records.h"

// The trend (minute) history file <code>.trn and the one-day file <code><date>.trn.
//
//   .trn:  u32 N (minute slots of the class + 1), then day blocks ascending by date,
//          each u32 packed date + N x 12-byte minute records (price u32, volume f32,
//          turnover or open interest f32)
//   <code><date>.trn: one day's N minute records, no header, no date
namespace market {

constexpr uint32_t kMaxTrendSlots = kMinutesPerDay + 1;
// Largest .trn the merge loads whole.
constexpr int64_t kMaxTrendFileBytes = int64_t(256) << 20;

// Reads the day `date` (hour and minute ignored) of a .trn whose header must be slotCount
// (1..kMaxTrendSlots). Copies min(slotCount, capacity) records to out and returns how many,
// 0 when the day is not there or the file is damaged.
int ReadTrendDayFile(const std::string& trnPath, uint32_t slotCount, uint32_t date, TRENDREC* out, int capacity);

// Merges the day file into the .trn (created when missing; rewritten as a one-block file
// when its header is not slotCount): an existing block of that date is replaced, otherwise
// the block is inserted in date order. Short days are padded with the last price, volume 0;
// zero prices after the first minute take the price before them. The .trn is replaced
// atomically; when the day file is missing or holds less than one record, or the write
// fails, the .trn is left as it was and the result is false.
bool MergeTrendDayFile(const std::string& trnPath, const std::string& dayPath, uint32_t slotCount, uint32_t date,
                       bool turnoverKind);

// Open-interest back-fill of a day read from a kind-2 market: the records before the first
// one that traded (volume > 0.00001) take its third field.
void BackfillOpenInterest(TRENDREC* records, int count);

}  // namespace market
