/*
 * Exercises the file layer on real files in a TempFolder that each test makes for itself: opening
 * and positioning, range locks, atomic replacement, cleanup of leftover temporary files, bounded
 * reads, listing and mapping. Failures are expected as return values, -1 from opens and reads and
 * false from the yes-or-no calls. The steps within a test build on one another, so a check often
 * depends on the bytes or files that an earlier step left.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QProcess>

#include "core_test_app.h"
#include "platform/files.h"
#include "temp_folder.h"

namespace {

TEST(Files, OpenDispositions)
{
    TempFolder dir;
    const std::string f = dir.Path("a.dat");
    EXPECT_EQ(FileOpen(f, kFileRead, FileDisposition::OpenExisting), -1);

    int fd = FileOpen(f, kFileWrite, FileDisposition::CreateNew);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileWrite(fd, "0123456789", 10), 10);
    FileClose(fd);
    EXPECT_EQ(FileOpen(f, kFileWrite, FileDisposition::CreateNew), -1);

    // OpenAlways keeps the bytes; writes land where the position is.
    fd = FileOpen(f, kFileRead | kFileWrite, FileDisposition::OpenAlways);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileSize(fd), 10);
    // Origin 2 is the end of the file, so AB is appended and the file holds 12 bytes; the seek to
    // 4 from the start then leaves 8 to read. buf starts zeroed, which ends the string for the
    // comparison.
    EXPECT_EQ(FileSeek(fd, 0, 2), 10);
    EXPECT_EQ(FileWrite(fd, "AB", 2), 2);
    EXPECT_EQ(FileSeek(fd, 4, 0), 4);
    char buf[16] = {};
    EXPECT_EQ(FileRead(fd, buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "456789AB");
    // The last two arguments are count and offset: 3 bytes from offset 1 are 123.
    EXPECT_TRUE(PreadExact(fd, buf, 3, 1));
    EXPECT_EQ(std::string(buf, 3), "123");
    EXPECT_FALSE(PreadExact(fd, buf, 3, 10));  // only 2 bytes left there
    EXPECT_TRUE(FileTruncate(fd, 5));
    EXPECT_EQ(FileSize(fd), 5);
    FileClose(fd);

    fd = FileOpen(f, kFileWrite, FileDisposition::CreateAlways);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileSize(fd), 0);
    FileClose(fd);
    EXPECT_EQ(FileOpen(dir.Path(), kFileRead, FileDisposition::OpenExisting), -1);  // a folder
    EXPECT_EQ(FileRead(-1, buf, 1), -1);
}

TEST(Files, RangeLocksExcludeOtherOpens)
{
    TempFolder dir;
    dir.Write("shared.dat", std::string(100, 'x'));
    const int a = FileOpen(dir.Path("shared.dat"), kFileRead | kFileWrite, FileDisposition::OpenExisting);
    const int b = FileOpen(dir.Path("shared.dat"), kFileRead | kFileWrite, FileDisposition::OpenExisting);
    const int r = FileOpen(dir.Path("shared.dat"), kFileRead, FileDisposition::OpenExisting);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(r, 0);
    // Ranges are offset and length, so a holds bytes 10 to 29. The first try by b covers 25 to 34
    // and collides, r reaches byte 10 and collides, and 30 to 39 starts just past the end.
    EXPECT_TRUE(FileLockRange(a, 10, 20));
    EXPECT_FALSE(FileLockRange(b, 25, 10));  // overlaps, same process, other open
    EXPECT_FALSE(FileLockRange(r, 0, 11));
    EXPECT_TRUE(FileLockRange(b, 30, 10));   // adjacent
    EXPECT_TRUE(FileUnlockRange(a, 10, 20));
    EXPECT_TRUE(FileLockRange(r, 0, 11));    // a reader's shared lock
    // r holds bytes 0 to 10 and a asks for 5 to 14, so the overlap refuses it until r is closed.
    EXPECT_FALSE(FileLockRange(a, 5, 10));
    EXPECT_TRUE(FileLockRange(a, 5, 0));     // an empty range locks nothing
    FileClose(r);
    EXPECT_TRUE(FileLockRange(a, 5, 10));    // closing releases
    FileClose(a);
    FileClose(b);
}

TEST(Files, AtomicWriteAndCopy)
{
    TempFolder dir;
    const std::string f = dir.Path("page.dat");
    EXPECT_TRUE(WriteFileAtomic(f, "first"));
    EXPECT_TRUE(WriteFileAtomic(f, "second"));
    EXPECT_EQ(dir.Read("page.dat"), "second");
    // Makes the save fail at one step after another. Both calls must report it, keep the old bytes
    // of page.dat and leave neither a temporary file nor a partial copy.dat, which the listing
    // with its single name shows. Step 0 switches the fault off again; left on, it would reach the
    // saves that follow.
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        platform_test::FailAtomicWriteStep(step);
        EXPECT_FALSE(WriteFileAtomic(f, std::string(10000, 'z')));
        EXPECT_FALSE(CopyFile(f, dir.Path("copy.dat"), false));
        platform_test::FailAtomicWriteStep(0);
        EXPECT_EQ(dir.Read("page.dat"), "second");
        EXPECT_EQ(dir.Entries(), std::vector<std::string> {"page.dat"});
    }
    // The parent folder is not created for the caller.
    EXPECT_FALSE(WriteFileAtomic(dir.Path("missing/x.dat"), "x"));

    // With true as last argument an existing target is refused, with false it is replaced.
    EXPECT_TRUE(CopyFile(f, dir.Path("copy.dat"), true));
    EXPECT_EQ(dir.Read("copy.dat"), "second");
    EXPECT_TRUE(WriteFileAtomic(f, "third"));
    EXPECT_FALSE(CopyFile(f, dir.Path("copy.dat"), true));
    EXPECT_EQ(dir.Read("copy.dat"), "second");
    EXPECT_TRUE(CopyFile(f, dir.Path("copy.dat"), false));
    EXPECT_EQ(dir.Read("copy.dat"), "third");
    EXPECT_FALSE(CopyFile(dir.Path("none"), dir.Path("copy.dat"), false));

    EXPECT_TRUE(MoveFileReplace(dir.Path("copy.dat"), f));
    EXPECT_FALSE(FileExists(dir.Path("copy.dat")));
    EXPECT_TRUE(DeleteFile(f));
    EXPECT_FALSE(DeleteFile(f));
}

// Saves cut short by the end of their process leave their temporary files behind: the start-up sweep
// removes those whose writer is gone, in subfolders too, and never one of a running writer.
TEST(Files, TemporaryFilesOfGoneWritersAreRemoved)
{
    CoreTestApp();
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    // Taken while the child is known to have started; waiting for its end then makes this the id
    // of a gone process.
    const int64_t deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    ASSERT_FALSE(ProcessRunning(deadPid));
    QProcess other;  // another instance, still writing
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    const int64_t livePid = other.processId();
    ASSERT_TRUE(ProcessRunning(livePid));

    TempFolder dir;
    // Plants a leftover named as a save to target by process pid would name it, and checks that
    // the id can be read back from the bare file name. The + 1 skips the slash that Path() leaves
    // off the folder.
    auto temp = [&](const std::string& target, int64_t pid) {
        const std::string path = AtomicTempPath(dir.Path(target), pid, 7);
        const std::string name = path.substr(dir.Path().size() + 1);
        dir.Write(name, "half a page");
        EXPECT_EQ(AtomicTempWriter(name.substr(name.rfind('/') + 1)), pid) << name;
        return name;
    };
    const std::vector<std::string> stale = {temp("page0.pag", deadPid), temp("data/stka/tick/A.tik", deadPid)};
    const std::vector<std::string> kept = {
        temp("SETTING.INI", livePid), temp("blocks.ini", QCoreApplication::applicationPid()),
        temp("a/b/c/d/e/deep.ini", deadPid),  // below the depth swept
    };
    // Near misses of the temporary name, which must report writer 0: no leading dot, a number
    // missing or not numeric, no target name, a stray space.
    const std::vector<std::string> others = {"notes.tmp123_4", ".x.tmp_5", ".x.tmp12_", ".x.tmpab_1", ".tmp12_3",
                                             "page.tmp", ".page.tmp 12_3"};
    for (const std::string& name : others) {
        dir.Write(name, "not ours");
        EXPECT_EQ(AtomicTempWriter(name), 0) << name;
    }
    // A.tik lies three folders down and is swept with a limit of 4; deep.ini lies five down and
    // stays although its writer is gone. The result counts the files removed.
    EXPECT_EQ(RemoveStaleTempFiles(dir.Path() + "/", 4), 2);
    for (const std::string& name : stale)
        EXPECT_FALSE(FileExists(dir.Path(name))) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(FileExists(dir.Path(name))) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(FileExists(dir.Path(name))) << name;
    other.kill();
    other.waitForFinished();
}

TEST(Files, ReadWholeFileBoundsItsSize)
{
    TempFolder dir;
    dir.Write("f", "12345");
    std::string out = "old";
    // The size limit is inclusive: 5 bytes pass with 5 and fail with 4. The content replaces what
    // out held.
    EXPECT_TRUE(ReadWholeFile(dir.Path("f"), 5, out));
    EXPECT_EQ(out, "12345");
    EXPECT_FALSE(ReadWholeFile(dir.Path("f"), 4, out));
    EXPECT_FALSE(ReadWholeFile(dir.Path("none"), 100, out));
    dir.Write("empty", "");
    EXPECT_TRUE(ReadWholeFile(dir.Path("empty"), 0, out));
    EXPECT_EQ(out, "");
}

TEST(Files, FoldersAndListing)
{
    TempFolder dir;
    EXPECT_TRUE(CreateDirectoryPath(dir.Path("a/b/c")));
    // Backslashes and a different letter case still find the folder.
    EXPECT_TRUE(DirectoryExists(dir.Path("A\\B\\C")));
    // An existing folder counts as success, a missing parent as failure.
    EXPECT_TRUE(CreateDirectory(dir.Path("a")));
    EXPECT_FALSE(CreateDirectory(dir.Path("x/y")));
    dir.Write("BrokerLogin20081101.klg", "12");
    dir.Write("brokerlogin20081102.KLG", "");
    dir.Write("other.txt", "");
    EXPECT_TRUE(CreateDirectory(dir.Path("BrokerLogindir.klg")));

    // Matching ignores case and includes folders, but the order respects case: capitals come
    // before small letters and the digit 2 before d, which puts the folder between the two files.
    const std::vector<FoundFile> found = FindFiles(dir.Path(), "BrokerLogin*.klg");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "BrokerLogin20081101.klg");
    EXPECT_EQ(found[0].size, 2u);
    EXPECT_FALSE(found[0].isDirectory);
    EXPECT_TRUE(found[1].isDirectory);
    EXPECT_EQ(found[2].name, "brokerlogin20081102.KLG");
    EXPECT_EQ(FindFiles(dir.Path(), "*").size(), 5u);  // a/ as well
    EXPECT_TRUE(FindFiles(dir.Path("none"), "*").empty());

    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A star may match nothing, a question mark needs one character, and the whole name must be
    // used up: *a*b fails on xaxbc because of the last c.
    const Case cases[] = {
        {"*", "", true},        {"*.klg", "a.KLG", true}, {"a?c", "abc", true}, {"a?c", "ac", false},
        {"*a*b", "xaxb", true}, {"*a*b", "xaxbc", false}, {"abc", "abcd", false}, {"**", "x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Files, MappedFileAndFreeSpace)
{
    TempFolder dir;
    dir.Write("m", "mapped bytes");
    MappedFile map;
    ASSERT_TRUE(map.Open(dir.Path("m")));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data()), map.size()), "mapped bytes");
    // Moving hands over the mapping and leaves map closed but ready for another Open.
    MappedFile moved = std::move(map);
    EXPECT_FALSE(map.IsOpen());
    EXPECT_EQ(moved.size(), 12u);
    dir.Write("e", "");
    EXPECT_TRUE(map.Open(dir.Path("e")));
    EXPECT_EQ(map.size(), 0u);
    EXPECT_FALSE(map.Open(dir.Path("none")));

    uint64_t free = 0;
    EXPECT_TRUE(DiskFreeBytes(dir.Path(), free));
    EXPECT_GT(free, 0u);
    EXPECT_FALSE(DiskFreeBytes(dir.Path("none"), free));
}

}  // namespace
