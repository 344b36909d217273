#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <QString>

#include "platform/text.h"

namespace {

const std::string kZhong = "\xD6\xD0";  // 中
const std::string kWen = "\xCE\xC4";    // 文

TEST(GbkText, ConvertsBothWays)
{
    EXPECT_EQ(GbkToUtf8(kZhong + kWen + "A1"), "中文A1");
    EXPECT_EQ(Utf8ToGbk("中文A1"), kZhong + kWen + "A1");
    EXPECT_EQ(GbkToQString(kZhong + kWen), QString::fromUtf8("中文"));
    EXPECT_EQ(QStringToGbk(QString::fromUtf8("宋体")), Utf8ToGbk("宋体"));
    EXPECT_EQ(GbkToUtf8(""), "");
    // A broken byte becomes U+FFFD and decoding goes on; a character GBK lacks becomes one '?'.
    EXPECT_EQ(GbkToUtf8("a\x81"), "a\xEF\xBF\xBD");
    EXPECT_EQ(GbkToUtf8("\xFF" "b"), "\xEF\xBF\xBD" "b");
    EXPECT_EQ(Utf8ToGbk("x\xF0\x9F\x98\x80y"), "x?y");
    EXPECT_EQ(Utf8ToGbk("x\xC3y"), "x?y");
}

TEST(GbkText, CutsOnCharacterBoundaries)
{
    const std::string text = "A" + kZhong + kWen + "B";  // A 中 文 B: 6 bytes
    struct Case {
        size_t max;
        size_t expected;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {100, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        EXPECT_EQ(GbkCutLength(text, c.max), c.expected);
    }
    // A trail byte in 0x40-0x7E is not mistaken for a character start.
    const std::string trailA = "\x81\x41\x81\x41";
    EXPECT_EQ(GbkCutLength(trailA, 3), 2u);
    EXPECT_EQ(GbkCut(trailA, 3), "\x81\x41");
    // A lone lead byte at the end counts as one.
    EXPECT_EQ(GbkCutLength("ab\x81", 3), 3u);
}

TEST(GbkText, AsciiCaseFoldingLeavesTrailBytes)
{
    const std::string mixed = "ab\x81" "a" "cd" + kZhong + "z";  // 0x81 0x61 is one character
    EXPECT_EQ(GbkUpperAscii(mixed), "AB\x81" "a" "CD" + kZhong + "Z");
    std::string inPlace = mixed;
    GbkUpperAscii(inPlace.data());
    EXPECT_EQ(inPlace, GbkUpperAscii(mixed));
    EXPECT_EQ(GbkLowerAscii("X\x81" "AY"), "x\x81" "Ay");

    EXPECT_EQ(GbkCompareNoCase("abc", "ABC"), 0);
    EXPECT_EQ(GbkCompareNoCase("\x81" "a", "\x81" "A"), 1);  // trail bytes differ
    EXPECT_LT(GbkCompareNoCase("abc", "abd"), 0);
    EXPECT_LT(GbkCompareNoCase("ab", "abc"), 0);
    EXPECT_GT(GbkCompareNoCase(kZhong, "z"), 0);  // bytes compare unsigned
}

}  // namespace
