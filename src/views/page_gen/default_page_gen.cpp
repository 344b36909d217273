// Writes the shipped default page (..\CFG\Default.ppg): a quote table over a minute chart and a
// K-line chart that follow it. Run by the build: default_page_gen OUT CFG-FOLDER EMPTY-FOLDER.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/gbk.h"
#include "views/page_file.h"

namespace {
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
    if (!WriteFileAtomic(out, views::WritePage(name, top))) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
