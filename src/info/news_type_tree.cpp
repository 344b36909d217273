/*
 * Loads the chosen news types from an INI file into records holding a name, branches and keywords.
 * NewsTypeTree::Load parses the filter first, then builds a record for each chosen type that has a
 * name. NewsTypes hands out one shared tree, and a pointer from Find goes into its vector, so it
 * must not be kept across another Load.
 */
#include "info/news_type_tree.h"

#include <cstdio>
#include <cstdlib>

#include "platform/profile.h"

namespace info {
namespace {

std::string ReadValue(const std::string& iniFile, const std::string& key)
{
    char buf[kNewsValueBytes + 1] = {};
    GetPrivateProfileString("NEWSTYPE", key.c_str(), "", buf, sizeof buf, iniFile);
    return std::string(buf);
}

}  // namespace

bool cls_msg_branch::Matches(std::string_view titleGbk) const
{
    for (const std::string& k : keywords)
        if (titleGbk.find(k) != std::string_view::npos)
            return true;
    return false;
}

void NewsTypeFilter::Set(int type, bool on)
{
    if (type < 1 || type > kNewsTypes)
        return;
    // Type 1 is bit 0 of word 0, type 33 is bit 0 of word 1 and type 128 is bit 31 of word 3.
    const uint32_t bit = 1u << ((type - 1) % 32);
    uint32_t& w = words[size_t(type - 1) / 32];
    w = on ? (w | bit) : (w & ~bit);
}

void NewsTypeFilter::Parse(std::string_view text)
{
    std::string s(text);
    const char* p = s.c_str();
    for (size_t i = 0; i < words.size(); ++i) {
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        if (end == p)
            return;
        // Format prints words as signed numbers, so a word with its top bit set comes back
        // negative; the cast restores the bits, -1 becoming 0xFFFFFFFF.
        words[i] = uint32_t(int64_t(v));
        p = end;
        if (*p != ',')
            return;
        ++p;
    }
}

std::string NewsTypeFilter::Format() const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", int32_t(words[0]), int32_t(words[1]), int32_t(words[2]),
                  int32_t(words[3]));
    return buf;
}

size_t ReadCommaField(std::string& target, std::string_view text)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        target.assign(text);
        // No comma is counted here: "ab" returns 2, while "ab,c" returns 3.
        return text.size();
    }
    target.assign(text.substr(0, comma));
    return comma + 1;
}

bool LoadNewsBranch(cls_msg_branch& record, const std::string& iniFile, int type, int index)
{
    // The index counts from 0 and the keys from 1: type 5, index 0 reads ID5_BRANCH1.
    const std::string value = ReadValue(iniFile, "ID" + std::to_string(type) + "_BRANCH" + std::to_string(index + 1));
    record.keywords.clear();
    std::string title;
    size_t p = ReadCommaField(title, value);
    record.name = " " + title + " ";
    size_t last = p;
    // An empty field consumes just its comma, so last becomes 1 and ends the list: "A,x,,y" keeps
    // x and drops y. A final one-byte keyword also gives 1, but by then the text is used up.
    while (last > 1 && p < value.size()) {
        std::string field;
        last = ReadCommaField(field, std::string_view(value).substr(p));
        // An empty keyword would be found in every title, so it must not be stored.
        if (!field.empty())
            record.keywords.push_back(field);
        p += last;
    }
    // The name carries two added spaces, so more than 2 bytes means the title is not empty. A
    // branch without keywords fails too, which ends the loop in LoadNewsType.
    return record.name.size() > 2 && !record.keywords.empty();
}

std::string NewsTypeName(const std::string& iniFile, int type)
{
    return ReadValue(iniFile, "ID" + std::to_string(type));
}

bool LoadNewsType(cls_msg_search& record, const std::string& iniFile, int type)
{
    record.id = uint8_t(type);
    const std::string name = NewsTypeName(iniFile, type);
    if (name.empty())
        return false;
    record.branches.clear();
    record.name = name;
    for (int index = 0;; ++index) {
        cls_msg_branch branch;
        if (!LoadNewsBranch(branch, iniFile, type, index))
            break;
        record.branches.push_back(std::move(branch));
    }
    return true;
}

void NewsTypeTree::Load(const std::string& iniFile)
{
    // Parse leaves the words untouched for an empty text, so zeros are passed instead to clear the
    // choice of an earlier Load.
    m_filter.Parse(ReadValue(iniFile, "Filter").empty() ? std::string("0,0,0,0") : ReadValue(iniFile, "Filter"));
    m_types.clear();
    for (int type = 1; type < kNewsTypes; ++type) {
        if (!m_filter.Has(type))
            continue;
        cls_msg_search record;
        if (LoadNewsType(record, iniFile, type))
            m_types.push_back(std::move(record));
    }
}

const cls_msg_search* NewsTypeTree::Find(int type) const
{
    for (const cls_msg_search& t : m_types)
        if (t.id == type)
            return &t;
    return nullptr;
}

NewsTypeTree& NewsTypes()
{
    static NewsTypeTree tree;
    return tree;
}

std::string NewsTypeFile() { return "..\\CFG\\NewsType.INI"; }

}  // namespace info
