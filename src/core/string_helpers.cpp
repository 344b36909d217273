/*
 * Copies GBK text into bounded buffers and trims blanks and control bytes. Cut positions come from
 * the GBK helpers, and the trimming functions share IsTrimmed, either in place on a NUL-terminated
 * buffer or on an owned copy.
 */
#include "core/string_helpers.h"

#include <cstring>

#include "platform/text.h"

namespace {

constexpr size_t kTempTextMax = 511;

// 0 is excluded, which is what stops TrimLeftText at the terminator. The parameter is unsigned so
// that bytes 128-255 do not turn negative.
bool IsTrimmed(unsigned char c) { return (c >= 1 && c <= 32) || c == 127; }

}  // namespace

int AnsiToBuffer(std::string_view text, char* buffer, int size)
{
    if (size <= 0 || !buffer)
        return 0;
    const size_t n = GbkCutLength(text, size_t(size) - 1);
    // An empty view may carry a null data pointer, which memcpy must not receive.
    if (n > 0)
        std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

std::string AnsiToTemp(std::string_view text) { return GbkCut(text, kTempTextMax); }

char* TrimLeftText(char* text)
{
    if (!text)
        return text;
    size_t start = 0;
    while (IsTrimmed(static_cast<unsigned char>(text[start])))
        ++start;
    // The ranges overlap, hence memmove; the + 1 brings the terminator along.
    if (start > 0)
        std::memmove(text, text + start, std::strlen(text + start) + 1);
    return text;
}

char* TrimRightText(char* text)
{
    if (!text)
        return text;
    size_t n = std::strlen(text);
    while (n > 0 && IsTrimmed(static_cast<unsigned char>(text[n - 1])))
        --n;
    text[n] = '\0';
    return text;
}

// Trimming the right end first leaves fewer bytes for the left trim to move.
char* TrimText(char* text) { return TrimLeftText(TrimRightText(text)); }

std::string TrimmedText(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && IsTrimmed(static_cast<unsigned char>(text[end - 1])))
        --end;
    return std::string(text.substr(begin, end - begin));
}
