/*
 * Loads, changes and saves a news index in a temporary folder of its own for each test, and checks
 * both what the index answers and what lands in data/info/news.ntl. The input files are raw bytes,
 * a six-byte tag followed by NEWSENTRY records, so damage and odd sizes can be put in exactly.
 * Load comes before any add or save. Most expected numbers follow from one rule: the newest 5000
 * entries are kept, in order of id.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "market/news_index.h"
#include "platform/files.h"
#include "platform/temp_folder.h"

namespace {

NEWSENTRY Entry(uint32_t id, uint32_t column, const char* title = "t")
{
    NEWSENTRY e{};
    e.flags = column << 1;
    e.id = id;
    // Stops one byte short, so in the zeroed entry the title ends in a NUL however long the text
    // is.
    std::strncpy(e.title, title, sizeof e.title - 1);
    return e;
}

std::string NtlImage(int count, uint32_t firstId)
{
    std::string bytes = "vmni01";
    for (int i = 0; i < count; ++i) {
        NEWSENTRY e = Entry(firstId + uint32_t(i), 1);
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    return bytes;
}

class NewsIndexTest : public ::testing::Test {
protected:
    std::string User() const { return folder.Path() + "/"; }
    TempFolder folder;
};

TEST_F(NewsIndexTest, LoadKeepsNewest5000WithRoomForMore)
{
    // Ids run from 1 to 6200; dropping the oldest 1200 leaves 1201 to 6200.
    folder.Write("data/info/news.ntl", NtlImage(6200, 1) + "xyz");  // odd tail bytes are ignored
    TNewsIndex index;
    index.Load(User());
    ASSERT_EQ(index.Count(), 5000);
    EXPECT_EQ(index.Capacity(), 6000);
    EXPECT_EQ(index.Entries()[0].id, 1201u);
    EXPECT_EQ(index.NewestId(false, 0), 6200);
    EXPECT_EQ(index.NewestId(true, 0), 1201);
}

TEST_F(NewsIndexTest, ForeignOrMissingFileGivesEmptyIndex)
{
    // The first image differs from a good one only in its tag, the second is shorter than a tag,
    // and the empty string stands for no file. It comes last, when the earlier rounds have left a
    // file to remove.
    for (const std::string& image : {std::string("vmni02") + NtlImage(3, 1).substr(6), std::string("vm"), std::string()}) {
        if (image.empty())
            std::filesystem::remove(folder.Path("data/info/news.ntl"));
        else
            folder.Write("data/info/news.ntl", image);
        TNewsIndex index;
        index.Load(User());
        EXPECT_EQ(index.Count(), 0);
        EXPECT_EQ(index.Capacity(), 1000);
        EXPECT_EQ(index.NewestId(false, 0), -1);
    }
    EXPECT_TRUE(DirectoryExists(folder.Path("data/info")));
}

TEST_F(NewsIndexTest, DamagedOrderAndUnterminatedTitlesAreRepaired)
{
    std::string bytes = "vmni01";
    // Out of order and with 10 twice: loading must sort to 10, 20, 30 and keep one of the pair.
    for (uint32_t id : {30u, 10u, 20u, 10u}) {
        NEWSENTRY e = Entry(id, 1);
        std::memset(e.title, 'A' + char(id / 10), sizeof e.title);  // no NUL
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    folder.Write("data/info/news.ntl", bytes);
    TNewsIndex index;
    index.Load(User());
    ASSERT_EQ(index.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(index.Entries()[i].id, uint32_t(10 * (i + 1)));
        EXPECT_EQ(std::strlen(index.Entries()[i].title), 79u);
    }
    NEWSENTRY out{};
    EXPECT_TRUE(index.FindById(20, &out));
}

TEST_F(NewsIndexTest, AddInsertsByNumberReplacesSameNumberAndDeletesOldText)
{
    TNewsIndex index;
    index.Load(User());
    for (uint32_t id : {100u, 110u, 130u})
        ASSERT_TRUE(index.Add(Entry(id, 1), true));
    folder.Write("data/info/00000110.txt", "old text");
    ASSERT_TRUE(index.Add(Entry(120, 1), true));
    EXPECT_EQ(index.Entries()[2].id, 120u);
    // The second 110 takes the place of the first at position 1, so the count stays at 4, and the
    // text file of the old item goes.
    ASSERT_TRUE(index.Add(Entry(110, 2, "again"), true));
    EXPECT_EQ(index.Count(), 4);
    EXPECT_STREQ(index.Entries()[1].title, "again");
    EXPECT_FALSE(FileExists(folder.Path("data/info/00000110.txt")));
}

TEST_F(NewsIndexTest, ColumnQueriesListAndFind)
{
    TNewsIndex index;
    index.Load(User());
    for (uint32_t id = 1; id <= 10; ++id)
        index.Add(Entry(id, id % 2 ? 1 : 2, id == 3 ? "Market Open" : "x"), false);
    EXPECT_FALSE(index.IsDirty());
    EXPECT_EQ(index.NewestId(false, 2), 10);
    EXPECT_EQ(index.NewestId(true, 2), 2);
    EXPECT_EQ(index.NewestId(false, 7), -1);

    NEWSENTRY buf[8];
    // Column 1 holds 1, 3, 5, 7, 9; the newest three come back oldest first as 5, 7, 9. Column 0
    // takes in both columns, so eight slots hold 3 to 10.
    ASSERT_EQ(index.List(1, buf, 3), 3);
    EXPECT_EQ(buf[0].id, 5u);
    EXPECT_EQ(buf[2].id, 9u);
    EXPECT_EQ(index.List(0, buf, 8), 8);
    EXPECT_EQ(buf[0].id, 3u);

    NEWSENTRY found{};
    EXPECT_TRUE(index.FindByTitle(1, "market OPEN", &found));
    EXPECT_EQ(found.id, 3u);
    EXPECT_FALSE(index.FindByTitle(2, "market open", &found));

    // A lookup by id marks the entry read, which is a change to save, hence the dirty flag.
    EXPECT_TRUE(index.FindById(4, &found));
    EXPECT_TRUE(found.IsRead());
    EXPECT_TRUE(index.IsDirty());
    EXPECT_FALSE(index.FindById(11, &found));
}

TEST_F(NewsIndexTest, SaveWritesNewest5000AndRoundTrips)
{
    {
        TNewsIndex index;
        index.Load(User());
        // Three more than a file holds: 1, 2 and 3 are left out of the save, and 4 is the oldest
        // read back.
        for (uint32_t id = 1; id <= 5003; ++id)
            index.Add(Entry(id, 1), true);
        ASSERT_EQ(index.Save(), 1);
        EXPECT_FALSE(index.IsDirty());
    }
    EXPECT_EQ(std::filesystem::file_size(folder.Path("data/info/news.ntl")), 6u + 5000u * 92u);
    TNewsIndex again;
    again.Load(User());
    EXPECT_EQ(again.Count(), 5000);
    EXPECT_EQ(again.NewestId(true, 0), 4);
}

TEST_F(NewsIndexTest, FailedSaveKeepsOldFileAndDirtyFlag)
{
    folder.Write("data/info/news.ntl", NtlImage(2, 1));
    TNewsIndex index;
    index.Load(User());
    index.Add(Entry(9, 1), true);
    platform_test::FailAtomicWriteStep(1);
    EXPECT_EQ(index.Save(), 0);
    platform_test::FailAtomicWriteStep(0);
    EXPECT_TRUE(index.IsDirty());
    EXPECT_EQ(folder.Read("data/info/news.ntl"), NtlImage(2, 1));
    EXPECT_EQ(index.Save(), 1);
    EXPECT_EQ(folder.Read("data/info/news.ntl").size(), 6u + 3u * 92u);
}

}  // namespace
