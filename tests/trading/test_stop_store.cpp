/*
 * Exercises the file format of stop entries and the list operations that order and trim them. The
 * file tests run in a fresh temporary directory, build a path, save entries and load them back, or
 * write raw bytes by hand to see how the loader classifies them. A file is an eight-byte magic
 * followed by fixed-size records, so sizes and contents are checked byte by byte. The list test
 * needs no file and works on vectors in memory.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "trading/stop_list.h"
#include "trading/stop_order_file.h"

namespace {

using trading::LoadStopFile;
using trading::SaveStopFile;
using trading::StopFileLoad;

// A zero day means the entry never expires. The creation time is a constant, so two calls with
// equal arguments give equal entries to compare.
StopEntry Entry(int volume, double stop, double profit, uint32_t day = 0)
{
    StopEntry e;
    e.volume = volume;
    e.stopPrice = stop;
    e.trailing = stop > 0 ? 1 : 0;
    e.profitPrice = profit;
    e.reference = 100;
    e.validDay = day;
    e.created = trading::PackStopTime(2026, 12, 31, 10, 30, 5);
    return e;
}

class StopStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so this must be a writable array, not a pointer to
        // a literal.
        char tmpl[] = "/tmp/vemo_stopsXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    std::string m_dir;
};

TEST_F(StopStore, FileNameAndRoundTrip)
{
    EXPECT_EQ(trading::StopOrderFileName(m_dir + "/8800/", "SR2705", '3', '3'), m_dir + "/8800/stoporder/SR270533.sto");
    // Characters outside the known codes fall back to '1' and '0', and a missing final slash on
    // the folder makes no difference.
    EXPECT_EQ(trading::StopOrderFileName(m_dir + "/8800", "SR2705", 'x', 'y'), m_dir + "/8800/stoporder/SR270510.sto");
    const std::string path = trading::StopOrderFileName(m_dir + "/8800", "SR2705", '2', '1');
    // Invalid entries are not written; an entry valid for an earlier trade date is dropped at load.
    const std::vector<StopEntry> in = {Entry(2, 100, 0), Entry(0, 100, 0), Entry(1, 0, 120, 20261230),
                                       Entry(3, 0, 110, 20261231)};
    ASSERT_TRUE(SaveStopFile(path, in));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, 1 << 20, bytes));
    // Three of the four are written: the zero-volume entry is left out, but the one for 20261230
    // is stored, because expiry is judged only at load.
    EXPECT_EQ(bytes.size(), 8u + 3 * sizeof(StopEntry));
    // Eight bytes are compared, so the terminating zero after the seven letters is part of the
    // magic.
    EXPECT_EQ(std::memcmp(bytes.data(), "vmstop2", 8), 0);
    std::vector<StopEntry> out;
    ASSERT_EQ(LoadStopFile(path, 20261231, out), StopFileLoad::Loaded);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].volume, 2);
    EXPECT_EQ(out[0].stopPrice, 100);
    EXPECT_EQ(out[0].created, in[0].created);
    // An entry is still good on its own day; only an earlier day drops it.
    EXPECT_EQ(out[1].validDay, 20261231u);
    ASSERT_TRUE(SaveStopFile(path, {}));  // the magic alone
    ASSERT_EQ(LoadStopFile(path, 0, out), StopFileLoad::Loaded);
    EXPECT_TRUE(out.empty());
}

TEST_F(StopStore, OlderBodyAndBadFiles)
{
    const std::string path = m_dir + "/a.sto";
    std::string old("vmstop1", 8);
    StopEntry e = Entry(4, 99.5, 0, 12345);
    // The older record is 48 bytes long. Its entry must load with day 0: 12345 would count as
    // expired on 20261231 and the entry would vanish.
    old.append(reinterpret_cast<const char*>(&e), 48);
    ASSERT_TRUE(WriteFileAtomic(path, old));
    std::vector<StopEntry> out;
    ASSERT_EQ(LoadStopFile(path, 20261231, out), StopFileLoad::Loaded);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].validDay, 0u);  // permanent
    EXPECT_EQ(out[0].volume, 4);

    // Each row breaks one rule: a wrong magic before a whole 56-byte record, a header under eight
    // bytes, a record one byte short, and one record over the limit.
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"unknown magic", std::string("vmstop9\0", 8) + std::string(56, '\0')},
        {"short header", "vms"},
        {"cut entry", std::string("vmstop2", 8) + std::string(55, '\1')},
        {"too many entries", std::string("vmstop2", 8) + std::string(56 * (trading::kMaxStopEntries + 1), '\0')},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(WriteFileAtomic(path, b.bytes));
        EXPECT_EQ(LoadStopFile(path, 0, out), StopFileLoad::Unknown);
        // The vector still held the entry loaded above, so a refused file must also empty it.
        EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(LoadStopFile(m_dir + "/none.sto", 0, out), StopFileLoad::Missing);
}

// A save killed at any moment leaves the old file or the new one, never a mix.
TEST_F(StopStore, KilledSaveLeavesOldOrNewFile)
{
    const std::string path = m_dir + "/k.sto";
    // The two lists differ in length, so the loaded count alone tells which save survived.
    const std::vector<StopEntry> a(1000, Entry(1, 100, 0));
    const std::vector<StopEntry> b(3000, Entry(2, 0, 200));
    ASSERT_TRUE(SaveStopFile(path, a));
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < 100000; ++i)
                SaveStopFile(path, i % 2 ? a : b);
            // _exit ends the child without running the test program's exit handlers a second time.
            _exit(0);
        }
        // The kill comes after 2, 5, 8, 11 and 14 ms, to hit different points of a save.
        usleep(useconds_t(2000 + round * 3000));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child to end ensures that nothing writes to the file while it is loaded.
        waitpid(child, &status, 0);
        std::vector<StopEntry> out;
        ASSERT_EQ(LoadStopFile(path, 0, out), StopFileLoad::Loaded);
        ASSERT_TRUE(out.size() == a.size() || out.size() == b.size()) << out.size();
        const StopEntry& want = out.size() == a.size() ? a[0] : b[0];
        for (const StopEntry& e : out)
            ASSERT_EQ(std::memcmp(&e, &want, sizeof e), 0);
    }
}

TEST(StopList, SortNearestFirstAndTrimToThePosition)
{
    std::vector<StopEntry> longs = {Entry(1, 0, 130), Entry(1, 95, 0), Entry(1, 0, 120), Entry(1, 98, 0)};
    // Stop-losses come before take-profits. For a long position the highest stop and the lowest
    // profit are nearest; for a short one both orders reverse.
    trading::SortStopEntries(longs, true);
    EXPECT_EQ(longs[0].stopPrice, 98);
    EXPECT_EQ(longs[1].stopPrice, 95);
    EXPECT_EQ(longs[2].profitPrice, 120);
    EXPECT_EQ(longs[3].profitPrice, 130);
    std::vector<StopEntry> shorts = longs;
    trading::SortStopEntries(shorts, false);
    EXPECT_EQ(shorts[0].stopPrice, 95);
    EXPECT_EQ(shorts[2].profitPrice, 130);

    // Stops of 3 + 2 lots on a 4-lot position: the nearest keeps 3, the other 1.
    std::vector<StopEntry> e = {Entry(3, 98, 0), Entry(2, 95, 0), Entry(5, 0, 120)};
    // The result tells whether the list changed. Stops and profits are counted apart: the stops
    // share the 4 lots as 3 + 1, and the profit of 5 is cut to 4 by itself.
    EXPECT_TRUE(trading::CheckStopEntries(e, 4));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].volume, 3);
    EXPECT_EQ(e[1].volume, 1);
    EXPECT_EQ(e[2].volume, 4);
    EXPECT_FALSE(trading::CheckStopEntries(e, 4));
    EXPECT_TRUE(trading::CheckStopEntries(e, 2));
    ASSERT_EQ(e.size(), 2u);  // the 1-lot stop is gone
    EXPECT_EQ(e[0].volume, 2);
    EXPECT_EQ(e[1].volume, 2);
}

}  // namespace
