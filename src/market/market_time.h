#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "market/cache_records.h"
#include "platform/win_types.h"

// Market time: the time-zone table of ..\cfg\systime.dat, the user's display zone
// ([Parameter] TimeZone of the user's SETTING.INI) and the shifts of a market time into it.

struct TZoneRecord {
    int8_t offset = 0;  // hours
    char name[32] = {};
};

struct TTimeZoneTable {
    int32_t zoneCount = 0;    // 0..32
    int32_t currentZone = 0;  // 0 = each market's own time
    int8_t marketOffset[market::kMaxMarkets] = {};
    TZoneRecord baseClass[market::kMaxMarkets][market::kMaxClasses];
    TZoneRecord zones[market::kMaxZones];
    // In force for the current zone (computed, never stored); offsets within +-23 hours.
    TZoneRecord effective[market::kMaxMarkets][market::kMaxClasses];
};

// The program's table, owned by the market registry.
TTimeZoneTable& TimeZones();

// Decodes a systime.dat image; false (table unchanged) when it is shorter than the file's
// fixed size. A negative zone count counts as 0, one above 32 as 32.
bool DecodeTimeZones(std::string_view bytes, TTimeZoneTable& table);
// Reads systime.dat (missing or short: nothing changes), then the user's zone from
// settingFile (outside 0..zoneCount-1: zone 0) and applies it with SaveTimeZone.
bool LoadTimeZones(TTimeZoneTable& table, const std::string& systimePath, const std::string& settingFile);
// Fills the effective records for zone z and writes z to [Parameter] TimeZone of
// settingFile (empty: not written). Nothing happens when z is outside 0..zoneCount-1.
void SaveTimeZone(TTimeZoneTable& table, int zone, const std::string& settingFile);

// The effective hour offset of a market and class (0 outside the table).
int ZoneOffset(const TTimeZoneTable& table, int market, int cls);
// Adds the effective offset to a packed date-time, carrying into the next or previous day.
void ShiftPackedTime(const TTimeZoneTable& table, int market, int cls, uint32_t& packed);
// Adds hours (within +-23) to a packed date-time with day carry.
void ShiftPackedHours(uint32_t& packed, int hours);
// Packs year, month, day, hour, minute (seconds dropped) and shifts the value.
uint32_t PackTimeFields(const TTimeZoneTable& table, int market, int cls, const SYSTEMTIME& st);
// hour := (offset + hour + 48) mod 24; returns (offset + hour + 48) / 24: 2 the same day,
// 1 the day before, 3 the day after.
int ShiftHour(const TTimeZoneTable& table, int market, int cls, int& hour);

// Over count records of recordSize bytes whose first u32 is an ascending key: the index of
// the first record whose key is >= key (unsigned); count when all are below.
int LowerBoundByTime(const void* records, int count, size_t recordSize, uint32_t key);
