/*
 * Checks the startup helpers against real files and a real current directory. The name and age
 * tests need no disk. The tests on TempCwd each run inside a folder of their own, because
 * IsUpdatePending and CheckWriteAccess take no path and work on the current directory. The purge
 * and the disk space warning get the same folder as an argument. The current directory belongs to
 * the whole process, so these tests must not run in parallel threads, and each has to leave it
 * valid for the next.
 */
#include "shell/startup_checks.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder made the current directory for one test, removed afterwards.
class TempCwd : public ::testing::Test {
protected:
    // The old directory has to be stored before current_path changes it, since TearDown has no
    // other way back.
    void SetUp() override
    {
        m_previous = fs::current_path();
        m_folder = fs::temp_directory_path() / ("vemo-startup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The test's name keeps the folders of two tests apart, but the seed can be the same in a
        // later run, so whatever an aborted run left is removed before the folder is created.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::current_path(m_folder);
    }
    void TearDown() override
    {
        // Leave the folder before deleting it: some platforms refuse to remove the current
        // directory, and elsewhere the process would be left without a valid one.
        fs::current_path(m_previous);
        fs::remove_all(m_folder);
    }
    // Replaces the whole content of an existing file. A folder within the name must exist already,
    // because ofstream creates none and a failed open is not reported here. The temporary stream
    // closes at the end of the statement, so the text can be read by the next one.
    void Touch(const std::string &name, const std::string &text = "x")
    {
        std::ofstream(m_folder / name) << text;
    }

    fs::path m_previous;
    fs::path m_folder;
};

} // namespace

TEST(BrokerLogNames, DatesAreReadFromTheNameWhateverItsCase)
{
    struct Case {
        const char *name;
        bool valid;
        uint32_t year, month, day;
    };
    const Case cases[] = {
        {"BrokerLogin20081101.klg", true, 2008, 11, 1},
        {"brokerlogin20240229.KLG", true, 2024, 2, 29},
        {"BrokerLogin20230229.klg", false, 0, 0, 0},  // no 29 February in 2023
        {"BrokerLogin20081301.klg", false, 0, 0, 0},  // month 13
        {"BrokerLogin20081100.klg", false, 0, 0, 0},  // day 0
        {"BrokerLoginabc.klg", false, 0, 0, 0},       // no digits
        {"BrokerLogin.klg", false, 0, 0, 0},
        {"BrokerLogin20081101.log", false, 0, 0, 0},
        {"other20081101.klg", false, 0, 0, 0},
        {"BrokerLogin2008110199.klg", false, 0, 0, 0},  // more digits than a date has
    };
    for (const Case &c : cases) {
        CTime64 date;
        EXPECT_EQ(startup::BrokerLogDate(c.name, date), c.valid) << c.name;
        // The date is compared for valid names only; after a refusal its value is not part of the
        // contract tested here.
        if (c.valid) {
            EXPECT_EQ(date, CTime64(c.year, c.month, c.day)) << c.name;
        }
    }
}

TEST(BrokerLogNames, ALogIsKeptThirtyDaysAcrossAMonthEnd)
{
    const CTime64 logged(2008, 11, 1);
    // The thirtieth day still keeps the log: 1 November plus 30 days is 1 December, and the 31st
    // day, 2 December, expires it.
    EXPECT_FALSE(startup::BrokerLogExpired(logged, CTime64(2008, 12, 1)));
    EXPECT_TRUE(startup::BrokerLogExpired(logged, CTime64(2008, 12, 2)));
    // Across a leap day and a year end.
    EXPECT_FALSE(startup::BrokerLogExpired(CTime64(2024, 2, 1), CTime64(2024, 3, 2)));
    // February 2024 has 29 days, so 1 February plus 30 days is 2 March and 3 March is the first
    // expired day.
    EXPECT_TRUE(startup::BrokerLogExpired(CTime64(2024, 2, 1), CTime64(2024, 3, 3)));
    EXPECT_FALSE(startup::BrokerLogExpired(CTime64(2023, 12, 15), CTime64(2024, 1, 14)));
    EXPECT_TRUE(startup::BrokerLogExpired(CTime64(2023, 12, 15), CTime64(2024, 1, 15)));
}

TEST_F(TempCwd, PurgeDeletesOnlyExpiredLogFiles)
{
    Touch("BrokerLogin20081001.klg");           // expired
    Touch("brokerlogin20081002.KLG");           // expired, other case
    Touch("BrokerLogin20081120.klg");           // recent
    Touch("BrokerLogin20089999.klg");           // no real date: kept
    Touch("unrelated.klg");
    fs::create_directory(m_folder / "BrokerLogin20080101.klg");  // a folder is never deleted

    // The result counts deleted files. On 2 December the logs of 1 and 2 October are 62 and 61
    // days old and go, while that of 20 November is 12 days old. The folder's name is old enough
    // too, but it is neither deleted nor counted.
    EXPECT_EQ(startup::PurgeBrokerLogs(m_folder.string(), CTime64(2008, 12, 2)), 2);
    EXPECT_FALSE(fs::exists(m_folder / "BrokerLogin20081001.klg"));
    EXPECT_FALSE(fs::exists(m_folder / "brokerlogin20081002.KLG"));
    EXPECT_TRUE(fs::exists(m_folder / "BrokerLogin20081120.klg"));
    EXPECT_TRUE(fs::exists(m_folder / "BrokerLogin20089999.klg"));
    EXPECT_TRUE(fs::exists(m_folder / "unrelated.klg"));
    EXPECT_TRUE(fs::is_directory(m_folder / "BrokerLogin20080101.klg"));
}

TEST_F(TempCwd, OnlyResultOneMeansAnUpdateIsPending)
{
    EXPECT_FALSE(startup::IsUpdatePending());  // no update folder at all
    fs::create_directory(m_folder / "update");
    const std::pair<const char *, bool> cases[] = {
        {"[Update]\r\nResult=1\r\n", true},
        {"[update]\r\nresult = 1\r\n", true},
        {"[Update]\r\nResult=2\r\n", false},
        {"[Update]\r\nResult=0\r\n", false},
        {"[Update]\r\nOther=1\r\n", false},
        {"[Other]\r\nResult=1\r\n", false},
    };
    for (const auto &[text, pending] : cases) {
        // Each case overwrites the same file, so the answer must come from a new read at each
        // call. Section and key match in either case, and spaces around the equals sign are
        // allowed.
        Touch("update/update.ini", text);
        EXPECT_EQ(startup::IsUpdatePending(), pending) << text;
    }
}

TEST_F(TempCwd, WriteTestLeavesNothingBehind)
{
    EXPECT_TRUE(startup::CheckWriteAccess());
    EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(TempCwd, WriteTestFailsWhereNothingCanBeCreated)
{
    // A current directory that no longer exists cannot take a new file, even for root.
    const fs::path gone = m_folder / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    // Removing the current directory works on POSIX systems; where a platform refuses, this
    // overload of remove throws and the test fails here.
    fs::remove(gone);
    EXPECT_FALSE(startup::CheckWriteAccess());
    fs::current_path(m_folder);
}

TEST_F(TempCwd, LowDiskSpaceWarningNamesTheFolderAndTheLimit)
{
    const std::string folder = m_folder.string();
    // No free space is below a limit of 0, and any real amount is below UINT64_MAX, so both
    // results hold on every disk. The text "20M" only goes into the message and is independent of
    // the number compared.
    EXPECT_EQ(startup::LowDiskSpaceWarning(folder, 0, "20M"), "");
    EXPECT_EQ(startup::LowDiskSpaceWarning(folder, UINT64_MAX, "20M"),
              folder + " 盘剩余空间小于20M，Vemo可能无法正常运行。  ");
    // A failed query gives no warning.
    EXPECT_EQ(startup::LowDiskSpaceWarning(folder + "/missing/deeper", UINT64_MAX, "10M"), "");
}
