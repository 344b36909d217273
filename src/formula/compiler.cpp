/*
 * Turns formula text into the statements of an indicator, with their expressions stored as postfix
 * items. Run steps through the text, ParseStatement picks the kind of each statement, and Walk
 * does the expressions, re-entered through ParseFunctionCall for arguments. The parsers return the
 * number of bytes they consumed, or a negative number on failure, and Fail keeps the first error
 * in the index. Names are looked up among the statements already added, so the order of the text
 * decides what a name means. CVmIndex::Compile is the entry and links equal calls at the end.
 */
#include "formula/compiler.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/mem_alloc.h"
#include "formula/builtin_table.h"
#include "formula/column_eval.h"
#include "formula/formula_market.h"
#include "formula/scanner.h"
#include "formula/vm_index.h"
#include "formula/vm_index_expression.h"
#include "formula/vm_index_function.h"
#include "formula/vm_index_refother.h"

namespace {

using namespace formula;

// Compile messages (shown by the formula editor).
constexpr const char kErrEmptyFormula[] = "指标公式不能为空。";
constexpr const char kErrNoMemory[] = "内存不足。";
constexpr const char kErrSyntax[] = "语法错误。";
constexpr const char kErrBadChar[] = "错误字符。";
constexpr const char kErrUndefined[] = "变量未定义。";
constexpr const char kErrNoFunction[] = "不支持此函数。";
constexpr const char kErrDrawAlone[] = "绘图函数应单独使用，且不能有名称。";
constexpr const char kErrHiddenByVariable[] = "由于已定义了同名的变量，此函数不再可用。请更改同名变量的名称。";
constexpr const char kErrHiddenByParam[] = "由于已定义了同名的参数，此函数不再可用。请更改同名参数的名称。";
constexpr const char kErrTooFewArgs[] = "函数缺少参数。";
constexpr const char kErrTooManyArgs[] = "函数参数过多。";
constexpr const char kErrNumberFormat[] = "语法错误，数值格式不正确。";
constexpr const char kErrNumberTooLong[] = "数值太长。";
constexpr const char kErrOperator[] = "运算符使用有误。";
constexpr const char kErrUnexpectedEnd[] = "表达式意外结束。";
constexpr const char kErrParen[] = "括号不匹配。";
constexpr const char kErrInternal[] = "内部错误。";
constexpr const char kErrNameTooLong[] = "变量名太长，名称最长为 15 个字符。";
constexpr const char kErrRefLineTwice[] = "参考线重复定义。";
constexpr const char kErrNameIsParam[] = "变量名称与参数名称重复，请使用其它名称。";
constexpr const char kErrNameIsVariable[] = "变量名称与已有变量相同，请使用其它名称。";
constexpr const char kErrEmptyExpression[] = "变量的表达式不能为空。";
constexpr const char kErrControlWord[] = "控制符不可识别或不可在此使用。";
constexpr const char kErrColour[] = "颜色值格式不正确。";
constexpr const char kErrNeedString[] = "此处应使用字符串。";
constexpr const char kErrEmptyText[] = "文字不能为空。";
constexpr const char kErrEmptyPicture[] = "图片路径不能为空。";
constexpr const char kErrTextTooLong[] = "文字长度不能超过256（128个汉字）。";
constexpr const char kErrPictureTooLong[] = "图片路径长度不能超过 256。";
constexpr const char kErrRefLineNumber[] = "设置参考线时必须使用数值。";
constexpr const char kErrTooDeep[] = "函数嵌套层数过多。";
constexpr const char kErrRefNoClose[] = "语法错误，无与之匹配的 \" 。";
constexpr const char kErrRefNoDollar[] = "语法错误，目前仅支持跨品种数据调用。";
constexpr const char kErrRefNoCode[] = "语法错误，请指定需要引用数据的品种代码。";
constexpr const char kErrRefCodeTooLong[] = "语法错误，品种代码太长。";
constexpr const char kErrRefNoInstrument[] = "错误，指定的品种不存在。";
constexpr const char kErrRefNoType[] = "语法错误，请指定需要引用的数据类型。";
constexpr const char kErrRefUnknownType[] = "语法错误，指定的数据类型不存在。";
constexpr const char kErrRefTypeTakesArgs[] = "语法错误，数据类型不可引用。";

// A decimal option value (PRECIS, LINETHICK, ALIGN, VALIGN, the DRAWICON number).
struct RangeMessages {
    const char* noDigit;   // the byte after the word is not a digit
    const char* badChar;   // a non-digit inside the number, or a value out of range
    const char* tooLong;   // more than 10 digits
    // Inclusive bounds, looked at only when ScanOptionNumber is called with checkRange.
    int32_t min;
    int32_t max;
};

constexpr RangeMessages kPrecisRange = {"此处需要十进制整数，取值范围 0 - 6 。", "此处需要十进制整数，取值范围 0 - 6 。",
                                        "数值太长。此处取值范围为 0 - 6 。", 0, 6};
constexpr RangeMessages kThickRange = {"语法错误。此处需要十进制整数，取值范围 0 - 7 。",
                                       "此处需要十进制整数，取值范围 0 - 7 。", "数值太长。此处取值范围为 0 - 7 。", 0, 7};
constexpr RangeMessages kAlignRange = {"语法错误。", "此处需要十进制整数，取值范围 0 - 2 。",
                                       "数值太长。此处取值范围为 0 - 2 。", 0, 2};

struct NamedColour {
    const char* name;
    uint32_t value;
};

// Red is the low byte and blue the high one: RED is 0x0000FF, BLUE 0xFF0000. Some names share a
// value, such as CYAN and AQUA.
constexpr NamedColour kColours[] = {
    {"RED", 0x0000FF},     {"BLUE", 0xFF0000},   {"GRAY", 0x808080},   {"LIME", 0x00FF00},
    {"NAVY", 0x800000},    {"TEAL", 0x808000},   {"CYAN", 0xFFFF00},   {"AQUA", 0xFFFF00},
    {"GREEN", 0x00FF00},   {"WHITE", 0xFFFFFF},  {"OLIVE", 0x008080},  {"BROWN", 0x000084},
    {"YELLOW", 0x00FFFF},  {"SILVER", 0xC0C0C0}, {"MAROON", 0x000080}, {"PURPLE", 0x800080},
    {"MAGENTA", 0xFF00FF}, {"FUCHSIA", 0xFF00FF},
};

struct ControlWord {
    const char* word;
    int32_t style;  // line style, or one of the value words below
};

// Must stay apart from the line styles, because ParseControlWords switches on one number and takes
// whatever is not one of these three as a style.
constexpr int32_t kWordPrecis = 100;
constexpr int32_t kWordColour = 101;
constexpr int32_t kWordThick = 102;

// Tried in this order by their beginning: COLORSTICK before COLOR.
constexpr ControlWord kControlWords[] = {
    {"KSTICK", kStyleKStick},          {"BARSTICK", kStyleBarStick},   {"TOWERSTICK", kStyleTowerStick},
    {"VOLSTICK", kStyleVolStick},      {"COLORSTICK", kStyleColorStick}, {"CIRCLEDOT", kStyleCircleDot},
    {"CROSSDOT", kStyleCrossDot},      {"POINTDOT", kStylePointDot},   {"STICK", kStyleStick},
    {"POINTFIGURE", kStylePointFigure}, {"SSL_VEMOINTERNAL", kStyleVolumeProfile}, {"PRECIS", kWordPrecis},
    {"COLOR", kWordColour},            {"LINETHICK", kWordThick},
};

// Only the beginning has to match, so COLORRED starts with COLOR. strncmp stops at the NUL of p,
// so a text shorter than the word is not read past its end.
bool StartsWith(const char* p, const char* word)
{
    return std::strncmp(p, word, std::strlen(word)) == 0;
}

// The end of the text counts as a terminator, which also stops the scanning loops that test with
// it.
inline bool IsTerminator(char c)
{
    return c == '\0' || c == ',' || c == ';';
}

// Does the byte at p begin an operand (the test that makes '+'/'-' a sign)?
bool BeginsOperand(const char* p)
{
    // Unsigned, since bytes of 128 and more would be negative in a signed char.
    const auto c = static_cast<uint8_t>(*p);
    return IsLetter(c) || IsDigit(c) || c == '(' || IsDoubleByte(p) || (c == '.' && IsDigit(static_cast<uint8_t>(p[1])));
}

// May the byte at p begin an argument after a comma?
bool BeginsArgument(const char* p)
{
    const auto c = static_cast<uint8_t>(*p);
    // Looser than BeginsOperand: a sign or a lone point passes here and is judged by the
    // argument's own parse.
    return IsLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '(' || c == '.' || IsDoubleByte(p);
}

// A call without arguments of a built-in that reads a field of the current
// bar and keeps nothing (the prices, volume, amount and settlement).
bool ReadsTheCurrentBarOnly(const CVmIndexFunction* node)
{
    static constexpr const char* kFields[] = {"C", "CLOSE", "O", "OPEN", "H", "HIGH", "L", "LOW",
                                              "V", "VOL", "AMOUNT", "SETTLE"};
    if (!node || node->firstArgument)
        return false;
    // An exact comparison, so it relies on the upper-cased text that Compile hands to the parser.
    for (const char* field : kFields) {
        if (std::strcmp(node->name, field) == 0)
            return true;
    }
    return false;
}

// Does the expression read the statement's own values (its own name), itself
// or in the arguments of its calls? Such a statement is computed bar after
// bar: each bar's value must be stored before the next bar reads it.
bool ReadsOwnValues(const CVmIndexExpression& e)
{
    // Walk gives an own-name item the index -1; items that read earlier statements have an index
    // from 0 up.
    for (uint32_t i = 0; i < e.count; ++i) {
        if (e.items[i].kind == kItemVariable && e.items[i].index < 0)
            return true;
    }
    // Arguments have item lists of their own, so the calls are searched recursively.
    for (const CVmIndexExpressionFunction* node = e.functions; node; node = node->next) {
        for (const CVmIndexFunctionParam* arg = node->firstArgument; arg; arg = arg->next) {
            if (ReadsOwnValues(*arg))
                return true;
        }
    }
    return false;
}

const BuiltinFunctionEntry* Lookup(const char* text, int32_t length)
{
    // Names hold at most 15 characters, so longer text is refused before the table is asked.
    if (length <= 0 || length > 15)
        return nullptr;
    return LookupBuiltinFunction(text, length);
}

// A colour value after COLOR: named, six hexadecimal digits BBGGRR, or (output
// lines only) SYSCOLORn with n 0 to 63. Sets scheme when it is a scheme entry.
bool ParseColour(const char* p, int32_t length, bool allowScheme, uint32_t& value, bool& scheme)
{
    // Cleared before any match, so a named or hexadecimal colour does not come back marked as a
    // scheme entry.
    scheme = false;
    for (const NamedColour& c : kColours) {
        // Length first: only a whole name matches, and memcmp stays inside both strings.
        if (static_cast<int32_t>(std::strlen(c.name)) == length && std::memcmp(c.name, p, size_t(length)) == 0) {
            value = c.value;
            return true;
        }
    }
    if (length == 6) {
        uint32_t v = 0;
        int32_t i = 0;
        for (; i < 6; ++i) {
            const char c = p[i];
            uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = uint32_t(c - '0');
            else if (c >= 'A' && c <= 'F')
                digit = uint32_t(c - 'A' + 10);
            else
                break;
            // FF0000 gives 0xFF0000, the same value as BLUE. Lower-case digits end the loop and so
            // are refused.
            v = v * 16 + digit;
        }
        if (i == 6) {
            value = v;
            return true;
        }
    }
    // Eight letters and one or two digits: SYSCOLOR7 gives 7, SYSCOLOR63 gives 63, SYSCOLOR64 is
    // refused. Here value is an entry number, not a colour.
    if (allowScheme && length >= 9 && length <= 10 && std::memcmp(p, "SYSCOLOR", 8) == 0) {
        uint32_t n = 0;
        for (int32_t i = 8; i < length; ++i) {
            if (!IsDigit(static_cast<uint8_t>(p[i])))
                return false;
            n = n * 10 + uint32_t(p[i] - '0');
        }
        if (n > 63)
            return false;
        value = n;
        scheme = true;
        return true;
    }
    return false;
}

// A number of a value option: digits up to NUL, ',', ';', a blank (or ')'
// when closeParen). Returns the end of the number, or null after recording an
// error through fail.
template <class FailFn>
const char* ScanOptionNumber(const char* p, bool closeParen, const RangeMessages& messages, FailFn fail,
                             int64_t& value, bool checkRange)
{
    // Covers the missing number too: in PRECIS; the byte after the word is the semicolon.
    if (!IsDigit(static_cast<uint8_t>(*p))) {
        fail(messages.noDigit, p, 1);
        return nullptr;
    }
    const char* q = p;
    while (!IsTerminator(*q) && !IsBlank(static_cast<uint8_t>(*q)) && !(closeParen && *q == ')')) {
        if (!IsDigit(static_cast<uint8_t>(*q))) {
            fail(messages.badChar, q, 1);
            return nullptr;
        }
        ++q;
    }
    const auto length = static_cast<int32_t>(q - p);
    // Ten digits reach 9,999,999,999, more than 32 bits hold, so the sum is kept in 64 bits and
    // cannot overflow. Leading zeros count towards the ten.
    if (length > 10) {
        fail(messages.tooLong, p, length);
        return nullptr;
    }
    value = 0;
    for (const char* d = p; d < q; ++d)
        value = value * 10 + (*d - '0');
    // Without checkRange the caller gets any value of up to ten digits and must bring it into
    // range itself.
    if (checkRange && (value < messages.min || value > messages.max)) {
        fail(messages.badChar, p, length);
        return nullptr;
    }
    return q;
}

}  // namespace

// The text is not copied: it must stay alive while Run works, and error positions are counted in
// bytes from its start.
FormulaCompiler::FormulaCompiler(CVmIndex& index, const char* text, bool skipInstrumentCheck)
    : m_index(index), m_base(text), m_skipInstrumentCheck(skipInstrumentCheck)
{
}

// Later failures are dropped, so the message from the innermost place that noticed the trouble
// survives while its callers unwind. The position must point into the text that begins at m_base.
bool FormulaCompiler::Fail(const char* message, const char* at, int32_t length)
{
    if (!m_failed) {
        m_index.SetError(message, static_cast<int32_t>(at - m_base), length);
        m_failed = true;
    }
    return false;
}

bool FormulaCompiler::Run()
{
    const char* p = SkipBlanksAndComments(m_base);
    while (*p != '\0') {
        const int32_t n = ParseStatement(p);
        if (n < 0) {
            // Makes sure that a failed compile has a message, if need be a general one at the
            // start of the statement.
            if (!m_failed)
                Fail(kErrSyntax, p, 1);
            return false;
        }
        // Nothing consumed means no progress; leaving the loop keeps it from running forever.
        if (n == 0)
            break;
        p += n;
    }
    return true;
}

// One statement: an output line or variable (NAME: / NAME:= / unnamed), the
// REFLINE list, or a drawing statement. Consumes the closing ';'.
int32_t FormulaCompiler::ParseStatement(const char* p)
{
    // Leading blanks belong to the consumed count, which is measured from p and not from s.
    const char* s = SkipBlanksAndComments(p);
    if (*s == '\0')
        return static_cast<int32_t>(s - p);
    // An empty statement is accepted, so two semicolons in a row are no error.
    if (*s == ';')
        return static_cast<int32_t>(s + 1 - p);
    if (*s == ',') {
        Fail(kErrSyntax, s, 1);
        return -1;
    }

    // Owned here until AddVariable has taken it, so the early returns below free it.
    std::unique_ptr<CVmIndexVariable> variable(new (std::nothrow) CVmIndexVariable);
    if (!variable) {
        Fail(kErrNoMemory, s, 0);
        return -1;
    }
    // Declared after variable and so destroyed before it: the index lets go of the pointer before
    // the object is freed, on every return path.
    struct CurrentReset {
        CVmIndex& index;
        ~CurrentReset() { index.currentVariable = nullptr; }
    } reset{m_index};
    // Lets Walk recognise the statement's own name, which FindVariable cannot find before the
    // statement is added.
    m_index.currentVariable = variable.get();

    const char* exprStart = s;
    bool drawn = true;
    const int32_t nameLength = NameLength(s);
    if (nameLength > 0) {
        const char* t = SkipBlanksAndComments(s + nameLength);
        // A name without ':' starts either a drawing statement or an unnamed expression; in the
        // second case exprStart stays at the name and Walk reads it as part of the expression.
        if (*t != ':') {
            if (IsDrawFunctionName(s, nameLength)) {
                // A drawing statement has no values of its own that its expressions could refer
                // to.
                m_index.currentVariable = nullptr;
                const int32_t n = ParseDrawStatement(s, nameLength);
                return n < 0 ? -1 : static_cast<int32_t>(s - p) + n;
            }
        } else {
            if (nameLength > 15) {
                Fail(kErrNameTooLong, s, nameLength);
                return -1;
            }
            if (nameLength == 7 && std::memcmp(s, "REFLINE", 7) == 0) {
                if (m_index.refLineCount > 0) {
                    Fail(kErrRefLineTwice, s, 7);
                    return -1;
                }
                const char* after = t + 1;
                if (*after == '\0')
                    return static_cast<int32_t>(after - p);
                const int32_t n = ParseRefLineList(after);
                return n < 0 ? -1 : static_cast<int32_t>(after - p) + n;
            }
            // The name has to be set before the expression is parsed, since Walk compares bare
            // names with it.
            variable->SetName(s, nameLength);
            // A second parameter or statement of this name would make the name ambiguous. The name
            // of a built-in is allowed, and later statements that use it bare then read this
            // statement instead.
            if (m_index.FindParam(s, nameLength) >= 0) {
                Fail(kErrNameIsParam, s, nameLength);
                return -1;
            }
            if (m_index.FindVariable(s, nameLength) >= 0) {
                Fail(kErrNameIsVariable, s, nameLength);
                return -1;
            }
            const char* q = t + 1;
            // NAME:= keeps the statement for later ones to read, without the Drawn flag.
            if (*q == '=') {
                ++q;
                drawn = false;
            }
            exprStart = SkipBlanksAndComments(q);
            // Caught here so that the message marks the name; Walk fails on an empty expression
            // without a message of its own.
            if (IsTerminator(*exprStart)) {
                Fail(kErrEmptyExpression, s, nameLength);
                return -1;
            }
        }
    }

    auto* expression = new (std::nothrow) CVmIndexExpression;
    if (!expression) {
        Fail(kErrNoMemory, exprStart, 0);
        return -1;
    }
    variable->expression = expression;
    // Walk and ParseFunctionCall set this when a built-in flagged as whole-series occurs at any
    // depth of the expression; neither clears it.
    bool wholeSeries = false;
    const int32_t n = ParseExpression(exprStart, expression, &wholeSeries, 0);
    if (n < 0) {
        if (!m_failed)
            Fail(kErrSyntax, exprStart, 1);
        return -1;
    }
    if (drawn)
        variable->flags |= CVmIndexVariable::Drawn;
    const int32_t words = ParseControlWords(exprStart + n, false, 0, variable.get());
    if (words < 0)
        return -1;
    if (wholeSeries)
        variable->flags |= CVmIndexVariable::WholeSeries;
    else
        variable->flags &= ~CVmIndexVariable::WholeSeries;
    // The success of AddVariable is judged by the count: if it has not grown, the unique_ptr still
    // owns the statement and frees it.
    const uint32_t before = m_index.VariableCount();
    m_index.currentVariable = nullptr;
    m_index.AddVariable(variable.get());
    if (m_index.VariableCount() == before) {
        Fail(kErrNoMemory, s, 0);
        return -1;
    }
    // The index holds the statement now, so it must not be freed here.
    variable.release();
    return static_cast<int32_t>(exprStart + n - p) + words;
}

// Control words after an output line's expression, or options after a drawing
// statement's ')': each after a comma, up to ';' (consumed) or the end.
int32_t FormulaCompiler::ParseControlWords(const char* p, bool drawStatement, int32_t drawKind, void* target)
{
    // drawStatement tells which type target really has; a caller that passes the wrong pair gets
    // an invalid cast.
    auto* variable = drawStatement ? nullptr : static_cast<CVmIndexVariable*>(target);
    auto* draw = drawStatement ? static_cast<CVmIndexDraw*>(target) : nullptr;
    auto fail = [this](const char* m, const char* at, int32_t len) { Fail(m, at, len); };
    const char* q = p;
    // Each turn handles one comma and one option, and a repeated option overwrites the earlier
    // value.
    for (;;) {
        q = SkipBlanksAndComments(q);
        if (*q == '\0')
            return static_cast<int32_t>(q - p);
        if (*q == ';')
            return static_cast<int32_t>(q + 1 - p);
        if (*q != ',') {
            Fail(kErrSyntax, q, 1);
            return -1;
        }
        const char* w = SkipBlanksAndComments(q + 1);
        // Serves only to mark a refused word in a message: the length of a name, one byte for
        // another character, nothing at the end of the text.
        int32_t wordLength = NameLength(w);
        if (wordLength == 0)
            wordLength = *w ? 1 : 0;

        if (drawStatement) {
            const bool line = drawKind == kPartLine || drawKind == kPolyLine;
            if (StartsWith(w, "ALIGN") || StartsWith(w, "VALIGN")) {
                const bool vertical = *w == 'V';
                // The number follows the word directly, as in ALIGN1 or VALIGN2; a blank between
                // them is refused.
                const char* v = w + (vertical ? 6 : 5);
                int64_t value = 0;
                const char* end = ScanOptionNumber(v, false, kAlignRange, fail, value, true);
                if (!end)
                    return -1;
                // One field holds both: horizontal in the low 16 bits, vertical in the high 16.
                // Starting from 0, ALIGN1 and VALIGN2 in either order give 0x00020001, since each
                // keeps the other's half.
                if (vertical)
                    draw->alignment = (draw->alignment & 0xFFFFu) | (uint32_t(value) << 16);
                else
                    draw->alignment = (draw->alignment & 0xFFFF0000u) | uint32_t(value);
                q = end;
                continue;
            }
            if (drawKind == kPartLine && (StartsWith(w, "CIRCLEDOT") || StartsWith(w, "CROSSDOT") || StartsWith(w, "POINTDOT"))) {
                // CIRCLEDOT has nine letters, CROSSDOT and POINTDOT eight; the second letter tells
                // the two words with C apart.
                const int32_t len = *w == 'C' && w[1] == 'I' ? 9 : 8;
                draw->lineStyle = *w == 'P' ? 9 : (w[1] == 'I' ? 3 : 10);
                if (!IsTerminator(w[len])) {
                    Fail(kErrSyntax, w + len, 1);
                    return -1;
                }
                q = w + len;
                continue;
            }
            if (StartsWith(w, "COLOR")) {
                const char* v = w + 5;
                const char* end = v;
                // The value runs to the next blank or terminator, so a misspelt colour is marked
                // in full.
                while (!IsTerminator(*end) && !IsBlank(static_cast<uint8_t>(*end)))
                    ++end;
                uint32_t colour = 0;
                bool scheme = false;
                // Scheme entries are refused here, so this option sets a direct colour value only.
                if (!ParseColour(v, static_cast<int32_t>(end - v), false, colour, scheme)) {
                    Fail(kErrColour, v, end > v ? static_cast<int32_t>(end - v) : 1);
                    return -1;
                }
                draw->colour = colour;
                q = end;
                continue;
            }
            // Only the two line statements take a thickness; for the other kinds the word falls
            // through to the error below.
            if (line && StartsWith(w, "LINETHICK")) {
                int64_t value = 0;
                const char* end = ScanOptionNumber(w + 9, false, kThickRange, fail, value, true);
                if (!end)
                    return -1;
                draw->thickness = static_cast<int32_t>(value);
                q = end;
                continue;
            }
            Fail(kErrControlWord, w, wordLength);
            return -1;
        }

        const ControlWord* word = nullptr;
        // The first match wins. If COLOR came before COLORSTICK, COLORSTICK would be read as a
        // colour named STICK and refused.
        for (const ControlWord& c : kControlWords) {
            if (StartsWith(w, c.word)) {
                word = &c;
                break;
            }
        }
        if (!word) {
            Fail(kErrControlWord, w, wordLength);
            return -1;
        }
        const char* v = w + std::strlen(word->word);
        switch (word->style) {
        case kWordPrecis: {
            int64_t value = 0;
            const char* end = ScanOptionNumber(v, false, kPrecisRange, fail, value, true);
            if (!end)
                return -1;
            variable->precision = static_cast<int32_t>(value);
            q = end;
            break;
        }
        case kWordThick: {
            int64_t value = 0;
            const char* end = ScanOptionNumber(v, false, kThickRange, fail, value, true);
            if (!end)
                return -1;
            variable->thickness = static_cast<int32_t>(value);
            q = end;
            break;
        }
        case kWordColour: {
            const char* end = v;
            while (!IsTerminator(*end) && !IsBlank(static_cast<uint8_t>(*end)))
                ++end;
            uint32_t colour = 0;
            bool scheme = false;
            if (!ParseColour(v, static_cast<int32_t>(end - v), true, colour, scheme)) {
                Fail(kErrColour, v, end > v ? static_cast<int32_t>(end - v) : 1);
                return -1;
            }
            variable->colour = colour;
            variable->flags |= CVmIndexVariable::ExplicitColour;
            // The last colour decides: COLORSYSCOLOR5,COLORRED has to drop the scheme flag, or
            // 0x0000FF would be taken for an entry number.
            if (scheme)
                variable->flags |= CVmIndexVariable::SchemeColour;
            else
                variable->flags &= ~CVmIndexVariable::SchemeColour;
            q = end;
            break;
        }
        default:
            // A style word stands directly before ',', ';' or the end.
            if (!IsTerminator(*v)) {
                Fail(kErrSyntax, v, 1);
                return -1;
            }
            // The style is the table's number itself, so it must fit in a byte.
            variable->style = static_cast<uint8_t>(word->style);
            q = v;
            break;
        }
    }
}

// Expression parsing: a check-and-count walk, then (with an expression to
// fill) a building walk into an item block of twice the token count, the
// operator stack growing from its middle.
int32_t FormulaCompiler::ParseExpression(const char* p, CVmIndexExpression* expression, bool* wholeSeries, int depth)
{
    // The count of the first walk bounds both halves of the block, as each token adds at most one
    // output item and one waiting operator.
    uint32_t tokens = 0;
    const int32_t n = Walk(p, nullptr, wholeSeries, depth, &tokens);
    // With no expression to fill, this was only a check of the text, as for the arguments of a
    // call inside a checking walk.
    if (n < 0 || !expression)
        return n;
    expression->Clear();
    if (!expression->Reserve(tokens)) {
        Fail(kErrNoMemory, p, 0);
        return -1;
    }
    uint32_t built = 0;
    // A building walk sends each argument through both walks again, so text nested k calls deep is
    // read k + 2 times: twice at the top, three times inside one call. The limit on call depth
    // bounds this.
    return Walk(p, expression, wholeSeries, depth, &built);
}

namespace {

// What the last token was, so that '+' and '-' can be told apart as sign or operator. AndOr is
// separate because a sign may follow it, while after Operator that depends on the operator's last
// character.
enum class Prev { Start, OpenParen, Operator, AndOr, Operand };

}  // namespace

// Operands go straight to the output; operators wait on a stack until one that binds no tighter
// arrives. A+B*C>D becomes A B C * + D >: '*' leaves '+' waiting, then '>' releases both. The same
// code runs with e null to check and count, so a change to what is accepted or counted must hold
// for both walks. It stops before a terminator or a ')' it did not open.
int32_t FormulaCompiler::Walk(const char* start, CVmIndexExpression* e, bool* wholeSeries, int depth,
                              uint32_t* tokenCount)
{
    // haveOperand stays true once set; pending is true while an operator waits for its right side.
    // Both false is the start, true and false is after an operand, both true is after an operator.
    bool haveOperand = false;
    bool pending = false;
    int32_t parens = 0;
    uint32_t tokens = 0;
    Prev prev = Prev::Start;
    char prevChar = 0;
    int32_t functionNumber = 0;
    int32_t referenceNumber = 0;

    // Building state (e != null).
    PostfixItem* out = e ? e->items : nullptr;
    // The upper half of the block; each half has room for workStart items.
    PostfixItem* stack = e ? e->items + e->workStart : nullptr;
    const uint32_t capacity = e ? e->workStart : 0;
    uint32_t outCount = 0;
    uint32_t sp = 0;
    // Remembered rather than reported at once: the walk goes on without storing and fails at its
    // end.
    bool overflow = false;
    auto emit = [&](const PostfixItem& item) {
        if (!e)
            return;
        if (outCount >= capacity) {
            overflow = true;
            return;
        }
        out[outCount++] = item;
    };
    auto emitConstant = [&](double v) {
        PostfixItem item{};
        item.kind = kItemConstant;
        item.value = v;
        emit(item);
    };
    auto emitIndex = [&](uint8_t kind, int32_t index, const void* target = nullptr) {
        PostfixItem item{};
        item.kind = kind;
        item.index = index;
        item.target = target;
        emit(item);
    };
    // Moves operators with opcodes 1..top from the stack, then pushes op.
    auto pushOperator = [&](uint8_t op, uint8_t top) {
        if (!e)
            return;
        // top is the highest opcode that binds at least as tightly as op: 5 for * and /, 7 for +
        // and -, 11 for the orderings, 13 for = and <>, 14 for AND, 15 for OR. Equal levels are
        // released too, so 8-3-2 becomes 8 3 - 2 - and runs left to right. The mark of an open '('
        // has to lie outside 1 to 15, or operators inside the parentheses would release it.
        while (sp > 0 && stack[sp - 1].opcode >= 1 && stack[sp - 1].opcode <= top) {
            emit(stack[--sp]);
        }
        if (sp >= capacity) {
            overflow = true;
            return;
        }
        PostfixItem item{};
        item.kind = kItemOperator;
        item.opcode = op;
        stack[sp++] = item;
    };

    const char* p = start;
    // An operand right after another operand is a syntax error (reported at p).
    auto operandMisplaced = [&] {
        // Catches text such as 2 3: an operand is there and no operator waits for another.
        if (haveOperand && !pending) {
            Fail(kErrSyntax, p, 1);
            return true;
        }
        return false;
    };
    // The node an operand at p adds to the expression (none while only checking); false when
    // memory ran out (reported).
    auto newNode = [&]<class Node>(Node*& node) {
        node = nullptr;
        if (!e)
            return true;
        node = new (std::nothrow) Node;
        if (!node) {
            Fail(kErrNoMemory, p, 0);
            return false;
        }
        return true;
    };
    // An operand was read; the text goes on at next.
    auto operandTaken = [&](const char* next) {
        ++tokens;
        // Together with the next line this says that the waiting operator, if there was one, now
        // has its right side.
        haveOperand = true;
        pending = false;
        prev = Prev::Operand;
        p = next;
    };

    for (;;) {
        p = SkipBlanksAndComments(p);
        const char c = *p;
        const auto u = static_cast<uint8_t>(c);
        // A ')' not opened here belongs to the call or drawing statement around this expression
        // and is left for its parser.
        if (IsTerminator(c) || (c == ')' && parens == 0))
            break;

        if (IsLetter(u) || IsLeadByte(u)) {
            // A lead byte needs a fitting second byte; a broken pair is refused before the length
            // of the name is taken.
            if (IsLeadByte(u) && !IsDoubleByte(p)) {
                Fail(kErrBadChar, p, 1);
                return -1;
            }
            const int32_t len = NameLength(p);
            const char* after = p + len;
            const char* t = SkipBlanksAndComments(after);
            // Tested before calls and names, so AND followed by '(' is an operator before a group,
            // and neither word can be read as a value.
            if ((len == 3 && std::memcmp(p, "AND", 3) == 0) || (len == 2 && std::memcmp(p, "OR", 2) == 0)) {
                if (!haveOperand || pending) {
                    Fail(kErrSyntax, p, len);
                    return -1;
                }
                pending = true;
                ++tokens;
                // AND binds tighter: A OR B AND C becomes A B C AND OR, because AND releases
                // nothing above 14 and OR stays waiting.
                if (len == 3)
                    pushOperator(kOpAnd, 14);
                else
                    pushOperator(kOpOr, 15);
                prev = Prev::AndOr;
                p = after;
                continue;
            }
            if (*t == '(') {
                if (len > 15) {
                    Fail(kErrNoFunction, p, len);
                    return -1;
                }
                if (!Lookup(p, len)) {
                    Fail(IsDrawFunctionName(p, len) ? kErrDrawAlone : kErrNoFunction, p, len);
                    return -1;
                }
                // A variable or parameter of this name hides the built-in in a call as well, in
                // line with bare names, where both are looked up first.
                if (m_index.FindVariable(p, len) >= 0) {
                    Fail(kErrHiddenByVariable, p, len);
                    return -1;
                }
                if (m_index.FindParam(p, len) >= 0) {
                    Fail(kErrHiddenByParam, p, len);
                    return -1;
                }
                CVmIndexExpressionFunction* node = nullptr;
                // The misplaced test comes first, so no node has been created when it fails.
                if (operandMisplaced() || !newNode(node))
                    return -1;
                const int32_t n = ParseFunctionCall(p, len, node, wholeSeries, depth);
                if (n < 0) {
                    // Null in a checking walk, which delete accepts; in a building walk the
                    // expression has not taken the node yet.
                    delete node;
                    return -1;
                }
                if (e) {
                    e->AddFunction(node);
                    emitIndex(kItemFunction, functionNumber, node);
                }
                // The number of a call is its place, from 0, in the order in which calls are added
                // to the expression.
                ++functionNumber;
                operandTaken(p + n);
                continue;
            }
            // A bare name: parameter, earlier statement, built-in without
            // arguments, the statement's own name.
            if (len > 15) {
                Fail(kErrUndefined, p, len);
                return -1;
            }
            // In CLOSE:CLOSE+1 the inner CLOSE is the built-in, because the statement is not in
            // the index yet and its own name is tried last. Later statements that say CLOSE read
            // the statement.
            const int32_t param = m_index.FindParam(p, len);
            const int32_t var = param < 0 ? m_index.FindVariable(p, len) : -1;
            const BuiltinFunctionEntry* row = nullptr;
            bool own = false;
            if (param < 0 && var < 0) {
                row = Lookup(p, len);
                // A built-in that needs arguments cannot stand bare, but the name may still be the
                // statement's own.
                if (row && row->minArgs != 0)
                    row = nullptr;
                if (!row) {
                    const CVmIndexVariable* current = m_index.currentVariable;
                    // An unnamed statement has an empty name, which must not take part in the
                    // comparison.
                    own = current && current->name[0] && NameEqualsNoCase(p, len, current->name);
                }
                if (!row && !own) {
                    Fail(kErrUndefined, p, len);
                    return -1;
                }
            }
            // Tested after the name is resolved, so an unknown name right after an operand is
            // reported as undefined.
            if (operandMisplaced())
                return -1;
            if (e) {
                if (param >= 0) {
                    emitIndex(kItemParameter, param);
                } else if (var >= 0) {
                    emitIndex(kItemVariable, var);
                } else if (row) {
                    CVmIndexExpressionFunction* node = nullptr;
                    if (!newNode(node))
                        return -1;
                    node->SetName(p, len);
                    e->AddFunction(node);
                    emitIndex(kItemFunction, functionNumber, node);
                } else if (own) {
                    // The statement has no index of its own yet; ReadsOwnValues and SameExpression
                    // rely on a negative index here.
                    emitIndex(kItemVariable, -1);
                } else {
                    Fail(kErrInternal, p, len);
                    return -1;
                }
            }
            if (row) {
                // A name without parentheses does not go through ParseFunctionCall, so the
                // whole-series flag is picked up here.
                ++functionNumber;
                if ((row->flags & kBuiltinWholeSeries) && wholeSeries)
                    *wholeSeries = true;
            }
            operandTaken(after);
            continue;
        }

        if (IsDigit(u) || c == '.') {
            const char* q = p;
            bool point = false;
            while (IsDigit(static_cast<uint8_t>(*q)) || *q == '.') {
                // 1.2.3 is refused at its second point.
                if (*q == '.') {
                    if (point) {
                        Fail(kErrNumberFormat, q, 1);
                        return -1;
                    }
                    point = true;
                }
                ++q;
            }
            const auto len = static_cast<int32_t>(q - p);
            if (len >= 32) {
                Fail(kErrNumberTooLong, p, len);
                return -1;
            }
            if (operandMisplaced())
                return -1;
            if (c == '.' && pending) {
                Fail(kErrOperator, p, 1);
                return -1;
            }
            emitConstant(TokenToDouble(p, len));
            operandTaken(q);
            continue;
        }

        if (c == '+' || c == '-') {
            // A sign may stand at the start, after '(', after AND or OR and after a comparison;
            // prevChar is the operator's last byte, so '<=' and '<>' count. After '*' or '/' it
            // may not: A*-1 reaches the switch below with an operator still waiting and fails.
            const bool signPlace = prev == Prev::Start || prev == Prev::OpenParen || prev == Prev::AndOr
                || (prev == Prev::Operator && (prevChar == '=' || prevChar == '>' || prevChar == '<'));
            if (signPlace && BeginsOperand(SkipBlanksAndComments(p + 1))) {
                // The two flags agree when nothing has been read or when an operator waits. In
                // 2(-3) they differ, because an operand stands before the parenthesis with no
                // operator between.
                if (haveOperand != pending) {
                    Fail(kErrSyntax, p, 1);
                    return -1;
                }
                if (c == '-') {
                    // 0 - operand, with the binding of '+' and '-'.
                    emitConstant(0.0);
                    // -A*B becomes 0 A B * -, and A>-B+C becomes A 0 B - C + >, so the minus
                    // covers a product but not a later sum.
                    pushOperator(kOpSub, 7);
                    // Two tokens for one character: the inserted 0 and the operator each need room
                    // in the block.
                    tokens += 2;
                    // The state is as if 0 and '-' had been read, so an operand must follow. A
                    // plus sign emits nothing and leaves both flags alone.
                    haveOperand = true;
                    pending = true;
                }
                prev = Prev::Operator;
                prevChar = c;
                ++p;
                continue;
            }
        }

        uint8_t op = 0;
        uint8_t top = 0;
        int32_t opLength = 1;
        switch (c) {
        case '<':
            // The two-character operators are tested first; otherwise '<' would be taken alone and
            // the '=' after it would fail for want of an operand.
            if (p[1] == '=') {
                op = kOpLessEqual, top = 11, opLength = 2;
            } else if (p[1] == '>') {
                op = kOpNotEqual, top = 13, opLength = 2;
            } else {
                op = kOpLess, top = 11;
            }
            break;
        case '>':
            if (p[1] == '=')
                op = kOpGreaterEqual, top = 11, opLength = 2;
            else
                op = kOpGreater, top = 11;
            break;
        case '=':
            op = kOpEqual, top = 13;
            break;
        case '*':
            op = kOpMul, top = 5;
            break;
        case '/':
            op = kOpDiv, top = 5;
            break;
        case '+':
            op = kOpAdd, top = 7;
            break;
        case '-':
            op = kOpSub, top = 7;
            break;
        default:
            break;
        }
        // 0 means that no operator was found, so no real opcode may be 0.
        if (op != 0) {
            if (!haveOperand || pending) {
                Fail(kErrSyntax, p, opLength);
                return -1;
            }
            pending = true;
            ++tokens;
            pushOperator(op, top);
            prev = Prev::Operator;
            prevChar = p[opLength - 1];
            p += opLength;
            continue;
        }

        if (c == '(') {
            ++parens;
            // Counted because its mark takes a place on the operator stack.
            ++tokens;
            if (e) {
                if (sp >= capacity) {
                    overflow = true;
                } else {
                    // The mark keeps operators inside the parentheses from releasing those
                    // outside: A*(B+C) becomes A B C + *.
                    PostfixItem mark{};
                    mark.kind = kItemOperator;
                    mark.opcode = kOpParen;
                    stack[sp++] = mark;
                }
            }
            prev = Prev::OpenParen;
            ++p;
            continue;
        }
        if (c == ')') {
            --parens;
            if (e) {
                // Releases what has been waiting since the matching '(' and then drops the mark,
                // which does not reach the output.
                while (sp > 0 && stack[sp - 1].opcode != kOpParen)
                    emit(stack[--sp]);
                if (sp > 0)
                    --sp;
            }
            // The closed group is an operand, so a '-' after it subtracts.
            prev = Prev::Operand;
            ++p;
            continue;
        }
        if (c == '"') {
            CVmIndexRefother* reference = nullptr;
            if (operandMisplaced() || !newNode(reference))
                return -1;
            const int32_t n = ParseCrossReference(p, reference);
            if (n < 0) {
                delete reference;
                return -1;
            }
            if (e) {
                e->AddCrossReference(reference);
                emitIndex(kItemCrossReference, referenceNumber, reference);
            }
            ++referenceNumber;
            operandTaken(p + n);
            continue;
        }
        Fail(kErrBadChar, p, 1);
        return -1;
    }

    // A missing right side is named before a missing ')': A+( reports the unexpected end.
    if (pending || parens > 0) {
        Fail(pending ? kErrUnexpectedEnd : kErrParen, p, *p ? 1 : 0);
        return -1;
    }
    if (tokens == 0)
        return -1;  // empty: the caller records the message
    if (e) {
        while (sp > 0) {
            --sp;
            if (stack[sp].opcode != kOpParen)
                emit(stack[sp]);
        }
        // The capacity comes from the checking walk, so this happens only when the two walks do
        // not count alike.
        if (overflow) {
            Fail(kErrInternal, start, 1);
            return -1;
        }
        e->count = outCount;
        // Plain: nothing but reads. Column: reads and at most one other call,
        // which then is made at every bar (no short cut can skip it).
        e->plainOperands = outCount > 1;
        bool crossReference = false;
        bool shortCut = false;
        int calls = 0;
        // C-REF(C,1) has one counted call and no short cut, so columnOperands can hold; C/REF(C,1)
        // has a division, and two REF calls are one too many, so both lose it. C itself is not
        // counted, as it only reads the bar.
        for (uint32_t i = 0; i < outCount; ++i) {
            if (out[i].kind == kItemCrossReference) {
                crossReference = true;
            } else if (out[i].kind == kItemFunction) {
                e->plainOperands = false;
                if (!ReadsTheCurrentBarOnly(static_cast<const CVmIndexFunction*>(out[i].target)))
                    ++calls;
            } else if (out[i].kind == kItemOperator) {
                // Division, AND and OR are the operators treated as able to leave an operand
                // unevaluated.
                shortCut = shortCut || out[i].opcode == kOpDiv || out[i].opcode == kOpAnd || out[i].opcode == kOpOr;
            }
        }
        e->plainOperands = e->plainOperands && !crossReference;
        // A run of bars stores its values only at its end, so a statement
        // that reads its own earlier values is not computed by runs.
        e->columnOperands =
            !crossReference && (calls == 0 || (calls == 1 && !shortCut)) && (calls == 0 || !ReadsOwnValues(*e));
        // Asked last, when the items and their count are in place.
        e->wholeColumns = !crossReference && formula::ComputesWhole(*e);
    }
    *tokenCount = tokens;
    // The terminator is not part of the count; the callers look at it to decide what follows.
    return static_cast<int32_t>(p - start);
}

// A call NAME(arguments): the name is a built-in; the arguments, between its
// minimum and maximum count, are expressions. Consumes through ')'.
int32_t FormulaCompiler::ParseFunctionCall(const char* name, int32_t nameLength, CVmIndexFunction* node,
                                           bool* wholeSeries, int depth)
{
    const BuiltinFunctionEntry* row = Lookup(name, nameLength);
    const char* open = SkipBlanksAndComments(name + nameLength);
    if (!row || *open != '(') {
        Fail(kErrNoFunction, name, nameLength);
        return -1;
    }
    // Only calls add depth; parentheses just use the operator stack. Statement expressions start
    // at 0, so at most kMaxCallDepth calls can be nested, which bounds the recursion.
    if (depth >= kMaxCallDepth) {
        Fail(kErrTooDeep, name, nameLength);
        return -1;
    }
    if ((row->flags & kBuiltinWholeSeries) && wholeSeries)
        *wholeSeries = true;
    if (node)
        node->SetName(name, nameLength);

    int32_t count = 0;
    const char* q = open + 1;
    for (;;) {
        q = SkipBlanksAndComments(q);
        // Also reached after the last argument, since the loop comes back with q on the ')'. An
        // empty argument list arrives with count 0 and passes when the built-in needs no
        // arguments.
        if (*q == ')') {
            if (count < row->minArgs) {
                if (node)
                    node->Clear();
                Fail(kErrTooFewArgs, name, nameLength);
                return -1;
            }
            return static_cast<int32_t>(q + 1 - name);
        }
        const char* argStart = q;
        CVmIndexFunctionParam* arg = nullptr;
        if (node) {
            arg = new (std::nothrow) CVmIndexFunctionParam;
            if (!arg) {
                node->Clear();
                Fail(kErrNoMemory, argStart, 0);
                return -1;
            }
        }
        const int32_t n = ParseExpression(argStart, arg, wholeSeries, depth + 1);
        if (n < 0) {
            // The argument is owned here until AddArgument takes it; the node is the caller's, so
            // it is emptied but not deleted.
            delete arg;
            if (node)
                node->Clear();
            if (!m_failed)
                Fail(kErrSyntax, argStart, 1);
            return -1;
        }
        // Tested after the parse, so a syntax error inside the extra argument is reported first,
        // and the mark can cover the argument up to its last character that is not blank or
        // comment.
        if (count >= row->maxArgs) {
            delete arg;
            if (node)
                node->Clear();
            const char* last = BackSkipBlanksAndComments(argStart + n - 1, argStart);
            Fail(kErrTooManyArgs, argStart, static_cast<int32_t>(last + 1 - argStart));
            return -1;
        }
        if (node)
            node->AddArgument(arg);
        ++count;
        q = argStart + n;
        if (*q == ',') {
            const char* next = SkipBlanksAndComments(q + 1);
            // F(A,) must not pass as a call with one argument: without this test the loop would
            // take the ')' as the regular end.
            if (!BeginsArgument(next)) {
                if (node)
                    node->Clear();
                Fail(kErrSyntax, next, *next ? 1 : 0);
                return -1;
            }
            q = next;
            continue;
        }
        // A semicolon or the end of the text inside a call ends up here.
        if (*q != ')') {
            if (node)
                node->Clear();
            Fail(kErrSyntax, q, *q ? 1 : 0);
            return -1;
        }
    }
}

// "CODE$TYPE": CODE an instrument code of 1 to 6 bytes or SH/SZ and six
// digits; TYPE a built-in without arguments. Consumes through the closing quote.
int32_t FormulaCompiler::ParseCrossReference(const char* quote, CVmIndexRefother* reference)
{
    const char* s = SkipBlanks(quote + 1);
    // There are no escapes, so the next quotation mark closes the reference.
    const char* close = std::strchr(s, '"');
    if (!close) {
        Fail(kErrRefNoClose, quote, 1);
        return -1;
    }
    const auto* dollar = static_cast<const char*>(std::memchr(s, '$', size_t(close - s)));
    if (!dollar) {
        Fail(kErrRefNoDollar, quote, 1);
        return -1;
    }
    const char* codeEnd = BackSkipBlanksAndComments(dollar - 1, s) + 1;
    const auto codeLength = static_cast<int32_t>(codeEnd - s);
    if (codeLength <= 0) {
        Fail(kErrRefNoCode, dollar, 1);
        return -1;
    }
    // SH123456 gives market 0 and code 123456, SZ123456 gives market 1. A code without the prefix
    // keeps market 255 and passes false to FindInstrument.
    bool exchangeCode = codeLength == 8 && s[0] == 'S' && (s[1] == 'H' || s[1] == 'Z');
    for (int32_t i = 2; exchangeCode && i < 8; ++i)
        exchangeCode = IsDigit(static_cast<uint8_t>(s[i]));
    if (codeLength > 6 && !exchangeCode) {
        Fail(kErrRefCodeTooLong, s, codeLength);
        return -1;
    }
    // At most six bytes are copied in, so the zeroed array still ends in NUL.
    char code[8] = {};
    uint8_t market = 255;
    if (exchangeCode) {
        std::memcpy(code, s + 2, 6);
        market = s[1] == 'H' ? 0 : 1;
    } else {
        std::memcpy(code, s, size_t(codeLength));
    }
    // Without a market object the lookup counts as failed, so cross references then compile only
    // with the check skipped.
    if (!m_skipInstrumentCheck) {
        IFormulaMarket* markets = FormulaMarket();
        FormulaInstrument found;
        const bool ok = markets
            && (exchangeCode ? markets->FindInstrument(code, market, true, found)
                             : markets->FindInstrument(code, 0, false, found));
        if (!ok) {
            Fail(kErrRefNoInstrument, s, codeLength);
            return -1;
        }
    }
    const char* type = SkipBlanks(dollar + 1);
    const char* typeEnd = BackSkipBlanksAndComments(close - 1, type) + 1;
    const auto typeLength = static_cast<int32_t>(typeEnd - type);
    if (typeLength <= 0) {
        Fail(kErrRefNoType, dollar, 1);
        return -1;
    }
    const BuiltinFunctionEntry* row = Lookup(type, typeLength);
    if (!row) {
        Fail(kErrRefUnknownType, type, typeLength);
        return -1;
    }
    // Even optional arguments disqualify a built-in here, as the notation has no place for them. A
    // bare name in Walk is less strict and needs only a minimum of 0.
    if (row->maxArgs != 0) {
        Fail(kErrRefTypeTakesArgs, type, typeLength);
        return -1;
    }
    // Null while Walk only checks; the whole reference has been examined by this point in either
    // case.
    if (reference) {
        reference->market = market;
        std::memcpy(reference->code, code, sizeof(code));
        reference->dataType = row->implementation;
        reference->agent = -1;
    }
    return static_cast<int32_t>(close + 1 - quote);
}

// DRAWTEXT(COND,P,'TEXT') and the other drawing statements, with their
// options. Consumes the closing ';'.
int32_t FormulaCompiler::ParseDrawStatement(const char* name, int32_t nameLength)
{
    struct KindInfo {
        const char* name;
        int32_t kind;
        // Expressions before the tail, with the condition included where the kind has one.
        int expressions;
        char tail;  // 's' string, 'n' number, 0 none
    };
    static constexpr KindInfo kKinds[] = {
        {"DRAWTEXT", kDrawText, 2, 's'},  {"DRAWICON", kDrawIcon, 2, 'n'},   {"DRAWBMP", kDrawBmp, 2, 's'},
        {"DRAWBKBMP", kDrawBkBmp, 1, 's'}, {"DRAWGBK", kDrawGBk, 4, 0},      {"DRAWNUMBER", kDrawNumber, 4, 0},
        {"FILLRGN", kFillRgn, 3, 0},      {"STICKLINE", kStickLine, 5, 0},  {"DRAWKLINE", kDrawKLine, 4, 0},
        {"PARTLINE", kPartLine, 2, 0},    {"POLYLINE", kPolyLine, 2, 0},
    };
    const KindInfo* info = nullptr;
    for (const KindInfo& k : kKinds) {
        if (static_cast<int32_t>(std::strlen(k.name)) == nameLength && std::memcmp(k.name, name, size_t(nameLength)) == 0)
            info = &k;
    }
    // A name that IsDrawFunctionName accepts but this table lacks ends here.
    if (!info) {
        Fail(kErrSyntax, name, nameLength);
        return -1;
    }
    std::unique_ptr<CVmIndexDraw> draw(new (std::nothrow) CVmIndexDraw);
    if (!draw) {
        Fail(kErrNoMemory, name, 0);
        return -1;
    }
    draw->kind = info->kind;

    const char* q = SkipBlanksAndComments(name + nameLength);
    if (*q != '(') {
        Fail(kErrSyntax, q, *q ? 1 : 0);
        return -1;
    }
    q = SkipBlanksAndComments(q + 1);
    auto emptyArgument = [](char c) { return IsTerminator(c) || c == ')'; };
    if (emptyArgument(*q)) {
        Fail(kErrSyntax, q, *q ? 1 : 0);
        return -1;
    }
    // One flag for all the expressions: a single whole-series built-in marks the entire drawing
    // statement.
    bool wholeSeries = false;
    for (int i = 0; i < info->expressions; ++i) {
        auto* e = new (std::nothrow) CVmIndexExpression;
        if (!e) {
            Fail(kErrNoMemory, q, 0);
            return -1;
        }
        // For a kind with a condition, the first expression goes there and the rest move down by
        // one, so the second is arguments[0]. Otherwise expression i is arguments[i].
        if (draw->HasCondition()) {
            if (i == 0)
                draw->condition = e;
            else
                draw->arguments[i - 1] = e;
        } else {
            draw->arguments[i] = e;
        }
        const char* argStart = q;
        const int32_t n = ParseExpression(argStart, e, &wholeSeries, 0);
        if (n < 0) {
            if (!m_failed)
                Fail(kErrSyntax, argStart, 1);
            return -1;
        }
        q = argStart + n;
        // The last expression may end without a comma only when no tail follows; with a string or
        // a number still to come, the comma is required.
        const bool last = i == info->expressions - 1 && info->tail == 0;
        if (last)
            break;
        if (*q != ',') {
            Fail(*q == ')' ? kErrTooFewArgs : kErrSyntax, q, *q ? 1 : 0);
            return -1;
        }
        q = SkipBlanksAndComments(q + 1);
        if (emptyArgument(*q)) {
            Fail(kErrSyntax, q, *q ? 1 : 0);
            return -1;
        }
    }
    if (info->tail == 's') {
        const bool text = info->kind == kDrawText;
        if (*q != '\'') {
            Fail(kErrNeedString, q, *q ? 1 : 0);
            return -1;
        }
        // The string ends at the next single quote, so it cannot contain one; commas and
        // semicolons inside it are plain text.
        const char* close = std::strchr(q + 1, '\'');
        if (!close) {
            Fail(kErrUnexpectedEnd, q, static_cast<int32_t>(std::strlen(q)));
            return -1;
        }
        // Counted in bytes, so a double-byte character counts as two.
        const auto length = static_cast<int32_t>(close - (q + 1));
        if (length == 0) {
            Fail(text ? kErrEmptyText : kErrEmptyPicture, q, 2);
            return -1;
        }
        if (length > 259) {
            Fail(text ? kErrTextTooLong : kErrPictureTooLong, q + 1, length);
            return -1;
        }
        // The length is at most 259 here, so the NUL lands at index 259 at the latest.
        std::memcpy(draw->text, q + 1, size_t(length));
        draw->text[length] = '\0';
        q = close + 1;
    } else if (info->tail == 'n') {
        static constexpr RangeMessages kIconRange = {"此处需要十进制整数，取值范围 1 - 14 。",
                                                     "此处需要十进制整数，取值范围 1 - 14 。",
                                                     "数值太长。此处取值范围为 1 - 14 。", 1, 14};
        auto fail = [this](const char* m, const char* at, int32_t len) { Fail(m, at, len); };
        int64_t value = 0;
        // The true lets ')' end the number, as in DRAWICON(COND,P,3).
        const char* end = ScanOptionNumber(q, true, kIconRange, fail, value, false);
        if (!end)
            return -1;
        // Up to ten digits come through, so 9999999999 is brought down to INT32_MAX before the
        // narrowing.
        const auto icon = static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : value);
        // The number is kept as the raw bytes of an int32_t in the text buffer; a reader must copy
        // it back the same way and not parse it as a string.
        std::memcpy(draw->text, &icon, sizeof(icon));
        q = end;
    }
    q = SkipBlanksAndComments(q);
    if (*q != ')') {
        Fail(kErrSyntax, q, *q ? 1 : 0);
        return -1;
    }
    // Starts after the ')' and takes the options together with the semicolon; its count is added
    // to the part from the name through the ')'.
    const int32_t words = ParseControlWords(q + 1, true, info->kind, draw.get());
    if (words < 0)
        return -1;
    if (wholeSeries)
        draw->flags |= CVmIndexDraw::WholeSeries;
    // Ownership passes to the index here; on the earlier returns the unique_ptr frees the
    // statement.
    m_index.AddDraw(draw.release());
    return static_cast<int32_t>(q + 1 - name) + words;
}

// REFLINE: value, value, ...; each an optionally signed decimal number.
int32_t FormulaCompiler::ParseRefLineList(const char* p)
{
    const char* q = p;
    for (;;) {
        const char* s = SkipBlanksAndComments(q);
        // Also reached after a trailing comma, so a comma before the semicolon or the end is
        // accepted.
        if (*s == '\0')
            return static_cast<int32_t>(s - p);
        if (*s == ';')
            return static_cast<int32_t>(s + 1 - p);
        const auto u = static_cast<uint8_t>(*s);
        if (!(*s == '+' || *s == '-' || *s == '.' || IsDigit(u))) {
            Fail(kErrRefLineNumber, s, 1);
            return -1;
        }
        double sign = 1.0;
        const char* signAt = s;
        if (*s == '+' || *s == '-') {
            // Blanks may stand between the sign and the digits, so only the digits go to
            // TokenToDouble and the sign is multiplied in afterwards.
            sign = *s == '-' ? -1.0 : 1.0;
            s = SkipBlanks(s + 1);
        }
        const char* number = s;
        while (IsDigit(static_cast<uint8_t>(*s)) || *s == '.')
            ++s;
        const auto length = static_cast<int32_t>(s - number);
        const char* after = SkipBlanksAndComments(s);
        if (!IsTerminator(*after)) {
            Fail(kErrNumberFormat, after, 1);
            return -1;
        }
        if (length == 0) {
            // A sign with nothing after it is marked at the sign itself.
            Fail(kErrNumberFormat, signAt, 1);
            return -1;
        }
        // The loop above takes any mix of digits and points, so text such as 1.2.3 has to be
        // refused here.
        if (!IsDecimalToken(number, length)) {
            Fail(kErrNumberFormat, number, length);
            return -1;
        }
        // Counts the digits after the point as written: 3.50 gives 2 although its value is 3.5,
        // and 80 gives 0.
        const auto* point = static_cast<const char*>(std::memchr(number, '.', size_t(length)));
        const int32_t decimals = point ? static_cast<int32_t>(number + length - point - 1) : 0;
        m_index.AddRefLine(sign * TokenToDouble(number, length), decimals);  // beyond 16: dropped
        q = after;
        if (*q == ',')
            ++q;
    }
}

// Compiles into a scratch indicator holding only the parameters, so that a
// failed compile leaves this indicator as it was (apart from the error).
bool CVmIndex::Compile(const char* text, bool skipInstrumentCheck)
{
    // Null text and text of nothing but blanks and comments are both refused as empty, and apart
    // from the error nothing changes.
    const char* first = text ? SkipBlanksAndComments(text) : nullptr;
    if (!first || *first == '\0') {
        SetError(kErrEmptyFormula, 0, 0);
        return false;
    }
    std::unique_ptr<CVmIndex> scratch(new (std::nothrow) CVmIndex);
    char* copy = nullptr;
    if (scratch)
        copy = static_cast<char*>(MemAlloc(static_cast<int32_t>(std::strlen(text) + 1)));
    if (!scratch || !copy || std::strlen(text) >= 0x7FFFFFF0u) {
        MemFree(copy);
        SetError(kErrNoMemory, 0, 0);
        return false;
    }
    std::memcpy(copy, text, std::strlen(text) + 1);
    // The parser compares words in upper case only. The copy starts at the same byte as text, so
    // error positions count from the caller's first byte and include leading blanks.
    UpperCaseFormula(copy + (first - text));
    // Names are looked up in the scratch index, so it needs the parameters before Run.
    scratch->paramCount = paramCount;
    std::memcpy(scratch->params, params, sizeof(params));

    // The compiler works with pointers into copy and scratch, so both have to outlive Run.
    FormulaCompiler compiler(*scratch, copy, skipInstrumentCheck);
    const bool ok = compiler.Run();
    if (!ok || !SetFormulaText(copy)) {
        // With ok true the compile went well and only storing the text failed; otherwise the
        // message lies in scratch and is copied before scratch is destroyed.
        if (ok)
            SetError(kErrNoMemory, 0, 0);
        else
            SetError(scratch->errorMessage, scratch->errorPosition, scratch->errorLength);
        MemFree(copy);
        return false;
    }
    MemFree(copy);
    SetError("", 0, 0);
    TakeCompiled(*scratch);
    // Runs only after TakeCompiled, since the links are pointers between the calls of the
    // statements this index now holds.
    formula::LinkTwinCalls(*this);
    bool whole = false;
    // One statement or drawing that needs the whole series is enough to mark the indicator.
    for (const CVmIndexVariable* v = variables; v && !whole; v = v->next)
        whole = (v->flags & CVmIndexVariable::WholeSeries) != 0;
    for (const CVmIndexDraw* d = draws; d && !whole; d = d->next)
        whole = (d->flags & CVmIndexDraw::WholeSeries) != 0;
    if (whole)
        flags |= WholeSeries;
    // The storage went with the old variables: nothing is computed now.
    computedCount = 0;
    return true;
}

bool CVmIndex::CompileFromWindow(HWND window, bool skipInstrumentCheck)
{
    std::string text;
    // A failed read and an empty window give the same message.
    if (!formula::ReadWindowText(window, text) || text.empty()) {
        SetError(kErrEmptyFormula, 0, 0);
        return false;
    }
    return Compile(text.c_str(), skipInstrumentCheck);
}
