#include "shell/sector_menu.h"

#include "market/block_group.h"
#include "market/cache_records.h"
#include "platform/gbk.h"

namespace sector {

namespace {

MenuEntry Item(std::string captionGbk, int tag)
{
    MenuEntry e;
    e.captionGbk = std::move(captionGbk);
    e.tag = tag;
    return e;
}

MenuEntry Separator()
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::Separator;
    return e;
}

MenuEntry Submenu(std::string captionGbk)
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::Submenu;
    e.captionGbk = std::move(captionGbk);
    return e;
}

// The blocks in use whose type passes the test, in id order.
template <class Test>
std::vector<MenuEntry> BlockItems(const TBlockGroup* blocks, Test test)
{
    std::vector<MenuEntry> items;
    if (!blocks)
        return items;
    for (int id = 0; id < TBlockGroup::kMaxBlocks; ++id) {
        const TBlock* b = blocks->FindBlockById(id);
        if (b && test(b->kind))
            items.push_back(Item(std::string(market::FieldText(b->name, sizeof b->name)), id));
    }
    return items;
}

}  // namespace

std::string CutMarketSuffix(std::string_view nameGbk)
{
    static const std::string suffix = Utf8ToGbk("市场");
    if (nameGbk.size() <= suffix.size() || nameGbk.substr(nameGbk.size() - suffix.size()) != suffix)
        return std::string(nameGbk);
    // The suffix must begin on a character boundary, counted from the start.
    const size_t start = nameGbk.size() - suffix.size();
    size_t i = 0;
    while (i < start)
        i += IsGbkLeadByte(uint8_t(nameGbk[i])) && i + 1 < nameGbk.size() ? 2 : 1;
    if (i != start)
        return std::string(nameGbk);
    return std::string(nameGbk.substr(0, start));
}


std::vector<SectorMarket> MarketsOf(const blocks::IMarketDirectory& dir, int& marketCount, const TBlockGroup* blocks)
{
    std::vector<SectorMarket> markets;
    marketCount = dir.MarketSlotCount();
    for (int m = 0; m < marketCount; ++m) {
        if (!dir.IsMarketLoaded(m))
            continue;
        SectorMarket market;
        market.number = m;
        market.nameGbk = dir.MarketName(m);
        const int classes = dir.ClassCount(m);
        market.marketBlockId = blocks ? blocks->FindClassBlock(TBlockGroup::kKindMarket, m, 0) : -1;
        for (int c = 0; c < classes && c < 16; ++c) {
            market.groupsGbk.push_back(dir.ClassName(m, c));
            market.groupBlockIds.push_back(blocks ? blocks->FindClassBlock(TBlockGroup::kKindClass, m, c) : -1);
        }
        markets.push_back(std::move(market));
    }
    return markets;
}

std::vector<MenuEntry> BuildSectorMenu(const std::vector<SectorMarket>& markets, int marketCount,
                                       const TBlockGroup* blocks)
{
    std::vector<MenuEntry> menu;
    int group = 0;
    for (const SectorMarket& market : markets) {
        MenuEntry sub = Submenu(CutMarketSuffix(market.nameGbk));
        sub.children.push_back(
            Item(Utf8ToGbk("所有品种"), market.marketBlockId >= 0 ? market.marketBlockId : market.number));
        sub.children.push_back(Separator());
        for (size_t g = 0; g < market.groupsGbk.size(); ++g, ++group) {
            const int id = g < market.groupBlockIds.size() ? market.groupBlockIds[g] : -1;
            sub.children.push_back(Item(market.groupsGbk[g], id >= 0 ? id : marketCount + group));
        }
        menu.push_back(std::move(sub));
        if (market.number == 2 || market.number == 6)
            menu.push_back(Separator());
    }
    menu.push_back(Separator());
    MenuEntry system = Submenu(Utf8ToGbk(SystemBlockCaption()));
    system.children = BlockItems(blocks, [](uint8_t kind) { return kind == TBlockGroup::kKindPreset; });
    if (!system.children.empty())
        menu.push_back(std::move(system));
    MenuEntry user = BuildUserBlockMenu(blocks);
    if (user.kind == MenuEntry::Kind::Submenu)
        menu.push_back(std::move(user));
    return menu;
}

MenuEntry BuildUserBlockMenu(const TBlockGroup* blocks)
{
    MenuEntry user = Submenu(Utf8ToGbk(UserBlockCaption()));
    user.children = BlockItems(blocks, [](uint8_t kind) { return kind > TBlockGroup::kKindPreset; });
    if (user.children.empty())
        return Separator();
    return user;
}

const char* UserBlockCaption() { return "自选板块"; }
const char* SystemBlockCaption() { return "系统板块"; }

}  // namespace sector
