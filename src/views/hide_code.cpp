/*
 * Keeps comma-separated code lists in a profile file, one key per block. Add reads the whole list,
 * checks it and writes it back, so nothing is cached between calls and two concurrent Adds could
 * lose one change.
 */
#include "views/hide_code.h"

#include "platform/profile.h"
#include "views/view_attr.h"

namespace hide_code {

namespace {
constexpr const char* kSection = "Hide";
}

bool ContainsWholeItem(std::string_view list, std::string_view code)
{
    if (code.empty())
        return false;
    size_t pos = 0;
    // Searching 6000 in "600000,6000" first hits position 0, where a digit follows, then matches
    // at 7. Moving on by a single byte keeps overlapping hits in reach.
    while ((pos = list.find(code, pos)) != std::string_view::npos) {
        const bool startOk = pos == 0 || list[pos - 1] == ',';
        const size_t end = pos + code.size();
        const bool endOk = end == list.size() || list[end] == ',';
        if (startOk && endOk)
            return true;
        ++pos;
    }
    return false;
}

bool IsUsableKey(std::string_view name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == '=' || c == '[' || c == ']' || c == ';' || c == 0x7F)
            return false;
    }
    return true;
}

std::string Read(const std::string& file, std::string_view blockName)
{
    if (!IsUsableKey(blockName))
        return {};
    const std::string key(blockName);
    return ReadProfileString(kSection, key.c_str(), "", file, kMaxListBytes - 1);
}

bool Add(const std::string& file, std::string_view blockName, std::string_view code)
{
    // A comma inside the code would split it into two items on the next read.
    if (!IsUsableKey(blockName) || code.empty() || code.find(',') != std::string_view::npos)
        return false;
    std::string list = Read(file, blockName);
    if (ContainsWholeItem(list, code))
        return true;
    // The joining comma counts too. The longest accepted list is 4095 bytes, the limit Read passes
    // on.
    const size_t newSize = list.size() + (list.empty() ? 0 : 1) + code.size();
    if (newSize >= kMaxListBytes)
        return false;
    if (!list.empty())
        list += ',';
    list.append(code);
    const std::string key(blockName);
    return WritePrivateProfileString(kSection, key.c_str(), list.c_str(), file) != 0;
}

bool Clear(const std::string& file, std::string_view blockName)
{
    if (!IsUsableKey(blockName))
        return false;
    const std::string key(blockName);
    return WritePrivateProfileString(kSection, key.c_str(), "", file) != 0;
}

std::string DefaultFile()
{
    return views::UserFile("HideCode.ini");
}

}  // namespace hide_code
