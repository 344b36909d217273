#include "core/string_helpers.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(StringHelpers, AnsiToBuffer)
{
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(AnsiToBuffer("hello", buf, 0), 0);
    EXPECT_EQ(buf[0], 'x');  // nothing written
    EXPECT_EQ(AnsiToBuffer("hello", buf, -5), 0);
    EXPECT_EQ(AnsiToBuffer("hello", buf, 1), 0);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');
    EXPECT_EQ(AnsiToBuffer("hello world", buf, 8), 7);
    EXPECT_STREQ(buf, "hello w");
    EXPECT_EQ(AnsiToBuffer("hi", buf, 8), 2);
    EXPECT_STREQ(buf, "hi");
    // "ab" then two GBK characters (4 bytes): room for 3 bytes would split the first one.
    const std::string gbk = "ab\xC4\xE3\xBA\xC3";
    EXPECT_EQ(AnsiToBuffer(gbk, buf, 4), 2);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(AnsiToBuffer(gbk, buf, 6), 4);
    EXPECT_STREQ(buf, "ab\xC4\xE3");
    EXPECT_EQ(AnsiToBuffer(gbk, buf, 7), 6);
}

TEST(StringHelpers, AnsiToTempReturnsAnOwnedCut)
{
    const std::string longText(600, 'q');
    const std::string a = AnsiToTemp(longText);
    EXPECT_EQ(a, std::string(511, 'q'));
    const std::string b = AnsiToTemp("second");
    EXPECT_EQ(a.size(), 511u);  // the first result survives the next call
    EXPECT_EQ(b, "second");
}

TEST(StringHelpers, Trim)
{
    struct Case {
        const char* in;
        const char* left;
        const char* right;
        const char* both;
    };
    const Case cases[] = {
        {"  abc  ", "abc  ", "  abc", "abc"},
        {" \t\r\n\x01\x7F ", "", "", ""},
        {"", "", "", ""},
        {"\xC4\xE3 x \xBA\xC3", "\xC4\xE3 x \xBA\xC3", "\xC4\xE3 x \xBA\xC3", "\xC4\xE3 x \xBA\xC3"},
        {" \xA1\xA1 ", "\xA1\xA1 ", " \xA1\xA1", "\xA1\xA1"},  // a full-width blank is kept
        {"\xC4\xE3\x20", "\xC4\xE3 ", "\xC4\xE3", "\xC4\xE3"},
    };
    for (const Case& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        EXPECT_STREQ(TrimLeftText(buf), c.left);
        std::strcpy(buf, c.in);
        EXPECT_STREQ(TrimRightText(buf), c.right);
        std::strcpy(buf, c.in);
        EXPECT_STREQ(TrimText(buf), c.both);
        EXPECT_EQ(TrimmedText(c.in), c.both);
    }
    EXPECT_EQ(TrimText(nullptr), nullptr);
}

}  // namespace
