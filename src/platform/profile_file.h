#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A profile (INI) file held as its lines, so that an edit rewrites only what it changes: comments,
// unknown lines, blank lines and each line's own line end survive. Section and key names compare
// ASCII case-insensitively; the first section (and the first key in it) of a name wins.
//
//   [Section]          header: '[' then the name up to the first ']' (blanks around it trimmed)
//   key = value        key line: name and value trimmed of blanks
//   ; comment          anything else is kept as it stands and ignored
class ProfileFile {
public:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string text;  // without the line end
        std::string_view eol;  // "\r\n", "\n", "\r" or "" (last line); a literal
        Kind kind = Kind::Other;
        std::string name;   // section or key name
        std::string value;  // key value (quotes kept)
    };

    void Parse(std::string_view data);
    std::string Serialize() const;

    std::vector<std::string> SectionNames() const;
    // Key names, or the section's lines ("key=value", and other lines that are no comment as they
    // stand); empty when it is missing.
    std::vector<std::string> SectionItems(std::string_view section, bool withValues) const;
    const Line* FindKey(std::string_view section, std::string_view key) const;

    // Edits; each returns whether the file changed.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool EraseKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);
    // The section's lines become items (blank lines before the next section stay).
    void ReplaceSection(std::string_view section, const std::vector<std::string>& items);

    const std::vector<Line>& lines() const { return m_lines; }

private:
    static void Classify(Line& line);
    size_t FindSection(std::string_view section) const;
    size_t SectionEnd(size_t head) const;
    size_t AppendSection(std::string_view section);
    size_t InsertPosition(size_t head) const;
    void InsertLine(size_t pos, std::string text);

    std::vector<Line> m_lines;
    std::string_view m_eol = "\r\n";  // for added lines: the file's own, CRLF for a new file
    bool m_bom = false;          // a UTF-8 byte-order mark before the first line, written back
};

}  // namespace platform
