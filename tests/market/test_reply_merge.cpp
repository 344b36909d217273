// The cache-file writers of the reply handler: bar files (MergeBars) and 108-byte record files
// (MergeRecords108).
#include "market_fixture.h"

#include "core/packed_time.h"
#include "market/reply_handler_merge.h"
#include "platform/files.h"

using market::BAR32;

namespace {

// Checks MergeBars and MergeRecords108 through real files: a test writes an old file, merges a
// batch into it, reads the file back and compares keys and marks. Old and new records carry
// different marks, the close price for bars and the last byte for 108-byte records, which shows
// whose record survived a tie. Rejected batches and failed writes must return false and leave the
// old content. The switch for failing writes is global state, so a test that sets it puts it back
// to 0 before going on.
std::string ReadFileBytes(const std::string& path)
{
    std::string out;
    ReadWholeFile(path, 1 << 26, out);
    return out;
}

// Minutes count from 09:00, so 30 gives 09:30 and 300 gives 9 + 5 = 14:00. Values must stay below
// 900 to remain within the day.
uint32_t Minute(int day, int minute) { return PackDateTime(2026, 1, uint32_t(day), uint32_t(9 + minute / 60), uint32_t(minute % 60)); }

std::vector<BAR32> ReadBars(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    // The division counts whole bars, so a partial record at the end is ignored.
    std::vector<BAR32> out(bytes.size() / sizeof(BAR32));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(BAR32));
    return out;
}

std::vector<uint32_t> Times(const std::vector<BAR32>& bars)
{
    std::vector<uint32_t> t;
    for (const BAR32& b : bars)
        t.push_back(b.time);
    return t;
}

class ReplyMergeTest : public MarketFolder {
protected:
    std::string BarFile() const { return User() + "data/fut/min/cu2603.min"; }
};

TEST_F(ReplyMergeTest, BarBatchesMergeByTimeWithTheNewBarWinning)
{
    // Old bars are written with close 1 and batch bars with close 2. In the last case minute 3 is
    // on both sides and has to come back once, with close 2.
    struct Case {
        const char* what;
        std::vector<int> existing;  // minutes of day 5
        std::vector<int> batch;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"into a missing file", {}, {1, 2}, {1, 2}},
        {"all before", {5, 6}, {1, 2}, {1, 2, 5, 6}},
        {"all after", {1, 2}, {5, 6}, {1, 2, 5, 6}},
        {"interleaved with replacements", {1, 3, 5, 7}, {2, 3, 6, 9}, {1, 2, 3, 5, 6, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the previous case, so that a case without old bars really starts
        // from a missing file.
        std::filesystem::remove(BarFile());
        std::vector<BAR32> old, batch;
        for (int m : c.existing)
            old.push_back(Bar(Minute(5, m), 1, 1, 1, 1));
        for (int m : c.batch)
            batch.push_back(Bar(Minute(5, m), 2, 2, 2, 2));
        // With no old bars just the folder is made, so MergeBars itself has to create the file.
        if (!old.empty())
            WriteRecords(BarFile(), old);
        else
            std::filesystem::create_directories(std::filesystem::path(BarFile()).parent_path());
        ASSERT_TRUE(MergeBars(BarFile(), batch.data(), int(batch.size()), 4));
        const std::vector<BAR32> got = ReadBars(BarFile());
        std::vector<uint32_t> want;
        for (int m : c.expected)
            want.push_back(Minute(5, m));
        EXPECT_EQ(Times(got), want);
        for (const BAR32& b : got) {
            // Turns the packed time back into minutes from 09:00 to look it up in the batch: 09:03
            // gives 0 * 60 + 3 = 3.
            const bool isNew = std::find(c.batch.begin(), c.batch.end(), int(PackedHour(b.time) - 9) * 60 +
                                                                             int(PackedMinute(b.time))) != c.batch.end();
            EXPECT_EQ(b.close, isNew ? 2u : 1u);
        }
    }
}

TEST_F(ReplyMergeTest, BadBatchesAreRejectedWholeAndLeaveTheFile)
{
    const std::vector<BAR32> old = {Bar(Minute(5, 1), 1, 1, 1, 1)};
    struct Case {
        const char* what;
        std::vector<BAR32> batch;
    };
    // Times must rise strictly, so an equal pair fails just as a descending one does. 0x000F0000
    // has a high half of 15, one below the limit. The empty batch returns false as well, although
    // it changes nothing.
    const Case cases[] = {
        {"two equal times", {Bar(Minute(5, 2), 2, 2, 2, 2), Bar(Minute(5, 2), 2, 2, 2, 2)}},
        {"descending", {Bar(Minute(5, 3), 2, 2, 2, 2), Bar(Minute(5, 2), 2, 2, 2, 2)}},
        {"a time whose high half is below 16", {Bar(0x000F0000, 2, 2, 2, 2)}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, so one case cannot hide damage done by another.
        WriteRecords(BarFile(), old);
        EXPECT_FALSE(MergeBars(BarFile(), c.batch.data(), int(c.batch.size()), 4));
        EXPECT_EQ(Times(ReadBars(BarFile())), Times(old));
    }
}

TEST_F(ReplyMergeTest, DayKindsClearTheTimeOfDayBeforeChecking)
{
    // 09:30 and 14:00 of the same day become one day: not ascending any more, rejected.
    const BAR32 sameDay[2] = {Bar(Minute(5, 30), 1, 1, 1, 1), Bar(Minute(5, 300), 1, 1, 1, 1)};
    // The old file exists but has no records, and merging into it has to work too.
    WriteRecords(BarFile(), std::vector<BAR32>{});
    EXPECT_FALSE(MergeBars(BarFile(), sameDay, 2, 8));
    EXPECT_TRUE(MergeBars(BarFile(), sameDay, 2, 4));  // a minute kind keeps them apart
    const BAR32 days[2] = {Bar(Minute(5, 30), 1, 1, 1, 1), Bar(Minute(6, 30), 1, 1, 1, 1)};
    // The minute bars merged just above would otherwise mix with the day bars.
    std::filesystem::remove(BarFile());
    ASSERT_TRUE(MergeBars(BarFile(), days, 2, 8));
    // The stored times have lost their 09:30, so the clearing reaches the file and is not just
    // part of the check.
    EXPECT_EQ(Times(ReadBars(BarFile())), (std::vector<uint32_t>{PackDateTime(2026, 1, 5), PackDateTime(2026, 1, 6)}));
}

TEST_F(ReplyMergeTest, OnlyTheLast15000BarsOfALongFileTakePart)
{
    std::vector<BAR32> old;
    // One step of i is one minute: a day adds 2048, an hour 64, a minute 1. For example i = 1500
    // is day 1 and minute 60, so it adds 2048 + 64. The 20000 steps end within the 14th day, so
    // the day field never leaves January.
    for (int i = 0; i < 20000; ++i)
        old.push_back(Bar(PackDateTime(2020, 1, 1) + uint32_t(i / 1440) * 2048 + uint32_t(i % 1440 / 60) * 64 +
                              uint32_t(i % 60), 1, 1, 1, 1));
    std::sort(old.begin(), old.end(), [](const BAR32& a, const BAR32& b) { return a.time < b.time; });
    WriteRecords(BarFile(), old);
    const BAR32 next = Bar(PackDateTime(2026, 1, 5, 9, 0), 2, 2, 2, 2);
    ASSERT_TRUE(MergeBars(BarFile(), &next, 1, 4));
    const std::vector<BAR32> got = ReadBars(BarFile());
    ASSERT_EQ(got.size(), 15000u);
    // The new bar counts towards the 15000, so 14999 old ones remain: 20000 - 14999 = 5001 is the
    // index of the first one kept.
    EXPECT_EQ(got.front().time, old[5001].time);
    EXPECT_EQ(got.back().time, next.time);
}

TEST_F(ReplyMergeTest, AFailedWriteLeavesTheOldFile)
{
    const std::vector<BAR32> old = {Bar(Minute(5, 1), 1, 1, 1, 1), Bar(Minute(5, 2), 1, 1, 1, 1)};
    const BAR32 batch[1] = {Bar(Minute(5, 3), 2, 2, 2, 2)};
    // Each of the three write steps fails once, and the old bars have to survive whichever one it
    // is.
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        WriteRecords(BarFile(), old);
        platform_test::FailAtomicWriteStep(step);
        EXPECT_FALSE(MergeBars(BarFile(), batch, 1, 4));
        // Switched off before the next round, which has to write the old file again.
        platform_test::FailAtomicWriteStep(0);
        EXPECT_EQ(Times(ReadBars(BarFile())), Times(old));
    }
}

TEST_F(ReplyMergeTest, ModificationTimeFollowsTheServerClock)
{
    const BAR32 batch[1] = {Bar(Minute(5, 3), 2, 2, 2, 2)};
    std::filesystem::create_directories(std::filesystem::path(BarFile()).parent_path());
    // The server time lies in March 2025 and the bar in January 2026, so the date checked below
    // cannot come from the bar or from today's clock.
    ASSERT_TRUE(MergeBars(BarFile(), batch, 1, 4, PackDateTime(2025, 3, 9, 10, 0)));
    EXPECT_EQ(reply::FileDateNumber(BarFile()), 20250309u);
}

// Builds records with the key in the first 4 bytes, the tag in the last byte and zeros between.
// The keys are kept in the given order, so a test can also build a descending batch.
std::vector<uint8_t> Records(std::initializer_list<uint32_t> keys, uint8_t tag)
{
    std::vector<uint8_t> out;
    for (uint32_t k : keys) {
        uint8_t r[kRecord108] = {};
        std::memcpy(r, &k, 4);
        r[107] = tag;
        out.insert(out.end(), r, r + kRecord108);
    }
    return out;
}

std::vector<std::pair<uint32_t, uint8_t>> ReadKeys(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    std::vector<std::pair<uint32_t, uint8_t>> out;
    // Steps by whole records; a shorter rest at the end is not read.
    for (size_t o = 0; o + kRecord108 <= bytes.size(); o += kRecord108) {
        uint32_t k;
        std::memcpy(&k, bytes.data() + o, 4);
        out.emplace_back(k, uint8_t(bytes[o + 107]));
    }
    return out;
}

TEST_F(ReplyMergeTest, RecordsOf108BytesAppendOrMerge)
{
    const std::string path = User() + "data/stk/weight/600001.wgt";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    using K = std::vector<std::pair<uint32_t, uint8_t>>;

    std::vector<uint8_t> a = Records({10, 20}, 1);
    ASSERT_TRUE(MergeRecords108(path, a.data(), 2));  // missing file: written
    // The first new key equals the last stored one, which still counts as an append: nothing is
    // replaced and key 20 is then in the file twice.
    std::vector<uint8_t> b = Records({20, 30}, 2);
    ASSERT_TRUE(MergeRecords108(path, b.data(), 2));  // starts at the last: appended
    EXPECT_EQ(ReadKeys(path), (K{{10, 1}, {20, 1}, {20, 2}, {30, 2}}));

    // 15 lies before the stored last key 30, which forces a merge. The new 30 replaces the old
    // one, while both records with key 20 stay because the batch has no 20.
    std::vector<uint8_t> c = Records({15, 30}, 3);
    ASSERT_TRUE(MergeRecords108(path, c.data(), 2));  // before the last: merged, new wins ties
    EXPECT_EQ(ReadKeys(path), (K{{10, 1}, {15, 3}, {20, 1}, {20, 2}, {30, 3}}));

    std::vector<uint8_t> bad = Records({5, 4}, 4);
    EXPECT_FALSE(MergeRecords108(path, bad.data(), 2));
    EXPECT_EQ(ReadKeys(path).size(), 5u);

    // A long file: the merge keeps the newest 1023.
    std::vector<uint8_t> many;
    // The keys are the even numbers from 100 to 3098.
    for (uint32_t k = 0; k < 1500; ++k) {
        std::vector<uint8_t> r = Records({100 + 2 * k}, 5);
        many.insert(many.end(), r.begin(), r.end());
    }
    Write(path, std::string(many.begin(), many.end()));
    // An odd key matches no stored one, and being below 3098 it cannot be appended. The 1501
    // records lose their oldest 478, so the file then starts at 100 + 2 * 478 = 1056 and 2001 is
    // still inside.
    std::vector<uint8_t> d = Records({2001}, 6);
    ASSERT_TRUE(MergeRecords108(path, d.data(), 1));
    const K got = ReadKeys(path);
    ASSERT_EQ(got.size(), 1023u);
    EXPECT_EQ(got.back().first, 100u + 2 * 1499);
    EXPECT_NE(std::find(got.begin(), got.end(), std::make_pair(2001u, uint8_t(6))), got.end());

    // A failed rewrite leaves the file.
    const std::string before = Read(path);
    platform_test::FailAtomicWriteStep(1);
    // 2003 is again below the last key, so this call takes the path that rewrites the file, where
    // the failure is set.
    std::vector<uint8_t> e = Records({2003}, 7);
    EXPECT_FALSE(MergeRecords108(path, e.data(), 1));
    platform_test::FailAtomicWriteStep(0);
    EXPECT_EQ(Read(path), before);
}

}  // namespace
