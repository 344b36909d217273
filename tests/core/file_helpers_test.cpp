#include "core/file_helpers.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_folder.h"

namespace {

class FileHelpers : public ::testing::Test {
protected:
    void TearDown() override { core::SetShareDataFiles(false); }
    TestFolder dir;
};

TEST_F(FileHelpers, RejectsMissingArguments)
{
    EXPECT_EQ(OpenFileShared(static_cast<const char*>(nullptr), "rb"), -1);
    EXPECT_EQ(OpenFileShared("", "rb"), -1);
    EXPECT_EQ(OpenFileShared(dir / "a.dat", nullptr), -1);
    EXPECT_EQ(OpenFileShared(dir / "missing.dat", "rb"), -1);  // read never creates
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.dat"));
    CloseFile(-1);  // ignored
}

TEST_F(FileHelpers, WriteKeepsBytesAndAppendWritesAtTheEnd)
{
    const std::string path = dir / "keep.dat";
    WriteTextFile(path, std::string(100, 'k'));

    int h = OpenFileShared(path, "wb");
    ASSERT_GE(h, 0);
    EXPECT_EQ(GetFileSizeOf(h), 100u);  // not truncated
    EXPECT_EQ(TellFile(h), 0);
    EXPECT_EQ(WriteFileBlock(h, "AB", 1, 2), 2u);
    CloseFile(h);
    EXPECT_EQ(ReadTextFile(path), "AB" + std::string(98, 'k'));

    h = OpenFileShared(path, "a");
    ASSERT_GE(h, 0);
    EXPECT_EQ(TellFile(h), 100);
    EXPECT_EQ(WriteFileBlock(h, "xyz", 3, 1), 3u);
    EXPECT_EQ(SeekFile(h, 0, 0), 0);  // append seeks once; later writes go where the position is
    EXPECT_EQ(WriteFileBlock(h, "Z", 1, 1), 1u);
    CloseFile(h);
    const std::string bytes = ReadTextFile(path);
    ASSERT_EQ(bytes.size(), 103u);
    EXPECT_EQ(bytes.substr(100), "xyz");
    EXPECT_EQ(bytes[0], 'Z');
}

TEST_F(FileHelpers, ModesGiveTheirAccess)
{
    const std::string path = dir / "modes.dat";
    WriteTextFile(path, "0123456789");
    struct Case {
        const char* mode;
        bool canRead, canWrite;
    };
    const Case cases[] = {
        {"r", true, false}, {"rb", true, false}, {"R", true, false}, {"r+", true, true},
        {"rb+", true, true}, {"w", false, true}, {"wb", false, true}, {"w+", true, true},
        {"a+", true, true}, {"ab", false, true},
    };
    for (const Case& c : cases) {
        const int h = OpenFileShared(path, c.mode);
        ASSERT_GE(h, 0) << c.mode;
        char buf[4] = {};
        SeekFile(h, 0, 0);
        EXPECT_EQ(ReadFileBlock(h, buf, 1, 4) == 4, c.canRead) << c.mode;
        SeekFile(h, 0, 0);
        EXPECT_EQ(WriteFileBlock(h, "0", 1, 1) == 1, c.canWrite) << c.mode;
        CloseFile(h);
    }
    // Write modes create a missing file.
    const int h = OpenFileShared(dir / "new.dat", "w");
    EXPECT_GE(h, 0);
    CloseFile(h);
    EXPECT_TRUE(std::filesystem::exists(dir / "new.dat"));
}

TEST_F(FileHelpers, NameIsResolvedWithoutTouchingTheCallersText)
{
    WriteTextFile(dir / "Data/Quote.DAT", "hello");
    std::string name = dir.Path().string() + "\\data\\quote.dat";
    char buffer[512];
    std::strcpy(buffer, name.c_str());
    const int h = OpenFileShared(buffer, "rb");
    ASSERT_GE(h, 0);
    EXPECT_STREQ(buffer, name.c_str());
    char text[6] = {};
    EXPECT_EQ(ReadFileBlock(h, text, 5, 1), 5u);
    EXPECT_STREQ(text, "hello");
    CloseFile(h);
}

TEST_F(FileHelpers, BlocksSizesAndTruncation)
{
    const std::string path = dir / "blocks.dat";
    const int h = OpenFileShared(path, "wb+");
    ASSERT_GE(h, 0);
    uint32_t records[8];
    for (uint32_t i = 0; i < 8; ++i)
        records[i] = i * 11;
    EXPECT_EQ(WriteFileBlock(h, records, sizeof(uint32_t), 8), 32u);
    EXPECT_EQ(GetFileSizeOf(h), 32u);
    EXPECT_EQ(SeekFile(h, -8, 2), 24);
    uint32_t tail[4] = {};
    EXPECT_EQ(ReadFileBlock(h, tail, 4, 4), 8u);  // a short read at the end of file
    EXPECT_EQ(tail[1], 77u);
    EXPECT_EQ(ReadFileBlock(h, tail, 4, 1), 0u);
    EXPECT_EQ(ReadFileBlock(h, tail, SIZE_MAX, 2), 0u);  // the product overflows
    EXPECT_EQ(TruncateFileAt(h, 12), 12);
    EXPECT_EQ(GetFileSizeOf(h), 12u);
    EXPECT_EQ(TellFile(h), 12);
    EXPECT_EQ(SeekFile(h, 0, 7), -1);
    CloseFile(h);
}

TEST_F(FileHelpers, SharedReadsLockTheirRange)
{
    const std::string path = dir / "shared.dat";
    WriteTextFile(path, std::string(64, 's'));
    core::SetShareDataFiles(true);
    const int reader = OpenFileShared(path, "rb+");
    const int other = OpenFileShared(path, "rb+");
    ASSERT_GE(reader, 0);
    ASSERT_GE(other, 0);
    char buf[16];
    EXPECT_EQ(ReadFileBlock(reader, buf, 16, 1), 16u);
    // The read's lock is released afterwards: another open can take the range.
    EXPECT_TRUE(LockFileRange(other, 0, 16));
    // A range held by another open does not stop the read.
    SeekFile(reader, 0, 0);
    EXPECT_EQ(ReadFileBlock(reader, buf, 16, 1), 16u);
    EXPECT_TRUE(UnlockFileRange(other, 0, 16));
    CloseFile(reader);
    CloseFile(other);
}

TEST_F(FileHelpers, MakeDirectoryPath)
{
    const std::string deep = dir / "a/b/c";
    EXPECT_TRUE(MakeDirectoryPath(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(MakeDirectoryPath(deep + "/"));  // exists already
    EXPECT_TRUE(MakeDirectoryPath(dir.Path().string() + "\\x\\y\\"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y"));

    WriteTextFile(dir / "plain", "f");
    EXPECT_FALSE(MakeDirectoryPath(dir / "plain/sub"));  // a regular file is in the way
    EXPECT_FALSE(MakeDirectoryPath(dir.Path().string() + "/" + std::string(1100, 'n')));
    EXPECT_FALSE(MakeDirectoryPath(""));
}

}  // namespace
