/*
 * Compiles formulas and inspects what the CVmIndex holds afterwards: the error with its place in
 * the text, the postfix order, the statements with their attributes, the list of drawings and the
 * cross-reference targets. No bars are calculated. The fixture registers a fake market and
 * prepares an index with two parameters, while some tests build their own index to control its
 * parameters. The second argument of Compile decides whether quoted instrument codes are looked
 * up: false looks them up, true skips that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/postfix_listing.h"
#include "formula/vm_index.h"
#include "formula/vm_index_expression.h"
#include "formula/vm_index_function.h"
#include "formula/vm_index_refother.h"
#include "test_calculate_fixture.h"

using formula_test::FakeMarket;
using formula_test::Param;

namespace {

class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        market.Add("600000", 0, 10);
        market.Add("000001", 1, 11);
        market.Add("EURUSD", 5, 12);
        market.Add("010008", 2, 13);
        // The order of these calls fixes the parameter numbers that the postfix listings show: N
        // is #0 and M is #1.
        index.AddParam(Param("N", 5));
        index.AddParam(Param("M", 3));
    }

    // Declared before index, so it is destroyed after it and the fake market is still registered
    // while the index is torn down.
    FakeMarket market;
    CVmIndex index;
};

// Position and length count bytes from the start of the whole formula, comments and line breaks
// included. A double-byte name therefore has length 2, and an error at the end of the text can
// have length 0. For a null message neither number is checked.
struct Case {
    std::string formula;
    const char* message;  // null: compiles
    int32_t position;
    int32_t length;
};

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

// One argument more than the limit of 16. The arguments start at byte 4 and are two bytes apart,
// so the seventeenth is at 4 + 16 * 2 = 36, the position the table expects.
std::string SeventeenArgs()
{
    return "MAX(C,O,H,L,C,O,H,L,C,O,H,L,C,O,H,L,C)";
}

}  // namespace

// Accepted and refused formulas with the exact message, position and length.
TEST_F(CompilerTest, AcceptRejectTable)
{
    // The two lengths sit on either side of the limit: 259 bytes compile and 260 do not. The error
    // for a text that is too long starts at 16, after the opening quote, whereas an empty text is
    // reported from the quote itself, at 15 with length 2.
    const std::string text259 = "DRAWTEXT(C>O,H,'" + Repeat('T', 259) + "')";
    const std::string text260 = "DRAWTEXT(C>O,H,'" + Repeat('T', 260) + "')";
    // Eighty levels go well past the limit, so the reported position shows where it lies. Each
    // "ABS(" takes 4 bytes, and the error at 4 * 64 = 256 marks the name of the 65th nested call.
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 80; ++i)
            s += "ABS(";
        s += "C";
        for (int i = 0; i < 80; ++i)
            s += ")";
        return s;
    }();
    // A sign is accepted where an operand starts an expression, a bracket, an argument or the
    // right side of a comparison, but not after * or -. So A:C;A>-5 compiles, while A:C;A*-5 fails
    // at byte 6, the minus. Blanks matter after some control words: the one following COLORSTICK
    // is itself the error at byte 14, while the one after PRECIS2 is skipped.
    const std::vector<Case> cases = {
        // Language basics.
        {"X:C,COLORSTICK;", nullptr, 0, 0},
        {"X:C,COLORSTICK ;", "语法错误。", 14, 1},
        {"X:C,PRECIS2 ;", nullptr, 0, 0},
        {"MA(C,5)", nullptr, 0, 0},
        {"X:MA(C,5)", nullptr, 0, 0},
        {"X:=MA(C,5)", nullptr, 0, 0},
        {"X: =MA(C,5)", "语法错误。", 3, 1},
        {"X:C;{never closed", nullptr, 0, 0},
        {"  {only a comment", "指标公式不能为空。", 0, 0},
        {"", "指标公式不能为空。", 0, 0},
        {"-5", nullptr, 0, 0},
        {"(-5)", nullptr, 0, 0},
        {"A:C;A>-5", nullptr, 0, 0},
        {"MAX(-1,C)", nullptr, 0, 0},
        {"A:C;A*-5", "语法错误。", 6, 1},
        {"A:C;A--5", "语法错误。", 6, 1},
        {".5", nullptr, 0, 0},
        {"C*0.5", nullptr, 0, 0},
        {"C*.5", "运算符使用有误。", 2, 1},
        {"C*(.5)", "运算符使用有误。", 3, 1},
        {"C .5", "语法错误。", 2, 1},
        {"1.2.3", "语法错误，数值格式不正确。", 3, 1},
        {Repeat('1', 32), "数值太长。", 0, 32},
        {Repeat('1', 31), nullptr, 0, 0},
        {")", "语法错误。", 0, 1},
        {"C!", "错误字符。", 1, 1},
        {"(C", "括号不匹配。", 2, 0},
        {"C+", "表达式意外结束。", 2, 0},
        {"C AND;", "表达式意外结束。", 5, 1},
        {"AND C", "语法错误。", 0, 3},
        {"C C", "语法错误。", 2, 1},
        {"C=<O", "语法错误。", 2, 1},
        // Names and calls.
        {"FOO", "变量未定义。", 0, 3},
        {"FOO(C)", "不支持此函数。", 0, 3},
        {"ABCDEFGHIJKLMNOP", "变量未定义。", 0, 16},
        {"ABCDEFGHIJKLMNOP(C)", "不支持此函数。", 0, 16},
        {"ABCDEFGHIJKLMNOP:C", "变量名太长，名称最长为 15 个字符。", 0, 16},
        {"X:DRAWTEXT(C,H,'A')", "绘图函数应单独使用，且不能有名称。", 2, 8},
        {"MA(C)", "函数缺少参数。", 0, 2},
        {"MA(C,5,1)", "函数参数过多。", 7, 1},
        {SeventeenArgs(), "函数参数过多。", 36, 1},
        {"MA(C,)", "语法错误。", 5, 1},
        {"MA(C,5", "语法错误。", 6, 0},
        {"C()", nullptr, 0, 0},
        {"X:C; X:O;", "变量名称与已有变量相同，请使用其它名称。", 5, 1},
        {"N:C", "变量名称与参数名称重复，请使用其它名称。", 0, 1},
        {"C:O;X:C", nullptr, 0, 0},
        {"C:O;X:C()", "由于已定义了同名的变量，此函数不再可用。请更改同名变量的名称。", 6, 1},
        {"X:", "变量的表达式不能为空。", 0, 1},
        {"X:REF(X,1)+1;", nullptr, 0, 0},
        {deep, "函数嵌套层数过多。", 4 * 64, 3},
        // An error in the third statement, after comments.
        {"{first}A:C;\n{second} B:O;\n{third} Z:A+B+;", "表达式意外结束。", 40, 1},
        // Control words.
        {"X:C,PRECIS7", "此处需要十进制整数，取值范围 0 - 6 。", 10, 1},
        {"X:C,PRECIS12345678901", "数值太长。此处取值范围为 0 - 6 。", 10, 11},
        {"X:C,LINETHICK", "语法错误。此处需要十进制整数，取值范围 0 - 7 。", 13, 1},
        {"X:C,LINETHICK3X", "此处需要十进制整数，取值范围 0 - 7 。", 14, 1},
        {"X:C,COLORSYSCOLOR7,COLORSYSCOLOR07", nullptr, 0, 0},
        {"X:C,COLORSYSCOLOR64", "颜色值格式不正确。", 9, 10},
        {"X:C,COLOR12345G", "颜色值格式不正确。", 9, 6},
        {"X:C,COLORFF00FF {c} ,STICK", nullptr, 0, 0},
        {"X:C,FOO", "控制符不可识别或不可在此使用。", 4, 3},
        {"X:C,STICKS", "语法错误。", 9, 1},
        {"X:C;,", "语法错误。", 4, 1},
        // Reference lines.
        {"REFLINE:;", nullptr, 0, 0},
        {"REFLINE:20,- 80.5 {c};X:C", nullptr, 0, 0},
        {"REFLINE:20;REFLINE:30", "参考线重复定义。", 11, 7},
        {"REFLINE:A", "设置参考线时必须使用数值。", 8, 1},
        {"REFLINE:1.2.3", "语法错误，数值格式不正确。", 8, 5},
        {"REFLINE:12 3", "语法错误，数值格式不正确。", 11, 1},
        // Cross references.
        {"\"SH600000$CLOSE\"", nullptr, 0, 0},
        {"\"sz000001$close\"*2", nullptr, 0, 0},
        {"\" EURUSD {c} $ HIGH \"", nullptr, 0, 0},
        {"MA(\"010008$CLOSE\",5)", nullptr, 0, 0},
        {"MA(C,\"010008$CLOSE\")", "语法错误。", 5, 1},
        {"\"SH60000$CLOSE\"", "语法错误，品种代码太长。", 1, 7},
        {"\"SX600000$CLOSE\"", "语法错误，品种代码太长。", 1, 8},
        {"\"SH600000$MA\"", "语法错误，数据类型不可引用。", 10, 2},
        {"\"SH600000$FOO\"", "语法错误，指定的数据类型不存在。", 10, 3},
        {"\"SH600000$\"", "语法错误，请指定需要引用的数据类型。", 9, 1},
        {"\"$CLOSE\"", "语法错误，请指定需要引用数据的品种代码。", 1, 1},
        {"\"SH600000 CLOSE\"", "语法错误，目前仅支持跨品种数据调用。", 0, 1},
        {"C+\"SH600000$CLOSE", "语法错误，无与之匹配的 \" 。", 2, 1},
        {"\"XYZ999$CLOSE\"", "错误，指定的品种不存在。", 1, 6},
        {"C\"SH600000$CLOSE\"", "语法错误。", 1, 1},
        // Drawing statements.
        {text259, nullptr, 0, 0},
        {text260, "文字长度不能超过256（128个汉字）。", 16, 260},
        {"DRAWTEXT(C>O,H,'')", "文字不能为空。", 15, 2},
        {"DRAWBMP(C>O,H,'')", "图片路径不能为空。", 14, 2},
        {"DRAWTEXT(C>O,H,X)", "此处应使用字符串。", 15, 1},
        {"DRAWTEXT(C>O,H,'ABC", "表达式意外结束。", 15, 4},
        {"DRAWTEXT(C>O,H,'A'),ALIGN0,VALIGN2,COLORRED", nullptr, 0, 0},
        {"DRAWTEXT(C>O,H,'A'),ALIGN3", "此处需要十进制整数，取值范围 0 - 2 。", 25, 1},
        {"DRAWTEXT(C>O,H,'A'),LINETHICK2", "控制符不可识别或不可在此使用。", 20, 10},
        {"DRAWTEXT (C>O, H, 'A') ;X:C", nullptr, 0, 0},
        {"DRAWTEXT(,H,'A')", "语法错误。", 9, 1},
        {"DRAWICON(C>O,L,1)", nullptr, 0, 0},
        {"DRAWICON(C>O,L,X)", "此处需要十进制整数，取值范围 1 - 14 。", 15, 1},
        {"DRAWICON(C>O,L,12345678901)", "数值太长。此处取值范围为 1 - 14 。", 15, 11},
        {"STICKLINE(C>O,C,O,4,0)", nullptr, 0, 0},
        {"STICKLINE(C>O,C,O)", "函数缺少参数。", 17, 1},
        {"FILLRGN(C>O,C,O,H)", "语法错误。", 15, 1},
        {"DRAWKLINE(H,O,L,C)", nullptr, 0, 0},
        {"PARTLINE(C>O,C),CIRCLEDOT,LINETHICK2,COLOR00FF00", nullptr, 0, 0},
        {"POLYLINE(C>O,C),CIRCLEDOT", "控制符不可识别或不可在此使用。", 16, 9},
        {"DRAWGBK(C>O,COLORRGB(1,2,3),0,1)", nullptr, 0, 0},
        {"DRAWBKBMP(C>O,'A.BMP')", nullptr, 0, 0},
        {"DRAWNUMBER(C>O,H,C,2)", nullptr, 0, 0},
        // Double-byte names.
        {"\xB0\x41:C;\xB0\x41*2", nullptr, 0, 0},
        {"\xB0\x7B", "变量未定义。", 0, 2},
        {"{\xB0\x7D}X:C", nullptr, 0, 0},
        {"X:C\xB0", "错误字符。", 3, 1},
    };
    for (const Case& c : cases) {
        // A new index for each case keeps names and errors of one formula from influencing the
        // next. It has the parameter N but not M, which the rows about name clashes rely on.
        CVmIndex ind;
        ind.AddParam(Param("N", 5));
        // With false the codes are looked up in the fixture's market, so the row with XYZ999 fails
        // while those with 600000 or EURUSD find their instrument.
        const bool ok = ind.Compile(c.formula.c_str(), false);
        if (!c.message) {
            EXPECT_TRUE(ok) << c.formula << " -> " << ind.errorMessage << " at " << ind.errorPosition;
            continue;
        }
        EXPECT_FALSE(ok) << c.formula;
        // The wording is compared byte for byte, so a changed message in the compiler needs the
        // same change in this table.
        EXPECT_STREQ(ind.errorMessage, c.message) << c.formula;
        EXPECT_EQ(ind.errorPosition, c.position) << c.formula;
        EXPECT_EQ(ind.errorLength, c.length) << c.formula;
    }
}

TEST_F(CompilerTest, InstrumentCheckIsOptional)
{
    // XYZ999 is not in the fake market, so this can succeed only if the code is not checked.
    EXPECT_TRUE(index.Compile("\"XYZ999$CLOSE\"", true));
    // Both codes below do exist, and a successful lookup would go unnoticed in the result. The
    // unchanged counter shows that none was made at all.
    const int before = market.lookups;
    EXPECT_TRUE(index.Compile("\"SH600000$CLOSE\"+\"000001$OPEN\"", true));
    EXPECT_EQ(market.lookups, before);
}

// The postfix form of a few formulas.
TEST_F(CompilerTest, PostfixListings)
{
    // In the expected strings #n is parameter n, @n is the line of statement n, and @-1 is the
    // line being defined. A cross reference is listed as its code and $, without the data type. A
    // leading minus becomes a subtraction from 0 that is applied after a product: -C*O with C=3
    // and O=2 gives 0 - (3 * 2) = -6. Comparisons have equal rank and group from the left, and AND
    // binds tighter than OR.
    struct Listing {
        const char* formula;
        std::vector<std::string> variables;
    } cases[] = {
        {"A:C;B:A*2;", {"C", "@0 2 *"}},
        {"X:REF(X,1)+1;", {"REF(@-1; 1) 1 +"}},
        {"-C*O", {"0 C O * -"}},
        {"C>-O+H", {"C 0 O - H + >"}},
        {"1+2*3-4", {"1 2 3 * + 4 -"}},
        {"(1+2)*3", {"1 2 + 3 *"}},
        {"1<2=1<>0", {"1 2 < 1 = 0 <>"}},
        {"C>O AND H>L OR V=0", {"C O > H L > AND V 0 = OR"}},
        {"C OR O AND H", {"C O H AND OR"}},
        {"+C", {"C"}},
        {".5+N*M", {"0.5 #0 #1 * +"}},
        {"MA(C,N)/2", {"MA(C; #0) 2 /"}},
        {"\"SH600000$CLOSE\"+\"EURUSD$HIGH\"", {"SH600000$ EURUSD$ +"}},
        {"X:=C;Y:X+1,STICK", {"C", "@0 1 +"}},
    };
    for (const Listing& c : cases) {
        // One index serves all formulas, so each compile also has to replace the variables of the
        // one before.
        ASSERT_TRUE(index.Compile(c.formula, false)) << c.formula << ": " << index.errorMessage;
        // Stops the test on a wrong count, before the loop below uses the expected size to index
        // the variables.
        ASSERT_EQ(index.VariableCount(), c.variables.size()) << c.formula;
        for (size_t i = 0; i < c.variables.size(); ++i)
            EXPECT_EQ(formula::PostfixListing(*index.VariableAt(int32_t(i))->expression), c.variables[i])
                << c.formula;
    }
}

TEST_F(CompilerTest, StatementsAndTheirAttributes)
{
    ASSERT_TRUE(index.Compile("a:c;b:=o,precis2,linethick3,colorred;h,volstick;refline:80,20,80,-5.25;", false));
    // The stored text is upper-cased but otherwise complete: it still has the second 80 of the
    // REFLINE, although only three reference lines come out of it.
    EXPECT_STREQ(index.formulaText, "A:C;B:=O,PRECIS2,LINETHICK3,COLORRED;H,VOLSTICK;REFLINE:80,20,80,-5.25;");
    ASSERT_EQ(index.VariableCount(), 3u);
    const CVmIndexVariable* a = index.VariableAt(0);
    const CVmIndexVariable* b = index.VariableAt(1);
    const CVmIndexVariable* h = index.VariableAt(2);
    EXPECT_STREQ(a->name, "A");
    EXPECT_EQ(a->flags & CVmIndexVariable::Drawn, CVmIndexVariable::Drawn);
    EXPECT_EQ(a->precision, 4);
    // A statement written with := is compiled and numbered like the others but lacks the Drawn
    // flag. The flag, not the presence of a variable, tells whether a line is to be shown.
    EXPECT_EQ(b->flags & CVmIndexVariable::Drawn, 0u);
    EXPECT_EQ(b->precision, 2);
    EXPECT_EQ(b->thickness, 3);
    // Red is in the lowest byte, the order of a Windows COLORREF.
    EXPECT_EQ(b->colour, 0x0000FFu);
    EXPECT_TRUE(b->flags & CVmIndexVariable::ExplicitColour);
    EXPECT_STREQ(h->name, "");
    EXPECT_EQ(h->style, kStyleVolStick);
    ASSERT_EQ(index.refLineCount, 3u);
    EXPECT_EQ(index.refLines[0].value, 80);
    EXPECT_EQ(index.refLines[1].value, 20);
    EXPECT_EQ(index.refLines[2].value, -5.25);
    EXPECT_EQ(index.refLines[2].decimals, 2);

    ASSERT_TRUE(index.Compile("X:C,COLORSYSCOLOR07", false));
    // Here colour holds the number 7 of a scheme entry and not an RGB value. SchemeColour tells
    // the two apart, so the flag has to be read before the colour is used.
    EXPECT_EQ(index.VariableAt(0)->colour, 7u);
    EXPECT_TRUE(index.VariableAt(0)->flags & CVmIndexVariable::SchemeColour);

    ASSERT_TRUE(index.Compile("DRAWTEXT(C>O,H,'up'),ALIGN2,VALIGN0,COLOR00FF00;"
                              "DRAWICON(1,L,7);STICKLINE(C>O,C,O,4,0);PARTLINE(1,C),CROSSDOT,LINETHICK5",
                              false));
    // The drawings form a linked list in the order of the formula, apart from the variables. The
    // checks below follow next from the text to the icon, the stick and the part line.
    const CVmIndexDraw* text = index.draws;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->kind, kDrawText);
    EXPECT_STREQ(text->text, "UP");  // the whole formula is upper-cased
    EXPECT_EQ(text->alignment, 2u);
    EXPECT_EQ(text->colour, 0x00FF00u);
    const CVmIndexDraw* icon = text->next;
    int32_t iconNumber = 0;
    // For an icon the text field holds the number as four raw bytes instead of characters. Copying
    // them out avoids reading a character buffer through an int pointer.
    std::memcpy(&iconNumber, icon->text, 4);
    EXPECT_EQ(iconNumber, 7);
    const CVmIndexDraw* stick = icon->next;
    EXPECT_EQ(stick->kind, kStickLine);
    // The first argument of STICKLINE, C>O, is stored as the condition, and the other four fill
    // arguments 0 to 3.
    EXPECT_NE(stick->condition, nullptr);
    for (int j = 0; j < 4; ++j)
        EXPECT_NE(stick->arguments[j], nullptr);
    const CVmIndexDraw* part = stick->next;
    EXPECT_EQ(part->lineStyle, 10);
    EXPECT_EQ(part->thickness, 5);
    // No colour word was given for this drawing, and all bits set marks that. It cannot be
    // confused with a colour of three bytes.
    EXPECT_EQ(part->colour, 0xFFFFFFFFu);
}

TEST_F(CompilerTest, CrossReferenceTargets)
{
    ASSERT_TRUE(index.Compile("\"SH600000$CLOSE\"+\"sz000001$VOL\"+\"EURUSD$HIGH\"", false));
    const CVmIndexExpression* e = index.VariableAt(0)->expression;
    // Cross references are numbered in the order they appear in the expression.
    const CVmIndexRefother* sh = e->CrossReferenceAt(0);
    const CVmIndexRefother* sz = e->CrossReferenceAt(1);
    const CVmIndexRefother* plain = e->CrossReferenceAt(2);
    EXPECT_EQ(sh->market, 0);
    EXPECT_STREQ(sh->code, "600000");
    EXPECT_EQ(sz->market, 1);
    EXPECT_STREQ(sz->code, "000001");
    // Without an SH or SZ prefix the market stays 255, even though this compile looks the code up
    // and the fake has EURUSD in market 5. Code that uses the target must be ready for a market
    // that is still open.
    EXPECT_EQ(plain->market, 255);
    EXPECT_STREQ(plain->code, "EURUSD");
    EXPECT_EQ(plain->agent, -1);  // bound by the calculation, not the compiler
    EXPECT_NE(plain->dataType, nullptr);
}

// A failed compile leaves the indicator as it was; only the error changes.
TEST_F(CompilerTest, FailedCompileKeepsTheIndicator)
{
    std::strcpy(index.name, "KDJ");
    ASSERT_TRUE(index.Compile("A:C;B:O;REFLINE:50", false));
    // X:C is valid by itself and the error comes only with the second statement. That shows that
    // statements already compiled in a failing formula do not reach the index either.
    ASSERT_TRUE(index.Compile("X:C; X:O;", false) == false);
    EXPECT_STREQ(index.errorMessage, "变量名称与已有变量相同，请使用其它名称。");
    EXPECT_STREQ(index.name, "KDJ");
    EXPECT_EQ(index.paramCount, 2u);
    EXPECT_EQ(index.VariableCount(), 2u);
    EXPECT_EQ(index.refLineCount, 1u);
    EXPECT_STREQ(index.formulaText, "A:C;B:O;REFLINE:50");

    // A successful compile does replace everything: the old error is cleared, and the reference
    // line at 50 disappears because the new formula has none.
    ASSERT_TRUE(index.Compile("A:C", false));
    EXPECT_STREQ(index.errorMessage, "");
    EXPECT_EQ(index.refLineCount, 0u);
}

TEST_F(CompilerTest, WholeSeriesIsSetAndKept)
{
    // ZIG and FILTER are what set the flag here. It is kept for each variable and each drawing and
    // also gathered on the index, so A stays without it beside B.
    ASSERT_TRUE(index.Compile("A:C;B:MA(C,2)+ZIG(3,5);DRAWTEXT(FILTER(C>O,3),H,'X')", false));
    EXPECT_FALSE(index.VariableAt(0)->flags & CVmIndexVariable::WholeSeries);
    EXPECT_TRUE(index.VariableAt(1)->flags & CVmIndexVariable::WholeSeries);
    EXPECT_TRUE(index.draws->flags & CVmIndexDraw::WholeSeries);
    EXPECT_TRUE(index.flags & CVmIndex::WholeSeries);
    ASSERT_TRUE(index.Compile("A:C", false));
    // The flag on the index outlives the formula that set it, as A:C alone would not set it. To
    // learn about the current formula, look at the variables and drawings.
    EXPECT_TRUE(index.flags & CVmIndex::WholeSeries);
}

// The parameter takes the name away from the function only when it is called. As a plain operand
// it is the parameter itself, listed as #0, so the second formula compiles in the same index.
TEST_F(CompilerTest, ParametersHideBuiltins)
{
    CVmIndex ind;
    ind.AddParam(Param("MA", 5));
    ASSERT_FALSE(ind.Compile("X:MA(C,5)", false));
    EXPECT_STREQ(ind.errorMessage, "由于已定义了同名的参数，此函数不再可用。请更改同名参数的名称。");
    EXPECT_EQ(ind.errorPosition, 2);
    ASSERT_TRUE(ind.Compile("X:C*MA", false));
    EXPECT_EQ(formula::PostfixListing(*ind.VariableAt(0)->expression), "C #0 *");
}

TEST_F(CompilerTest, CopyFromCompilesWithoutInstrumentCheck)
{
    CVmIndex library;
    std::strcpy(library.name, "CROSSX");
    library.AddParam(Param("N", 3));
    // SetFormulaText is enough for the source of a copy, as the library is never compiled here.
    // CopyFrom has to bring the parameters along too, since the formula refers to N, and it
    // succeeds although XYZ999 is not in the fake market.
    library.SetFormulaText("X:\"XYZ999$CLOSE\"*N;REFLINE:1");
    library.SetNotes("notes");
    CVmIndex pane;
    ASSERT_TRUE(pane.CopyFrom(library));
    EXPECT_STREQ(pane.name, "CROSSX");
    EXPECT_STREQ(pane.notes, "notes");
    EXPECT_EQ(pane.refLineCount, 1u);
    EXPECT_EQ(pane.VariableCount(), 1u);

    CVmIndex assigned;
    // Unlike CopyFrom, Assign takes over the text without its compiled form, so the copy has no
    // variables or reference lines.
    assigned.Assign(pane);
    EXPECT_EQ(assigned.refLineCount, 0u);
    EXPECT_EQ(assigned.VariableCount(), 0u);
    EXPECT_STREQ(assigned.formulaText, pane.formulaText);
}

// The editor's boxes: an empty formula box is refused before anything else;
// the notes box is copied empty or not.
TEST_F(CompilerTest, CompileAndNotesFromWindow)
{
    // Small numbers play the window handles: 1 has a formula, 2 is empty, 3 has only a comment,
    // and for any other the read fails.
    formula::SetWindowTextReader([](HWND window, std::string& text) {
        if (window == 1)
            text = "x:ma(c,n)";
        else if (window == 2)
            text = "";
        else if (window == 3)
            text = " {only} ";
        else
            return false;
        return true;
    });
    ASSERT_TRUE(index.CompileFromWindow(1, true));
    EXPECT_STREQ(index.formulaText, "X:MA(C,N)");
    // An empty box, a lone comment and a failed read all end in the same message. The single
    // variable left from window 1 shows that the earlier formula survives each of them.
    for (HWND window : {HWND(2), HWND(3), HWND(4)}) {
        EXPECT_FALSE(index.CompileFromWindow(window, true)) << window;
        EXPECT_STREQ(index.errorMessage, "指标公式不能为空。");
        EXPECT_EQ(index.VariableCount(), 1u);
    }
    index.SetNotes("old notes");
    index.SetNotesFromWindow(2);
    EXPECT_STREQ(index.notes, "");
    // The reader is installed through a free function and not on the index, so it would otherwise
    // outlast this test.
    formula::SetWindowTextReader(nullptr);
}
