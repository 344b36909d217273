#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// GBK byte-text helpers without Qt, for layers that link the standard library only.
// (platform/text.h adds the QString conversions.)

// GBK <-> UTF-8 through iconv (decoding as GB18030). Bytes that do not decode become U+FFFD;
// characters that GBK cannot hold become '?'.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

// 0x81-0xFE: the first byte of a double-byte character.
constexpr bool IsGbkLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Length of the longest prefix of at most maxBytes bytes that ends on a character boundary.
// A lead byte at the very end of the text (a broken character) counts as one character.
size_t GbkCutLength(std::string_view gbk, size_t maxBytes);
// Cut to GbkCutLength.
std::string GbkCut(std::string_view gbk, size_t maxBytes);

// Upper-cases ASCII letters outside double-byte characters; the trail byte of a character (which may
// lie in 0x40-0x7E) is never touched. The char* form works in place up to the NUL.
void GbkUpperAscii(char* text);
std::string GbkUpperAscii(std::string_view gbk);
std::string GbkLowerAscii(std::string_view gbk);
// <0, 0, >0 comparing with ASCII letters folded outside double-byte characters; other bytes compare
// as unsigned.
int GbkCompareNoCase(std::string_view a, std::string_view b);
// Spaces and tabs cut from both ends (no byte of a double-byte character is either).
std::string_view TrimBlanks(std::string_view s);
