/*
 * Decodes the time-zone table, works out the hour offset in force for each market and class, and
 * shifts packed times and hours by it. LoadTimeZones reads the file and hands the user's zone to
 * SaveTimeZone, which fills the effective records; ZoneOffset and the table-based shift functions
 * read only those, so they depend on that step having run. LowerBoundByTime is a separate binary
 * search over time-keyed records.
 */
#include "market/market_time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/packed_time.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

constexpr int kMaxOffset = 23;

void CopyZoneName(char* dst, const char* src)
{
    // At most 31 bytes are taken, which leaves room for the terminator in the 32-byte name.
    const std::string_view text = market::FieldText(src, 31);
    std::memcpy(dst, text.data(), text.size());
    dst[text.size()] = 0;
}

void DecodeZoneRecord(const uint8_t* p, TZoneRecord& out)
{
    // The first byte is a signed hour count, so 0xFB means -5; the name follows it.
    out.offset = int8_t(p[0]);
    std::memset(out.name, 0, sizeof(out.name));
    CopyZoneName(out.name, reinterpret_cast<const char*>(p + 1));
}

}  // namespace

TTimeZoneTable& TimeZones()
{
    static TTimeZoneTable table;
    return table;
}

bool DecodeTimeZones(std::string_view bytes, TTimeZoneTable& table)
{
    using namespace market::systime;
    // The size is checked before anything is written, so a short image cannot leave the table half
    // decoded.
    if (bytes.size() < kFileSize)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    table.zoneCount = std::clamp<int32_t>(int32_t(market::LoadLE32(p)), 0, market::kMaxZones);
    table.currentZone = int32_t(market::LoadLE32(p + 4));
    for (int m = 0; m < market::kMaxMarkets; ++m)
        table.marketOffset[m] = int8_t(p[kMarketOffsets + m]);
    for (int m = 0; m < market::kMaxMarkets; ++m)
        for (int c = 0; c < market::kMaxClasses; ++c)
            DecodeZoneRecord(p + kBaseClasses + (size_t(m) * market::kMaxClasses + c) * kZoneRecordSize,
                             table.baseClass[m][c]);
    for (int z = 0; z < market::kMaxZones; ++z)
        DecodeZoneRecord(p + kZones + size_t(z) * kZoneRecordSize, table.zones[z]);
    return true;
}

bool LoadTimeZones(TTimeZoneTable& table, const std::string& systimePath, const std::string& settingFile)
{
    std::string bytes;
    if (!ReadWholeFile(SystemPath(systimePath), market::systime::kFileSize + 4096, bytes))
        return false;
    if (!DecodeTimeZones(bytes, table))
        return false;
    int zone = settingFile.empty() ? 0 : int(GetPrivateProfileInt("Parameter", "TimeZone", 0, settingFile));
    if (zone < 0 || zone >= table.zoneCount)
        zone = 0;
    // Also replaces the currentZone taken from the file with the user's choice, and writes a
    // corrected zone back to the settings.
    SaveTimeZone(table, zone, settingFile);
    return true;
}

void SaveTimeZone(TTimeZoneTable& table, int zone, const std::string& settingFile)
{
    if (zone < 0 || zone >= table.zoneCount)
        return;
    for (int m = 0; m < market::kMaxMarkets; ++m) {
        for (int c = 0; c < market::kMaxClasses; ++c) {
            TZoneRecord& eff = table.effective[m][c];
            const TZoneRecord& src = zone == 0 ? table.baseClass[m][c] : table.zones[zone];
            // Zone 0 uses the class's own offset as it is. Another zone is taken relative to the
            // market's offset: zone -5 for a market at +8 gives -13.
            const int offset = zone == 0 ? src.offset : src.offset - table.marketOffset[m];
            // The difference of two offsets can pass a full day, and the shift functions carry one
            // day at most: -20 for a market at +10 gives -30, stored as -23.
            eff.offset = int8_t(std::clamp(offset, -kMaxOffset, kMaxOffset));
            // Clears the tail that a longer, previously selected zone name would leave behind.
            std::memset(eff.name, 0, sizeof(eff.name));
            CopyZoneName(eff.name, src.name);
        }
    }
    table.currentZone = zone;
    if (!settingFile.empty()) {
        char text[16];
        std::snprintf(text, sizeof(text), "%i", zone);
        WritePrivateProfileString("Parameter", "TimeZone", text, settingFile);
    }
}

int ZoneOffset(const TTimeZoneTable& table, int market, int cls)
{
    if (market < 0 || market >= market::kMaxMarkets || cls < 0 || cls >= market::kMaxClasses)
        return 0;
    return std::clamp<int>(table.effective[market][cls].offset, -kMaxOffset, kMaxOffset);
}

void ShiftPackedHours(uint32_t& packed, int hours)
{
    hours = std::clamp(hours, -kMaxOffset, kMaxOffset);
    // With hours limited to 23 either way, one day step is enough: 22:15 plus 8 gives hour 30, so
    // the date moves on and the hour becomes 6.
    int h = int(PackedHour(packed)) + hours;
    if (h > 23) {
        StepPackedDateTime(packed);
        h -= 24;
    } else if (h < 0) {
        StepPackedDateTimeBack(packed);
        h += 24;
    }
    // Replaces just the five hour bits, at positions 6 to 10; the date and the minutes stay as
    // they are.
    packed = (packed & ~(0x1Fu << 6)) | (uint32_t(h) << 6);
}

void ShiftPackedTime(const TTimeZoneTable& table, int market, int cls, uint32_t& packed)
{
    ShiftPackedHours(packed, ZoneOffset(table, market, cls));
}

uint32_t PackTimeFields(const TTimeZoneTable& table, int market, int cls, const SYSTEMTIME& st)
{
    uint32_t packed = PackDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    ShiftPackedTime(table, market, cls, packed);
    return packed;
}

int ShiftHour(const TTimeZoneTable& table, int market, int cls, int& hour)
{
    // Adding 48 keeps the sum positive, because % and / on a negative value would not wrap to the
    // day before. Offset 8 with hour 20 gives 76: hour 4, result 3. Offset -23 with hour 0 gives
    // 25: hour 1, result 1.
    const int v = ZoneOffset(table, market, cls) + hour + 48;
    hour = v % 24;
    return v / 24;
}

int LowerBoundByTime(const void* records, int count, size_t recordSize, uint32_t key)
{
    if (!records || count <= 0 || recordSize < 4)
        return 0;
    const auto* base = static_cast<const uint8_t*>(records);
    int lo = 0;
    int hi = count;
    // Records before lo are below the key and those from hi on are not. With keys 10, 20, 20, 30
    // and key 20 the search ends at index 1, the first of the equal ones.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        uint32_t v;
        // Copied bytewise because recordSize may place a key at an address not aligned for
        // uint32_t.
        std::memcpy(&v, base + size_t(mid) * recordSize, 4);
        if (v < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
