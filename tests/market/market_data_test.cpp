/*
 * Checks TMarketData, the store over one market's folder, against real files in a fresh user
 * folder made for each test. A typical test pins the server clock, writes name, quote, tick or bar
 * files, builds a store, loads it and compares its answers. The clock matters because the session
 * state, the class date and the age of tick files are judged by it. Several tests keep a store in
 * a block of its own, since a loaded store writes real.x when it is destroyed and the file is
 * examined afterwards.
 */
#include <chrono>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/mem_alloc.h"
#include "core/packed_time.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market_fixture.h"
#include "platform/files.h"

namespace {

class MarketStore : public MarketFolder {
protected:
    // Ends in a slash so that file names can be appended. The default "mk" is also the folder
    // given to TestMarket, which is how the store finds the files a test writes.
    std::string Folder(const char* folder = "mk") const { return UserFile(std::string("data/") + folder + "/"); }
};

}  // namespace

// TestMarket's classes trade 540 to 690 and 810 to 900, so 150 + 90 minutes make slots 0 to 239.
TEST_F(MarketStore, TimeToSlotAndMinuteIndexWithABreak)
{
    TMarketData store(0, TestMarket("mk", "x"));
    ASSERT_EQ(store.TradingMinutes(0), 240);
    // Minutes outside the sessions go to the nearest slot. The break is split at its middle, (690
    // + 810) / 2 = 750: 749 still belongs to slot 149, the last of the morning, and 750 to slot
    // 150, the first of the afternoon. Minute 811 is 150 + (811 - 810) = 151.
    struct Case {
        int minute;
        int slot;
    } cases[] = {{8 * 60, 0}, {540, 0}, {600, 60}, {689, 149}, {690, 149}, {720, 149},
                 {749, 149}, {750, 150}, {780, 150}, {810, 150}, {811, 151}, {899, 239}, {930, 239}};
    for (const Case& c : cases)
        EXPECT_EQ(store.TimeToSlot(c.minute, 0), c.slot) << c.minute;
    // The way back: slot 150 is minute 810, as the break takes no slots, and slots below 0 or past
    // 239 are held to the first and last trading minute.
    struct Back {
        int slot;
        int minute;
    } back[] = {{0, 540}, {149, 689}, {150, 810}, {239, 899}, {500, 899}, {-4, 540}};
    for (const Back& b : back)
        EXPECT_EQ(store.MinuteIndex(b.slot, 0), b.minute) << b.slot;
    EXPECT_EQ(store.TimeToSlot(600, 40), 0);  // no such class
}

TEST_F(MarketStore, ClockDerivedState)
{
    market::SetServerClock(PackDateTime(2024, 3, 5, 14, 58));  // a Tuesday
    TMarketInfo info = TestMarket("mk", "x");
    // Market time is server time plus this hour: 14:58 becomes 15:58, minute 958, past the day end
    // at 900. The session is therefore over and the slot stays at the last one, 239.
    info.hourOffset = 1;
    TMarketData store(0, info);
    EXPECT_EQ(store.NowMinute(), 15 * 60 + 58);
    EXPECT_TRUE(store.SessionOver(0));
    EXPECT_EQ(store.ClassDate(0), store.MarketTime());
    EXPECT_FALSE(store.IsTradingNow());
    EXPECT_EQ(store.CurrentSlot(0), 239);

    // 10:00 on the server is 11:00 in the market, inside the morning session. Until the day end
    // has passed, the class date is still the day before, 4 March.
    market::SetServerClock(PackDateTime(2024, 3, 5, 10, 0));
    TMarketData morning(0, info);
    EXPECT_FALSE(morning.SessionOver(0));
    EXPECT_EQ(PackedDate(morning.ClassDate(0)), PackDateTime(2024, 3, 4));
    EXPECT_TRUE(morning.IsTradingNow());

    market::SetServerClock(PackDateTime(2024, 3, 9, 10, 0));  // Saturday
    TMarketData weekend(0, info);
    // IsTradingTime looks at the time of day alone, while IsTradingNow also refuses the weekend.
    EXPECT_TRUE(weekend.IsTradingTime(0));
    EXPECT_FALSE(weekend.IsTradingNow());

    // A running store follows the clock: the morning store, at 14:58 server time, is where the first was.
    market::SetServerClock(PackDateTime(2024, 3, 5, 14, 58));
    // The store was built at 10:00; this call brings it to the new server time without building it
    // again.
    morning.UpdateClock();
    EXPECT_EQ(morning.NowMinute(), 15 * 60 + 58);
    EXPECT_EQ(morning.CurrentSlot(0), 239);
    EXPECT_TRUE(morning.SessionOver(0));
    EXPECT_EQ(morning.ClassDate(0), morning.MarketTime());
}

TEST_F(MarketStore, NameTableIsBoundedAndTidied)
{
    std::vector<NAMETBL> names;
    // 100 records against a capacity of 80: the surplus is dropped without a message box, and
    // Name(80) is already null.
    for (int i = 0; i < 100; ++i)
        names.push_back(TestName(("C" + std::to_string(i)).c_str(), uint8_t(i % 3)));
    std::memcpy(names[1].code, "ABC    ", 7);           // trailing blanks, no NUL
    std::memcpy(names[1].name, "ABC      ", 9);
    std::memcpy(names[2].code, "ABCDEFG", 7);           // fills the field
    // Nine bytes are four double-byte characters and a lone lead byte. Making room for the
    // terminator must leave the four whole characters, not half of a fifth.
    std::memcpy(names[3].name, "\xb0\xd7\xcc\xc7\xb0\xd7\xcc\xc7\xb0", 9);  // GBK, no NUL
    // A record's index has to equal its position in the table, so loading is expected to turn 999
    // back into 4.
    names[4].index = 999;
    std::string bytes(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(NAMETBL));
    Write(Folder() + "nametbl.x", bytes + "tail");  // odd bytes ignored

    TMarketData store(0, TestMarket("mk", "x", 2, 80));
    ASSERT_EQ(store.Load(1), 1);
    EXPECT_EQ(store.Count(), 80);
    EXPECT_STREQ(store.Name(1)->code, "ABC");
    EXPECT_STREQ(store.Name(1)->name, "ABC");
    EXPECT_EQ(std::string(store.Name(2)->code), "ABCDEF");
    EXPECT_EQ(std::string(store.Name(3)->name), "\xb0\xd7\xcc\xc7\xb0\xd7\xcc\xc7");
    EXPECT_EQ(store.Name(4)->index, 4);
    EXPECT_EQ(store.Name(80), nullptr);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(MarketStore, OfflineWithoutNameTableTellsTheUser)
{
    TMarketData store(0, TestMarket("mk", "x"));
    EXPECT_EQ(store.Load(1), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("脱机浏览"), std::string::npos);
}

TEST_F(MarketStore, FindCodeIsCaseInsensitiveAndFirstWins)
{
    TMarketData store(0, TestMarket("mk", "x", 2, 200));
    // The first two codes differ only in case, so a query in any case must give 0, the earlier
    // record.
    const char* codes[] = {"cu0809", "CU0809", "sr809", "600010", "\xb0\xa1" "ab", "ABCDEFG"};
    int n = 0;
    for (const char* c : codes)
        store.Names()[n++] = TestName(c);
    // Names() hands out the table itself: the records are filled in first, and the count then says
    // how many of them are in use.
    store.SetCount(n);
    struct Case {
        const char* code;
        int index;
    } cases[] = {{"CU0809", 0}, {"Cu0809", 0}, {"SR809", 2}, {"600010", 3}, {"\xb0\xa1" "AB", 4},
                 {"abcdef", 5}, {"abcdefg", -1}, {"ABCDEFGH", -1}, {"CU080", -1}, {"", -1}, {"600011", -1}};
    // A seven-character code has no room for its terminator: it is cut to six.
    for (const Case& c : cases)
        EXPECT_EQ(store.FindCode(c.code), c.index) << c.code;
    // A double-byte character's trail byte is not folded.
    store.Names()[4].code[1] = 'a';
    // The record was edited in place, so the store is told. Its code is now 0xb0 'a' 'a' 'b',
    // where the first 'a' is the second half of a double-byte character and must not match the
    // query's 'A'.
    store.NamesChanged();
    EXPECT_EQ(store.FindCode("\xb0" "A" "AB"), -1);
    // A writer that forgot NamesChanged still gets right answers for changed records.
    std::memcpy(store.Names()[0].code, "ZZ1\0\0\0", 7);
    // Record 0 held this code until it was overwritten. The query must now reach the duplicate in
    // record 1, not a stale 0 or -1.
    EXPECT_EQ(store.FindCode("cu0809"), 1);
}

TEST_F(MarketStore, RealFileAcceptedOnlyInWholeRecords)
{
    std::vector<NAMETBL> names = {TestName("A"), TestName("B")};
    WriteRecords(Folder() + "nametbl.x", names);
    std::vector<REALREC> real(10);
    real[0].last = 1234;
    real[1].last = 99;
    std::string bytes(reinterpret_cast<const char*>(real.data()), real.size() * sizeof(REALREC));
    Write(Folder() + "real.x", bytes + "x");  // 1241 bytes
    {
        TMarketData store(0, TestMarket("mk", "x"));
        ASSERT_EQ(store.Load(1), 1);
        // One byte over ten records of 124 rejects the whole file: even the intact first record is
        // not taken.
        EXPECT_EQ(store.Real()[0].last, 0u);
    }
    // Written again once the first store is gone, because a loaded store saves real.x when it is
    // destroyed.
    Write(Folder() + "real.x", bytes);
    TMarketData store(0, TestMarket("mk", "x"));
    ASSERT_EQ(store.Load(1), 1);
    EXPECT_EQ(store.Real()[0].last, 1234u);
    EXPECT_EQ(store.Real()[1].last, 99u);
    EXPECT_EQ(store.Real()[2].last, 0u);  // min(size / 124, count) records
}

TEST_F(MarketStore, RealFileSavedOnCloseAndClassReset)
{
    std::vector<NAMETBL> names = {TestName("A", 0), TestName("B", 1)};
    WriteRecords(Folder() + "nametbl.x", names);
    {
        TMarketData store(0, TestMarket("mk", "x", 2, 5));
        ASSERT_EQ(store.Load(1), 1);
        for (int i = 0; i < 2; ++i) {
            store.Real()[i].last = 100 + uint32_t(i);
            store.Real()[i].amountOrInterest = 5000.0f;
            store.Work60()[i].bytes[0] = 7;
        }
        // Only instruments of class 0 are reset, so A is cleared and B, of class 1, keeps its 101.
        EXPECT_EQ(store.ClearReal(0), 1);
        EXPECT_EQ(store.Real()[0].last, 0u);
        EXPECT_EQ(store.Real()[0].amountOrInterest, 5000.0f);  // open interest survives (kind 2)
        EXPECT_EQ(store.Work60()[0].bytes[0], 0);
        EXPECT_EQ(store.Real()[1].last, 101u);
        // ClearReal writes the table at full capacity, 5 records or 620 bytes. Closing the store
        // then writes just the 2 instruments in use, 248 bytes.
        EXPECT_EQ(Read(Folder() + "real.x").size(), 5 * sizeof(REALREC));
    }
    EXPECT_EQ(Read(Folder() + "real.x").size(), 2 * sizeof(REALREC));
    {
        // Kind 1 instead of 2: here the reset clears amountOrInterest along with the rest.
        TMarketData turnover(0, TestMarket("mk", "x", 1, 5));
        ASSERT_EQ(turnover.Load(1), 1);
        EXPECT_EQ(turnover.Real()[1].last, 101u);
        turnover.Real()[1].amountOrInterest = 7.0f;
        turnover.ResetClass(1);
        EXPECT_EQ(turnover.Real()[1].amountOrInterest, 0.0f);
    }
    // A store that loaded nothing keeps the file it found.
    const std::string before = Read(Folder() + "real.x");
    { TMarketData empty(0, TestMarket("mk", "x", 1, 5)); }
    EXPECT_EQ(Read(Folder() + "real.x"), before);
}

TEST_F(MarketStore, TickFilesOfAnotherDayOrOfAFinishedSessionAreRemoved)
{
    std::vector<NAMETBL> names = {TestName("A")};
    WriteRecords(Folder() + "nametbl.x", names);
    const std::string tik = Folder() + "tick/A.tik";
    const std::string trd = Folder() + "tick/A.trd";
    // Seven tick records of 20 bytes; the count comes from the file's size.
    const std::string records(20 * 7, 'r');

    market::SetServerClock(PackDateTime(2024, 3, 5, 10, 30));  // Tuesday, in session
    Write(tik, records);
    SetWriteTime(tik, PackDateTime(2024, 3, 4, 14, 0));
    {
        TMarketData store(0, TestMarket("mk", "x"));
        ASSERT_EQ(store.Load(1), 1);
        EXPECT_EQ(store.TickCount(0), 0);  // written yesterday
        // Asking for the count is what deletes a stale file, so TickCount is not a pure query.
        EXPECT_FALSE(std::filesystem::exists(tik));
        Write(tik, records);
        SetWriteTime(tik, PackDateTime(2024, 3, 5, 10, 0));
        EXPECT_EQ(store.TickCount(0), 7);  // today, the day is not over
    }
    market::SetServerClock(PackDateTime(2024, 3, 5, 15, 5));
    {
        TMarketData store(0, TestMarket("mk", "x"));
        ASSERT_EQ(store.Load(1), 1);
        // This is the file left by the block above, stamped 10:00. It counted at 10:30, but at
        // 15:05 the day end at 15:00 lies between its writing and now, so it is dropped.
        EXPECT_EQ(store.TickCount(0), 0);  // written during the finished session
        Write(tik, records);
        SetWriteTime(tik, PackDateTime(2024, 3, 5, 15, 3));
        EXPECT_EQ(store.TickCount(0), 7);  // written after the day end
        // .trd: 16-byte header, then 28-byte records; a short file has none.
        Write(trd, std::string(10, 'h'));
        SetWriteTime(trd, PackDateTime(2024, 3, 5, 15, 3));
        EXPECT_EQ(store.TradeCount(0), 0);
        uint32_t header[4] = {1, 2, 3, 4};
        uint8_t buffer[28 * 4];
        int count = 4;
        // A file too short for its header still reads as a success with no records, so a caller
        // has to look at count and not only at the result.
        EXPECT_EQ(store.ReadTradeFile(buffer, 0, count, header), 1);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(header[3], 4u);  // untouched
        std::string trades(16, '\0');
        trades[0] = 9;
        // Five bytes of an unfinished fourth record follow: (105 - 16) / 28 gives 3 whole ones.
        trades += std::string(28 * 3 + 5, 't');
        Write(trd, trades);
        SetWriteTime(trd, PackDateTime(2024, 3, 5, 15, 3));
        EXPECT_EQ(store.TradeCount(0), 3);
        // On the way in count is the room in the buffer, on the way out the records read: 2 of the
        // 3 in the file.
        count = 2;
        EXPECT_EQ(store.ReadTradeFile(buffer, 0, count, header), 1);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(header[0], 9u);
        int none = 5;
        // A null buffer and an instrument past the single loaded name both return 0, unlike an
        // empty file.
        EXPECT_EQ(store.ReadTickFile(nullptr, 0, none), 0);
        EXPECT_EQ(store.ReadTickFile(buffer, 3, none), 0);
    }
}

// The server clock runs 8 hours ahead of UTC: a file written moments ago is of today on that clock
// whatever the hour, also after the day end and just after midnight.
TEST_F(MarketStore, ATickFileWrittenMomentsAgoIsKeptAtAnyHour)
{
    std::vector<NAMETBL> names = {TestName("A")};
    WriteRecords(Folder() + "nametbl.x", names);
    const std::string tik = Folder() + "tick/A.tik";
    const std::string records(20 * 3, 'r');
    struct Case {
        uint32_t now, written;
    };
    // The server day and the UTC day differ for eight hours: 07:59 on 6 March is 23:59 UTC on 5
    // March. A comparison of UTC dates would go wrong around these times.
    const Case cases[] = {
        {PackDateTime(2024, 3, 5, 16, 30), PackDateTime(2024, 3, 5, 16, 29)},  // Tuesday, the day is over
        {PackDateTime(2024, 3, 5, 23, 50), PackDateTime(2024, 3, 5, 23, 49)},
        {PackDateTime(2024, 3, 6, 0, 10), PackDateTime(2024, 3, 6, 0, 5)},    // just after midnight
        {PackDateTime(2024, 3, 6, 7, 59), PackDateTime(2024, 3, 6, 7, 58)},   // before the UTC day turns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.now);
        // Must come before SetWriteTime, which converts c.written to a real instant by the server
        // clock then in use.
        market::SetServerClock(c.now);
        TMarketData store(0, TestMarket("mk", "x"));
        ASSERT_EQ(store.Load(1), 1);
        Write(tik, records);
        SetWriteTime(tik, c.written);
        EXPECT_EQ(store.TickCount(0), 3);
    }
    // The program's own clocks: the clock not yet set by a quote, a file written now.
    market::SetServerClock(0);
    TMarketData store(0, TestMarket("mk", "x"));
    ASSERT_EQ(store.Load(1), 1);
    Write(tik, records);
    EXPECT_EQ(store.TickCount(0), 3);
}

TEST_F(MarketStore, ReadBarsTakesTheNewestRecords)
{
    std::vector<BAR32> bars;
    // Each close equals the bar's position, so the first close in a table shows where in the file
    // the read began.
    for (uint32_t i = 0; i < 50; ++i)
        bars.push_back(Bar(PackDateTime(2024, 1, 1, 9, 0) + i, i, i, i, i));
    WriteRecords(Folder() + "min/A.min", bars);
    TMarketData store(0, TestMarket("mk", "x"));
    // The last argument of ReadBars includes this reserve of a day's minutes and 16 more. Asking
    // for spare alone yields no bars, and spare + 10 yields the ten newest, with closes 40 to 49.
    const int spare = store.MaxDayMinutes() + 16;

    void* table = nullptr;
    int count = -1;
    EXPECT_EQ(store.ReadBars(table, "A", count, 4, spare), 1);
    EXPECT_EQ(count, 0);
    ASSERT_NE(table, nullptr);
    // Even with no bars the table is allocated with the whole reserve, and the caller has to free
    // it.
    EXPECT_GE(MemSize(table), uint32_t(spare) * 32);
    MemFree(table);

    table = nullptr;
    EXPECT_EQ(store.ReadBars(table, "A", count, 4, spare + 10), 1);
    ASSERT_EQ(count, 10);
    EXPECT_EQ(static_cast<BAR32*>(table)[0].close, 40u);
    MemFree(table);

    table = core::MemAllocArray(5, 32);  // a held table is never overrun
    EXPECT_EQ(store.ReadBars(table, "A", count, 4, 0), 1);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(static_cast<BAR32*>(table)[0].close, 45u);  // the newest that fit
    EXPECT_EQ(static_cast<BAR32*>(table)[4].close, 49u);
    MemFree(table);

    // A table that isn't null is taken as one to fill, so the pointer is cleared after each
    // MemFree before it is passed again.
    table = nullptr;
    EXPECT_EQ(store.ReadBars(table, "B", count, 4, 0), 1);  // missing file
    EXPECT_EQ(count, 0);
    EXPECT_NE(table, nullptr);
    MemFree(table);
    table = nullptr;
    EXPECT_EQ(store.ReadBars(table, "A", count, 5, 0), 0);  // not a bar file kind
    // The refused call above left table null, so it can be reused here. A name that leads out of
    // the folder gives the same result as a missing file: success with no bars.
    EXPECT_EQ(store.ReadBars(table, "../A", count, 4, 0), 1);
    EXPECT_EQ(count, 0);
    MemFree(table);
}

TEST_F(MarketStore, DayPairReadsTheBarAndTheOneBefore)
{
    std::vector<BAR32> bars = {Bar(PackDateTime(2024, 1, 2), 10, 12, 9, 11, 1, 0, 7),
                               Bar(PackDateTime(2024, 1, 3), 11, 13, 10, 12),
                               Bar(PackDateTime(2024, 1, 4), 12, 14, 11, 13)};
    WriteRecords(Folder() + "day/A.day", bars);
    TMarketData store(0, TestMarket("mk", "x"));
    BAR32 pair[2];
    // pair[1] is the bar of the date asked for and pair[0] the one before it, so 4 January gives
    // closes 13 and 12.
    ASSERT_EQ(store.ReadDayPair("A", PackDateTime(2024, 1, 4), pair), 1);
    EXPECT_EQ(pair[1].close, 13u);
    EXPECT_EQ(pair[0].close, 12u);
    ASSERT_EQ(store.ReadDayPair("A", PackDateTime(2024, 1, 2), pair), 1);
    EXPECT_EQ(pair[0].close, 7u);  // the first bar's previous close
    // The date has to match exactly; a day after the last bar does not fall back to that bar.
    EXPECT_EQ(store.ReadDayPair("A", PackDateTime(2024, 1, 5), pair), 0);
    Write(Folder() + "day/B.day", std::string(31, 'x'));
    // 31 bytes are one short of a record. The date asked for is four 'x' bytes, so it would match
    // if the partial record were read.
    EXPECT_EQ(store.ReadDayPair("B", 0x78787878u, pair), 0);
}

TEST_F(MarketStore, NextAndPreviousWrap)
{
    // The store is market 2, the first argument of STKPTR below; keys of another market pass
    // through unchanged.
    TMarketData store(2, TestMarket("mk", "x"));
    for (int i = 0; i < 3; ++i)
        store.Names()[i] = TestName(("N" + std::to_string(i)).c_str());
    store.SetCount(3);
    EXPECT_EQ(NextInstrument(&store, STKPTR(2, 2)).index, 0);
    EXPECT_EQ(NextInstrument(&store, STKPTR(2, 0)).index, 1);
    EXPECT_EQ(PrevInstrument(&store, STKPTR(2, 0)).index, 2);
    EXPECT_EQ(NextInstrument(&store, STKPTR(1, 0)).market, 1);  // another market: unchanged
    TMarketData empty(2, TestMarket("mk", "x"));
    // With no instruments there is nothing to wrap around, so the key comes back as it was.
    EXPECT_EQ(NextInstrument(&empty, STKPTR(2, 1)).index, 1);
}

// The index beside the table answers as a plain scan of the table would: the first record
// whose code equals the query, ASCII letters in either case (not inside a double-byte
// character).
TEST_F(MarketStore, FindCodeAgreesWithAPlainScan)
{
    // Few characters, so that codes often collide: letters in both cases, and two bytes that can
    // lead a double-byte character and take the next letter as its second half.
    const char alphabet[] = {'a', 'A', 'z', 'Z', 'q', '0', '9', '-', '\xb0', '\xa1', 'b', 'B'};
    auto fold = [](const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            const uint8_t b = uint8_t(s[i]);
            // A lead byte takes the next byte with it unfolded. At the very end of a code it has
            // no partner and is handled as a single byte.
            if (b >= 0x81 && b <= 0xFE && i + 1 < s.size()) {
                out += s.substr(i, 2);
                ++i;
            } else {
                out += char(b >= 'a' && b <= 'z' ? b - 32 : b);
            }
        }
        return out;
    };
    // A fixed seed gives the same codes in every run, so a failure can be repeated.
    uint64_t state = 99;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The high bits are used, since the low bits of such a generator repeat after short
        // periods.
        return uint32_t(state >> 33);
    };
    auto randomCode = [&] {
        // One to six characters, which leaves room for the terminator in the seven-byte field.
        std::string code;
        for (uint32_t n = 1 + next() % 6; n > 0; --n)
            code += alphabet[next() % sizeof(alphabet)];
        return code;
    };
    // Far more records than there are one-character codes (12), so duplicates are certain and the
    // first-match rule is really tested.
    constexpr int kCount = 3000;
    TMarketData store(0, TestMarket("mk", "x", 2, kCount));
    std::vector<std::string> codes;
    for (int i = 0; i < kCount; ++i) {
        codes.push_back(randomCode());
        store.Names()[i] = TestName(codes.back().c_str());
    }
    store.SetCount(kCount);
    // Every stored code is asked for, then 2000 random ones, which may or may not be in the table.
    std::vector<std::string> queries = codes;
    for (int i = 0; i < 2000; ++i)
        queries.push_back(randomCode());
    for (const std::string& q : queries) {
        int expected = -1;
        for (int i = 0; i < kCount && expected < 0; ++i)
            if (fold(store.Name(i)->code) == fold(q))
                expected = i;
        ASSERT_EQ(store.FindCode(q), expected) << q;
    }
}

// A class reset whose rewrite of real.<ext> fails says so and leaves the file it found.
TEST_F(MarketStore, FailedRealRewriteIsReportedAndKeepsTheFile)
{
    WriteRecords(Folder() + "nametbl.x", std::vector<NAMETBL>{TestName("A", 0), TestName("B", 1)});
    std::vector<REALREC> real(2);
    real[0].last = 77;
    real[1].last = 88;
    WriteRecords(Folder() + "real.x", real);
    const std::string before = Read(Folder() + "real.x");
    for (int step : {1, 2, 3}) {  // the write, the sync, the rename
        TMarketData store(0, TestMarket("mk", "x", 2, 5));
        ASSERT_EQ(store.Load(1), 1);
        platform_test::FailAtomicWriteStep(step);
        EXPECT_EQ(store.ClearReal(0), 0) << step;
        // Turned off again before the store goes, so that the save in its destructor succeeds.
        platform_test::FailAtomicWriteStep(0);
        EXPECT_EQ(Read(Folder() + "real.x"), before) << step;
        // ClearReal has already cleared this record in memory. Without the restore the destructor
        // would save the cleared values, and the next step would no longer find the bytes in
        // before.
        store.Real()[0] = real[0];  // what the destructor writes back
    }
}
