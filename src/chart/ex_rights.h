#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formula/bar_record.h"
#include "market/stkptr.h"

// One ex-rights event of an instrument's weight file (data/<market>/weight/<code>.wgt), 36 bytes,
// ascending by date:
//   0 date (packed)   4 bonus shares per 10 x 10000 ("送")   8 rights shares per 10 x 10000 ("配")
//  12 rights price (price units)   16 cash dividend per 10 shares (price units)
//  20 transferred shares per 10 x 10000 ("转增")   24 total capital   28 tradable capital   32 0
struct ExRightsRecord {
    uint32_t date;
    uint32_t bonus;
    uint32_t rights;
    uint32_t rightsPrice;
    uint32_t dividend;
    uint32_t transfer;
    uint32_t totalCapital;
    uint32_t tradableCapital;
    uint32_t reserved;
};
static_assert(sizeof(ExRightsRecord) == 36);

namespace exrights {

// At most this many events are read from one file.
constexpr size_t kMaxRecords = 4096;

// The records of a weight file: whole 36-byte records only, up to kMaxRecords, records out of
// date order skipped. An unreadable or missing file gives none.
std::vector<ExRightsRecord> ReadFile(const std::string& path);
// The weight file of an instrument ("" when the market or code is unknown).
std::string FileOf(STKPTR key);

// One price adjusted by one event, truncated toward zero and clamped to the price range (a
// dividend above the price gives 0).
uint32_t Forward(uint32_t price, const ExRightsRecord& r);
uint32_t Backward(uint32_t price, const ExRightsRecord& r);

// Forward (前复权): every bar by every event dated after it, latest first.
void ApplyForward(BarRecord* bars, uint32_t count, const ExRightsRecord* events, uint32_t eventCount);
// Backward (后复权): every bar by every event dated on or before it, latest first.
void ApplyBackward(BarRecord* bars, uint32_t count, const ExRightsRecord* events, uint32_t eventCount);

}  // namespace exrights
