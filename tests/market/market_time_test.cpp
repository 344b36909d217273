/*
 * Pins down how packed times are moved by a time zone offset, how a zone table is loaded from
 * systime.dat and the user's setting, and how an instrument key gets its class. The arithmetic
 * tests set an offset in a local table by hand, while the file tests write a generated image and
 * let the loader derive the offsets. The table behind TimeZones() and the store slots are shared
 * by the whole process, so the tests that write them put them back before they end.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "core/packed_time.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/market_time.h"
#include "market/stkptr.h"
#include "market_fixture.h"
#include "platform/profile.h"

namespace {

// A systime.dat image with zoneCount zones: zone z has offset z, market m's own offset 8,
// base records of market 0 class c carry offset c - 2.
std::string SystemTimeImage(int32_t zoneCount, size_t size = market::systime::kFileSize)
{
    using namespace market::systime;
    // Built at full size whatever the size argument says, so the writes below stay in bounds; the
    // cut to a shorter image comes last.
    std::string bytes(kFileSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    market::StoreLE32(p, uint32_t(zoneCount));
    for (int m = 0; m < market::kMaxMarkets; ++m)
        p[kMarketOffsets + m] = 8;
    for (int c = 0; c < market::kMaxClasses; ++c) {
        p[kBaseClasses + size_t(c) * kZoneRecordSize] = uint8_t(int8_t(c - 2));
        std::memset(p + kBaseClasses + size_t(c) * kZoneRecordSize + 1, 'B', 32);  // no NUL
    }
    for (int z = 0; z < market::kMaxZones; ++z) {
        // Zone 31 carries 100 rather than 31, so that even after the market's own 8 is taken off,
        // 92 hours remain and the clamp has to act.
        p[kZones + size_t(z) * kZoneRecordSize] = uint8_t(int8_t(z == 31 ? 100 : z));
        p[kZones + size_t(z) * kZoneRecordSize + 1] = char('A' + z % 26);
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace

TEST(MarketTime, ShiftPackedTimeCarriesAcrossDays)
{
    struct Case {
        uint32_t in;
        int offset;
        uint32_t out;
    } cases[] = {
        {PackDateTime(2024, 3, 5, 23, 30), 1, PackDateTime(2024, 3, 6, 0, 30)},
        {PackDateTime(2024, 1, 31, 23, 30), 1, PackDateTime(2024, 2, 1, 0, 30)},
        {PackDateTime(2023, 12, 31, 23, 30), 1, PackDateTime(2024, 1, 1, 0, 30)},
        {PackDateTime(2024, 2, 28, 23, 30), 1, PackDateTime(2024, 2, 29, 0, 30)},
        {PackDateTime(2023, 2, 28, 23, 30), 1, PackDateTime(2023, 3, 1, 0, 30)},
        {PackDateTime(2024, 3, 1, 0, 15), -1, PackDateTime(2024, 2, 29, 23, 15)},
        {PackDateTime(2024, 1, 1, 0, 15), -1, PackDateTime(2023, 12, 31, 23, 15)},
        {PackDateTime(2024, 5, 5, 10, 7), 3, PackDateTime(2024, 5, 5, 13, 7)},
        // Offsets beyond a day are clamped to 23 hours.
        {PackDateTime(2024, 5, 5, 10, 0), 100, PackDateTime(2024, 5, 6, 9, 0)},
    };
    for (const Case& c : cases) {
        TTimeZoneTable table;
        table.effective[2][1].offset = int8_t(c.offset);
        uint32_t t = c.in;
        // The time is changed in place, hence the copy in t. With offset 100 the shift is 23
        // hours: 10:00 becomes hour 33, which is 9:00 on the next day.
        ShiftPackedTime(table, 2, 1, t);
        EXPECT_EQ(t, c.out) << std::hex << c.in << " " << c.offset;
    }
}

TEST(MarketTime, ShiftHourAndPackTimeFields)
{
    TTimeZoneTable table;
    table.effective[0][0].offset = -3;
    int hour = 1;
    // The result tells which day the hour lands on: 1 the day before, 2 the same day, 3 the day
    // after. Here 1 - 3 = -2 wraps to 22 on the day before.
    EXPECT_EQ(ShiftHour(table, 0, 0, hour), 1);
    EXPECT_EQ(hour, 22);
    hour = 12;
    EXPECT_EQ(ShiftHour(table, 0, 0, hour), 2);
    EXPECT_EQ(hour, 9);
    table.effective[0][0].offset = 5;
    hour = 20;
    EXPECT_EQ(ShiftHour(table, 0, 0, hour), 3);
    EXPECT_EQ(hour, 1);
    // Out-of-table market or class: no shift.
    hour = 20;
    EXPECT_EQ(ShiftHour(table, 60, 0, hour), 2);
    EXPECT_EQ(hour, 20);

    SYSTEMTIME st{2024, 12, 2, 31, 22, 45, 59, 999};
    // Offset 5 is still set: 22 + 5 = 27 is 3:00 on the next day, which also turns the month and
    // the year. Seconds and milliseconds are dropped.
    EXPECT_EQ(PackTimeFields(table, 0, 0, st), PackDateTime(2025, 1, 1, 3, 45));
}

TEST(MarketTime, LowerBoundByTime)
{
    struct Rec {
        uint32_t key;
        uint32_t payload[2];
    } recs[] = {{10, {}}, {20, {}}, {30, {}}};
    // The result is the index of the first record whose key is not below the time, or the count
    // itself when there is none. The payload sets the keys 12 bytes apart, so the search has to
    // step by the size given.
    EXPECT_EQ(LowerBoundByTime(recs, 3, sizeof(Rec), 5), 0);
    EXPECT_EQ(LowerBoundByTime(recs, 3, sizeof(Rec), 20), 1);
    EXPECT_EQ(LowerBoundByTime(recs, 3, sizeof(Rec), 25), 2);
    EXPECT_EQ(LowerBoundByTime(recs, 3, sizeof(Rec), 31), 3);
    EXPECT_EQ(LowerBoundByTime(recs, 0, sizeof(Rec), 31), 0);
    const uint32_t high[] = {0x80000000u, 0xF0000000u};
    EXPECT_EQ(LowerBoundByTime(high, 2, 4, 0x90000000u), 1);  // unsigned order
}

class TimeZoneFile : public MarketFolder {};

TEST_F(TimeZoneFile, UserZoneOutsideTableSelectsZoneZero)
{
    Write(Cfg() + "systime.dat", SystemTimeImage(5));
    const std::string setting = UserFile("SETTING.INI");
    WritePrivateProfileString("Parameter", "TimeZone", "40", setting);
    TTimeZoneTable table;
    LoadTimeZones(table, Cfg() + "systime.dat", setting);
    EXPECT_EQ(table.zoneCount, 5);
    EXPECT_EQ(table.currentZone, 0);
    EXPECT_EQ(ZoneOffset(table, 0, 4), 2);  // the base record of market 0, class 4
    EXPECT_EQ(std::strlen(table.effective[0][4].name), 31u);  // a name without NUL is cut
    // Loading also writes the corrected zone back; the default of -1 would show a missing key.
    EXPECT_EQ(GetPrivateProfileInt("Parameter", "TimeZone", -1, setting), 0u);
}

TEST_F(TimeZoneFile, ZoneOffsetsAreRelativeToTheMarketAndClamped)
{
    Write(Cfg() + "systime.dat", SystemTimeImage(40));  // more than 32 zones: 32
    const std::string setting = UserFile("SETTING.INI");
    WritePrivateProfileString("Parameter", "TimeZone", "3", setting);
    TTimeZoneTable table;
    LoadTimeZones(table, Cfg() + "systime.dat", setting);
    EXPECT_EQ(table.zoneCount, 32);
    EXPECT_EQ(table.currentZone, 3);
    EXPECT_EQ(ZoneOffset(table, 7, 0), 3 - 8);
    EXPECT_STREQ(table.effective[7][0].name, "D");
    // Saving also rebuilds the effective offsets, so the new zone applies without another load.
    SaveTimeZone(table, 31, setting);  // offset 100 - 8: beyond a day
    EXPECT_EQ(ZoneOffset(table, 7, 0), 23);
    EXPECT_EQ(GetPrivateProfileInt("Parameter", "TimeZone", -1, setting), 31u);
    SaveTimeZone(table, 32, setting);  // outside: nothing happens
    EXPECT_EQ(table.currentZone, 31);
}

TEST_F(TimeZoneFile, RegistryBuiltOnAWorkerLeavesTheProgramsTableUntilPublished)
{
    Write(Cfg() + "systime.dat", SystemTimeImage(5));
    TimeZones() = TTimeZoneTable{};
    TDataIO deferred(0, TDataIO::ZonePublish::Deferred);
    EXPECT_EQ(TimeZones().zoneCount, 0);  // the GUI thread's table is not written from the build
    deferred.PublishTimeZones();
    EXPECT_EQ(TimeZones().zoneCount, 5);
    EXPECT_EQ(ZoneOffset(TimeZones(), 0, 4), 2);

    // Without a readable systime.dat a new registry keeps the table as it is.
    Write(Cfg() + "systime.dat", "short");
    // Built without Deferred, yet the short file gives it nothing to publish, so the 5 zones from
    // above stay.
    TDataIO now(0);
    EXPECT_EQ(TimeZones().zoneCount, 5);
    TimeZones() = TTimeZoneTable{};
}

TEST_F(TimeZoneFile, ShortOrNegativeFilesChangeNothingHarmful)
{
    TTimeZoneTable table;
    // A marker value that survives only if the failed load leaves the table alone.
    table.effective[0][0].offset = 4;
    Write(Cfg() + "systime.dat", SystemTimeImage(5, market::systime::kFileSize - 1));
    LoadTimeZones(table, Cfg() + "systime.dat", UserFile("SETTING.INI"));
    EXPECT_EQ(table.zoneCount, 0);
    EXPECT_EQ(ZoneOffset(table, 0, 0), 4);  // treated as missing

    Write(Cfg() + "systime.dat", SystemTimeImage(-7));
    LoadTimeZones(table, Cfg() + "systime.dat", UserFile("SETTING.INI"));
    EXPECT_EQ(table.zoneCount, 0);
}

class KeyClass : public MarketFolder {};

TEST_F(KeyClass, ClassComesFromTheStoreOnEveryRead)
{
    TMarketData store(5, TestMarket("mk", "x", 2, 10, 3));
    NAMETBL* names = store.Names();
    names[0] = TestName("A", 1);
    names[1] = TestName("B", 0);
    names[2] = TestName("C", 200);  // damaged class byte
    store.SetCount(3);

    STKPTR none = STKPTR::None();
    STKPTR copy = none;
    EXPECT_EQ(copy.market, 255);
    EXPECT_EQ(copy.Class(), 255);
    EXPECT_EQ(copy.index, 0xFFFF);

    // No store in the slot: 255.
    EXPECT_EQ(STKPTR(5, 0).cls, 255);

    market::SetStoreAt(5, &store);
    STKPTR a(5, 0);
    EXPECT_EQ(a.cls, 1);
    EXPECT_EQ(STKPTR(5, 9).cls, 2);   // beyond the count: the last class
    EXPECT_EQ(STKPTR(5, 2).cls, 2);   // not a class: the last class
    EXPECT_EQ(STKPTR(5, 0, -1).cls, 255);

    // The key a was made while the class was 1; copies taken now must give 0, both by
    // initialization and through Assign.
    names[0].cls = 0;  // the table changes under the key
    STKPTR b = a;
    EXPECT_EQ(b.Class(), 0);
    STKPTR c;
    STKPTR::Assign(c, a);
    EXPECT_EQ(c.cls, 0);
    EXPECT_TRUE(c == a);

    // While the registry is loading, the class reads as 255 even though the store is still in its
    // slot.
    market::SetRegistryLoading(true);
    EXPECT_EQ(a.Class(), 255);
    market::SetRegistryLoading(false);
    // The store is a local object, so the slot is emptied before it goes away.
    market::SetStoreAt(5, nullptr);
    EXPECT_EQ(STKPTR::FromPacked(a.Packed()).index, 0);
}
