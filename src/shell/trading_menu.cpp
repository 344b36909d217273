#include "shell/trading_menu.h"

#include <cstdio>

#include "platform/profile.h"

namespace trading_menu {

// Reads the four names into menu entries; a tag follows the key number, not the list position, so
// Name0 and Name2 alone give tags 1 and 3.
std::vector<Entry> ReadEntries(const std::string& tradingIni)
{
    std::vector<Entry> entries;
    for (int i = 0; i < kEntries; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Name%d", i);
        std::string name = ReadProfileString("CONSIGN", key, "", tradingIni, 63);
        if (!name.empty())
            entries.push_back({std::move(name), i + 1});
    }
    return entries;
}

}  // namespace trading_menu
