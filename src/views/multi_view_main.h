#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/messages.h"
#include "views/multi_view_child.h"
#include "views/page_file.h"
#include "views/split_node.h"

struct CPageData;
class TDragOverlay;

// The page: a binary split tree of panes over the widget's client area. Page commands arrive as
// messages 2534-2549 with lParam = the pane; a pane that is no longer on this page is ignored.
class TMultiViewMain final : public QWidget, public IMessageTarget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMultiViewMain)

public:
    static constexpr int kMinPaneWidth = 100;
    static constexpr int kMinPaneHeight = 50;
    static constexpr int kPageKindNew = 1;
    static constexpr int kPageKindDefault = 2;
    static constexpr int kPageKindFile = 0;

    // Builds the host and opens the page (FormCreate). mainWindow receives 2626; 0 = none.
    TMultiViewMain(QWidget* parent, int pageKind, const std::string& pagePath, HWND mainWindow = 0);
    ~TMultiViewMain() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    HWND Handle() const { return m_hwnd; }

    TMultiViewChild* CreateView(SplitNode* node, const VIEW_ATTR_12* record, bool collectFirst,
                                const TViewHandOver* handOver = nullptr);
    TMultiViewChild* FindViewOfKind(int kind, bool any) const;
    int ShowInstrument(const VIEW_ATTR_12* record, bool bringToFront, const TViewHandOver* handOver = nullptr);
    TMultiViewChild* SplitPane(SplitNode* node, const VIEW_ATTR_12* record, float share, int direction);
    void ClosePane(TMultiViewChild* pane);
    void ZoomPane(TMultiViewChild* pane, bool zoom);
    void SetActivePane(TMultiViewChild* pane);
    void GoBack(TMultiViewChild* pane);
    void LayoutNode(SplitNode* node, bool place, bool build);
    void LayoutAll();

    // Page files.
    void OpenPage(const std::string& path, int pageKind);
    // 2 auto-save, 0 save (asks as 1 without a name), 1 save under a name from the page chooser.
    void SavePage(int mode);
    // Reads a page file into the host; false (and nothing built) when the file is not a page.
    bool OpenPageFile(const std::string& path);
    // The tree as a version-12 page (name as given).
    std::string PageBytes(const char name[64]);

    // Called by a pane: the pane list.
    void AddPane(TMultiViewChild* pane);
    void RemovePane(TMultiViewChild* pane);
    bool HasPane(const TMultiViewChild* pane) const;
    const std::vector<TMultiViewChild*>& Panes() const { return m_panes; }
    TMultiViewChild* ActivePane() const { return m_activePane; }
    TMultiViewChild* ZoomedPane() const { return m_zoomedPane; }
    SplitNode* Root() const { return m_root; }
    const std::string& PageName() const { return m_pageName; }
    int PageKind() const { return m_pageKind; }
    HWND MainWindow() const { return m_mainWindow; }
    bool IsDragging() const { return m_dragging; }

    // The main window's "自动保存页面(&A)" item.
    void SetAutoSave(bool on) { m_autoSave = on; }
    bool AutoSave() const { return m_autoSave; }
    // The page manager in its save use: fills the chosen entry and its index, false on Cancel.
    using PageChooser = std::function<bool(CPageData& chosen, int& index)>;
    void SetPageChooser(PageChooser chooser) { m_pageChooser = std::move(chooser); }
    // Called after a save through the chooser with the saved page's menu position (index + 1).
    void SetPageMenuRebuild(std::function<void(int)> rebuild) { m_rebuildPageMenu = std::move(rebuild); }

    // The main window's tools follow the active pane (Activate): called with the pane and whether
    // it was the active pane already.
    void SetPaneActivated(std::function<void(TMultiViewChild*, bool)> fn) { m_paneActivated = std::move(fn); }
    void PaneActivated(TMultiViewChild* pane, bool wasActive)
    {
        if (m_paneActivated)
            m_paneActivated(pane, wasActive);
    }

    // Splitter dragging in client coordinates (the mouse handlers call these): a press on a
    // border starts a drag, moves follow it, the release lays the page out.
    bool DragStart(int x, int y);
    void DragMove(int x, int y);
    void DragEnd();
    // Where the drag line is drawn (x for vertical lines, y for horizontal ones), -1 when idle.
    int DragLine() const;

    // Border hit test: the node and its edge (1 left, 2 right, 3 top, 4 bottom), or null.
    SplitNode* HitTestBorder(SplitNode* node, int x, int y, int& edge) const;
    // The smallest size a subtree may shrink to along an axis (horizontal: widths).
    static int MinimumExtent(const SplitNode* node, bool horizontal);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FreeTree();
    void FreeNode(SplitNode* node);
    void DestroyPane(TMultiViewChild* pane, bool freeRecords);
    void MoveSiblingUp(SplitNode* parent, SplitNode* keep, SplitNode* drop);
    void BuildSinglePane(int kind);
    void BuildFromPage(const TPageNode& page, SplitNode* parent);
    void CollectTree(const SplitNode* node, TPageNode& out);
    void SwitchView(TMultiViewChild* pane, UINT msg, WPARAM wParam);
    void SplitCommand(TMultiViewChild* pane, int direction);
    void PostPlaced(TMultiViewChild* pane);
    void PostToMain(UINT msg);
    void ShowDragLine();
    void NewPaneAtBorder(int d);
    void MoveInnerEdge(int d);
    void ClearDrag();
    void DrawFrames(QPainter& p);
    bool WritePageFile(const std::string& path, bool keepStoredName, const char* newName);

    HWND m_hwnd = 0;
    HWND m_mainWindow = 0;
    SplitNode* m_root = nullptr;
    bool m_dragging = false;
    int m_pageKind = 0;
    int m_dragX = 0;
    int m_dragY = 0;
    int m_dragEdge = 0;
    SplitNode* m_dragNode = nullptr;
    std::vector<TMultiViewChild*> m_panes;
    TMultiViewChild* m_activePane = nullptr;
    TMultiViewChild* m_zoomedPane = nullptr;
    TMultiViewChild* m_previousActive = nullptr;  // the pane active before the active one
    std::string m_pageName;
    bool m_autoSave = false;
    bool m_closing = false;
    bool m_forwardingKey = false;  // a key is being handed to the active pane
    PageChooser m_pageChooser;
    std::function<void(int)> m_rebuildPageMenu;
    std::function<void(TMultiViewChild*, bool)> m_paneActivated;
    TDragOverlay* m_overlay = nullptr;
};

namespace views {
// Builds the view of a kind; kinds without a registered factory open as a pane that names its
// kind. The record may be null (kind 0: the bare empty pane).
using ViewFactory = std::function<TMultiViewChild*(TMultiViewMain* host, const VIEW_ATTR_12* record,
                                                   std::shared_ptr<MVCDATA_12> layout,
                                                   std::shared_ptr<TViewHistory> history, SplitNode* node)>;
void RegisterViewFactory(int kind, ViewFactory factory);
TMultiViewChild* MakeView(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                          std::shared_ptr<TViewHistory> history, SplitNode* node);
// A quote table built without record (CreateView's answer to a kind outside its table).
TMultiViewChild* MakeReportWithoutRecord(TMultiViewMain* host, std::shared_ptr<MVCDATA_12> layout,
                                         std::shared_ptr<TViewHistory> history, SplitNode* node);
// One of the view kinds of page files (0x1001, 0x1002, 0x2000, 0x2001, 0x2003-0x2005).
bool IsViewKind(int kind);
// Brings a pane's layout record up to date from its view: the view's own fields first
// (CollectOwnData), then the fields the host fills by kind, and the linked flag.
void CollectViewData(TMultiViewChild* pane);
}  // namespace views
