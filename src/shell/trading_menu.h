#pragma once

#include <string>
#include <vector>

// The trading menu's entries: "Name0" to "Name3" of [CONSIGN] in ..\CFG\TRADING.INI; each non-empty name
// is an entry with Tag i + 1 (empty ones leave no gap).
namespace trading_menu {

constexpr int kEntries = 4;

struct Entry {
    std::string nameGbk;
    int tag = 0;
};

std::vector<Entry> ReadEntries(const std::string& tradingIni);

}  // namespace trading_menu
