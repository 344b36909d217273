/*
 * Pins the low-level scanning helpers for formula text: skipping blanks and brace comments in both
 * directions, recognising numbers and names, and folding case. The text may hold double-byte
 * characters whose second byte looks like an ASCII letter or brace, so the helpers have to step by
 * character and not by byte. Most checks compare exact pointers or byte lengths, which makes an
 * off-by-one visible.
 */
#include <gtest/gtest.h>

#include <string>

#include "formula/scanner.h"

using namespace formula;

TEST(Scanner, BlanksAndComments)
{
    EXPECT_TRUE(IsBlank(1));
    EXPECT_TRUE(IsBlank(' '));
    EXPECT_TRUE(IsBlank(127));
    EXPECT_TRUE(IsBlank(255));
    // The terminator is no blank, so a skip stops at the end of the text.
    EXPECT_FALSE(IsBlank(0));
    EXPECT_FALSE(IsBlank('A'));

    const char* t = "  {a} {b}\t X";
    EXPECT_EQ(SkipBlanksAndComments(t), t + 11);
    // An unclosed comment swallows the rest, so the result points at the terminator and not at X.
    const char* open = " {never closed X";
    EXPECT_EQ(*SkipBlanksAndComments(open), '\0');
    EXPECT_NE(NextSignificantIs(" {c} :", ':'), nullptr);
    EXPECT_EQ(NextSignificantIs(" {c} ;", ':'), nullptr);

    // From the last blank at index 7 back over "{x}" to the B at index 1.
    const char* back = "AB {x}  ";
    EXPECT_EQ(BackSkipBlanksAndComments(back + 7, back), back + 1);
    EXPECT_EQ(BackSkipBlanksAndComments(back + 1, back + 2), back + 1);  // before the start
}

// A double-byte character whose trail byte is '}' does not end a comment.
TEST(Scanner, CommentWithDoubleByteTrailBrace)
{
    const char text[] = "{\xB0\x7D}X";
    // A byte-wise scan would take the 0x7D at index 2 as the end and stop at index 3 instead of 4.
    EXPECT_EQ(SkipBlanksAndComments(text), text + 4);
}

TEST(Scanner, DecimalTokens)
{
    // An empty token counts as a number with value 0, and a rejected token also converts to 0, so
    // the value alone does not tell them apart. The last two cases differ by one leading zero: the
    // length decides, not the value.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12", true, 12}, {"3.5", true, 3.5}, {"7.", true, 7}, {".5", true, 0.5}, {"", true, 0},
        {"1.2.3", false, 0}, {"1a", false, 0}, {"0000000000000000000000000000001", true, 1},
        {"00000000000000000000000000000001", false, 0},
    };
    for (const Case& c : cases) {
        const auto n = static_cast<int32_t>(std::string(c.text).size());
        EXPECT_EQ(IsDecimalToken(c.text, n), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(TokenToDouble(c.text, n), c.value) << c.text;
    }
}

TEST(Scanner, NamesAndUpperCase)
{
    EXPECT_EQ(NameLength("MA5(C"), 3);
    EXPECT_EQ(NameLength("_X1 "), 3);
    EXPECT_EQ(NameLength("1X"), 0);
    // Two double-byte characters and Z make 5 bytes; lengths count bytes, not characters.
    EXPECT_EQ(NameLength("\xB0\xA1\xB0\x41Z+"), 5);
    EXPECT_EQ(NameLength("\xB0\x20"), 0);  // a lead byte with a bad trail byte starts no name

    // Trail bytes that are letters stay as they are.
    char text[] = "ma(c,\xB0\x61)+x";
    // Changes the text in place, so it needs a writable array.
    UpperCaseFormula(text);
    EXPECT_STREQ(text, "MA(C,\xB0\x61)+X");

    // The whole name has to match; a longer name or a mere prefix does not.
    EXPECT_TRUE(IsDrawFunctionName("DRAWTEXT", 8));
    EXPECT_FALSE(IsDrawFunctionName("DRAWTEXTS", 9));
    EXPECT_FALSE(IsDrawFunctionName("DRAW", 4));

    EXPECT_TRUE(NameEqualsNoCase("close", 5, "CLOSE"));
    EXPECT_FALSE(NameEqualsNoCase("clos", 4, "CLOSE"));
    EXPECT_FALSE(NameEqualsNoCase("closes", 6, "CLOSE"));
    // 'a' as a trail byte is not folded to 'A'.
    EXPECT_FALSE(NameEqualsNoCase("\xB0\x61", 2, "\xB0\x41"));
}

TEST(Scanner, TakeIdentifierBackwards)
{
    char out[64];
    const char text[] = "X:MA5+\xB0\xA1.5*";
    // The pointer is at the last character of the word, and the scan runs left until the ':' at
    // index 1.
    EXPECT_EQ(TakeIdentifierBackwards(text + 4, text, out), 3);
    EXPECT_STREQ(out, "MA5");
    EXPECT_EQ(TakeIdentifierBackwards(text + 9, text, out), 4);
    EXPECT_STREQ(out, "\xB0\xA1.5");
    // An operator is taken alone, as one character.
    EXPECT_EQ(TakeIdentifierBackwards(text + 10, text, out), 1);
    EXPECT_STREQ(out, "*");
    std::string longName(80, 'A');
    // The 80 letters are cut to 62, which with the terminator fits the 64-byte buffer.
    EXPECT_EQ(TakeIdentifierBackwards(longName.c_str() + 79, longName.c_str(), out), 62);
}
