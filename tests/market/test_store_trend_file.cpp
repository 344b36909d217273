#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/packed_time.h"
#include "market/market_data.h"
#include "market/trend_file.h"
#include "market_fixture.h"
#include "platform/files.h"

using namespace market;

namespace {

constexpr uint32_t kSlots = 4;  // a class of three trading minutes: 3 + 1 records a day

uint32_t Day(uint32_t d) { return PackDateTime(2024, 3, d); }

// The records of day d: prices 100d + i, volume i + 1, third field 10d + i.
std::vector<TRENDREC> DayRecords(uint32_t d, size_t count = kSlots)
{
    std::vector<TRENDREC> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(TRENDREC{100 * d + i, float(i + 1), float(10 * d + i)});
    return out;
}

std::string Bytes(const std::vector<TRENDREC>& recs)
{
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(TRENDREC));
}

std::string U32(uint32_t v)
{
    std::string s(4, '\0');
    StoreLE32(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}

// A .trn with one block per day (dates stored as given).
std::string TrendImage(const std::vector<uint32_t>& dates, uint32_t header = kSlots)
{
    std::string s = U32(header);
    for (uint32_t d : dates)
        s += U32(d) + Bytes(DayRecords(PackedDay(d), header));
    return s;
}

// The dates of the blocks of a .trn image.
std::vector<uint32_t> BlockDates(const std::string& image, uint32_t slotCount = kSlots)
{
    std::vector<uint32_t> out;
    const size_t block = 4 + 12 * size_t(slotCount);
    for (size_t off = 4; off + block <= image.size(); off += block)
        out.push_back(LoadLE32(reinterpret_cast<const uint8_t*>(image.data() + off)));
    return out;
}

class TrendFile : public MarketFolder {
protected:
    std::string Trn() const { return UserFile("trend/A.trn"); }
    std::string DayFile(uint32_t d) const { return UserFile("trend/A" + std::to_string(Day(d)) + ".trn"); }
    std::vector<TRENDREC> ReadDay(uint32_t date, int& n) const
    {
        std::vector<TRENDREC> out(kSlots + 2);
        n = ReadTrendDayFile(Trn(), kSlots, date, out.data(), int(out.size()));
        out.resize(size_t(std::max(n, 0)));
        return out;
    }
};

bool SameRecords(const std::vector<TRENDREC>& a, const std::vector<TRENDREC>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TRENDREC)) == 0;
}

}  // namespace

TEST_F(TrendFile, ReadFindsFirstLastAndMiddleDays)
{
    Write(Trn(), TrendImage({Day(2), Day(4), Day(6), Day(8), Day(10)}) + "partial block");
    struct Case {
        uint32_t date;
        bool found;
    } cases[] = {{Day(2), true},  {Day(10), true}, {Day(4), true},  {Day(6), true},  {Day(8), true},
                 {Day(1), false}, {Day(11), false}, {Day(5), false}, {Day(9), false},
                 {PackDateTime(2024, 3, 6, 14, 59), true}};  // the time of day is ignored
    for (const Case& c : cases) {
        int n = -1;
        const std::vector<TRENDREC> recs = ReadDay(c.date, n);
        EXPECT_EQ(n > 0, c.found) << std::hex << c.date;
        if (c.found) {
            EXPECT_EQ(n, int(kSlots));
            EXPECT_TRUE(SameRecords(recs, DayRecords(PackedDay(c.date))));
        }
    }
    // A buffer smaller than a day takes what fits.
    TRENDREC two[2];
    EXPECT_EQ(ReadTrendDayFile(Trn(), kSlots, Day(4), two, 2), 2);
    EXPECT_EQ(two[1].price, 401u);
}

TEST_F(TrendFile, DamagedOrForeignFilesGiveNoData)
{
    const std::string good = TrendImage({Day(2), Day(4), Day(6), Day(8), Day(10)});
    std::string badMiddle = good;
    StoreLE32(reinterpret_cast<uint8_t*>(badMiddle.data()) + 4 + 2 * (4 + 12 * kSlots), 0xFFFFFFFF);
    std::string badFirst = good;
    StoreLE32(reinterpret_cast<uint8_t*>(badFirst.data()) + 4, PackDateTime(2024, 13, 1));
    struct Case {
        const char* what;
        std::string image;
        uint32_t date;
    } cases[] = {
        {"other session length", TrendImage({Day(2), Day(4)}, kSlots + 1), Day(2)},
        {"invalid first date", badFirst, Day(4)},
        {"invalid date met by the search", badMiddle, Day(4)},
        {"header only", U32(kSlots), Day(2)},
        {"short header", std::string("\x04\x00", 2), Day(2)},
        {"empty", std::string(), Day(2)},
        {"no whole block", U32(kSlots) + U32(Day(2)) + std::string(12 * kSlots - 1, 'x'), Day(2)},
    };
    for (const Case& c : cases) {
        Write(Trn(), c.image);
        int n = -1;
        ReadDay(c.date, n);
        EXPECT_EQ(n, 0) << c.what;
    }
    // Slot counts that no class can have are refused before the file is read.
    Write(Trn(), good);
    TRENDREC rec[4];
    EXPECT_EQ(ReadTrendDayFile(Trn(), 0, Day(2), rec, 4), 0);
    EXPECT_EQ(ReadTrendDayFile(Trn(), kMaxTrendSlots + 1, Day(2), rec, 4), 0);
    EXPECT_EQ(ReadTrendDayFile(Trn(), kSlots, Day(2), nullptr, 4), 0);
}

TEST_F(TrendFile, MergeInsertsInDateOrderOrReplaces)
{
    struct Case {
        const char* what;
        uint32_t day;
        std::vector<uint32_t> dates;
    } cases[] = {
        {"front", 1, {Day(1), Day(3), Day(5), Day(7)}},
        {"middle", 4, {Day(3), Day(4), Day(5), Day(7)}},
        {"end", 9, {Day(3), Day(5), Day(7), Day(9)}},
        {"replace", 5, {Day(3), Day(5), Day(7)}},
        {"replace last", 7, {Day(3), Day(5), Day(7)}},
    };
    for (const Case& c : cases) {
        const std::string before = TrendImage({Day(3), Day(5), Day(7)});
        Write(Trn(), before);
        // The day's new records: prices 5000 + i, so a replaced block is told apart.
        std::vector<TRENDREC> fresh = DayRecords(c.day);
        for (TRENDREC& r : fresh)
            r.price += 5000;
        Write(DayFile(c.day), Bytes(fresh));
        ASSERT_TRUE(MergeTrendDayFile(Trn(), DayFile(c.day), kSlots, Day(c.day), false)) << c.what;
        const std::string after = Read(Trn());
        EXPECT_EQ(BlockDates(after), c.dates) << c.what;
        EXPECT_EQ(after.size(), 4 + c.dates.size() * (4 + 12 * kSlots)) << c.what;
        int n = 0;
        EXPECT_TRUE(SameRecords(ReadDay(Day(c.day), n), fresh)) << c.what;
        for (uint32_t d : {3u, 5u, 7u})  // the other days are untouched
            if (d != c.day) {
                EXPECT_TRUE(SameRecords(ReadDay(Day(d), n), DayRecords(d))) << c.what << " day " << d;
            }
    }
}

TEST_F(TrendFile, MergeStartsAFreshFileWhenThereIsNoneOrItsLayoutDiffers)
{
    struct Case {
        const char* what;
        bool exists;
        std::string image;
    } cases[] = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"header only", true, U32(kSlots)},
        {"other session length", true, TrendImage({Day(3), Day(5)}, kSlots + 2)},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        std::filesystem::remove(Trn(), ec);
        if (c.exists)
            Write(Trn(), c.image);
        Write(DayFile(4), Bytes(DayRecords(4)));
        ASSERT_TRUE(MergeTrendDayFile(Trn(), DayFile(4), kSlots, Day(4), false)) << c.what;
        EXPECT_EQ(Read(Trn()), TrendImage({Day(4)})) << c.what;
    }
}

TEST_F(TrendFile, MergeNeverLosesTheFileItCannotImprove)
{
    const std::string before = TrendImage({Day(3), Day(5)});
    struct Case {
        const char* what;
        bool dayExists;
        std::string day;
        int failWriteStep;
    } cases[] = {
        {"missing day file", false, {}, 0},
        {"day file of 11 bytes", true, std::string(11, '\x01'), 0},
        {"empty day file", true, {}, 0},
        {"write fails", true, Bytes(DayRecords(4)), 1},
        {"sync fails", true, Bytes(DayRecords(4)), 2},
        {"rename fails", true, Bytes(DayRecords(4)), 3},
    };
    for (const Case& c : cases) {
        Write(Trn(), before);
        std::error_code ec;
        std::filesystem::remove(DayFile(4), ec);
        if (c.dayExists)
            Write(DayFile(4), c.day);
        platform_test::FailAtomicWriteStep(c.failWriteStep);
        EXPECT_FALSE(MergeTrendDayFile(Trn(), DayFile(4), kSlots, Day(4), false)) << c.what;
        platform_test::FailAtomicWriteStep(0);
        EXPECT_EQ(Read(Trn()), before) << c.what;
    }
}

TEST_F(TrendFile, MergeFillsShortDaysAndZeroPrices)
{
    struct Case {
        const char* what;
        std::vector<TRENDREC> day;
        bool turnover;
        std::vector<TRENDREC> stored;
    } cases[] = {
        {"short day, open interest", {{500, 1, 70}, {510, 2, 71}}, false,
         {{500, 1, 70}, {510, 2, 71}, {510, 0, 71}, {510, 0, 71}}},
        {"short day, turnover", {{500, 1, 70}, {510, 2, 71}}, true,
         {{500, 1, 70}, {510, 2, 71}, {510, 0, 0}, {510, 0, 0}}},
        {"zero prices, open interest", {{500, 1, 70}, {0, 5, 99}, {0, 6, 98}, {520, 3, 72}}, false,
         {{500, 1, 70}, {500, 0, 70}, {500, 0, 70}, {520, 3, 72}}},
        {"zero prices, turnover", {{500, 1, 70}, {0, 5, 99}, {530, 3, 72}, {0, 1, 1}}, true,
         {{500, 1, 70}, {500, 0, 0}, {530, 3, 72}, {530, 0, 0}}},
        {"zero first price stays", {{0, 1, 70}, {510, 2, 71}, {511, 2, 71}, {512, 2, 71}}, false,
         {{0, 1, 70}, {510, 2, 71}, {511, 2, 71}, {512, 2, 71}}},
        {"longer day is cut", DayRecords(7, kSlots + 3), false, DayRecords(7)},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        std::filesystem::remove(Trn(), ec);
        Write(DayFile(4), Bytes(c.day) + "xyz");  // a partial record is ignored
        ASSERT_TRUE(MergeTrendDayFile(Trn(), DayFile(4), kSlots, Day(4), c.turnover)) << c.what;
        int n = 0;
        const std::vector<TRENDREC> got = ReadDay(Day(4), n);
        ASSERT_EQ(got.size(), c.stored.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].price, c.stored[i].price) << c.what << " " << i;
            EXPECT_FLOAT_EQ(got[i].volume, c.stored[i].volume) << c.what << " " << i;
            EXPECT_FLOAT_EQ(got[i].amountOrInterest, c.stored[i].amountOrInterest) << c.what << " " << i;
        }
    }
}

// Through the store: the file names come from the instrument's code and class, an
// open-interest market back-fills the minutes before the first trade, and unsafe codes
// never become paths.
TEST_F(TrendFile, StoreReadsAndMergesByInstrument)
{
    for (uint8_t kind : {uint8_t(2), uint8_t(1)}) {
        TMarketInfo info = TestMarket("mk", "x", kind, 10, 1);
        info.classes[0] = TestClass({{540, 543}});  // 3 minutes: 4 records
        TMarketData store(0, info);
        store.Names()[0] = TestName("A");
        store.Names()[1] = TestName("B");
        store.SetCount(2);
        std::memcpy(store.Names()[1].code, "..", 3);  // damaged after load: no path from it
        ASSERT_EQ(store.TrendSlots(0), kSlots);

        const std::string folder = UserFile("data/mk/trend/");
        const std::vector<TRENDREC> day = {{500, 0, 1}, {501, 0, 2}, {502, 3, 77}, {503, 4, 78}};
        Write(folder + "A" + std::to_string(Day(4)) + ".trn", Bytes(day));
        ASSERT_TRUE(store.MergeTrendDay(0, Day(4)));
        EXPECT_FALSE(store.MergeTrendDay(1, Day(4)));
        EXPECT_FALSE(store.MergeTrendDay(2, Day(4)));

        TRENDREC out[kSlots];
        int count = -1;
        ASSERT_EQ(store.ReadTrendDay(0, Day(4), out, int(kSlots), count), 1);
        EXPECT_EQ(count, int(kSlots));
        const float first = kind == 2 ? 77.0f : 1.0f;  // open interest back-filled for kind 2
        EXPECT_FLOAT_EQ(out[0].amountOrInterest, first);
        EXPECT_FLOAT_EQ(out[1].amountOrInterest, kind == 2 ? 77.0f : 2.0f);
        EXPECT_FLOAT_EQ(out[3].amountOrInterest, 78.0f);
        EXPECT_EQ(store.ReadTrendDay(0, Day(5), out, int(kSlots), count), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(store.ReadTrendDay(1, Day(4), out, int(kSlots), count), 0);
        EXPECT_EQ(store.ReadTrendDay(0, Day(4), nullptr, int(kSlots), count), 0);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
}
