#include "platform/profile_file.h"

#include <cstring>

#include "platform/gbk.h"

namespace platform {

namespace {

constexpr size_t npos = std::string::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsBlankOrComment(std::string_view text)
{
    const std::string_view t = Trim(text);
    return t.empty() || t[0] == ';';
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && GbkCompareNoCase(a, b) == 0;
}

}  // namespace

void ProfileFile::Classify(Line& line)
{
    const std::string_view t = Trim(line.text);
    line.kind = Kind::Other;
    line.name.clear();
    line.value.clear();
    if (t.empty() || t[0] == ';')
        return;
    if (t[0] == '[') {
        const size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = Kind::Section;
            line.name = std::string(Trim(t.substr(1, close - 1)));
        }
        return;
    }
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return;
    line.kind = Kind::Key;
    line.name = std::string(Trim(t.substr(0, eq)));
    line.value = std::string(Trim(t.substr(eq + 1)));
}

// Lines end at CR LF, at LF or at a lone CR, as Windows reads them; each line keeps its own end.
void ProfileFile::Parse(std::string_view data)
{
    m_lines.clear();
    m_eol = "\r\n";
    m_bom = data.size() >= 3 && std::memcmp(data.data(), "\xEF\xBB\xBF", 3) == 0;
    if (m_bom)
        data.remove_prefix(3);
    bool sawLf = false, sawCrLf = false, sawCr = false;
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t end = data.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string_view::npos) {
            line.text = std::string(data.substr(pos));
            pos = data.size();
        } else {
            line.text = std::string(data.substr(pos, end - pos));
            if (data[end] == '\n') {
                line.eol = "\n";
                sawLf = true;
            } else if (end + 1 < data.size() && data[end + 1] == '\n') {
                line.eol = "\r\n";
                sawCrLf = true;
            } else {
                line.eol = "\r";
                sawCr = true;
            }
            pos = end + line.eol.size();
        }
        Classify(line);
        m_lines.push_back(std::move(line));
    }
    if (!sawCrLf && sawLf != sawCr)
        m_eol = sawLf ? "\n" : "\r";
}

std::string ProfileFile::Serialize() const
{
    std::string out = m_bom ? "\xEF\xBB\xBF" : "";
    for (const Line& line : m_lines) {
        out += line.text;
        out += line.eol;
    }
    return out;
}

size_t ProfileFile::FindSection(std::string_view section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && SameName(m_lines[i].name, section))
            return i;
    }
    return npos;
}

size_t ProfileFile::SectionEnd(size_t head) const
{
    size_t i = head + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

std::vector<std::string> ProfileFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Section)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> ProfileFile::SectionItems(std::string_view section, bool withValues) const
{
    std::vector<std::string> items;
    const size_t head = FindSection(section);
    if (head == npos)
        return items;
    const size_t end = SectionEnd(head);
    for (size_t i = head + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Key)
            items.push_back(withValues ? line.name + "=" + line.value : line.name);
        else if (withValues && !IsBlankOrComment(line.text))
            items.emplace_back(Trim(line.text));  // a line without "=" is listed as it stands
    }
    return items;
}

const ProfileFile::Line* ProfileFile::FindKey(std::string_view section, std::string_view key) const
{
    const size_t head = FindSection(section);
    if (head == npos)
        return nullptr;
    const size_t end = SectionEnd(head);
    for (size_t i = head + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && SameName(m_lines[i].name, key))
            return &m_lines[i];
    }
    return nullptr;
}

// A new section goes right after the file's last line, with no blank line before it (as Windows
// writes one).
size_t ProfileFile::AppendSection(std::string_view section)
{
    if (!m_lines.empty() && m_lines.back().eol.empty())
        m_lines.back().eol = m_eol;
    Line header;
    header.text.reserve(section.size() + 2);
    header.text += '[';
    header.text += section;
    header.text += ']';
    header.eol = m_eol;
    Classify(header);
    m_lines.push_back(std::move(header));
    return m_lines.size() - 1;
}

size_t ProfileFile::InsertPosition(size_t head) const
{
    size_t pos = SectionEnd(head);
    while (pos > head + 1 && Trim(m_lines[pos - 1].text).empty())
        --pos;
    return pos;
}

void ProfileFile::InsertLine(size_t pos, std::string text)
{
    if (pos > 0 && m_lines[pos - 1].eol.empty())
        m_lines[pos - 1].eol = m_eol;
    Line line;
    line.text = std::move(text);
    line.eol = m_eol;
    Classify(line);
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(pos), std::move(line));
}

bool ProfileFile::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    size_t head = FindSection(section);
    if (head == npos)
        head = AppendSection(section);
    const size_t end = SectionEnd(head);
    for (size_t i = head + 1; i < end; ++i) {
        Line& line = m_lines[i];
        if (line.kind != Kind::Key || !SameName(line.name, key))
            continue;
        if (line.value == Trim(value))
            return false;
        line.text = line.name + "=" + std::string(value);  // the key keeps its spelling
        Classify(line);
        return true;
    }
    InsertLine(InsertPosition(head), std::string(key) + "=" + std::string(value));
    return true;
}

bool ProfileFile::EraseKey(std::string_view section, std::string_view key)
{
    const size_t head = FindSection(section);
    if (head == npos)
        return false;
    const size_t end = SectionEnd(head);
    for (size_t i = head + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && SameName(m_lines[i].name, key)) {
            m_lines.erase(m_lines.begin() + std::ptrdiff_t(i));
            return true;
        }
    }
    return false;
}

bool ProfileFile::EraseSection(std::string_view section)
{
    const size_t head = FindSection(section);
    if (head == npos)
        return false;
    m_lines.erase(m_lines.begin() + std::ptrdiff_t(head), m_lines.begin() + std::ptrdiff_t(SectionEnd(head)));
    return true;
}

void ProfileFile::ReplaceSection(std::string_view section, const std::vector<std::string>& items)
{
    size_t head = FindSection(section);
    if (head == npos)
        head = AppendSection(section);
    const size_t bodyEnd = InsertPosition(head);
    m_lines.erase(m_lines.begin() + std::ptrdiff_t(head + 1), m_lines.begin() + std::ptrdiff_t(bodyEnd));
    size_t pos = head + 1;
    for (const std::string& item : items)
        InsertLine(pos++, item);
}

}  // namespace platform
