// The login's rights: market x kind bits and feature bits.
#include "shell/user_rights.h"

#include <vector>

#include <gtest/gtest.h>

#include "shell/trading_menu.h"
#include "platform/gbk.h"
#include "platform/temp_folder.h"

TEST(UserRights, MarketAndFeatureBits)
{
    // 48 markets of 16 kind bits fill bytes 0 to 95, and 128 feature bits fill bytes 96 to 111.
    uint8_t bytes[112] = {};
    // Bits count from the lowest of each byte. Market 1, kind 3 is bit 19, which is bit 3 of byte
    // 2.
    auto set = [&](int bit) { bytes[bit / 8] |= uint8_t(1 << (bit % 8)); };
    set(0 * 16 + 0);
    set(1 * 16 + 3);
    set(47 * 16 + 14);
    set(5 * 16 + 15);          // kind 15: refused even when set
    bytes[96] = 0x01;          // feature 1
    bytes[111] = 0x80;         // feature 128
    TUserRights rights;
    EXPECT_FALSE(rights.HasMarketRight(0, 0));  // nothing before the login
    rights.Fill(bytes, sizeof bytes);

    struct Case {
        int market, kind;
        bool right;
    };
    const std::vector<Case> markets = {
        {0, 0, true}, {0, 1, false}, {1, 3, true}, {1, 2, false}, {47, 14, true}, {5, 15, false},
        {48, 0, false}, {-1, 0, false}, {0, -1, false}, {0, 16, false},
    };
    for (const Case& c : markets)
        EXPECT_EQ(rights.HasMarketRight(c.market, c.kind), c.right) << c.market << "/" << c.kind;
    // Features are numbered from 1, so feature n is bit n - 1 after byte 96, and 0 and 129 lie
    // outside the range.
    const std::vector<std::pair<int, bool>> features = {{1, true}, {2, false}, {128, true}, {127, false},
                                                        {0, false}, {129, false}};
    for (const auto& [feature, right] : features)
        EXPECT_EQ(rights.HasFeatureRight(feature), right) << feature;

    // Ten bytes cover markets 0 to 4. Feature 1 was granted by the full record, so its refusal
    // shows that Fill drops the earlier rights.
    rights.Fill(bytes, 10);  // a short record: the rest stays refused
    EXPECT_TRUE(rights.HasMarketRight(0, 0));
    EXPECT_FALSE(rights.HasFeatureRight(1));
    // A null record clears everything, whatever size comes with it.
    rights.Fill(nullptr, 112);
    EXPECT_FALSE(rights.HasMarketRight(0, 0));
}

TEST(TradingMenu, FourNamedEntriesWithoutGaps)
{
    TempFolder folder;
    // Only Name0 to Name3 are read. The empty Name1 is left out without ending the list, and the
    // tag stays tied to the key, index plus one, so Name2 gets tag 3 although it is the second
    // entry.
    folder.Write("TRADING.INI", Utf8ToGbk("[CONSIGN]\r\nName0=期货交易\r\nName1=\r\nName2=模拟交易\r\nName4=never\r\n"));
    const auto entries = trading_menu::ReadEntries(folder.Path("TRADING.INI"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(GbkToUtf8(entries[0].nameGbk), "期货交易");
    EXPECT_EQ(entries[0].tag, 1);
    EXPECT_EQ(GbkToUtf8(entries[1].nameGbk), "模拟交易");
    EXPECT_EQ(entries[1].tag, 3);
    EXPECT_TRUE(trading_menu::ReadEntries(folder.Path("missing.ini")).empty());
}
