#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Copying text into fixed buffers and trimming, for GBK byte strings.
// Cuts fall on character boundaries, never inside a double-byte character.

// 0 and nothing written when size <= 0; else copies at most size - 1 bytes and a
// terminating NUL. Returns the bytes copied (without the NUL).
int AnsiToBuffer(std::string_view text, char* buffer, int size);

// The text cut to at most 511 bytes, as an owned copy.
std::string AnsiToTemp(std::string_view text);

// In place: remove leading, trailing, or both, bytes 1-32 and 127. Bytes
// 128-255 (halves of GBK characters) are never removed. Null is ignored.
// Each returns its argument.
char* TrimLeftText(char* text);
char* TrimRightText(char* text);
char* TrimText(char* text);
// The same on a copy.
std::string TrimmedText(std::string_view text);
