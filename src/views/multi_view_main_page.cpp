// The page host's side of page files: opening a page into the split tree, saving the tree.
#include <cstring>

#include "core/string_helpers.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "views/drag_overlay.h"
#include "views/multi_view_main.h"
#include "views/page_index.h"

namespace {
// Two spellings count as the same file when they match ignoring case, either as given or after
// SystemPath has been applied to both. The second test lets a path in one form match the same path
// in another.
bool SamePath(const std::string& a, const std::string& b)
{
    return GbkCompareNoCase(a, b) == 0 || GbkCompareNoCase(SystemPath(a), SystemPath(b)) == 0;
}

// The default page is never written.
bool IsDefaultPage(const std::string& name)
{
    // The bare word is what FormCreate and OpenPage store in m_pageName for the default page. The
    // other two tests catch the same page named by its file, in full or relative form. The word
    // itself is compared with case, the paths without.
    return name == "Default" || SamePath(name, views::CfgFile("Default.ppg")) || SamePath(name, "..\\Cfg\\Default.ppg");
}
}  // namespace

// Fills an empty tree according to m_pageKind and m_pageName. A new page gets one empty pane.
// Otherwise a file is picked and read, and if that fails a single report pane is built, so the
// host does not end up without a pane.
void TMultiViewMain::FormCreate()
{
    if (m_pageKind == kPageKindNew) {
        BuildSinglePane(kViewEmpty);
        return;
    }
    std::string path;
    if (m_pageKind == kPageKindDefault) {
        path = views::CfgFile("Default.ppg");
    } else {
        // A name already set wins over the last page on record. If the winner is empty or its file
        // is gone, the default page's file takes its place; the last page is not tried as a second
        // choice.
        path = !m_pageName.empty() ? m_pageName : ReadLastPage();
        if (path.empty() || !FileExists(path))
            path = views::CfgFile("Default.ppg");
    }
    // OpenPageFile sets m_pageName on success only, so after a failure it could still hold the
    // path of the damaged file. Renaming the page to Default here keeps a later SavePage from
    // writing the fallback pane over that file.
    if (!OpenPageFile(path)) {
        m_pageName = "Default";
        BuildSinglePane(kViewReport);
    }
}

bool TMultiViewMain::OpenPageFile(const std::string& path)
{
    if (path.empty() || !FileExists(path))
        return false;
    std::string bytes;
    TPageContent content;
    // The file is read and decoded completely before the tree is touched, so a false return leaves
    // the tree and m_pageName as they were.
    if (!ReadWholeFile(path, kPageMaxFileBytes, bytes) || views::ReadPage(bytes, content) != PageReadResult::Ok) {
        // The user's file stays as it is; the page falls back to the default.
        views::ReportDamagedPage(path);
        return false;
    }
    m_pageName = path;
    // The top page node becomes m_root's first child, which needs m_root without children at this
    // point; OpenPage sees to that through FreeTree.
    BuildFromPage(*content.top, m_root);
    if (!m_panes.empty())
        SetActivePane(m_panes.front());
    return true;
}

void TMultiViewMain::BuildSinglePane(int kind)
{
    // Nodes are plain heap objects owned by the tree. FreeNode deletes them, so a node must be
    // linked to its parent to be released.
    auto* top = new SplitNode;
    top->parent = m_root;
    m_root->first = top;
    views::PlaceNode(top);
    VIEW_ATTR_12 record;
    InitViewAttr(kind, &record);
    record.kind = int16_t(kind);
    // Kind 0 passes no attribute record at all, while any other kind passes the defaults that
    // InitViewAttr filled in.
    top->pane = views::MakeView(this, kind ? &record : nullptr, nullptr, nullptr, top);
    SetActivePane(top->pane);
}

// Rebuilds one stored node under parent and then recurses, the reverse of CollectTree. Children
// take the slots in call order, first and then second, so the two recursive calls must not be
// swapped.
void TMultiViewMain::BuildFromPage(const TPageNode& page, SplitNode* parent)
{
    auto* node = new SplitNode;
    node->parent = parent;
    node->placement = int32_t(page.placement);
    node->share = page.share;
    if (!parent->first)
        parent->first = node;
    else
        parent->second = node;
    views::PlaceNode(node);
    if (page.leaf) {
        // Kinds outside the table: a bare pane without records.
        const bool known = views::IsViewKind(page.attr.kind);
        // The layout record is copied into a shared object of its own because the decoded page is
        // a local of OpenPageFile and is gone once that returns.
        node->pane = views::MakeView(this, known ? &page.attr : nullptr,
                                     known ? std::make_shared<MVCDATA_12>(page.data) : nullptr, nullptr, node);
        if (node->pane && !page.tabNames.empty())
            node->pane->SetPageTabNames(page.tabNames);
        return;
    }
    if (page.first)
        BuildFromPage(*page.first, node);
    if (page.second)
        BuildFromPage(*page.second, node);
}

// Copies the live tree below node into page nodes ready for WritePage. A node with a pane becomes
// a leaf and its children are not looked at; a node without one is a split, and a missing child
// stays null.
void TMultiViewMain::CollectTree(const SplitNode* node, TPageNode& out)
{
    out.placement = uint32_t(node->placement);
    out.share = node->share;
    if (node->pane) {
        out.leaf = true;
        // This call comes before the two copies below, so that what it does to the pane is part of
        // the saved records. Layout() must yield a record for each pane in the tree, since it is
        // dereferenced directly.
        views::CollectViewData(node->pane);
        out.attr = node->pane->Attr();
        out.data = *node->pane->Layout();
        return;
    }
    if (!node->first && !node->second) {
        out.leaf = true;  // a border being dragged open is saved as an empty pane
        out.attr.kind = kViewEmpty;
        return;
    }
    if (node->first) {
        out.first = std::make_unique<TPageNode>();
        CollectTree(node->first, *out.first);
    }
    if (node->second) {
        out.second = std::make_unique<TPageNode>();
        CollectTree(node->second, *out.second);
    }
}

std::string TMultiViewMain::PageBytes(const char name[64])
{
    TPageNode top;
    if (m_root && m_root->first) {
        CollectTree(m_root->first, top);
    } else {
        // With no tree the page is still written with one empty leaf, because the reader rejects a
        // file that has no top node.
        top.leaf = true;
        top.attr.kind = kViewEmpty;
    }
    return views::WritePage(name, top);
}

bool TMultiViewMain::WritePageFile(const std::string& path, bool keepStoredName, const char* newName)
{
    char name[64] = {};
    if (keepStoredName) {
        // The name sits behind the 8-byte magic and takes 64 bytes, hence the minimum of 72. It
        // must be fetched before the write replaces the file. If the old file can't be read or is
        // shorter, the name stays all zero.
        std::string old;
        if (ReadWholeFile(path, kPageMaxFileBytes, old) && old.size() >= 72)
            std::memcpy(name, old.data() + 8, 64);
    } else if (newName) {
        // At most 63 bytes are copied into the zeroed buffer, so a longer name is cut and still
        // ends with a zero.
        std::memcpy(name, newName, strnlen(newName, 63));
    }
    name[63] = 0;
    return WriteFileAtomic(path, PageBytes(name));
}

// Mode 2 is the auto-save and never asks the user. Mode 0 writes back to the page's own file if it
// has one that is not the default page. Other modes, and mode 0 without such a file, go through
// the page chooser.
void TMultiViewMain::SavePage(int mode)
{
    if ((mode == 0 || mode == 2) && !m_pageName.empty()) {
        if (!IsDefaultPage(m_pageName)) {
            WritePageFile(m_pageName, true, nullptr);
            return;
        }
        // The default page is never written: auto-save skips it, a save asks for a name as save-as does.
        if (mode == 2)
            return;
    }
    if (mode == 2 || !m_pageChooser)
        return;
    CPageData chosen = {};
    int index = -1;
    if (!m_pageChooser(chosen, index))
        return;
    // The chooser fills fixed buffers that are used as C strings from here on, so both are
    // terminated first.
    chosen.name[63] = 0;
    chosen.path[259] = 0;
    // An empty path means the user asked for a new page; otherwise the chosen existing file is
    // overwritten under the chosen name.
    if (!chosen.path[0]) {
        const std::string path = FreePageFilePath();
        if (PageCount() >= kMaxPages || path.empty()) {
            MessageBox(m_hwnd, "页面文件的数目已经达到上限，无法创建新页面。  ", "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
            return;
        }
        AnsiToBuffer(path, chosen.path, int(sizeof chosen.path));
        // The file first: the index never lists a page that was not written.
        if (!WritePageFile(path, false, chosen.name))
            return;
        // The count before the append is the position of the new entry. With 3 pages the new one
        // gets index 3, and the menu callback below receives 4.
        index = PageCount();
        AppendPage(chosen);
        SavePageIndex();
        WriteLastPage(path);
    } else if (!WritePageFile(chosen.path, false, chosen.name)) {
        return;
    }
    // Reached only after the file was written, so a cancelled or failed save leaves the page under
    // its former name.
    m_pageName = chosen.path;
    LoadPageIndex();
    if (m_rebuildPageMenu)
        m_rebuildPageMenu(index + 1);
}

void TMultiViewMain::OpenPage(const std::string& path, int pageKind)
{
    // The auto-save has to run first, while the tree and m_pageName still belong to the page being
    // left.
    if (m_autoSave)
        SavePage(2);
    FreeTree();
    // The root node outlives the page, so its geometry is put back to a 1 x 1 start value before
    // the new tree is built and LayoutAll runs.
    m_root->left = m_root->top = 0;
    m_root->width = m_root->height = 1;
    m_root->placement = 1;
    m_root->share = 1.0f;
    m_pageKind = pageKind;
    m_pageName = pageKind == kPageKindDefault ? std::string("Default") : path;
    FormCreate();
    LayoutAll();
    update();
}

// Frees the children first, then the pane, then the node. The pane is detached from its node
// before it is destroyed, so it holds no pointer to memory about to be deleted.
void TMultiViewMain::FreeNode(SplitNode* node)
{
    if (!node)
        return;
    FreeNode(node->first);
    FreeNode(node->second);
    if (TMultiViewChild* pane = node->pane) {
        pane->SetNode(nullptr);
        DestroyPane(pane, true);
    }
    delete node;
}

// Empties the page but keeps m_root for the next one. DestroyPane must take the pane out of
// m_panes, since the closing loop runs until that list is empty.
void TMultiViewMain::FreeTree()
{
    // The drag line is hidden while m_dragging can still tell that one is showing; ClearDrag
    // follows.
    if (m_dragging && m_overlay)
        m_overlay->HideLine();
    ClearDrag();
    // These pointers refer to panes that are destroyed below, so they are cleared beforehand.
    m_zoomedPane = nullptr;
    m_activePane = nullptr;
    m_previousActive = nullptr;
    if (!m_root)
        return;
    // The children are unhooked from the root before they are freed, so code that runs while a
    // pane is destroyed finds an empty tree instead of half-deleted nodes.
    SplitNode* first = m_root->first;
    SplitNode* second = m_root->second;
    m_root->first = m_root->second = nullptr;
    FreeNode(first);
    FreeNode(second);
    // Panes outside the tree (none in a sound page) go too.
    while (!m_panes.empty())
        DestroyPane(m_panes.back(), true);
}
