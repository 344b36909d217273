#include "platform/profile.h"

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

using platform::ProfileFile;

namespace {

std::mutex g_writeMutex;  // one read-modify-write at a time within the process

ProfileFile Load(const std::string& file)
{
    ProfileFile profile;
    std::string data;
    if (ReadWholeFile(SystemPath(file), kMaxProfileBytes, data))
        profile.Parse(data);
    return profile;
}

// A value read through GetPrivateProfileString loses one pair of matching surrounding quotes.
std::string_view StripQuotes(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

DWORD CopyString(std::string_view s, char* buf, DWORD size)
{
    if (!buf || size == 0)
        return 0;
    const size_t n = GbkCutLength(s, size - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return DWORD(n);
}

// NUL-separated list ending in a double NUL. When it does not fit, the last string is cut and
// followed by two NULs, and the result is size - 2. Section names count a list that fills the buffer
// exactly as cut too (size - 2, nothing lost), as Windows does.
DWORD CopyList(const std::vector<std::string>& items, char* buf, DWORD size, bool exactFitIsCut = false)
{
    if (!buf || size == 0)
        return 0;
    if (size == 1) {
        buf[0] = '\0';
        return 0;
    }
    size_t pos = 0;
    for (const std::string& item : items) {
        const size_t room = size_t(size) - 1 - pos;  // before the final NUL
        if (item.size() + 1 < room || (!exactFitIsCut && item.size() + 1 == room)) {
            std::memcpy(buf + pos, item.data(), item.size());
            pos += item.size();
            buf[pos++] = '\0';
            continue;
        }
        if (pos == size_t(size) - 1) {
            // Only the final NUL was left: the previous string's NUL becomes the first of two.
            buf[pos] = '\0';
            return size - 2;
        }
        const size_t n = GbkCutLength(item, size_t(size) - 2 - pos);
        std::memcpy(buf + pos, item.data(), n);
        std::memset(buf + pos + n, 0, size_t(size) - pos - n);
        return size - 2;
    }
    buf[pos] = '\0';
    if (pos == 0)
        buf[1] = '\0';
    return DWORD(pos);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A section name that would change the file's structure is refused.
bool ValidSection(std::string_view s) { return !s.empty() && !HasLineBreak(s) && s.find(']') == std::string_view::npos; }

bool ValidKey(std::string_view k)
{
    return !k.empty() && !HasLineBreak(k) && k.find('=') == std::string_view::npos && k[0] != '[' && k[0] != ';';
}

// Reads the file, applies edit, and replaces the file atomically when edit changed it.
template <class Edit>
BOOL Modify(const std::string& file, Edit edit)
{
    std::lock_guard lock(g_writeMutex);
    const std::string path = SystemPath(file);
    std::string current;
    if (FileExists(path) && !ReadWholeFile(path, kMaxProfileBytes, current))
        return FALSE;
    ProfileFile profile;
    profile.Parse(current);
    if (!edit(profile))
        return TRUE;
    return WriteFileAtomic(path, profile.Serialize()) ? TRUE : FALSE;
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf, DWORD size,
                              const std::string& file)
{
    if (!buf || size == 0)
        return 0;
    const ProfileFile profile = Load(file);
    if (!section)
        return CopyList(profile.SectionNames(), buf, size, true);
    if (!key)
        return CopyList(profile.SectionItems(section, false), buf, size);
    if (const ProfileFile::Line* line = profile.FindKey(section, key))
        return CopyString(StripQuotes(line->value), buf, size);
    // The default loses its trailing blanks, as Windows does.
    std::string_view d = def ? def : "";
    while (!d.empty() && d.back() == ' ')
        d.remove_suffix(1);
    return CopyString(d, buf, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int def, const std::string& file)
{
    char buf[32];
    if (!section || !key || GetPrivateProfileString(section, key, "", buf, sizeof buf, file) == 0)
        return UINT(def);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint32_t value = 0;  // wraps as the Windows parser does
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2;; ++p) {
            const char c = *p;
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            value = value * 16u + uint32_t(digit);
        }
    } else {
        for (; *p >= '0' && *p <= '9'; ++p)
            value = value * 10u + uint32_t(*p - '0');
    }
    return negative ? UINT(0u - value) : UINT(value);
}

DWORD GetPrivateProfileSection(const char* section, char* buf, DWORD size, const std::string& file)
{
    if (!buf || size == 0)
        return 0;
    if (!section)
        return CopyList({}, buf, size);
    return CopyList(Load(file).SectionItems(section, true), buf, size);
}

DWORD GetPrivateProfileSectionNames(char* buf, DWORD size, const std::string& file)
{
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buf, size, file);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const std::string& file)
{
    if (!section || file.empty())
        return FALSE;
    const std::string_view sec = TrimBlanks(section);
    const std::string_view k = key ? TrimBlanks(key) : std::string_view();
    if (!ValidSection(sec) || (key && !ValidKey(k)))
        return FALSE;
    if (!key)
        return Modify(file, [&](ProfileFile& p) { return p.EraseSection(sec); });
    if (!value)
        return Modify(file, [&](ProfileFile& p) { return p.EraseKey(sec, k); });
    // A value ends at its first line break: a multi-line value would read back as its first line
    // and its other lines would become keys.
    std::string_view v(value);
    v = v.substr(0, v.find_first_of("\r\n"));
    return Modify(file, [&](ProfileFile& p) { return p.SetValue(sec, k, v); });
}

BOOL WritePrivateProfileSection(const char* section, const char* lines, const std::string& file)
{
    if (!section || file.empty())
        return FALSE;
    if (!lines)
        return WritePrivateProfileString(section, nullptr, nullptr, file);
    const std::string_view sec = TrimBlanks(section);
    if (!ValidSection(sec))
        return FALSE;
    std::vector<std::string> items;
    for (const char* p = lines; *p; p += std::strlen(p) + 1) {
        std::string_view item(p);
        item = item.substr(0, item.find_first_of("\r\n"));
        if (!TrimBlanks(item).empty())
            items.emplace_back(item);
    }
    return Modify(file, [&](ProfileFile& p) {
        p.ReplaceSection(sec, items);
        return true;
    });
}

bool ProfileFileTooLarge(const std::string& file)
{
    FileHandle handle(FileOpen(SystemPath(file), kFileRead, FileDisposition::OpenExisting));
    return handle.fd() >= 0 && FileSize(handle.fd()) > int64_t(kMaxProfileBytes);
}

std::string ReadProfileString(const char* section, const char* key, const char* def, const std::string& file,
                              size_t maxLen)
{
    if (maxLen > kMaxProfileBytes)
        maxLen = kMaxProfileBytes;
    std::string buf(maxLen + 1, '\0');
    const DWORD n = GetPrivateProfileString(section, key, def, buf.data(), DWORD(buf.size()), file);
    buf.resize(n);
    return buf;
}
