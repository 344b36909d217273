#pragma once

#include <cstdint>

// Scanning of formula text: NUL-terminated GBK bytes. A double-byte character
// is a lead byte above 128 followed by a trail byte of at least 64 that is
// neither 127 nor 255; its trail byte is never read as a letter, a brace or an
// operator. None of these functions allocates.
namespace formula {

inline bool IsBlank(uint8_t c)
{
    return (c >= 1 && c <= 32) || c == 127 || c == 255;
}

inline bool IsLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// True when p starts a valid double-byte character.
inline bool IsDoubleByte(const char* p)
{
    const auto lead = static_cast<uint8_t>(p[0]);
    if (lead <= 128 || lead == 255)
        return false;
    const auto trail = static_cast<uint8_t>(p[1]);
    return trail >= 64 && trail != 127 && trail != 255;
}

// A lead byte (above 128, not 255) whatever follows it.
inline bool IsLeadByte(uint8_t c)
{
    return c > 128 && c != 255;
}

// Bytes of the character at p: 2 for a valid double-byte character, else 1
// (0 at the terminating NUL).
inline int CharLength(const char* p)
{
    if (*p == '\0')
        return 0;
    return IsDoubleByte(p) ? 2 : 1;
}

const char* SkipBlanks(const char* p);
// First significant byte at or after p (the NUL at the latest). A '{' without
// its '}' comments out the rest of the text.
const char* SkipBlanksAndComments(const char* p);
// Last significant byte at or before p, stepping back over blanks and whole
// comments; start - 1 when nothing significant is left.
const char* BackSkipBlanksAndComments(const char* p, const char* start);
// The next significant byte if it is c, else null.
const char* NextSignificantIs(const char* p, char c);

// Digits with at most one point, shorter than 32 bytes (an empty token passes).
bool IsDecimalToken(const char* p, int32_t length);
double TokenToDouble(const char* p, int32_t length);

// Copies the token that ends at last (A-Z, digits, '_', '.', double-byte
// characters; at most 62 bytes back, never before start) into out (63 bytes),
// and returns its length; a byte of none of these gives itself, length 1.
int32_t TakeIdentifierBackwards(const char* last, const char* start, char* out);

bool IsDrawFunctionName(const char* p, int32_t length);

// Length of the name at p (letters, digits, '_', double-byte characters); 0
// when p does not start a name.
int32_t NameLength(const char* p);

// Upper-cases a-z in place, leaving double-byte characters as they are.
void UpperCaseFormula(char* p);

}  // namespace formula

namespace formula {

// Compares text[0..length) with the NUL-terminated name, ASCII letters
// without regard to case (outside double-byte characters).
bool NameEqualsNoCase(const char* text, int32_t length, const char* name);

}  // namespace formula
