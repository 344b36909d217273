/*
 * Checks how TBlockGroup builds its blocks from a preset file, a user file and the instrument
 * directory, and when it may write the user file back. A test writes the ini files into its own
 * temporary folder, constructs the group, which reads them at once, and compares the blocks as
 * market and index pairs. Many tests compare the bytes on disk too, because an old user file is
 * rewritten in the numbered form while preset, damaged or oversized files have to stay as they
 * were. The blocks end up in three groups in a fixed order: preset, user, class.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "market/block_group.h"
#include "market/fake_directory.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/temp_folder.h"

namespace {

struct Entry {
    uint8_t market;
    uint16_t index;
};

// A null block gives an empty list, so a missing block looks like an empty one here; tests that
// must tell them apart check the pointer first.
std::vector<Entry> EntriesOf(const TBlock* b)
{
    std::vector<Entry> out;
    if (b)
        for (const TBlockItem& it : b->items)
            out.push_back({it.market, it.index});
    return out;
}

// Lets gtest compare whole vectors of entries, order included.
bool operator==(const Entry& a, const Entry& b) { return a.market == b.market && a.index == b.index; }

class BlockGroupTest : public ::testing::Test {
protected:
    TempFolder folder;
    // In this directory SHFE is market 0 with cu0, al0, zn0 and DCE is market 1 with m0, a0; the
    // expected index pairs in the tests rest on that order.
    FakeDirectory dir = FakeDirectory::Standard();
    std::string Preset() const { return folder.Path("preset.ini"); }
    std::string User() const { return folder.Path("blocks.ini"); }
    // The ini files hold GBK while the literals here are UTF-8, so Chinese names are converted
    // before they are written or looked up.
    static std::string G(const char* utf8) { return Utf8ToGbk(utf8); }
};

TEST_F(BlockGroupTest, OldUserFileIsMigratedToTheNewFormAndReadsBackTheSame)
{
    folder.Write("blocks.ini", G("[我的板块]\r\nSHFE cu0\r\nDCE m0\r\n00zn0\r\nNYMEX CL\r\nXXX\r\n\r\n[自选2]\r\nSHFE al0\r\n"));
    // 00zn0 gives its market by number and resolves to {0, 2}; NYMEX CL and XXX match nothing in
    // the directory and are dropped.
    const std::vector<Entry> mine = {{0, 0}, {1, 0}, {0, 2}};
    const std::vector<Entry> second = {{0, 1}};
    {
        TBlockGroup g(Preset(), User(), &dir);
        EXPECT_EQ(EntriesOf(g.FindBlockByName(G("我的板块"))), mine);
        EXPECT_EQ(EntriesOf(g.FindBlockByName(G("自选2"))), second);
    }
    const std::string text = folder.Read("blocks.ini");
    EXPECT_NE(text.find("[FileInfo]\r\nVersion=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(G("[我的板块]\r\n1=SHFE cu0\r\n2=DCE m0\r\n3=SHFE zn0\r\n")), std::string::npos) << text;
    EXPECT_EQ(text.find("NYMEX"), std::string::npos);

    // Read back in the new form: the same blocks, and the file is left as it is.
    TBlockGroup again(Preset(), User(), &dir);
    EXPECT_EQ(EntriesOf(again.FindBlockByName(G("我的板块"))), mine);
    EXPECT_EQ(EntriesOf(again.FindBlockByName(G("自选2"))), second);
    EXPECT_EQ(folder.Read("blocks.ini"), text);
}

TEST_F(BlockGroupTest, OldPresetFileIsReadButNeverRewritten)
{
    const std::string preset = G("[期货]\r\nSHFE cu0\r\nDCE a0\r\n");
    folder.Write("preset.ini", preset);
    TBlockGroup g(Preset(), User(), &dir);
    const TBlock* b = g.FindBlockByName(G("期货"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(EntriesOf(b), (std::vector<Entry>{{0, 0}, {1, 1}}));
    EXPECT_EQ(b->group, TBlockGroup::kGroupPreset);
    EXPECT_EQ(folder.Read("preset.ini"), preset);
}

TEST_F(BlockGroupTest, NewFormSkipsUnknownEntries)
{
    const std::string text = "[FileInfo]\r\nVersion=1\r\n[b]\r\n1=SHFE cu0\r\n2=NYMEX CL\r\n3=DCE a0\r\n"
                             "4=SHFE nope\r\n5=SHFE cu0\r\n6=DCE m0\r\n";
    folder.Write("blocks.ini", text);
    TBlockGroup g(Preset(), User(), &dir);
    // 2 (unknown market) and 4 (unknown code) are skipped, 5 repeats cu0; the file is whole.
    EXPECT_EQ(EntriesOf(g.FindBlockByName("b")), (std::vector<Entry>{{0, 0}, {1, 1}, {1, 0}}));
    EXPECT_EQ(folder.Read("blocks.ini"), text);
    // Entries that are well formed but unknown do not count as damage, so no copy is put aside.
    EXPECT_FALSE(std::filesystem::exists(User() + ".bad"));
}

// One damaged byte in a user file: the file is kept as it is, copied aside once, the user is told
// once, and the blocks start with what could be read.
TEST_F(BlockGroupTest, ADamagedUserFileIsKeptCopiedAsideAndReadAsFarAsItGoes)
{
    const std::string body = "[mine]\r\n1=SHFE cu0\r\n2=DCE m0\r\n3=SHFE zn0\r\n";
    const std::vector<Entry> all = {{0, 0}, {1, 0}, {0, 2}};
    struct Case {
        const char* what;
        std::string text;
        std::vector<Entry> entries;
    };
    // Damage in the file header costs no entries, and damage in an entry costs that entry alone.
    // With the block's own header broken there is no block to compare, which the empty list marks.
    const Case cases[] = {
        {"key of the version", "[FileInfo]\r\nVersi\xB0n=1\r\n" + body, all},
        {"value of the version", "[FileInfo]\r\nVersion=\x01\r\n" + body, all},
        {"section name", "[FileInf\xAF]\r\nVersion=1\r\n" + body, all},
        {"closing bracket", "[FileInfo\r\nVersion=1\r\n" + body, all},
        {"no header at all", body, all},
        {"an entry's '='", "[FileInfo]\r\nVersion=1\r\n[mine]\r\n1=SHFE cu0\r\n2-DCE m0\r\n3=SHFE zn0\r\n",
         {{0, 0}, {0, 2}}},
        {"an entry's number", "[FileInfo]\r\nVersion=1\r\n[mine]\r\n1=SHFE cu0\r\n\x32\x7F=DCE m0\r\n3=SHFE zn0\r\n",
         {{0, 0}, {0, 2}}},
        {"a block's header", "[FileInfo]\r\nVersion=1\r\n[mine\r\n1=SHFE cu0\r\n", {}},
        {"an old-form line", "[mine]\r\nSHFE cu0\r\nDCE=m0\r\n", {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("blocks.ini", c.text);
        // The copy left by the previous case is removed so that this case starts as a first
        // encounter.
        std::filesystem::remove(User() + ".bad");
        std::vector<std::string> boxes;
        SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        // The second run meets the same damaged file with its copy already made and must stay
        // silent, which is why one message is expected after two runs.
        for (int run = 0; run < 2; ++run) {
            TBlockGroup g(Preset(), User(), &dir);
            if (!c.entries.empty()) {
                EXPECT_EQ(EntriesOf(g.FindBlockByName("mine")), c.entries);
            }
            EXPECT_EQ(folder.Read("blocks.ini"), c.text);
            EXPECT_EQ(folder.Read("blocks.ini.bad"), c.text);
        }
        // The handler refers to boxes, which ends with this pass of the loop.
        SetMessageBoxHandler({});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("blocks.ini.bad"), std::string::npos) << boxes[0];
    }
}

TEST_F(BlockGroupTest, SixHundredSectionsGiveFiveHundredTwelveBlocksInAll)
{
    folder.Write("preset.ini", "[FileInfo]\r\nVersion=1\r\n[p1]\r\n1=SHFE cu0\r\n[p2]\r\n[p3]\r\n");
    std::string user = "[FileInfo]\r\nVersion=1\r\n";
    for (int i = 0; i < 600; ++i)
        user += "[u" + std::to_string(i) + "]\r\n1=DCE m0\r\n";
    folder.Write("blocks.ini", user);
    TBlockGroup g(Preset(), User(), &dir);
    EXPECT_EQ(g.BlockCount(), TBlockGroup::kMaxBlocks);
    ASSERT_EQ(g.Groups().size(), 3u);
    EXPECT_EQ(g.Groups()[0].blockIds.size(), 3u);
    // 512 slots less 3 preset blocks leave 509, so u0 to u508 are in and u509 is the first one
    // out.
    EXPECT_EQ(g.Groups()[1].blockIds.size(), 509u);
    EXPECT_TRUE(g.Groups()[2].blockIds.empty());  // no slot left for class blocks
    EXPECT_NE(g.FindBlockByName("u508"), nullptr);
    EXPECT_EQ(g.FindBlockByName("u509"), nullptr);
    EXPECT_EQ(g.NewBlock(), nullptr);
}

TEST_F(BlockGroupTest, AnOldFileBeyondTheLimitIsNotRewrittenWithLess)
{
    std::string user;
    for (int i = 0; i < 600; ++i)
        user += "[u" + std::to_string(i) + "]\r\nDCE m0\r\n";
    folder.Write("blocks.ini", user);
    TBlockGroup g(Preset(), User(), &dir);
    EXPECT_EQ(g.BlockCount(), TBlockGroup::kMaxBlocks);
    // An old-form user file is normally migrated, but here 88 of the 600 sections found no slot
    // and a rewrite would lose them.
    EXPECT_EQ(folder.Read("blocks.ini"), user);
}

TEST_F(BlockGroupTest, ClassGroupHasOneBlockPerMarketThenPerClass)
{
    TBlockGroup g(Preset(), User(), &dir);  // no files: empty preset and user groups
    ASSERT_EQ(g.Groups().size(), 3u);
    EXPECT_TRUE(g.Groups()[0].blockIds.empty());
    EXPECT_TRUE(g.Groups()[1].blockIds.empty());
    struct Expect {
        const char* name;
        uint8_t kind;
        std::vector<Entry> entries;
    };
    const Expect table[] = {
        {"SHFE", TBlockGroup::kKindMarket, {{0, 0}, {0, 1}, {0, 2}}},
        {"DCE", TBlockGroup::kKindMarket, {{1, 0}, {1, 1}}},
        {"有色金属", TBlockGroup::kKindClass, {{0, 0}, {0, 1}}},  // class name cut to 8 bytes
        {"锌", TBlockGroup::kKindClass, {{0, 2}}},
        {"农产品", TBlockGroup::kKindClass, {{1, 0}, {1, 1}}},
    };
    const std::vector<int16_t>& ids = g.Groups()[2].blockIds;
    // Stops the test on a different count, since the loop uses i to index table as well.
    ASSERT_EQ(ids.size(), std::size(table));
    for (size_t i = 0; i < ids.size(); ++i) {
        const TBlock* b = g.FindBlockById(ids[i]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::string(b->name), G(table[i].name)) << i;
        EXPECT_EQ(b->kind, table[i].kind) << i;
        EXPECT_EQ(EntriesOf(b), table[i].entries) << i;
        EXPECT_EQ(g.FindBlock(TBlockGroup::kGroupClass, b->id), b);
        // The id exists, but the lookup is confined to the group asked for.
        EXPECT_EQ(g.FindBlock(TBlockGroup::kGroupUser, b->id), nullptr);
    }
}

TEST_F(BlockGroupTest, NewBlocksAreNumberedSavedAndReloaded)
{
    folder.Write("blocks.ini", G("[FileInfo]\r\nVersion=1\r\n\r\n[板块01]\r\n1=SHFE cu0\r\n"));
    TBlockGroup g(Preset(), User(), &dir);
    TBlock* b = g.NewBlock();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(b->name), G("板块02"));  // 板块01 is taken
    EXPECT_EQ(b->group, TBlockGroup::kGroupUser);
    EXPECT_EQ(g.LastUserGroup()->blockIds.back(), b->id);
    // Market 1, index 1 is a0; the change lives in memory until Save writes it.
    b->items.push_back({1, 0, 1, 0});
    ASSERT_TRUE(g.Save());
    // Reload rebuilds the blocks from the files, so what is found afterwards, by name rather than
    // through b, has been through the disk.
    g.Reload();
    EXPECT_EQ(EntriesOf(g.FindBlockByName(G("板块02"))), (std::vector<Entry>{{1, 1}}));
    EXPECT_EQ(EntriesOf(g.FindBlockByName(G("板块01"))), (std::vector<Entry>{{0, 0}}));
    EXPECT_TRUE(g.DeleteBlock(g.FindBlockByName(G("板块01"))->id));
    EXPECT_EQ(g.FindBlockByName(G("板块01")), nullptr);
}

TEST_F(BlockGroupTest, OldUserFileIsLeftAloneWithoutARegistry)
{
    const std::string old = "[mine]\r\nSHFE cu0\r\n";
    folder.Write("blocks.ini", old);
    // With no directory the codes cannot be resolved, so the block exists but is empty; migrating
    // now would replace its entries with nothing.
    TBlockGroup g(Preset(), User(), nullptr);
    ASSERT_NE(g.FindBlockByName("mine"), nullptr);
    EXPECT_TRUE(g.FindBlockByName("mine")->items.empty());
    EXPECT_EQ(folder.Read("blocks.ini"), old);  // not emptied by a rewrite
}

}  // namespace
