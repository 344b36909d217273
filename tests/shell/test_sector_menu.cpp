// The sector menu as data: the markets with the "市场" suffix cut on GBK bytes, tags, separators, and
// the system and user block submenus.
#include "shell/sector_menu.h"

#include <vector>

#include <gtest/gtest.h>

#include "market/block_group.h"
#include "platform/gbk.h"
#include "platform/temp_folder.h"

namespace {

using Kind = sector::MenuEntry::Kind;

// String literals here are UTF-8 while the menu code and the block files work in GBK, so Chinese
// input is converted first.
std::string G(const char* utf8) { return Utf8ToGbk(utf8); }

sector::SectorMarket Market(int number, const char* name, std::vector<const char*> groups)
{
    sector::SectorMarket m;
    m.number = number;
    m.nameGbk = G(name);
    for (const char* g : groups)
        m.groupsGbk.push_back(G(g));
    return m;
}

// Preset blocks from "CFG/blocks.ini", user blocks from "user/blocks.ini" (new form).
struct BlockFiles {
    TempFolder folder;
    std::unique_ptr<TBlockGroup> group;

    // Both files have to be written before the group is constructed from their paths, so the group
    // is made in the body and held by pointer. No market directory is passed, which leaves the two
    // files as the source of the blocks.
    BlockFiles(const char* presetUtf8, const char* userUtf8)
    {
        folder.Write("preset.ini", G(presetUtf8));
        folder.Write("user.ini", G(userUtf8));
        group = std::make_unique<TBlockGroup>(folder.Path("preset.ini"), folder.Path("user.ini"), nullptr);
    }
};

// Flattens one menu level to text, with "-" for a separator, so a single comparison checks
// captions, order and separators together. Submenus are not followed.
std::vector<std::string> Captions(const std::vector<sector::MenuEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.kind == Kind::Separator ? "-" : GbkToUtf8(e.captionGbk));
    return out;
}

}  // namespace

TEST(SectorMenu, MarketSuffixIsCutOnCharacterBoundaries)
{
    struct Case {
        std::string in, out;
    };
    // The cut works on GBK bytes, where these two characters take four bytes, so results are
    // compared as raw byte strings and turned back to UTF-8 only for the failure message.
    const std::string suffix = G("市场");
    const std::vector<Case> cases = {
        {G("上海市场"), G("上海")},
        {G("期货"), G("期货")},
        {G("市场"), G("市场")},                    // nothing would remain: kept whole
        {G("市场行情"), G("市场行情")},            // not at the end
        {"SH" + suffix, "SH"},
        {"\xB0\xC3" + suffix.substr(1), "\xB0\xC3" + suffix.substr(1)},  // the bytes match only across a character
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sector::CutMarketSuffix(c.in), c.out) << GbkToUtf8(c.in);
}

TEST(SectorMenu, MarketsWithGroupsTagsAndSeparators)
{
    const std::vector<sector::SectorMarket> markets = {
        Market(0, "上海市场", {"A股", "指数"}), Market(1, "深圳市场", {"A股"}), Market(2, "香港", {}),
        Market(3, "期货市场", {"铜", "铝", "橡胶"}), Market(6, "外汇", {"美元"}),
    };
    // The 8 is the market slot count and also the first group tag, which keeps groups apart from
    // market numbers. The groups are then counted on through the list: 8 and 9 for market 0, 10
    // for market 1, none for market 2, 11 to 13 for market 3, 14 for market 6.
    const auto menu = sector::BuildSectorMenu(markets, 8, nullptr);
    // The separator after 香港 takes a place in the list, so 期货 is menu[4] and 外汇 is menu[5] below.
    EXPECT_EQ(Captions(menu), (std::vector<std::string> {"上海", "深圳", "香港", "-", "期货", "外汇", "-", "-"}));

    // Market 0: "所有品种" with the market's number, a separator, the groups counted over all markets.
    ASSERT_EQ(menu[0].children.size(), 4u);
    EXPECT_EQ(GbkToUtf8(menu[0].children[0].captionGbk), "所有品种");
    EXPECT_EQ(menu[0].children[0].tag, 0);
    EXPECT_EQ(menu[0].children[1].kind, Kind::Separator);
    EXPECT_EQ(menu[0].children[2].tag, 8);
    EXPECT_EQ(menu[0].children[3].tag, 9);
    EXPECT_EQ(menu[1].children[0].tag, 1);
    EXPECT_EQ(menu[1].children[2].tag, 10);
    ASSERT_EQ(menu[2].children.size(), 2u);  // no groups: "所有品种" and its separator
    EXPECT_EQ(menu[4].children[0].tag, 3);
    EXPECT_EQ(menu[4].children[4].tag, 13);
    EXPECT_EQ(menu[5].children[2].tag, 14);
}

TEST(SectorMenu, SystemAndUserBlocks)
{
    BlockFiles files("[FileInfo]\r\nVersion=1\r\n[上海期货]\r\n[大连商品]\r\n",
                     "[FileInfo]\r\nVersion=1\r\n[我的板块]\r\n[短线]\r\n");
    // One market and a slot count of 1 give 上海 and one separator, so the block submenus are
    // menu[2] and menu[3]. The [FileInfo] section is a header and must not turn up as a block.
    const auto menu = sector::BuildSectorMenu({Market(0, "上海市场", {})}, 1, files.group.get());
    EXPECT_EQ(Captions(menu), (std::vector<std::string> {"上海", "-", "系统板块", "自选板块"}));
    const auto& system = menu[2].children;
    ASSERT_EQ(Captions(system), (std::vector<std::string> {"上海期货", "大连商品"}));
    EXPECT_EQ(system[0].tag, files.group->FindBlockByName(G("上海期货"))->id);
    const auto& user = menu[3].children;
    ASSERT_EQ(Captions(user), (std::vector<std::string> {"我的板块", "短线"}));
    EXPECT_EQ(user[1].tag, files.group->FindBlockByName(G("短线"))->id);
}

TEST(SectorMenu, EmptySubmenusAreLeftOut)
{
    BlockFiles files("[FileInfo]\r\nVersion=1\r\n", "[FileInfo]\r\nVersion=1\r\n");
    const auto menu = sector::BuildSectorMenu({}, 0, files.group.get());
    EXPECT_EQ(Captions(menu), (std::vector<std::string> {"-"}));
    // An entry of Separator kind stands for "nothing to show", alike for an empty user list and
    // for a null group.
    EXPECT_EQ(sector::BuildUserBlockMenu(files.group.get()).kind, Kind::Separator);
    EXPECT_EQ(sector::BuildUserBlockMenu(nullptr).kind, Kind::Separator);
}

namespace {

// Two markets: "SH" (上海市场, classes A股 and 指数) and "QH" (期货, one class).
class TwoMarkets final : public blocks::IMarketDirectory {
public:
    // Three slots with only 0 and 2 loaded: MarketsOf has to skip slot 1 and still report a count
    // of 3, so the second market it returns has number 2.
    int MarketSlotCount() const override { return 3; }
    bool IsMarketLoaded(int m) const override { return m == 0 || m == 2; }
    std::string MarketFolder(int m) const override { return m == 0 ? "SH" : "QH"; }
    std::string MarketName(int m) const override { return G(m == 0 ? "上海市场" : "期货"); }
    int InstrumentCount(int) const override { return 2; }
    int ClassCount(int m) const override { return m == 0 ? 2 : 1; }
    std::string ClassName(int m, int c) const override { return G(m == 0 ? (c == 0 ? "A股" : "指数") : "铜"); }
    // In market 0 the instrument's index is also its class, so each of the two classes gets one
    // instrument; in market 2 both fall into class 0. Hence the sizes expected below: 2 items for
    // the whole of market 0 and 1 for 指数.
    bool Instrument(int m, int i, uint8_t& cls, std::string& code) const override
    {
        if (!IsMarketLoaded(m) || i < 0 || i > 1)
            return false;
        cls = uint8_t(m == 0 ? i : 0);
        code = "C" + std::to_string(i);
        return true;
    }
    int FindMarketByName(std::string_view) const override { return -1; }
    int FindInstrumentInMarketByCode(int, std::string_view) const override { return -1; }
    bool ParseInstrument(std::string_view, blocks::StockKey&) const override { return false; }
};

}  // namespace

// Clicking a market or group opens its own block: the tags are the class group's block ids.
TEST(SectorMenu, TagsAreTheClassGroupsBlockIds)
{
    TempFolder folder;
    folder.Write("preset.ini", G("[FileInfo]\r\nVersion=1\r\n[上海期货]\r\n"));
    folder.Write("user.ini", G("[FileInfo]\r\nVersion=1\r\n[我的板块]\r\n"));
    TwoMarkets dir;
    TBlockGroup group(folder.Path("preset.ini"), folder.Path("user.ini"), &dir);
    int count = 0;
    const auto markets = sector::MarketsOf(dir, count, &group);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(markets.size(), 2u);
    const auto menu = sector::BuildSectorMenu(markets, count, &group);
    EXPECT_EQ(Captions(menu), (std::vector<std::string> {"上海", "期货", "-", "-", "系统板块", "自选板块"}));
    auto blockOf = [&](int tag) { return group.FindBlockById(tag); };
    const TBlock* sh = blockOf(menu[0].children[0].tag);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(std::string(sh->name), "SH");
    EXPECT_EQ(sh->items.size(), 2u);
    // children[0] is the whole market and children[1] the separator, so the classes start at
    // children[2] and 指数, the second class, is children[3].
    const TBlock* index = blockOf(menu[0].children[3].tag);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(GbkToUtf8(index->name), "指数");
    EXPECT_EQ(index->items.size(), 1u);
    const TBlock* qh = blockOf(menu[1].children[0].tag);
    ASSERT_NE(qh, nullptr);
    EXPECT_EQ(std::string(qh->name), "QH");
    EXPECT_EQ(GbkToUtf8(blockOf(menu[1].children[2].tag)->name), "铜");

    // Without block tables the numbering is the registry's.
    const auto plain = sector::BuildSectorMenu(sector::MarketsOf(dir, count), count, nullptr);
    // With a slot count of 3 the groups of market 0 get 3 and 4, and market 2 goes on with 5. The
    // whole-market tags stay the slot numbers 0 and 2.
    EXPECT_EQ(plain[0].children[0].tag, 0);
    EXPECT_EQ(plain[0].children[3].tag, 4);
    EXPECT_EQ(plain[1].children[0].tag, 2);
    EXPECT_EQ(plain[1].children[2].tag, 5);
}
