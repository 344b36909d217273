#pragma once

#include <cstddef>
#include <cstdint>

#include "market/stkptr.h"

// The 128-byte quote record of push frames (code 8), quote snapshots (reply 9) and instrument
// details (reply 102):
//
//   0   u8      market number
//   1   u8      0
//   2   u16     instrument index in the market's table
//   4   char[8] instrument code (NUL-padded); checks the index, finds the instrument when the
//               index does not match (the tables of the two sides differ)
//   12  u32     server time of the quote (packed date-time)
//   16  112     bytes 0-111 of the instrument's 124-byte real-time record (reference, open, high,
//               low, last, volume, turnover or open interest, ...); bytes 112-123 are kept
namespace reply {

constexpr size_t kQuoteRecordSize = 128;
constexpr size_t kQuoteDataOffset = 16;
constexpr size_t kQuoteDataSize = kQuoteRecordSize - kQuoteDataOffset;

// Applies one record to the market store; false (nothing changed) when the market has no store or
// the instrument is unknown. key receives the instrument. Allocates nothing once the market's
// freshness map exists.
bool ApplyQuoteRecord(const uint8_t* record, STKPTR& key);
// The same; changeBits receives what the record changes against the store before it is applied:
// kChangedLast when the last price differs, kChangedVolume when the volume does.
constexpr uint32_t kChangedLast = 0x01;
constexpr uint32_t kChangedVolume = 0x80;
bool ApplyQuoteRecord(const uint8_t* record, STKPTR& key, uint32_t& changeBits);
// Writes a record from a store's instrument (the server side and tests).
void BuildQuoteRecord(uint8_t market, uint16_t index, const char* code, uint32_t time, const void* real124,
                      uint8_t* out);

// Instruments whose quote arrived during this connection: a snapshot request skips them.
void MarkQuoteFresh(uint8_t market, uint16_t index);
bool IsQuoteFresh(uint8_t market, uint16_t index);
void ClearQuoteFresh();

}  // namespace reply
