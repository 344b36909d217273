/*
 * Provides the low-level steps for reading formula text: skipping blanks and comments in both
 * directions, measuring and extracting names, and converting numbers. The functions keep no state
 * and work on pointers into the caller's text. Names are recognised by upper-case letters only, so
 * text has to go through UpperCaseFormula before names are scanned.
 */
#include "formula/scanner.h"

#include <cstring>

namespace formula {

namespace {

constexpr const char* kDrawFunctionNames[] = {
    "DRAWTEXT", "DRAWICON", "DRAWBMP", "DRAWBKBMP", "DRAWGBK", "DRAWNUMBER",
    "FILLRGN", "STICKLINE", "DRAWKLINE", "PARTLINE", "POLYLINE",
};

}  // namespace

const char* SkipBlanks(const char* p)
{
    // Stops at the NUL, which IsBlank does not count as a blank.
    while (IsBlank(static_cast<uint8_t>(*p)))
        ++p;
    return p;
}

const char* SkipBlanksAndComments(const char* p)
{
    for (;;) {
        p = SkipBlanks(p);
        if (*p != '{')
            return p;
        ++p;
        // Steps by whole characters, since a trail byte can have the value of '}'. Comments do not
        // nest: in "{a{b}c}" the first '}' ends the comment and 'c' is significant.
        while (*p != '\0' && *p != '}')
            p += CharLength(p);
        if (*p == '}')
            ++p;
    }
}

// From the end of "A {x} " it passes the blank, jumps from '}' to before '{', passes another blank
// and returns the 'A'. Compare the result with start before reading it.
const char* BackSkipBlanksAndComments(const char* p, const char* start)
{
    while (p >= start) {
        const auto c = static_cast<uint8_t>(*p);
        if (IsBlank(c)) {
            --p;
        } else if (c == '}') {
            const char* q = p - 1;
            while (q >= start && *q != '{')
                --q;
            if (q < start)
                return p;  // a lone '}' is significant
            p = q - 1;
        } else {
            return p;
        }
    }
    return start - 1;
}

const char* NextSignificantIs(const char* p, char c)
{
    p = SkipBlanksAndComments(p);
    // Points at the byte itself, so the caller still has to step over it.
    return *p == c ? p : nullptr;
}

// Signs and exponents fail; a lone "." passes and converts to 0.
bool IsDecimalToken(const char* p, int32_t length)
{
    if (length < 0 || length >= 32)
        return false;
    int points = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (p[i] == '.') {
            if (++points > 1)
                return false;
        } else if (!IsDigit(static_cast<uint8_t>(p[i]))) {
            return false;
        }
    }
    return true;
}

double TokenToDouble(const char* p, int32_t length)
{
    // A bad token gives 0 just like "0"; call IsDecimalToken to tell them apart.
    if (!IsDecimalToken(p, length))
        return 0.0;
    double value = 0.0;
    int32_t i = 0;
    for (; i < length && p[i] != '.'; ++i)
        value = value * 10.0 + (p[i] - '0');
    if (i < length) {
        double scale = 1.0;
        double fraction = 0.0;
        for (++i; i < length; ++i) {
            // Digits after the point are gathered as a whole number and divided once: "12.34"
            // gives 12 + 34 / 100.
            fraction = fraction * 10.0 + (p[i] - '0');
            scale *= 10.0;
        }
        value += fraction / scale;
    }
    return value;
}

int32_t TakeIdentifierBackwards(const char* last, const char* start, char* out)
{
    out[0] = '\0';
    if (last < start)
        return 0;
    // Walk forward from the start so that trail bytes are never taken for
    // single bytes; remember where the current run of token bytes began.
    const char* runStart = nullptr;
    // For "MA(CLOSE" with last at the 'E', the '(' ends the first run and the result is "CLOSE".
    // With last at the '(' there is no run and the result is "(".
    const char* q = start;
    int n = 1;
    for (;;) {
        n = (*q != '\0' && IsDoubleByte(q)) ? 2 : 1;
        const auto c = static_cast<uint8_t>(*q);
        const bool part = n == 2 || IsLetter(c) || IsDigit(c) || c == '.';
        if (!part)
            runStart = nullptr;
        else if (!runStart)
            runStart = q;
        // Stops at the character that covers last, even when last is its trail byte.
        if (q + n > last)
            break;
        q += n;
    }
    if (!runStart) {
        out[0] = *last;
        out[1] = '\0';
        return 1;
    }
    const char* end = q + n;  // one past the token's last character
    // Drops whole characters from the front, leaving room for the NUL in 63 bytes; a double-byte
    // character at the cut can leave 61.
    while (end - runStart > 62)
        runStart += (IsDoubleByte(runStart) ? 2 : 1);
    const auto length = static_cast<int32_t>(end - runStart);
    std::memcpy(out, runStart, static_cast<size_t>(length));
    out[length] = '\0';
    return length;
}

bool IsDrawFunctionName(const char* p, int32_t length)
{
    for (const char* name : kDrawFunctionNames) {
        // Lengths are compared first, so memcmp stays inside the name and "DRAWTEXT2" does not
        // match.
        if (static_cast<int32_t>(std::strlen(name)) == length && std::memcmp(name, p, static_cast<size_t>(length)) == 0)
            return true;
    }
    return false;
}

// A digit may follow but not start a name: "MA5(" gives 3 and "5MA" gives 0. A point ends the
// name, unlike in TakeIdentifierBackwards.
int32_t NameLength(const char* p)
{
    const char* q = p;
    if (!IsLetter(static_cast<uint8_t>(*q)) && !IsDoubleByte(q))
        return 0;
    for (;;) {
        const auto c = static_cast<uint8_t>(*q);
        if (IsLetter(c) || IsDigit(c))
            ++q;
        else if (IsDoubleByte(q))
            q += 2;
        else
            break;
    }
    return static_cast<int32_t>(q - p);
}

void UpperCaseFormula(char* p)
{
    while (*p != '\0') {
        // Trail bytes can fall in a-z; changing one would make a different character.
        if (IsDoubleByte(p)) {
            p += 2;
            continue;
        }
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
        ++p;
    }
}

}  // namespace formula

namespace formula {

bool NameEqualsNoCase(const char* text, int32_t length, const char* name)
{
    int32_t i = 0;
    for (; i < length; ++i) {
        if (name[i] == '\0')
            return false;
        if (IsDoubleByte(text + i) && i + 1 < length) {
            // The second byte of name is read only after the first has matched, so the comparison
            // cannot pass its NUL.
            if (text[i] != name[i] || text[i + 1] != name[i + 1])
                return false;
            ++i;
            continue;
        }
        auto a = static_cast<uint8_t>(text[i]);
        auto b = static_cast<uint8_t>(name[i]);
        if (a >= 'a' && a <= 'z')
            a = static_cast<uint8_t>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<uint8_t>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    // Rejects a mere prefix: "MA" against "MACD" stops at the 'C'.
    return name[i] == '\0';
}

}  // namespace formula
