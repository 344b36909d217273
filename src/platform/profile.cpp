#include "platform/profile.h"

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/paths.h"

namespace {

// A profile file bigger than this is not one: reads give the defaults, writes fail.
constexpr size_t kMaxProfileBytes = 16u << 20;

std::mutex g_writeMutex;  // one read-modify-write at a time within the process

enum class LineKind { Other, Section, Key };

// One line of the file as read: its text without the line end, and the end it had.
struct Line {
    std::string text;
    std::string eol;
    LineKind kind = LineKind::Other;
    std::string name;   // section name or key name, trimmed
    std::string value;  // key value, trimmed (quotes kept)
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && GbkCompareNoCase(a, b) == 0;
}

void Classify(Line& line)
{
    const std::string_view t = Trim(line.text);
    line.kind = LineKind::Other;
    if (t.empty() || t[0] == ';')
        return;
    if (t[0] == '[') {
        const size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = std::string(Trim(t.substr(1, close - 1)));
        }
        return;
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return;
    line.kind = LineKind::Key;
    line.name = std::string(Trim(t.substr(0, eq)));
    line.value = std::string(Trim(t.substr(eq + 1)));
}

struct ProfileFile {
    std::vector<Line> lines;
    std::string eol = "\r\n";  // used for lines this code adds
    bool bom = false;          // a UTF-8 byte-order mark before the first line, written back
};

void Parse(std::string_view data, ProfileFile& file)
{
    if (data.size() >= 3 && std::memcmp(data.data(), "\xEF\xBB\xBF", 3) == 0) {
        file.bom = true;
        data.remove_prefix(3);
    }
    bool sawLf = false, sawCrLf = false;
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t end = data.find('\n', pos);
        Line line;
        if (end == std::string_view::npos) {
            line.text = std::string(data.substr(pos));
            pos = data.size();
        } else {
            size_t textEnd = end;
            if (textEnd > pos && data[textEnd - 1] == '\r') {
                --textEnd;
                line.eol = "\r\n";
                sawCrLf = true;
            } else {
                line.eol = "\n";
                sawLf = true;
            }
            line.text = std::string(data.substr(pos, textEnd - pos));
            pos = end + 1;
        }
        Classify(line);
        file.lines.push_back(std::move(line));
    }
    if (sawLf && !sawCrLf)
        file.eol = "\n";
}

ProfileFile Load(const std::string& path)
{
    ProfileFile file;
    std::string data;
    if (ReadWholeFile(path, kMaxProfileBytes, data)) {
        Parse(data, file);
    }
    return file;
}

std::string Serialize(const ProfileFile& file)
{
    std::string out = file.bom ? "\xEF\xBB\xBF" : "";
    for (const Line& line : file.lines) {
        out += line.text;
        out += line.eol;
    }
    return out;
}

// Index of the first section header with that name, or npos.
size_t FindSection(const ProfileFile& file, std::string_view section)
{
    for (size_t i = 0; i < file.lines.size(); ++i) {
        if (file.lines[i].kind == LineKind::Section && SameName(file.lines[i].name, section))
            return i;
    }
    return std::string::npos;
}

// One past the last line of the section whose header is at index head.
size_t SectionEnd(const ProfileFile& file, size_t head)
{
    size_t i = head + 1;
    while (i < file.lines.size() && file.lines[i].kind != LineKind::Section)
        ++i;
    return i;
}

const Line* FindKey(const ProfileFile& file, std::string_view section, std::string_view key)
{
    const size_t head = FindSection(file, section);
    if (head == std::string::npos)
        return nullptr;
    const size_t end = SectionEnd(file, head);
    for (size_t i = head + 1; i < end; ++i) {
        if (file.lines[i].kind == LineKind::Key && SameName(file.lines[i].name, key))
            return &file.lines[i];
    }
    return nullptr;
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
// followed by two NULs, and the result is size - 2.
DWORD CopyList(const std::vector<std::string>& items, char* buf, DWORD size)
{
    if (!buf || size == 0)
        return 0;
    if (size == 1) {
        buf[0] = '\0';
        return 0;
    }
    size_t pos = 0;
    for (const std::string& item : items) {
        if (pos + item.size() + 1 <= size_t(size) - 1) {
            std::memcpy(buf + pos, item.data(), item.size());
            pos += item.size();
            buf[pos++] = '\0';
            continue;
        }
        const size_t room = size_t(size) - 2 - pos;
        const size_t n = GbkCutLength(item, room);
        std::memcpy(buf + pos, item.data(), n);
        std::memset(buf + pos + n, 0, size_t(size) - pos - n);
        return size - 2;
    }
    buf[pos] = '\0';
    if (pos == 0)
        buf[1] = '\0';
    return DWORD(pos);
}

std::vector<std::string> SectionNames(const ProfileFile& file)
{
    std::vector<std::string> names;
    for (const Line& line : file.lines) {
        if (line.kind == LineKind::Section)
            names.push_back(line.name);
    }
    return names;
}

// The keys (or "key=value" lines) of the first section of that name.
std::vector<std::string> SectionItems(const ProfileFile& file, std::string_view section, bool withValues)
{
    std::vector<std::string> items;
    const size_t head = FindSection(file, section);
    if (head == std::string::npos)
        return items;
    const size_t end = SectionEnd(file, head);
    for (size_t i = head + 1; i < end; ++i) {
        const Line& line = file.lines[i];
        if (line.kind == LineKind::Key)
            items.push_back(withValues ? line.name + "=" + line.value : line.name);
    }
    return items;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

Line MakeLine(std::string text, const std::string& eol)
{
    Line line;
    line.text = std::move(text);
    line.eol = eol;
    Classify(line);
    return line;
}

// Appends a new section header at the end of the file; returns its index.
size_t AppendSection(ProfileFile& file, std::string_view section)
{
    if (!file.lines.empty()) {
        if (file.lines.back().eol.empty())
            file.lines.back().eol = file.eol;
        if (!Trim(file.lines.back().text).empty())
            file.lines.push_back(MakeLine("", file.eol));
    }
    file.lines.push_back(MakeLine("[" + std::string(section) + "]", file.eol));
    return file.lines.size() - 1;
}

// Position for a new line of the section at head: after its last non-blank line.
size_t InsertPosition(const ProfileFile& file, size_t head)
{
    size_t pos = SectionEnd(file, head);
    while (pos > head + 1 && Trim(file.lines[pos - 1].text).empty())
        --pos;
    return pos;
}

void InsertLine(ProfileFile& file, size_t pos, std::string text)
{
    if (pos > 0 && file.lines[pos - 1].eol.empty())
        file.lines[pos - 1].eol = file.eol;
    file.lines.insert(file.lines.begin() + std::ptrdiff_t(pos), MakeLine(std::move(text), file.eol));
}

bool Store(const std::string& path, const ProfileFile& file) { return WriteFileAtomic(path, Serialize(file)); }

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf, DWORD size,
                              const std::string& file)
{
    if (!buf || size == 0)
        return 0;
    const ProfileFile profile = Load(SystemPath(file));
    if (!section)
        return CopyList(SectionNames(profile), buf, size);
    if (!key)
        return CopyList(SectionItems(profile, section, false), buf, size);
    if (const Line* line = FindKey(profile, section, key))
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
    if (GetPrivateProfileString(section, key, "", buf, sizeof buf, file) == 0 || !section || !key)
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
    if (!section) {
        buf[0] = '\0';
        if (size > 1)
            buf[1] = '\0';
        return 0;
    }
    return CopyList(SectionItems(Load(SystemPath(file)), section, true), buf, size);
}

DWORD GetPrivateProfileSectionNames(char* buf, DWORD size, const std::string& file)
{
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buf, size, file);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const std::string& file)
{
    if (!section || file.empty())
        return FALSE;
    const std::string_view sec = Trim(section);
    // A name that would change the file's structure is refused.
    if (sec.empty() || HasLineBreak(sec) || sec.find(']') != std::string_view::npos)
        return FALSE;
    std::string_view k;
    if (key) {
        k = Trim(key);
        if (k.empty() || HasLineBreak(k) || k.find('=') != std::string_view::npos || k[0] == '[' || k[0] == ';')
            return FALSE;
    }
    // A value ends at its first line break: a multi-line value would read back as its first line
    // and its other lines would become keys.
    std::string_view v = value ? std::string_view(value) : std::string_view();
    if (value)
        v = v.substr(0, v.find_first_of("\r\n"));

    std::lock_guard lock(g_writeMutex);
    const std::string path = SystemPath(file);
    std::string current;
    const bool exists = FileExists(path);
    if (exists && !ReadWholeFile(path, kMaxProfileBytes, current))
        return FALSE;
    ProfileFile profile;
    Parse(current, profile);

    size_t head = FindSection(profile, sec);
    if (!key) {
        if (head == std::string::npos)
            return TRUE;
        // Erase the section: its header and every line up to the next header.
        const size_t end = SectionEnd(profile, head);
        profile.lines.erase(profile.lines.begin() + std::ptrdiff_t(head), profile.lines.begin() + std::ptrdiff_t(end));
        return Store(path, profile) ? TRUE : FALSE;
    }
    if (head == std::string::npos) {
        if (!value)
            return TRUE;
        head = AppendSection(profile, sec);
    }
    const size_t end = SectionEnd(profile, head);
    for (size_t i = head + 1; i < end; ++i) {
        Line& line = profile.lines[i];
        if (line.kind != LineKind::Key || !SameName(line.name, k))
            continue;
        if (!value) {
            profile.lines.erase(profile.lines.begin() + std::ptrdiff_t(i));
        } else {
            if (line.value == Trim(v))
                return TRUE;
            line.text = line.name + "=" + std::string(v);
            Classify(line);
        }
        return Store(path, profile) ? TRUE : FALSE;
    }
    if (!value)
        return TRUE;
    InsertLine(profile, InsertPosition(profile, head), std::string(k) + "=" + std::string(v));
    return Store(path, profile) ? TRUE : FALSE;
}

BOOL WritePrivateProfileSection(const char* section, const char* lines, const std::string& file)
{
    if (!section || file.empty())
        return FALSE;
    if (!lines)
        return WritePrivateProfileString(section, nullptr, nullptr, file);
    const std::string_view sec = Trim(section);
    if (sec.empty() || HasLineBreak(sec) || sec.find(']') != std::string_view::npos)
        return FALSE;

    std::vector<std::string> items;
    for (const char* p = lines; *p; p += std::strlen(p) + 1) {
        std::string_view item(p);
        item = item.substr(0, item.find_first_of("\r\n"));
        if (!Trim(item).empty())
            items.emplace_back(item);
    }

    std::lock_guard lock(g_writeMutex);
    const std::string path = SystemPath(file);
    std::string current;
    const bool exists = FileExists(path);
    if (exists && !ReadWholeFile(path, kMaxProfileBytes, current))
        return FALSE;
    ProfileFile profile;
    Parse(current, profile);

    size_t head = FindSection(profile, sec);
    if (head == std::string::npos)
        head = AppendSection(profile, sec);
    // Replace the section's lines, keeping the blank lines that separate it from the next one.
    const size_t bodyEnd = InsertPosition(profile, head);
    profile.lines.erase(profile.lines.begin() + std::ptrdiff_t(head + 1), profile.lines.begin() + std::ptrdiff_t(bodyEnd));
    size_t pos = head + 1;
    for (std::string& item : items)
        InsertLine(profile, pos++, std::move(item));
    return Store(path, profile) ? TRUE : FALSE;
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
