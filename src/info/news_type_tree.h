#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The chosen news types and their branches, from the [NEWSTYPE] section of ..\CFG\NewsType.INI:
//   Filter=%d,%d,%d,%d        128 bits, bit (t-1)%32 of word (t-1)/32 chooses type t
//   ID<t>=<title>             type t exists when its title is not empty
//   ID<t>_BRANCH<n>=<title>,<keyword>,<keyword>...   branches 1, 2, ... without a gap
namespace info {

constexpr int kNewsTypes = 128;  // type numbers 1..128
constexpr size_t kNewsValueBytes = 255;

struct cls_msg_branch {
    std::string name;  // " <title> "
    std::vector<std::string> keywords;

    // The title holds one of the keywords (bytes as they stand).
    bool Matches(std::string_view titleGbk) const;
};

struct cls_msg_search {
    uint8_t id = 0;
    std::string name;
    std::vector<cls_msg_branch> branches;
};

struct NewsTypeFilter {
    std::array<uint32_t, 4> words {};

    bool Has(int type) const
    {
        return type >= 1 && type <= kNewsTypes && (words[size_t(type - 1) / 32] >> ((type - 1) % 32) & 1) != 0;
    }
    void Set(int type, bool on);
    // "%d,%d,%d,%d"; words the text does not reach keep their value.
    void Parse(std::string_view text);
    std::string Format() const;
};

// Characters up to the first comma into target; the count consumed (plus 1 for the comma).
size_t ReadCommaField(std::string& target, std::string_view text);
bool LoadNewsBranch(cls_msg_branch& record, const std::string& iniFile, int type, int index);
bool LoadNewsType(cls_msg_search& record, const std::string& iniFile, int type);
// The type's title, "" when none (GBK).
std::string NewsTypeName(const std::string& iniFile, int type);

// The process-wide tree of chosen types.
class NewsTypeTree {
public:
    // Rebuilds filter and tree from the file (types 1..127).
    void Load(const std::string& iniFile);
    const NewsTypeFilter& Filter() const { return m_filter; }
    const std::vector<cls_msg_search>& Types() const { return m_types; }
    // The record of the type, null when it has none.
    const cls_msg_search* Find(int type) const;

private:
    NewsTypeFilter m_filter;
    std::vector<cls_msg_search> m_types;
};

NewsTypeTree& NewsTypes();
// "..\CFG\NewsType.INI" (the one file both spellings name).
std::string NewsTypeFile();

}  // namespace info
