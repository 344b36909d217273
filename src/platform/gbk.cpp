#include "platform/gbk.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace {

// One conversion descriptor per direction and thread, opened on first use (iconv_open is slow and a
// descriptor keeps state, so it is not shared between threads).
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// One iconv conversion; undecodable input becomes `bad` and decoding resumes one byte later.
// A UTF-8 source skips a whole character (lead byte and its continuation bytes).
std::string Convert(const Converter& conv, std::string_view in, std::string_view bad, bool utf8Source)
{
    std::string out;
    if (in.empty())
        return out;
    iconv_t cd = conv.get();
    if (cd == iconv_t(-1))
        return std::string(in);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (truncated sequence at the end): replace one byte and go on.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (out.size() - used < bad.size())
            out.resize(out.size() * 2 + bad.size());
        std::memcpy(out.data() + used, bad.data(), bad.size());
        used += bad.size();
        size_t skip = 1;
        if (utf8Source) {
            while (skip < srcLeft && (uint8_t(src[skip]) & 0xC0) == 0x80)
                ++skip;
        }
        src += skip;
        srcLeft -= skip;
    }
    out.resize(used);
    return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    thread_local const Converter conv("UTF-8", "GB18030");
    return Convert(conv, gbk, "\xEF\xBF\xBD", false);
}

std::string Utf8ToGbk(std::string_view utf8)
{
    // The data holds one- and two-byte characters only, so encode to GBK proper: a character that
    // only GB18030's four-byte forms could hold becomes '?'.
    thread_local const Converter conv("GBK", "UTF-8");
    return Convert(conv, utf8, "?", true);
}

size_t GbkCutLength(std::string_view gbk, size_t maxBytes)
{
    const size_t limit = maxBytes < gbk.size() ? maxBytes : gbk.size();
    size_t i = 0;
    while (i < limit) {
        const size_t step = IsGbkLeadByte(uint8_t(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

std::string GbkCut(std::string_view gbk, size_t maxBytes)
{
    return std::string(gbk.substr(0, GbkCutLength(gbk, maxBytes)));
}

void GbkUpperAscii(char* text)
{
    if (!text)
        return;
    for (char* p = text; *p; ++p) {
        const uint8_t b = uint8_t(*p);
        if (IsGbkLeadByte(b)) {
            if (!p[1])
                break;
            ++p;  // the trail byte stays as it is
        } else if (b >= 'a' && b <= 'z') {
            *p = char(b - 'a' + 'A');
        }
    }
}

namespace {

std::string FoldAscii(std::string_view gbk, bool upper)
{
    std::string out(gbk);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t b = uint8_t(out[i]);
        if (IsGbkLeadByte(b)) {
            ++i;
        } else if (upper && b >= 'a' && b <= 'z') {
            out[i] = char(b - 'a' + 'A');
        } else if (!upper && b >= 'A' && b <= 'Z') {
            out[i] = char(b - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace

std::string GbkUpperAscii(std::string_view gbk) { return FoldAscii(gbk, true); }

std::string GbkLowerAscii(std::string_view gbk) { return FoldAscii(gbk, false); }

int GbkCompareNoCase(std::string_view a, std::string_view b)
{
    size_t i = 0;
    bool inTrail = false;  // both strings are at the same offsets while they agree
    for (; i < a.size() && i < b.size(); ++i) {
        uint8_t x = uint8_t(a[i]);
        uint8_t y = uint8_t(b[i]);
        if (!inTrail) {
            if (x >= 'a' && x <= 'z')
                x = uint8_t(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z')
                y = uint8_t(y - 'a' + 'A');
        }
        if (x != y)
            return x < y ? -1 : 1;
        inTrail = !inTrail && IsGbkLeadByte(x);
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}
