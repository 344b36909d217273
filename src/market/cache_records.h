#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Byte-exact records of the market cache files (data/<market>/...) and of the two
// configuration files the server delivers (mkinfo.cfg, systime.dat). All integers are
// little-endian; the mass-copied records (bars, ticks, minutes, names, real-time
// records) are packed structs read and written as they lie in the file, which is only
// right on a little-endian host, hence the assert. The market and zone files are decoded
// field by field (LoadLE16/LoadLE32) into in-memory tables instead.

static_assert(std::endian::native == std::endian::little, "cache records are little-endian");

namespace market {

inline uint16_t LoadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StoreLE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The text of a fixed field: up to the first NUL, never past the field.
inline std::string_view FieldText(const char* field, size_t size)
{
    const void* nul = std::memchr(field, 0, size);
    return std::string_view(field, nul ? size_t(static_cast<const char*>(nul) - field) : size);
}

constexpr int kMaxMarkets = 48;
constexpr int kMaxClasses = 15;
constexpr int kMaxSessions = 4;
constexpr int kMaxZones = 32;
constexpr int kMinutesPerDay = 1440;

// mkinfo.cfg: market records of 1590 bytes, no header.
//   0 u8  (unused)   1 u8 kind   2..16 (unused)   17 char[9] folder   26 char[11] extension
//  37 i16 hour offset   39 u16 capacity   41 u16 class count   43 15 x 102 class records
// 1573 17 reserved
// Class record (102 bytes):
//   10 u8 session count   11 4 x u16 session start   19 4 x u16 session end (exclusive)
//   92 u16 / 94 u16 written in memory by the original store (never here)   98 u16 day-end minute
namespace mkinfo {
constexpr size_t kRecordSize = 1590;
constexpr size_t kKind = 1;
constexpr size_t kFolder = 17;
constexpr size_t kFolderSize = 9;
constexpr size_t kExtension = 26;
constexpr size_t kExtensionSize = 11;
constexpr size_t kHourOffset = 37;
constexpr size_t kCapacity = 39;
constexpr size_t kClassCount = 41;
constexpr size_t kClasses = 43;
constexpr size_t kClassSize = 102;
constexpr size_t kSessionCount = 10;
constexpr size_t kSessionStart = 11;
constexpr size_t kSessionEnd = 19;
constexpr size_t kDayEnd = 98;
static_assert(kClasses + kMaxClasses * kClassSize + 17 == kRecordSize);
}  // namespace mkinfo

// systime.dat, read whole:
//   0 i32 zone count (<= 32)   4 i32 server's zone number   8 48 x i8 market hour offsets
//  56 48 x 15 x (i8 offset + char[32] name)   23816 32 x (i8 offset + char[32] name)
namespace systime {
constexpr size_t kZoneRecordSize = 33;
constexpr size_t kMarketOffsets = 8;
constexpr size_t kBaseClasses = 56;
constexpr size_t kZones = kBaseClasses + kMaxMarkets * kMaxClasses * kZoneRecordSize;
constexpr size_t kFileSize = kZones + kMaxZones * kZoneRecordSize;
static_assert(kZones == 23816 && kFileSize == 24872);
}  // namespace systime

#pragma pack(push, 1)

// nametbl.<ext>: record i is instrument index i.
struct NAMETBL {
    uint8_t market;
    uint8_t cls;         // class 0..14
    char code[7];        // NUL-terminated, trailing blanks cut at load
    char name[9];        // GBK, trailing blanks cut at load
    uint32_t divisor;    // prices are in units of 1 / divisor
    uint8_t unused22[6];
    int16_t index;       // rewritten with the record's position at load
    uint8_t unused30[2];
};
static_assert(sizeof(NAMETBL) == 32);
static_assert(offsetof(NAMETBL, code) == 2 && offsetof(NAMETBL, name) == 9);
static_assert(offsetof(NAMETBL, divisor) == 18 && offsetof(NAMETBL, index) == 28);

// nametble.<ext> (market 3): the trading code of each instrument, in name-table order.
struct CODE2 {
    char code[7];
};
static_assert(sizeof(CODE2) == 7);

// real.<ext>: 124-byte real-time records, name-table order.
struct REALREC {
    uint32_t reference;  // previous close or settlement
    uint32_t open;
    uint32_t high;
    uint32_t low;
    uint32_t last;       // 0 = no trade yet
    float volume;
    float amountOrInterest;  // kept across a class reset for markets of kind 2
    float value28;           // turnover of a futures contract (0 for stocks)
    float value32;           // volume of the last trade
    uint32_t bidPrice[5];    // order book, best first; 0: no order at that level
    float bidVolume[5];
    uint32_t askPrice[5];
    float askVolume[5];
    uint32_t quoteTime;      // time of the quote: second bits 0-5, minute 6-11, hour 12-16
    uint8_t rest[4];
};
static_assert(sizeof(REALREC) == 124);
static_assert(offsetof(REALREC, amountOrInterest) == 24);
static_assert(offsetof(REALREC, bidPrice) == 36 && offsetof(REALREC, askVolume) == 96);
// The quote record of the wire carries the book in a shorter form (reply_handler_quotes.h); the
// quote time is filled by the receiver.
static_assert(offsetof(REALREC, quoteTime) == 116);
constexpr int kBookLevels = 5;

// Bar files (.m1 .min .hr .day): ascending by time.
struct BAR32 {
    uint32_t time;   // packed; hour and minute 0 for day and longer periods
    uint32_t close;
    uint32_t open;
    uint32_t high;
    uint32_t low;
    float volume;
    float amountOrInterest;  // turnover (kinds 1 and 6) or open interest
    uint32_t extra;          // carried from the last bar when bars are joined
};
static_assert(sizeof(BAR32) == 32);

// One minute of a trend day (.trn).
struct TRENDREC {
    uint32_t price;
    float volume;
    float amountOrInterest;
};
static_assert(sizeof(TRENDREC) == 12);

// .tik and .nnt records; the fields belong to their writers.
struct TICK20 {
    uint8_t bytes[20];
};
static_assert(sizeof(TICK20) == 20);

// .trd: a 16-byte header of four u32, then 28-byte records.
struct TRADE28 {
    uint8_t bytes[28];
};
static_assert(sizeof(TRADE28) == 28);
constexpr size_t kTradeHeaderSize = 16;

// The 60-, 26- and 244-byte per-instrument records of the clients and views.
struct WORK60 {
    uint8_t bytes[60];
};
struct QUOTE26 {
    uint8_t bytes[26];
};
struct WORK244 {
    uint8_t bytes[244];
};
static_assert(sizeof(WORK60) == 60 && sizeof(QUOTE26) == 26 && sizeof(WORK244) == 244);

// The values of an instrument that hold for the whole trading day, from the quote server's
// day-values records; kept at the start of the instrument's 244-byte record.
struct DAYVALUES {
    uint32_t present;        // 1 once the server sent them
    uint32_t previousHigh;   // the previous trading day's high and low (prices)
    uint32_t previousLow;
    float previousInterest;  // the previous trading day's closing open interest (futures)
    float averageVolume;     // average daily volume of the five trading days before today
};
static_assert(sizeof(DAYVALUES) <= sizeof(WORK244));

#pragma pack(pop)

}  // namespace market

// The records are the system's own names; they are used unqualified across the terminal.
using market::BAR32;
using market::CODE2;
using market::NAMETBL;
using market::QUOTE26;
using market::REALREC;
using market::TICK20;
using market::TRADE28;
using market::TRENDREC;
using market::WORK244;
using market::WORK60;
