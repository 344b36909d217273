#pragma once

#include <cstddef>
#include <cstdint>

#include "market/cache_records.h"
#include "market/stkptr.h"

class TMarketData;

// The 128-byte quote record of push frames (code 8), quote snapshots (reply 9) and instrument
// details (reply 102):
//
//   0   u8      market number
//   1   u8      record kind: 0 a quote, 1 the instrument's day values
//   2   u16     instrument index in the market's table
//   4   char[7] instrument code (NUL-padded; at most 6 characters); checks the index, finds the
//               instrument when the index does not match (the tables of the two sides differ)
//   11  u8      second of the server time (0-59)
//   12  u32     server time of the quote (packed date-time)
//   kind 0 (bytes 0-35 as the 124-byte real-time record holds them):
//   16  u32 x 5 reference, open, high, low, last   36  f32 volume   40  f32 turnover or open interest
//   44  f32     turnover of a futures contract       48  f32 volume of the last trade
//   52  u32     best bid                             56  u32 best ask
//   60  u16 x 4 bid levels 2-5 as their distance below the best bid (price units; 0xFFFF none)
//   68  u16 x 4 ask levels 2-5 as their distance above the best ask
//   76  f32 x 5 bid volumes                          96  f32 x 5 ask volumes      116-127 zero
//   The record's quote time is set from the server time (bytes 11-15).
//   kind 1 (the values that hold for the trading day):
//   16  u32     previous trading day's high      20  u32  its low
//   24  f32     previous trading day's open interest (futures)
//   28  f32     average daily volume of the five trading days before today
//   32  96      zero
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
constexpr uint8_t kQuoteKindReal = 0;
constexpr uint8_t kQuoteKindDayValues = 1;
// A kind-1 record is kept in the instrument's day values (market::DAYVALUES) and is no quote: it
// returns false and changes nothing of the real-time record.

// Writes a record from a store's instrument (the server side and tests); second: of the server time.
void BuildQuoteRecord(uint8_t market, uint16_t index, const char* code, uint32_t time, const void* real124,
                      uint8_t* out, int second = 0);
// Fills a real-time record from a kind-0 quote record (its bytes 116-123 are kept).
void DecodeQuote(const uint8_t* record, market::REALREC& out);
// Writes a day-values record (kind 1).
void BuildDayValuesRecord(uint8_t market, uint16_t index, const char* code, uint32_t time,
                          const market::DAYVALUES& values, uint8_t* out);
// The day's five pivot prices (raw price units) from the previous day's high and low and the
// reference (the previous close): 0 balance (H + L + 2C) / 4, 1 long take-profit 2B - L, 2 long
// stop B - (H - L), 3 short cover 2B - H, 4 short stop B + (H - L). False when a value is missing.
bool DayPivots(uint32_t previousHigh, uint32_t previousLow, uint32_t reference, double out[5]);
// The day values of an instrument; null when the server has sent none.
const market::DAYVALUES* DayValuesOf(const TMarketData* store, uint16_t index);

// Instruments whose quote arrived during this connection: a snapshot request skips them.
void MarkQuoteFresh(uint8_t market, uint16_t index);
bool IsQuoteFresh(uint8_t market, uint16_t index);
void ClearQuoteFresh();

}  // namespace reply
