#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "shell/smart_kb_fixture.h"

namespace {

std::vector<std::string> MatchedCodes(const SmartKbMatcher& m)
{
    std::vector<std::string> codes;
    for (int i = 0; i < m.MatchCount(); ++i)
        codes.emplace_back(m.Match(i).code);
    return codes;
}

}  // namespace

TEST(SmartKbInitials, LettersAgainstGb2312Ranges)
{
    auto matcher = std::make_unique<SmartKbMatcher>();
    std::string level2[26];
    level2['I' - 'A'] = "\xd8\xa1";         // a level-2 character given to I
    level2['Q' - 'A'] = "\xd8\xa2" "ab\xa1";  // one character; the ASCII pair and the odd byte skipped
    const struct {
        const char* name;
        const char* text;
        bool level2;
        bool match;
    } cases[] = {
        {"\xb0\xa1", "A", false, true},               // first of A
        {"\xb0\xc4", "a", false, true},               // last of A
        {"\xb0\xc5", "A", false, false},              // first of B
        {"\xb0\xc5", "B", false, true},
        {"\xd7\xf8", "Z", false, true},
        {"\xd7\xf9", "Z", false, true},               // 座, the last of level 1
        {"\xd7\xfa", "Z", false, false},              // past level 1
        {"\xcd\xda", "U", false, false},              // I, U and V own no level-1 character
        {"\xcd\xda", "V", false, false},
        {"\xcd\xda", "W", false, true},
        {"\xd8\xa1", "I", false, false},              // level 2 only through the table
        {"\xd8\xa1", "I", true, true},
        {"\xd8\xa2", "Q", true, true},
        {"\xa3\xc1", "A", false, true},               // full-width capital A
        {"\xa3\xc2", "A", false, false},
        {"\xd6\xd0\xb9\xfa", "zg", false, true},      // two characters
        {"\xd6\xd0\xb9\xfa", "g", false, true},       // a match inside the name
        {"\xd6\xd0\xb9\xfa", "z.", false, true},      // '.' matches any character
        {"\xd6\xd0\xb9\xfa", "..", false, false},     // no letter at all
        {"\xd6\xd0\xb9\xfa", "zgx", false, false},    // longer than the name
        {"\xd6\xd0" "A", "ZA", false, true},          // an ASCII letter ends the name
        {"\xd6\xd0" "1", "Z1", false, true},          // a digit ends the name
        {"\x81\x41", "A", false, false},              // a trail byte is never a letter
        {"\xb0\xa1", "\xb0\xa1", false, false},       // a non-ASCII text never matches by initials
        {"", "A", false, false},
        {"\xb0\xa1", "", false, false},
        {"\xb0", "A", false, false},                  // a lead byte without its trail byte
    };
    for (const auto& c : cases) {
        std::string none[26];
        matcher->SetLevel2Initials(c.level2 ? level2 : none);
        EXPECT_EQ(matcher->MatchPinyinInitials(c.name, c.text), c.match) << c.text;
    }
    matcher->SetLevel2Initials(level2);
    EXPECT_TRUE(matcher->Level2Present());
}

// Names as traders type them, with the level-2 initials of the shipped SETTING.INI: the level-2
// characters of futures and stock names and the second readings of common name characters.
TEST(SmartKbInitials, ShippedLevel2InitialsTypeTheNames)
{
    auto matcher = std::make_unique<SmartKbMatcher>();
    matcher->LoadLevel2Initials("CFG/SETTING.INI");  // the build root's program folder
    ASSERT_TRUE(matcher->Level2Present());
    const struct {
        const char* name;
        const char* initials;
        bool match;
    } cases[] = {
        {"东海银行", "DHYH", true},  {"东海银行", "DHYX", true},  // 行 reads hang and xing
        {"棕榈油", "ZLY", true},     {"碳酸锂", "TSL", true},     {"钯金", "BJ", true},
        {"钯金", "PJ", true},        {"沪钴", "HG", true},        {"钼业", "MY", true},
        {"钛白粉", "TBF", true},     {"早籼稻", "ZXD", true},     {"重庆啤酒", "CQPJ", true},
        {"重庆啤酒", "ZQPJ", true},  {"长江电力", "ZJDL", true},  {"长江电力", "CJDL", true},
        {"厦门钨业", "XMWY", true},  {"星座", "XZ", true},        {"金鑫", "JX", true},
        {"泸州老窖", "LZLJ", true},  {"碳酸锂", "TSX", false},    {"棕榈油", "ZYY", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matcher->MatchPinyinInitials(Utf8ToGbk(c.name), c.initials), c.match) << c.name << " " << c.initials;
}

TEST(SmartKbInitials, PrefixTestFoldsAsciiOnly)
{
    EXPECT_TRUE(StartsWithNoCase("cu", "CU0809"));
    EXPECT_TRUE(StartsWithNoCase("", "x"));
    EXPECT_FALSE(StartsWithNoCase("CU0809X", "CU0809"));
    EXPECT_TRUE(StartsWithNoCase("\xb0\x61", "\xb0\x61" "b"));
    EXPECT_FALSE(StartsWithNoCase("\xb0\x61", "\xb0\x41"));  // trail bytes are not folded
}

TEST(SmartKbCompletion, ContractYear)
{
    const struct {
        const char* text;
        int year;
        const char* completion;
    } cases[] = {
        {"a905", 2008, "a0905"}, {"a105", 2008, "a1105"}, {"SR105", 2008, "SR1105"}, {"a905", 2019, "a1905"},
        {"a805", 2008, "a0805"}, {"a105", 2099, "a0105"},  // the decade digit wraps
        {"a1", 2008, "a11"},     {"ab12345", 2008, ""},    {"a1234", 2008, ""},   {"abc1", 2008, ""},
        {"1a", 2008, ""},        {"ab", 2008, ""},         {"a9x", 2008, ""},
    };
    for (const auto& c : cases) {
        char out[8];
        CompleteContractYear(c.text, c.year, out);
        EXPECT_STREQ(out, c.completion) << c.text;
    }
}

TEST(SmartKbInstruments, DigitCompletionExactHitsAndSecondCodes)
{
    FakeSource source;
    source.markets.resize(3);
    source.markets[0].records = {Record(0, 0, "600600", "\xc7\xe0\xb5\xba"), Record(0, 1, "600601", "x"),
                                 Record(0, 2, "000001", "\xc6\xbd\xb0\xb2")};
    source.markets[1].records = {Record(1, 0, "000600", "y"), Record(1, 1, "600001", "z")};
    source.markets[2].records = {Record(2, 0, "SR105", "s"), Record(2, 1, "sr1105x", "t"), Record(2, 2, "SR", "u")};
    source.markets[2].secondCodes = {"", "SR1105", ""};
    auto m = std::make_unique<SmartKbMatcher>();

    // 600 looks up 600600 and 000600 first (market 0, then market 1), then scans by prefix.
    m->FindInstruments(source, "600", 2008);
    EXPECT_EQ(MatchedCodes(*m), (std::vector<std::string>{"600600", "000600", "600600", "600601", "600001"}));

    m->FindInstruments(source, "0001", 2008);
    EXPECT_EQ(MatchedCodes(*m), (std::vector<std::string>{"000001", "600001"}));

    // An exact code goes to the top; the year completion reaches the second code.
    m->FindInstruments(source, "sr105", 2008);
    EXPECT_EQ(MatchedCodes(*m), (std::vector<std::string>{"SR105", "sr1105"}));

    // Initials: QD matches the first stock's name.
    m->FindInstruments(source, "qd", 2008);
    EXPECT_EQ(MatchedCodes(*m), (std::vector<std::string>{"600600"}));

    EXPECT_FALSE(m->FindInstruments(source, "", 2008));
    EXPECT_FALSE(m->FindInstruments(source, "zz", 2008));
}

TEST(SmartKbInstruments, TheMatchListHolds512)
{
    FakeSource source;
    source.markets.resize(1);
    for (int i = 0; i < 600; ++i)
        source.markets[0].records.push_back(Record(0, int16_t(i), ("A" + std::to_string(i)).c_str(), "n"));
    auto m = std::make_unique<SmartKbMatcher>();
    EXPECT_TRUE(m->FindInstruments(source, "A", 2008));
    EXPECT_EQ(m->MatchCount(), SmartKbMatcher::kMaxMatches);
    EXPECT_STREQ(m->Match(511).code, "A511");
}

TEST(SmartKbRows, CommandsIndicatorsPagesThenInstruments)
{
    FakeSource source;
    source.indicators = {"MACD", "MA", "KDJ"};
    source.pages = {"p1", "", "p3"};
    source.markets.resize(1);
    source.markets[0].records = {Record(0, 0, "MA0901", "m"), Record(0, 1, "M", "\xc3\xde")};
    auto m = std::make_unique<SmartKbMatcher>();

    ASSERT_TRUE(m->BuildMatchList(source, "ma", 2008));
    std::vector<std::pair<int, int>> rows;
    for (int i = 0; i < m->RowCount(); ++i)
        rows.emplace_back(m->Row(i).kind, m->Row(i).index);
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {1, 0}}));

    // The default hot keys offer 0 (tick chart) and 01 to 09 for "0", and no instrument.
    ASSERT_TRUE(m->BuildMatchList(source, "0", 2008));
    std::vector<std::string> keys;
    for (int i = 0; i < m->RowCount(); ++i) {
        ASSERT_EQ(m->Row(i).kind, SmartKbRow::Command);
        keys.emplace_back(source.hotKeys[m->Row(i).index].keys);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "01", "02", "03", "04", "05", "06", "07", "08", "09"}));

    // A lone full stop lists the default page and the pages with a file, and no instrument.
    ASSERT_TRUE(m->BuildMatchList(source, ".", 2008));
    rows.clear();
    for (int i = 0; i < m->RowCount(); ++i)
        rows.emplace_back(m->Row(i).kind, m->Row(i).index);
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{3, 0}, {3, 1}, {3, 3}}));

    EXPECT_FALSE(m->BuildMatchList(source, "", 2008));
    EXPECT_EQ(m->RowCount(), 0);
}
