// Writes the shipped default page (..\CFG\Default.ppg): a quote table over a minute chart and a
// K-line chart that follow it. Run by the build: default_page_gen OUT CFG-FOLDER EMPTY-FOLDER.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <vector>

#include "market/block_group.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "views/page_file.h"

namespace {
// The markets of [PARAMETER] "SysBlocks", without instruments: the page stores its quote table's
// tabs by block name, and the program finds the market blocks of those names when it opens the page.
class SysBlockMarkets final : public blocks::IMarketDirectory {
public:
    explicit SysBlockMarkets(const std::string& settingFile)
    {
        const std::string text = ReadProfileString("PARAMETER", "SysBlocks", "", settingFile, 512);
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t end = std::min(text.find(' ', pos), text.size());
            if (end > pos)
                m_names.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    int MarketSlotCount() const override { return int(m_names.size()); }
    bool IsMarketLoaded(int market) const override { return market >= 0 && market < MarketSlotCount(); }
    std::string MarketFolder(int market) const override { return m_names.at(size_t(market)); }
    std::string MarketName(int market) const override { return m_names.at(size_t(market)); }
    int InstrumentCount(int) const override { return 0; }
    int ClassCount(int) const override { return 0; }
    std::string ClassName(int, int) const override { return {}; }
    bool Instrument(int, int, uint8_t&, std::string&) const override { return false; }
    int FindMarketByName(std::string_view) const override { return -1; }
    int FindInstrumentInMarketByCode(int, std::string_view) const override { return -1; }
    bool ParseInstrument(std::string_view, blocks::StockKey&) const override { return false; }

private:
    std::vector<std::string> m_names;
};

std::unique_ptr<TPageNode> Leaf(int kind, uint32_t placement, float share, bool linked)
{
    auto n = std::make_unique<TPageNode>();
    n->leaf = true;
    n->placement = placement;
    n->share = share;
    InitViewAttr(kind, &n->attr);
    MVCDATA_12::InitNewPane(&n->data);
    n->data.linked = linked ? 1 : 0;
    return n;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUT CFG-FOLDER EMPTY-FOLDER\n", argv[0]);
        return 2;
    }
    // Defaults from the shipped SETTING.INI; no user settings take part.
    views::SetPageEnvironment({std::string(argv[3]) + "/", std::string(argv[2]) + "/"});
    const SysBlockMarkets markets(std::string(argv[2]) + "/SETTING.INI");
    TBlockGroup blockGroup(std::string(), std::string(), &markets);
    SetBlockGroup(&blockGroup);
    TPageNode top;
    top.placement = 1;
    top.share = 1.0f;
    top.first = Leaf(kViewReport, 3, 0.6f, false);
    top.second = std::make_unique<TPageNode>();
    top.second->placement = 4;
    top.second->share = 0.4f;
    top.second->first = Leaf(kViewTrend, 1, 0.5f, true);
    top.second->second = Leaf(kViewKLine, 2, 0.5f, true);
    char name[64] = {};
    const std::string pageName = Utf8ToGbk("默认页面");
    pageName.copy(name, 63);
    const std::string out = argv[1];
    const size_t slash = out.find_last_of('/');
    if (slash != std::string::npos)
        CreateDirectoryPath(out.substr(0, slash));
    const bool written = WriteFileAtomic(out, views::WritePage(name, top));
    SetBlockGroup(nullptr);
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
