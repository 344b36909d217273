#pragma once

#include <string>
#include <string_view>
#include <vector>

class TBlockGroup;
namespace blocks {
class IMarketDirectory;
}

// The sector menu ("板块" N2) as data: the markets of the registry with their trading groups, the
// system blocks and the user blocks. Captions are GBK; Tag is what the click handler NClick receives.
namespace sector {

struct MenuEntry {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    std::string captionGbk;
    int tag = 0;
    std::vector<MenuEntry> children;
};

// A market of the registry: its number, name and the names of its trading groups (GBK).
struct SectorMarket {
    int number = 0;
    std::string nameGbk;
    std::vector<std::string> groupsGbk;
    // The block ids of the market's own block and of its group blocks in the block tables, -1 unknown.
    int marketBlockId = -1;
    std::vector<int> groupBlockIds;
};

// The name without a trailing "市场" (matched on GBK character boundaries); a name that would become
// empty is kept whole.
std::string CutMarketSuffix(std::string_view nameGbk);

// The loaded markets of the directory, in registry order; marketCount := the registry's slot count.
// With block tables, each market's block ids are looked up (the class group's market and class blocks).
std::vector<SectorMarket> MarketsOf(const blocks::IMarketDirectory& dir, int& marketCount,
                                    const TBlockGroup* blocks = nullptr);

// Per market a submenu (suffix cut) holding "所有品种" (Tag = market number), a separator and one item per
// group (Tag = marketCount + running group number over all markets, from 0); where the market's block ids
// are known, Tag is the block's id instead, so that the click opens that very block; an extra separator after the
// markets numbered 2 and 6. Then a separator and "系统板块" with the preset blocks in use (Tag = block id;
// left out when empty), then the user-block submenu.
std::vector<MenuEntry> BuildSectorMenu(const std::vector<SectorMarket>& markets, int marketCount,
                                       const TBlockGroup* blocks);

// "自选板块": the user blocks in use (type above 2), Tag = block id; Kind::Separator (nothing) when none.
MenuEntry BuildUserBlockMenu(const TBlockGroup* blocks);

const char* UserBlockCaption();    // "自选板块" (UTF-8)
const char* SystemBlockCaption();  // "系统板块" (UTF-8)

}  // namespace sector
