/*
 * Keeps a page of panes as a binary tree of SplitNode rectangles, whose leaves hold the pane
 * widgets. Commands posted by the panes reach WindowProc, which splits, closes, zooms or replaces
 * a view; these change the tree first and then lay it out, so widget geometry follows the node
 * rectangles. Dragging a border alters shares and rectangles alone until the release, when
 * LayoutAll moves the widgets and fills any leaf still without a pane. The pane list, the active
 * pane and the zoomed pane are shared by all of these paths, and a destroyed pane must leave them
 * all.
 */
#include "views/multi_view_main.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/message_box.h"
#include "views/drag_overlay.h"
#include "views/view_colors.h"

namespace {
// A pane's history that has reached 20 entries loses its 5 oldest before the next is added, so it
// then holds 16.
constexpr int kHistoryLimit = 20;
constexpr int kHistoryDrop = 5;

bool IsChartKind(int kind) { return kind == kViewTrend || kind == kViewKLine || kind == kViewF10; }

int TargetKind(UINT msg)
{
    switch (msg) {
    case kMsgShowReport:
        return kViewReport;
    // Tick and minute chart are one view kind; the tick-mode bit of the record tells them apart,
    // which is why SwitchView compares the mode separately.
    case kMsgShowTick:
    case kMsgShowMinute:
        return kViewTrend;
    case kMsgShowKLine:
        return kViewKLine;
    case kMsgShowF10:
        return kViewF10;
    case kMsgShowNews:
        return kViewNews;
    default:
        return kViewEmpty;
    }
}

bool TickMode(const VIEW_ATTR_12& a) { return (a.viewFlags & kViewFlagTickMode) != 0; }

// Whether the two children of a node lie side by side (left/right) rather than one over the other.
bool SplitsAcross(const SplitNode* node)
{
    const SplitNode* c = node->first ? node->first : node->second;
    return c && (c->placement == 1 || c->placement == 2);
}

// The largest number of panes that lie side by side along an axis in a subtree.
int PanesAlong(const SplitNode* node, bool horizontal)
{
    if (!node)
        return 0;
    if (node->pane)
        return 1;
    // A leaf opened by a border drag has no pane yet and counts as 0, so it can be dragged to any
    // size until the release.
    if (!node->first && !node->second)
        return 0;
    const int a = PanesAlong(node->first, horizontal), b = PanesAlong(node->second, horizontal);
    return SplitsAcross(node) == horizontal ? a + b : std::max(a, b);
}
}  // namespace

TMultiViewMain::TMultiViewMain(QWidget* parent, int pageKind, const std::string& pagePath, HWND mainWindow)
    : QWidget(parent), m_mainWindow(mainWindow), m_pageKind(pageKind)
{
    // Qt does not erase the background with this attribute, so paintEvent has to fill the whole
    // client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is down and the splitter cursor would not
    // appear on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_hwnd = RegisterMessageTarget(this);
    m_root = new SplitNode;
    // A placeholder size until LayoutAll gives the root the real client area. The root itself
    // holds no pane: the page's content hangs below its first child.
    m_root->width = 1;
    m_root->height = 1;
    m_pageName = pageKind == kPageKindDefault ? std::string("Default") : pagePath;
    m_overlay = new TDragOverlay(this);
    FormCreate();
    LayoutAll();
}

TMultiViewMain::~TMultiViewMain()
{
    UnregisterMessageTarget(m_hwnd);
    // closeEvent has already saved and freed the tree when m_closing is set. Otherwise the save
    // must come before FreeTree, while there still is a page to write.
    if (!m_closing && m_autoSave)
        SavePage(2);
    FreeTree();
    delete m_root;
    m_root = nullptr;
}

void TMultiViewMain::AddPane(TMultiViewChild* pane)
{
    if (pane && !HasPane(pane))
        m_panes.push_back(pane);
}

void TMultiViewMain::RemovePane(TMultiViewChild* pane)
{
    // Every pointer the page keeps to the pane is cleared together with its list entry, so later
    // code can trust a non-null one to be in the list.
    std::erase(m_panes, pane);
    if (m_previousActive == pane)
        m_previousActive = nullptr;
    if (m_activePane == pane)
        m_activePane = nullptr;
    if (m_zoomedPane == pane)
        m_zoomedPane = nullptr;
}

bool TMultiViewMain::HasPane(const TMultiViewChild* pane) const
{
    return pane && std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end();
}

void TMultiViewMain::PostToMain(UINT msg)
{
    if (m_mainWindow)
        PostMessage(m_mainWindow, msg, 0, 0);
}

void TMultiViewMain::PostPlaced(TMultiViewChild* pane)
{
    if (pane && !pane->IsPlaced())
        PostMessage(pane->Handle(), kMsgPanePlaced, 0, 0);
}

LRESULT TMultiViewMain::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg < kMsgZoomPane || msg > kMsgStepRight)
        return 0;
    // The pointer may belong to a pane deleted since the post, so it is only compared with the
    // list until HasPane has confirmed it.
    auto* pane = reinterpret_cast<TMultiViewChild*>(lParam);
    if (!HasPane(pane))
        return 0;  // a pane of another page, or one closed since the message was posted
    switch (msg) {
    case kMsgZoomPane:
        ZoomPane(pane, true);
        PostToMain(kMsgRebuildPushList);
        break;
    case kMsgRestorePane:
        ZoomPane(pane, false);
        PostToMain(kMsgRebuildPushList);
        break;
    case kMsgSplitHorizontal:
        SplitCommand(pane, 1);
        break;
    case kMsgSplitVertical:
        SplitCommand(pane, 2);
        break;
    case kMsgClosePane:
        if (!pane->IsZoomed())
            ClosePane(pane);
        break;
    case kMsgShowReport:
    case kMsgShowTick:
    case kMsgShowMinute:
    case kMsgShowKLine:
    case kMsgShowF10:
    case kMsgShowNews:
        SwitchView(pane, msg, wParam);
        break;
    case kMsgGoBack:
        GoBack(pane);
        break;
    case kMsgStepLeft:
    case kMsgStepRight:
        if (pane->Kind() == kViewKLine || pane->Kind() == kViewTrend)
            pane->StepKey(msg == kMsgStepLeft ? 37 : 39);
        break;
    default:
        break;
    }
    return 0;
}

// ---- the split tree -------------------------------------------------------------------------

void TMultiViewMain::LayoutAll()
{
    if (!m_root)
        return;
    m_root->left = 0;
    m_root->top = 0;
    m_root->width = width();
    m_root->height = height();
    // Node rectangles are refreshed even while a pane is zoomed; LayoutNode then leaves the
    // widgets alone, and the zoomed pane gets the whole page below.
    if (m_root->first)
        LayoutNode(m_root->first, true, true);
    if (m_root->second)
        LayoutNode(m_root->second, true, true);
    if (m_zoomedPane) {
        m_zoomedPane->setGeometry(2, 2, std::max(0, width() - 5), std::max(0, height() - 5));
        m_zoomedPane->show();
        PostPlaced(m_zoomedPane);
    }
}

void TMultiViewMain::LayoutNode(SplitNode* node, bool place, bool build)
{
    // Lays out a subtree from the top down. With place the pane widgets follow their rectangles,
    // with build leaves without a pane get one; a drag passes false for both, so only the
    // rectangles change.
    if (!node)
        return;
    views::PlaceNode(node);
    if (place && !m_zoomedPane && node->pane) {
        // The pane leaves 2 pixels free at the left and top and 3 at the right and bottom, room
        // for the frame and the drag border. In a node of width 100 at 0 it covers 2 to 96.
        node->pane->setGeometry(node->left + 2, node->top + 2, std::max(0, node->width - 5),
                                std::max(0, node->height - 5));
        node->pane->show();
        PostPlaced(node->pane);
    }
    for (SplitNode* child : {node->second, node->first}) {
        if (!child)
            continue;
        if (!build || child->pane || child->first || child->second) {
            LayoutNode(child, place, build);
            continue;
        }
        // A leaf without pane: a page border dragged open.
        SplitNode* sibling = child == node->first ? node->second : node->first;
        const bool across = child->placement == 1 || child->placement == 2;
        const int extent = across ? node->width : node->height;
        const int minimum = across ? kMinPaneWidth : kMinPaneHeight;
        // Too small a leaf is widened or dropped. Dragged to 40 of 400 pixels, it gets 100 / 400 =
        // 0.25 and its sibling 0.75; at an extent of 150 two panes of 100 do not fit, so the leaf
        // goes and the sibling takes the whole node.
        if (int(std::trunc(extent * double(child->share) + 1e-6)) < minimum) {
            if (extent < 2 * minimum || !sibling) {
                MoveSiblingUp(node, sibling, child);
                LayoutNode(node, place, build);
                // MoveSiblingUp has deleted both children, so the loop must not go on to the other
                // one.
                return;
            }
            child->share = float(double(minimum) / extent);
            sibling->share = 1.0f - child->share;
            // The second child is visited first, so the sibling may already have been placed with
            // its old share and is laid out again.
            LayoutNode(sibling, place, build);
        }
        child->pane = views::MakeView(this, nullptr, nullptr, nullptr, child);
        LayoutNode(child, place, build);
    }
}

// Folds a split back into its parent node, which keeps its own place and share and takes over the
// content of keep. Both child nodes are deleted, so a pane still in drop must be detached by the
// caller beforehand.
void TMultiViewMain::MoveSiblingUp(SplitNode* parent, SplitNode* keep, SplitNode* drop)
{
    if (keep) {
        parent->pane = keep->pane;
        parent->first = keep->first;
        parent->second = keep->second;
        // The pane and the grandchildren point back to the node that is about to be deleted and
        // have to be turned to the parent first.
        if (parent->pane)
            parent->pane->SetNode(parent);
        if (parent->first)
            parent->first->parent = parent;
        if (parent->second)
            parent->second->parent = parent;
        delete keep;
    } else {
        parent->first = parent->second = nullptr;
    }
    delete drop;
}

// Turns a leaf into a split: the old pane moves to a new left or top leaf, the new pane gets the
// right or bottom one with the given share. Direction 1 stacks them, any other value puts them
// side by side. Only the nodes are placed here; the caller must run a layout to move the widgets.
TMultiViewChild* TMultiViewMain::SplitPane(SplitNode* node, const VIEW_ATTR_12* record, float share, int direction)
{
    if (!node)
        return nullptr;
    auto* n = new SplitNode;
    n->parent = node;
    // A node without a pane gets a single child that fills it.
    if (!node->pane) {
        n->placement = 1;
        n->share = 1.0f;
        node->first = n;
        views::PlaceNode(n);
        n->pane = views::MakeView(this, record, nullptr, nullptr, n);
        update();
        return n->pane;
    }
    auto* o = new SplitNode;
    o->parent = node;
    o->pane = node->pane;
    o->pane->SetNode(o);
    n->placement = direction == 1 ? 4 : 2;
    o->placement = direction == 1 ? 3 : 1;
    n->share = share;
    o->share = 1.0f - share;
    node->pane = nullptr;
    node->first = o;
    node->second = n;
    views::PlaceNode(o);
    views::PlaceNode(n);
    n->pane = views::MakeView(this, record, nullptr, nullptr, n);
    update();
    return n->pane;
}

void TMultiViewMain::SplitCommand(TMultiViewChild* pane, int direction)
{
    if (m_zoomedPane)
        return;
    SplitNode* node = pane->Node();
    if (!node)
        return;
    // Both halves must reach the minimum, so a stacked split needs 100 pixels of height and a
    // side-by-side one 200 of width.
    if ((direction == 1 && node->height < 2 * kMinPaneHeight) || (direction == 2 && node->width < 2 * kMinPaneWidth)) {
        MessageBox(m_hwnd, "已有窗口太小，无法切分。  ", "提示", MB_OK | MB_ICONERROR | MB_TOPMOST);
        return;
    }
    VIEW_ATTR_12 empty;
    empty.kind = kViewEmpty;
    SplitPane(node, &empty, 0.5f, direction);
    pane->Activate();
    LayoutNode(node, true, true);
}

void TMultiViewMain::DestroyPane(TMultiViewChild* pane, bool)
{
    if (!pane)
        return;
    // The page forgets the pane before it is closed and deleted, so nothing that runs during the
    // close finds it as the active or zoomed one.
    if (m_activePane == pane)
        m_activePane = nullptr;
    if (m_previousActive == pane)
        m_previousActive = nullptr;
    if (m_zoomedPane == pane)
        m_zoomedPane = nullptr;
    pane->WindowProc(WM_CLOSE, 0, 0);
    delete pane;  // leaves the pane list; its history and layout go with their last holder
}

void TMultiViewMain::ClosePane(TMultiViewChild* pane)
{
    if (!HasPane(pane) || !pane->Node())
        return;
    SplitNode* node = pane->Node();
    SplitNode* parent = node->parent;
    if (!parent || (parent == m_root && !m_root->second))
        return;  // the last pane of the page
    // Activation moves on while the pane still exists, because SetActivePane calls the old active
    // pane to deactivate it.
    if (pane == m_activePane && m_panes.size() > 1)
        SetActivePane(m_panes[0] == pane ? m_panes[1] : m_panes[0]);
    // Remembered here because DestroyPane clears m_zoomedPane.
    const bool wasZoomed = pane == m_zoomedPane;
    SplitNode* sibling = node == parent->first ? parent->second : parent->first;
    // Node and pane are unlinked from each other first: MoveSiblingUp deletes the node,
    // DestroyPane the pane.
    node->pane = nullptr;
    pane->SetNode(nullptr);
    MoveSiblingUp(parent, sibling, node);
    DestroyPane(pane, true);
    if (wasZoomed) {
        for (TMultiViewChild* p : m_panes)
            p->show();
        LayoutAll();
    } else {
        LayoutNode(parent, true, true);
    }
    update();
}

void TMultiViewMain::ZoomPane(TMultiViewChild* pane, bool zoom)
{
    if (!HasPane(pane))
        return;
    if (zoom) {
        if (m_zoomedPane && m_zoomedPane != pane)
            m_zoomedPane->SetZoomedFlag(false);
        pane->SetZoomedFlag(true);
        m_zoomedPane = pane;
        for (TMultiViewChild* p : m_panes)
            if (p != pane)
                p->hide();
        pane->setGeometry(2, 2, std::max(0, width() - 5), std::max(0, height() - 5));
        pane->show();
        PostPlaced(pane);
        if (pane != m_activePane)
            SetActivePane(pane);
    } else if (pane == m_zoomedPane) {
        pane->SetZoomedFlag(false);
        // Must be null before LayoutAll, since LayoutNode does not move the panes while one is
        // zoomed.
        m_zoomedPane = nullptr;
        for (TMultiViewChild* p : m_panes)
            p->show();
        LayoutAll();
    }
    update();
}

void TMultiViewMain::SetActivePane(TMultiViewChild* pane)
{
    if (pane == m_activePane || !HasPane(pane))
        return;
    if (TMultiViewChild* old = m_activePane) {
        old->SetActiveFlag(false);
        old->OnPaneDeactivate();
    }
    // GoBack returns to this pane when the current one has no history of its own.
    m_previousActive = m_activePane;
    m_activePane = pane;
    pane->SetActiveFlag(true);
    pane->OnPaneActivate();
    pane->show();
    pane->setFocus();
    update();
    PaneActivated(pane, false);
}

// The active pane wins over the others, which are tried in list order. Unless any is set, only
// linked panes qualify.
TMultiViewChild* TMultiViewMain::FindViewOfKind(int kind, bool any) const
{
    if (m_activePane && m_activePane->Kind() == kind && (any || m_activePane->IsLinked()))
        return m_activePane;
    for (TMultiViewChild* p : m_panes)
        if (p->Kind() == kind && (any || p->IsLinked()))
            return p;
    return nullptr;
}

// Passes an instrument to every linked chart pane of the page. The result comes from the last pane
// notified: 1 for a trend or K-line chart, 0 for F10, and also 0 when no pane took it.
int TMultiViewMain::ShowInstrument(const VIEW_ATTR_12* record, bool bringToFront, const TViewHandOver* handOver)
{
    if (!record)
        return 0;
    int result = 0;
    bool zoomPosted = false;
    const std::vector<TMultiViewChild*> panes = m_panes;  // Notify may change the page
    for (TMultiViewChild* p : panes) {
        if (!HasPane(p) || !IsChartKind(p->Kind()) || !p->IsLinked())
            continue;
        // Set before Notify so that the view already has it when the new instrument arrives.
        if (handOver)
            p->SetHandOver(*handOver);
        p->Notify(1, record->Key(), int(record->blockId), record);
        if (bringToFront && !zoomPosted && p != m_zoomedPane) {
            // Posted, not called, so the zoom happens after the loop; only the first suitable pane
            // asks for it.
            PostMessage(m_hwnd, kMsgZoomPane, 0, reinterpret_cast<LPARAM>(p));
            zoomPosted = true;
        }
        result = p->Kind() != kViewF10 ? 1 : 0;
    }
    return result;
}

// ---- switching views --------------------------------------------------------------------------

TMultiViewChild* TMultiViewMain::CreateView(SplitNode* node, const VIEW_ATTR_12* record, bool collectFirst,
                                            const TViewHandOver* handOver)
{
    if (!node)
        return nullptr;
    TMultiViewChild* old = node->pane;
    // The new view shares this layout record, so the old view's current state has to be written
    // into it first.
    if (old && collectFirst)
        views::CollectViewData(old);
    std::shared_ptr<MVCDATA_12> layout = old ? old->Layout() : nullptr;
    std::shared_ptr<TViewHistory> history = old ? old->History() : nullptr;
    TMultiViewChild* view = record && (record->kind == kViewEmpty || views::IsViewKind(record->kind))
                                ? views::MakeView(this, record, layout, history, node)
                                : views::MakeReportWithoutRecord(this, layout, history, node);
    if (handOver && record && IsChartKind(record->kind))
        view->SetHandOver(*handOver);
    node->pane = view;
    if (old) {
        view->SetLinked(old->IsLinked());
        view->SetPaneId(old->PaneId());
        const bool wasActive = old == m_activePane;
        const bool wasZoomed = old == m_zoomedPane;
        if (wasActive)
            SetActivePane(view);
        if (wasZoomed) {
            old->SetZoomedFlag(false);
            view->SetZoomedFlag(true);
            m_zoomedPane = view;
            LayoutAll();
        }
    }
    if (m_zoomedPane && m_zoomedPane != view)
        view->hide();  // stays under the zoomed pane until the zoom ends
    else if (!m_zoomedPane)
        LayoutNode(node, true, true);
    if (old) {
        // Copied because the history entry is added after the old view has been deleted.
        const VIEW_ATTR_12 oldRecord = old->Attr();
        old->SetNode(nullptr);
        DestroyPane(old, false);
        if (history) {
            // The newest entry of the same view is replaced rather than repeated; minute and tick
            // chart count as different views.
            for (int i = history->Count() - 1; i >= 0; --i) {
                const VIEW_ATTR_12& h = (*history)[i];
                if (h.kind == oldRecord.kind && (h.kind != kViewTrend || TickMode(h) == TickMode(oldRecord))) {
                    history->RemoveAt(i);
                    break;
                }
            }
            if (history->Count() >= kHistoryLimit)
                history->RemoveAt(0, kHistoryDrop);
            history->Add(oldRecord);
        }
    }
    update();
    return view;
}

void TMultiViewMain::SwitchView(TMultiViewChild* pane, UINT msg, WPARAM wParam)
{
    const int target = TargetKind(msg);
    // The pane already shows the wanted kind, so at most the mode changes or a day is added; no
    // view is rebuilt.
    if (pane->Kind() == target) {
        if (target == kViewTrend && TickMode(pane->Attr()) != (msg == kMsgShowTick))
            pane->ToggleTickMode();
        if (msg == kMsgShowMinute && wParam)
            pane->AddHistoryDay(uint32_t(wParam));
        return;
    }
    VIEW_ATTR_12 record;
    bool found = false;
    if (const auto& history = pane->History())
        for (int i = history->Count() - 1; i >= 0; --i)
            if ((*history)[i].kind == target) {
                record = (*history)[i];
                found = true;
                break;
            }
    if (!found)
        InitViewAttr(target, &record);
    // The pane keeps its current instrument and block whatever the old record held; an empty pane
    // has none to carry over.
    if (pane->Kind() != kViewEmpty) {
        record.SetKey(pane->Attr().Key());
        record.blockId = pane->Attr().blockId;
    }
    TMultiViewChild* view = CreateView(pane->Node(), &record, true);
    if (!view)
        return;
    // The new view may open in the other chart mode. The message sent again then finds the right
    // kind and only toggles the mode; its wParam is 0, so the day is not added a second time.
    if (target == kViewTrend && TickMode(view->Attr()) != (msg == kMsgShowTick))
        PostMessage(m_hwnd, msg, 0, reinterpret_cast<LPARAM>(view));
    if (msg == kMsgShowMinute && wParam)
        view->AddHistoryDay(uint32_t(wParam));
}

void TMultiViewMain::GoBack(TMultiViewChild* pane)
{
    if (!HasPane(pane) || !pane->Node())
        return;
    // The local pointer keeps the history alive, as CreateView deletes the pane it was taken from.
    const std::shared_ptr<TViewHistory> history = pane->History();
    if (history && history->Count() > 0) {
        VIEW_ATTR_12 record = (*history)[history->Count() - 1];
        // A quote table of the same market comes back on the instrument just viewed; with another
        // market it keeps its own.
        if (record.kind == kViewReport && record.keyMarket == pane->Attr().keyMarket)
            record.SetKey(pane->Attr().Key());
        TViewHandOver handOver;
        const bool passOn = IsChartKind(record.kind) && IsChartKind(pane->Kind());
        if (passOn)
            handOver = pane->HandOver();
        CreateView(pane->Node(), &record, true, passOn ? &handOver : nullptr);
        // CreateView has appended the view just left, behind the record returned to. Both are
        // removed: [A, R] becomes [A, R, old] and then [A], so the next step back leads to A.
        history->RemoveAt(std::max(0, history->Count() - 2), std::min(2, history->Count()));
        return;
    }
    if (pane->Kind() == kViewReport)
        return;
    if (m_panes.size() > 1) {
        // A pane of the page that was handed an instrument (a linked chart, a hot key's chart) has no
        // view of its own to go back to: back to the page as it was and to the pane the user came from.
        if (pane == m_zoomedPane)
            ZoomPane(pane, false);
        // Without a usable previous pane, the first other pane showing a quote table is taken.
        TMultiViewChild* back = HasPane(m_previousActive) && m_previousActive != pane ? m_previousActive : nullptr;
        for (TMultiViewChild* p : m_panes)
            if (!back && p != pane && p->Kind() == kViewReport)
                back = p;
        if (back) {
            SetActivePane(back);
            return;
        }
    }
    VIEW_ATTR_12 record;
    InitViewAttr(kViewReport, &record);
    record.SetKey(pane->Attr().Key());
    CreateView(pane->Node(), &record, true);
    // Drops the entry CreateView just added, so going back from the quote table does not lead to
    // the chart again.
    if (history && history->Count() > 0)
        history->RemoveAt(history->Count() - 1);
}

// ---- drawing ----------------------------------------------------------------------------------

void TMultiViewMain::DrawFrames(QPainter& p)
{
    const QColor inactive = views::ToQColor(views::ThemeColor(views::kColorFrameInactive));
    const QColor active = views::ToQColor(views::ThemeColor(views::kColorFrameActive));
    p.setBrush(Qt::NoBrush);
    if (m_zoomedPane) {
        p.setPen(active);
        p.drawRect(0, 0, width() - 1, height() - 1);
        return;
    }
    for (TMultiViewChild* pane : m_panes) {
        const SplitNode* n = pane->Node();
        if (!n || n->width < 2 || n->height < 2)
            continue;
        if (pane == m_activePane) {
            p.setPen(active);
            // Qt outlines a rectangle one pixel wider and higher than its size, hence the - 1; the
            // second outline lies one pixel further in and makes the active frame two pixels
            // thick.
            p.drawRect(n->left, n->top, n->width - 1, n->height - 1);
            p.drawRect(n->left + 1, n->top + 1, n->width - 3, n->height - 3);
        } else {
            p.setPen(inactive);
            p.drawRect(n->left, n->top, n->width - 1, n->height - 1);
        }
    }
}

void TMultiViewMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), views::ToQColor(views::ThemeColor(views::kColorBackground)));
    DrawFrames(p);
}

void TMultiViewMain::resizeEvent(QResizeEvent*)
{
    LayoutAll();
    if (m_overlay && m_overlay->isVisible())
        m_overlay->setGeometry(rect());
    update();
}

void TMultiViewMain::keyPressEvent(QKeyEvent* event)
{
    // A key typed while the page itself has the focus goes to the active pane once; what the pane
    // does not take travels on by propagation, through the page to its parent. A key that comes
    // up from the pane is never handed back to it.
    if (m_forwardingKey) {
        event->ignore();  // the copy on its way up
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    // A key whose focus lies in the active pane has already been through it and bubbled up here.
    const bool fromPane = m_activePane && focus && (focus == m_activePane || m_activePane->isAncestorOf(focus));
    if (m_activePane && !fromPane) {
        std::unique_ptr<QEvent> copy(event->clone());
        m_forwardingKey = true;
        QCoreApplication::sendEvent(m_activePane, copy.get());
        m_forwardingKey = false;
        // The copy has done its own propagation, so the original stops here or the parent would
        // see the key twice.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMultiViewMain::closeEvent(QCloseEvent* event)
{
    if (m_autoSave)
        SavePage(2);
    // Tells the destructor not to save again, when the tree is already gone.
    m_closing = true;
    FreeTree();
    QWidget::closeEvent(event);
}

// ---- splitter dragging --------------------------------------------------------------------------

SplitNode* TMultiViewMain::HitTestBorder(SplitNode* node, int x, int y, int& edge) const
{
    // A node is tested before its children, so where borders coincide the outermost node wins; at
    // the page border that is the root, which DragMove takes as the wish for a new pane. The grip
    // is 2 pixels on each side: 0, 1 and 98, 99 for a width of 100.
    if (!node)
        return nullptr;
    const int l = node->left, t = node->top, r = node->left + node->width, b = node->top + node->height;
    const bool insideY = t <= y && y < b;
    const bool insideX = l <= x && x < r;
    edge = 0;
    if (l <= x && x < l + 2 && insideY)
        edge = 1;
    else if (r - 3 < x && x <= r - 1 && insideY)
        edge = 2;
    else if (t <= y && y < t + 2 && insideX)
        edge = 3;
    else if (b - 3 < y && y <= b - 1 && insideX)
        edge = 4;
    if (edge)
        return node;
    if (SplitNode* hit = HitTestBorder(node->first, x, y, edge))
        return hit;
    return HitTestBorder(node->second, x, y, edge);
}

int TMultiViewMain::MinimumExtent(const SplitNode* node, bool horizontal)
{
    return PanesAlong(node, horizontal) * (horizontal ? kMinPaneWidth : kMinPaneHeight);
}

int TMultiViewMain::DragLine() const
{
    if (!m_dragging)
        return -1;
    return m_dragEdge <= 2 ? m_dragX : m_dragY;
}

void TMultiViewMain::ShowDragLine()
{
    if (!m_dragNode || !m_overlay)
        return;
    if (m_dragEdge <= 2)
        m_overlay->ShowLine(true, m_dragX, m_dragNode->top, m_dragNode->height);
    else
        m_overlay->ShowLine(false, m_dragY, m_dragNode->left, m_dragNode->width);
}

void TMultiViewMain::ClearDrag()
{
    m_dragging = false;
    m_dragNode = nullptr;
    m_dragEdge = 0;
}

bool TMultiViewMain::DragStart(int x, int y)
{
    if (m_zoomedPane || m_dragging)
        return false;
    int edge = 0;
    SplitNode* node = HitTestBorder(m_root, x, y, edge);
    if (!node)
        return false;
    m_dragNode = node;
    m_dragEdge = edge;
    m_dragX = x;
    m_dragY = y;
    m_dragging = true;
    ShowDragLine();
    return true;
}

void TMultiViewMain::DragMove(int x, int y)
{
    if (!m_dragging || !m_dragNode || m_zoomedPane)
        return;
    // Measured from the drag line, not from the press, since the line moves by the limited
    // distance only.
    const int d = m_dragEdge <= 2 ? x - m_dragX : y - m_dragY;
    if (d == 0)
        return;
    if (m_dragNode == m_root)
        NewPaneAtBorder(d);
    else
        MoveInnerEdge(d);
}

void TMultiViewMain::MoveInnerEdge(int d)
{
    SplitNode* node = m_dragNode;
    SplitNode* parent = node->parent;
    if (!parent || !parent->first || !parent->second)
        return;
    const bool horizontal = m_dragEdge <= 2;
    // Only the edge between two siblings moves.
    const bool inner = (m_dragEdge == 2 && node->placement == 1) || (m_dragEdge == 1 && node->placement == 2) ||
                       (m_dragEdge == 4 && node->placement == 3) || (m_dragEdge == 3 && node->placement == 4);
    if (!inner)
        return;
    SplitNode* a = parent->first;  // the left or top part
    SplitNode* b = parent->second;
    // Ordered by placement so that a positive d makes a, the left or top part, larger.
    if (a->placement == 2 || a->placement == 4)
        std::swap(a, b);
    const int whole = horizontal ? parent->width : parent->height;
    const int sizeA = horizontal ? a->width : a->height;
    const int minA = MinimumExtent(a, horizontal), minB = MinimumExtent(b, horizontal);
    // Each part keeps room for the panes in it. With 600 in all, a at 300 and two panes side by
    // side in b, a move of 250 is cut to 600 - 300 - 200 = 100. The inner bounds of 0 stop a part
    // already below its minimum from pushing the edge the other way.
    if (d < 0)
        d = std::max(d, std::min(0, minA - sizeA));
    else
        d = std::min(d, std::max(0, whole - sizeA - minB));
    if (d == 0 || whole <= 0)
        return;
    const double shareA = double(sizeA + d) / whole;
    a->share = float(shareA);
    b->share = 1.0f - a->share;
    if (horizontal)
        m_dragX += d;
    else
        m_dragY += d;
    ShowDragLine();
    LayoutNode(parent->first, false, false);
    LayoutNode(parent->second, false, false);
}

// Pulling a page border inward opens an empty leaf there. A new node goes between the root and the
// former content and holds both; the leaf gets its pane in the layout after the release.
void TMultiViewMain::NewPaneAtBorder(int d)
{
    const int edge = m_dragEdge;
    const bool inward = ((edge == 1 || edge == 3) && d > 0) || ((edge == 2 || edge == 4) && d < 0);
    SplitNode* top = m_root->first;
    if (!inward || !top)
        return;
    const bool horizontal = edge <= 2;
    const int whole = horizontal ? m_root->width : m_root->height;
    const int distance = std::min(std::abs(d), whole - MinimumExtent(top, horizontal));
    if (distance <= 0 || whole <= 0)
        return;
    auto* r = new SplitNode;
    r->parent = m_root;
    r->placement = 1;
    r->share = 1.0f;
    auto* n = new SplitNode;
    n->parent = r;
    // Edge and placement share their numbering (1 left, 2 right, 3 top, 4 bottom). Pulling the
    // left edge by 40 of 800 pixels gives the leaf placement 1 and share 0.05, the former content
    // placement 2 and 0.95.
    n->placement = edge;
    n->share = float(double(distance) / whole);
    top->parent = r;
    top->placement = edge == 1 ? 2 : edge == 2 ? 1 : edge == 3 ? 4 : 3;
    top->share = 1.0f - n->share;
    if (edge == 1 || edge == 3) {
        r->first = n;
        r->second = top;
    } else {
        r->first = top;
        r->second = n;
    }
    m_root->first = r;
    views::PlaceNode(r);
    views::PlaceNode(n);
    LayoutNode(top, false, false);
    // The drag goes on along the new leaf's inner edge.
    m_dragNode = n;
    // The leaf's inner edge faces the former content, so further moves pass the inner test of
    // MoveInnerEdge.
    m_dragEdge = edge == 1 ? 2 : edge == 2 ? 1 : edge == 3 ? 4 : 3;
    const int moved = d > 0 ? distance : -distance;
    if (horizontal)
        m_dragX += moved;
    else
        m_dragY += moved;
    ShowDragLine();
}

void TMultiViewMain::DragEnd()
{
    if (!m_dragging)
        return;
    if (m_overlay)
        m_overlay->HideLine();
    // Cleared before the layout, which may delete the dragged node when its leaf turns out too
    // small.
    ClearDrag();
    LayoutAll();
    update();
}

void TMultiViewMain::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        DragMove(pos.x(), pos.y());
        return;
    }
    int edge = 0;
    if (!m_zoomedPane && HitTestBorder(m_root, pos.x(), pos.y(), edge))
        setCursor(edge <= 2 ? Qt::SplitHCursor : Qt::SplitVCursor);
    else
        unsetCursor();
}

void TMultiViewMain::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        DragStart(pos.x(), pos.y());
    }
}

void TMultiViewMain::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DragEnd();
}
