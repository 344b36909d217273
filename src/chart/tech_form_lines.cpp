// The technical chart's drawn lines: kept per instrument and period in linerec.dat, laid out on
// their panes and painted into the back buffer, created with an armed drawing tool, edited by
// click - move - click, cancelled with Esc, deleted with Delete; the main indicator's reference
// lines, kept per instrument in RefLine.dat.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>

#include "chart/chart_style.h"
#include "chart/cursor_panel.h"
#include "chart/line_property_dlg.h"
#include "chart/line_tool_box.h"
#include "chart/lines/line_store.h"
#include "chart/lines/ref_line_store.h"
#include "chart/lines/text_line.h"
#include "chart/lines/tline.h"
#include "chart/tech_form.h"
#include "chart/text_line_dlg.h"
#include "core/packed_time.h"
#include "core/util_data.h"
#include "formula/vm_index.h"
#include "market/market_data.h"
#include "market/market_env.h"
#include "views/report_fields.h"

namespace {

// Kinds that LinePress lets start even when the press had to be clamped to the pane; for other
// kinds such a press is ignored.
bool OneOfKeepingSlope(int kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 12; }

constexpr int kTextKind = 15;

// Kinds whose screen points bound the whole figure (arrows and texts with their glyph or text
// around the anchor); the others are repainted over their pane.
bool PointsBoundFigure(int kind)
{
    // Any kind not listed here makes ActiveLineRect return the whole pane, which costs more
    // painting but misses nothing. A new kind belongs in the list only if its anchors and points
    // enclose all it draws, within the margin added there.
    return (kind >= 1 && kind <= 3) || kind == 8 || kind == 9 || kind == 12 || (kind >= 15 && kind <= 17) ||
           (kind >= 20 && kind <= 27);
}

// The caption dialog of a text line being placed, run by the line when its anchor is set.
QWidget* g_captionParent = nullptr;
COLORREF g_captionBackground = 0;

// Passed as a plain function pointer, so it cannot carry the chart along; the parent and
// background come from the two globals, which LinePress sets just before the line's OnPress.
bool AskCaption(TLine& line)
{
    TTextLineDlg dlg(line, g_captionBackground, g_captionParent);
    return chart::RunDialog(dlg) == QDialog::Accepted;
}

void Notice(QWidget* parent, const char* text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QString::fromUtf8(text), QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    chart::RunDialog(box);
}

}  // namespace

// Without UtilData the name is joined to the user folder as it is, with no separator added.
std::string TTechForm::LineStorePath()
{
    return UtilData() ? UtilData()->UserFile("linerec.dat") : market::UserFolder() + "linerec.dat";
}

std::string TTechForm::RefLineStorePath()
{
    return UtilData() ? UtilData()->UserFile("RefLine.dat") : market::UserFolder() + "RefLine.dat";
}

// The count is reset first, so a reload replaces the lines instead of adding to them. Values and
// decimals are paired by position and the shorter list decides: 3 values with 2 decimals give 2
// lines. Loading stops at the first line AddRefLine refuses.
void TTechForm::LoadRefLines()
{
    CVmIndex* head = m_panes[0].get();
    if (!head)
        return;
    head->refLineCount = 0;
    const LineOwner owner = LineOwnerOf();
    const RefLines stored = TRefLineStore(RefLineStorePath()).Load(owner.marketCode, owner.code);
    for (size_t i = 0; i < stored.values.size() && i < stored.decimals.size(); ++i)
        if (!head->AddRefLine(stored.values[i], stored.decimals[i]))
            break;
}

// Reads the lines back from the main indicator, so what is stored is what AddRefLine accepted.
// Returns false without touching the store when pane 0 has no indicator.
bool TTechForm::SaveRefLines()
{
    const CVmIndex* head = m_panes[0].get();
    if (!head)
        return false;
    RefLines lines;
    for (uint32_t i = 0; i < head->refLineCount && i < CVmIndex::kMaxRefLines; ++i) {
        lines.values.push_back(head->refLines[i].value);
        lines.decimals.push_back(head->refLines[i].decimals);
    }
    const LineOwner owner = LineOwnerOf();
    return TRefLineStore(RefLineStorePath()).Save(owner.marketCode, owner.code, lines);
}

bool TTechForm::ApplyRefLines(const RefLines& lines)
{
    CVmIndex* head = m_panes[0].get();
    if (!head)
        return false;
    head->refLineCount = 0;
    // A value that is not finite is skipped and the loop goes on; a refusal by AddRefLine ends it.
    for (size_t i = 0; i < lines.values.size() && i < lines.decimals.size(); ++i)
        if (std::isfinite(lines.values[i]) && !head->AddRefLine(lines.values[i], lines.decimals[i]))
            break;
    RecalcIndicators(nullptr, false);
    PaintChart();
    PresentChart(false);
    return SaveRefLines();
}

// Both loading and saving build their key here, so any change to it cuts the chart off from lines
// stored before. If the market has no store, marketCode keeps its default.
LineOwner TTechForm::LineOwnerOf() const
{
    LineOwner owner;
    const STKPTR key = m_attr.Key();
    if (const TMarketData* store = report::StoreOf(key.market))
        owner.marketCode = store->Info().folder;
    owner.code = std::string(report::CodeOf(key));
    // The period code passes through a signed byte, so 255 becomes -1.
    owner.period = int32_t(int8_t(m_attr.periodCode));
    return owner;
}

// The context holds pointers into m_barTimes and m_bars, not copies, along with the scroll
// position and price range of the moment. It goes stale after a load, scroll or resize, which is
// why PaintLines takes a new one before drawing finished lines.
CLineContext TTechForm::LineContextOf(uint32_t pane) const
{
    CLineContext c;
    const IndexPane args = PaneArgs(pane);
    c.paneIndex = int32_t(pane);
    c.instrument = m_attr.Key();
    c.barTimes = m_barTimes.data();
    c.barTimeCount = m_barTimeCount;
    c.bars = m_bars.data();
    c.barCount = m_barCount;
    c.firstBar = args.firstBar;
    c.visibleBars = args.visibleBars;
    c.paneRect[0] = args.rect[0];
    // The top edge is moved below the title strip, so lines can neither start in it nor be drawn
    // over it.
    c.paneRect[1] = args.rect[1] + kIndexTitleHeight;
    c.paneRect[2] = args.rect[2];
    c.paneRect[3] = args.rect[3];
    // A pane number past the last slot reads the last range instead of running off the array.
    c.priceLow = m_paneRanges[std::min<uint32_t>(pane, chartgeo::kMaxPanes - 1)].first;
    c.priceHigh = m_paneRanges[std::min<uint32_t>(pane, chartgeo::kMaxPanes - 1)].second;
    c.barWidth = args.barWidth;
    c.barGap = args.barGap;
    c.priceDivisor = m_instrument.priceDivisor;
    c.decimals = m_instrument.decimals;
    return c;
}

// Replaces all lines in memory, so a line still being placed or edited is dropped without saving.
// The mode and active index are reset with them because the index refers to m_lines.
void TTechForm::LoadLines()
{
    m_lines.clear();
    m_lineMode = 0;
    m_activeLine = -1;
    const TLineStore store(LineStorePath());
    for (const LKEEPER& r : store.Load(LineOwnerOf())) {
        // The line's pane: the first pane showing the indicator it was drawn over.
        uint32_t pane = m_paneCount;
        // pane == m_paneCount means not found yet, and the loop stops at the first match. Names
        // are compared without case over at most 16 characters.
        for (uint32_t i = 0; i < m_paneCount && pane == m_paneCount; ++i)
            if (m_panes[i] && ::strncasecmp(m_panes[i]->name, r.paneName, 16) == 0)
                pane = i;
        // A record whose indicator is not on the chart, or whose kind CreateLine does not know, is
        // skipped.
        std::unique_ptr<TLine> line = pane < m_paneCount ? CreateLine(r.kind) : nullptr;
        if (!line)
            continue;
        line->context = LineContextOf(pane);
        line->color = r.colour;
        line->state = 1;
        line->fontHeight = r.fontHeight;
        line->fontStyle = r.fontStyle;
        CopyField(line->text, sizeof line->text, r.text);
        CopyField(line->fontName, sizeof line->fontName, r.fontName);
        // Only time and price are stored. The screen position starts as -1, and PaintLines calls
        // Recalc with a fresh context before the line is drawn.
        line->anchors[0] = {-1, -1, r.time0, r.price0, 1};
        line->anchors[1] = {-1, -1, r.time1, r.price1, 1};
        m_lines.push_back(std::move(line));
        if (m_lines.size() >= TLineStore::kMaxLinesPerChart)
            break;
    }
}

bool TTechForm::SaveLines()
{
    const LineOwner owner = LineOwnerOf();
    std::vector<LKEEPER> records;
    records.reserve(m_lines.size());
    for (const auto& line : m_lines) {
        if (line->state == 0)
            continue;  // not finished: not kept
        LKEEPER r {};
        // A negative pane index counts as pane 0, as it does in PaintLines.
        const uint32_t pane = uint32_t(std::max(line->context.paneIndex, 0));
        if (pane < m_paneCount && m_panes[pane])
            std::memcpy(r.paneName, m_panes[pane]->name, sizeof r.paneName);
        r.period = owner.period;
        CopyField(r.marketCode, sizeof r.marketCode, owner.marketCode.c_str());
        CopyField(r.code, sizeof r.code, owner.code.c_str());
        r.kind = int16_t(line->kind);
        r.time0 = line->anchors[0].time;
        r.price0 = line->anchors[0].price;
        // For a line with one anchor, the second time and price stay zero from the record's
        // initialisation.
        if (line->anchorCount > 1) {
            r.time1 = line->anchors[1].time;
            r.price1 = line->anchors[1].price;
        }
        CopyField(r.text, sizeof r.text, line->text);
        r.fontHeight = line->fontHeight;
        r.colour = line->color;
        r.fontStyle = line->fontStyle;
        CopyField(r.fontName, sizeof r.fontName, line->fontName);
        records.push_back(r);
    }
    return TLineStore(LineStorePath()).Save(owner, records);
}

// Draws every line but the active one into the back buffer. The clip is set at the first line
// found in a pane, so panes without lines cost nothing. The antialiasing hint is put back at the
// end for whatever paints next.
void TTechForm::PaintLines()
{
    if (m_lines.empty())
        return;
    QPainter& p = m_surface.Painter();
    const bool smooth = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);  // one-pixel lines, as the indicators' may have left it on
    const TLine* active = ActiveLine();
    // Pane by pane, each under one clip (lines of different panes never overlap).
    for (uint32_t pane = 0; pane < m_paneCount; ++pane) {
        bool clipped = false;
        for (const auto& line : m_lines) {
            if (line.get() == active || uint32_t(std::max(line->context.paneIndex, 0)) != pane)
                continue;  // the active line is drawn in the layer over the picture while it changes
            // Bars, scroll position and price range may have changed since the last paint, so
            // finished lines get a new context and new screen points here.
            if (line->state == 1) {
                line->context = LineContextOf(pane);
                line->Recalc();
            }
            if (!clipped) {
                const int32_t* r = line->context.paneRect;
                m_surface.ClipTo(QRect(QPoint(r[0], r[1]), QPoint(r[2], r[3])));
                clipped = true;
            }
            line->Draw(p, m_scheme, false);
        }
    }
    m_surface.Unclip();
    p.setRenderHint(QPainter::Antialiasing, smooth);
    m_surface.ResumeOwnState();
}

// Narrows the pane by how far the anchors reach on each side of the line's move point. With a pane
// from 0 to 500, anchors at 100 and 200 and moveX 150, x may run from 50 to 450.
void TTechForm::KeepAnchorsInPane(const TLine& line, int& x, int& y)
{
    // The mouse may go only where every anchor stays in the pane (the pointer itself is not
    // confined on every desktop).
    int32_t left = line.context.paneRect[0];
    int32_t top = line.context.paneRect[1];
    int32_t right = line.context.paneRect[2];
    int32_t bottom = line.context.paneRect[3];
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (uint32_t i = 0; i < line.anchorCount; ++i) {
        minX = std::min(minX, line.anchors[i].x), maxX = std::max(maxX, line.anchors[i].x);
        minY = std::min(minY, line.anchors[i].y), maxY = std::max(maxY, line.anchors[i].y);
    }
    if (minX > maxX)
        return;
    if (maxX > line.moveX)
        right -= maxX - line.moveX;
    if (minX < line.moveX)
        left += line.moveX - minX;
    if (maxY > line.moveY)
        bottom -= maxY - line.moveY;
    if (minY < line.moveY)
        top += line.moveY - minY;
    // When the figure is wider than the pane, right falls below left; std::clamp needs ordered
    // bounds, so the upper one is raised to left and the figure is pinned there.
    x = std::clamp(x, left, std::max(left, right));
    y = std::clamp(y, top, std::max(top, bottom));
}

// Returns null unless a line is being placed or edited and its index is valid. PaintLines skips
// the line returned here and PaintLineLayer draws it instead, so the two must agree on it.
TLine* TTechForm::ActiveLine() const
{
    if (m_lineMode == 0 || m_activeLine < 0 || size_t(m_activeLine) >= m_lines.size())
        return nullptr;
    return m_lines[size_t(m_activeLine)].get();
}

// The area to repaint while the active line changes. It is empty when there is no active line or
// no usable point.
QRect TTechForm::ActiveLineRect() const
{
    const TLine* line = ActiveLine();
    if (!line)
        return {};
    const int32_t* r = line->context.paneRect;
    const QRect pane(QPoint(r[0], r[1]), QPoint(r[2], r[3]));
    if (!PointsBoundFigure(line->kind))
        return pane;
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    auto take = [&](const LinePoint& pt) {
        // Both coordinates must be negative: (-1, -1) is skipped, but (-5, 40) is a real point
        // left of the window and still counts.
        if (pt.x < 0 && pt.y < 0)
            return;  // a point that carries nothing
        left = std::min(left, pt.x), right = std::max(right, pt.x);
        top = std::min(top, pt.y), bottom = std::max(bottom, pt.y);
    };
    for (uint32_t i = 0; i < line->anchorCount; ++i)
        if (line->anchors[i].mark)
            take(line->anchors[i]);
    if (line->state != 0)
        for (uint32_t i = 0; i < line->pointCount && i < line->points.size(); ++i)
            take(line->points[i]);
    if (left > right)
        return {};
    // Handles, arrow glyphs and a caption's text lie around the points.
    const int margin = 16 + std::max(0, std::max(line->textWidth, line->textHeight));
    // A caption 80 wide and 20 high gives a margin of 96, so points spanning x 100 to 200 repaint
    // x 4 to 296, cut to the pane.
    return QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-margin, -margin, margin, margin) & pane;
}

void TTechForm::SetDrawTool(int kind)
{
    // This must come before the assignment: cancelling a line calls ReleaseTool, which would set
    // the new tool back to -1.
    CancelLine();
    m_drawTool = kind;
}

// Returns true only if a line was being placed or edited. A new line is removed, while an edited
// one gets back the anchors LinePress copied into m_editedAnchors. Nothing is saved, since the
// store still holds the state from before the change.
bool TTechForm::CancelLine()
{
    if (m_lineMode == 0 || m_activeLine < 0 || size_t(m_activeLine) >= m_lines.size())
        return false;
    if (m_lineMode == 1) {
        m_lines.erase(m_lines.begin() + m_activeLine);
    } else {
        // An edit is undone: the anchors as they were stored.
        TLine& line = *m_lines[size_t(m_activeLine)];
        line.anchors = m_editedAnchors;
        line.state = 1;
        line.dragMode = 0;
        line.current = 0;
    }
    // The mode is cleared before painting; otherwise PaintLines would still take the restored line
    // for the active one and leave it out.
    m_lineMode = 0;
    m_activeLine = -1;
    ReleaseTool();
    PaintChart();
    PresentChart(false);
    return true;
}

// The palette's choice wins over the tool set through SetDrawTool. ReleaseTool therefore has to
// clear both, or the other one would stay armed.
int TTechForm::ArmedTool() const
{
    const TLineToolBox* palette = TLineToolBox::Shown();
    if (palette && palette->DrawingKind() > 0)
        return palette->DrawingKind();
    return m_drawTool;
}

void TTechForm::ReleaseTool()
{
    m_drawTool = -1;
    if (TLineToolBox* palette = TLineToolBox::Shown())
        palette->ResetButtons();
}

// Common end of every completed change to the lines. The hover hit and active index are dropped
// first, because a deletion shifts the indices and PaintLines must see no active line. The list is
// then stored and the chart redrawn.
void TTechForm::EndLineChange()
{
    m_hoverHit = -1;
    m_lineMode = 0;
    m_activeLine = -1;
    SaveLines();
    PaintChart();
    PresentChart(false);
}

bool TTechForm::DeleteLine(size_t index)
{
    // Also stops the menu's default index: -1 converted to size_t is larger than any list.
    if (index >= m_lines.size())
        return false;
    m_lines.erase(m_lines.begin() + ptrdiff_t(index));
    EndLineChange();
    return true;
}

void TTechForm::ClearLines()
{
    m_lines.clear();
    EndLineChange();
}

bool TTechForm::OpenLineProperties(size_t index)
{
    if (index >= m_lines.size() || m_barTimeCount == 0)
        return false;
    if (m_lineMode != 0)
        CancelLine();
    TLine& line = *m_lines[index];
    TLinePropertyDlg dlg(line, this);
    if (chart::RunDialog(dlg) != QDialog::Accepted)
        return false;
    line.color = dlg.colour_;
    const bool dayBased = chartstyle::IsDayBased(m_attr.periodCode);
    const uint32_t* timesEnd = m_barTimes.data() + m_barTimeCount;
    // Only as many anchors as both the dialog and the line have are taken over.
    for (int a = 0; a < dlg.anchorCount && a < int(line.anchorCount); ++a) {
        uint32_t t = dlg.points[a].time;
        if (dayBased)
            t = PackedDate(t);
        // The first bar at or after the edited time, the last bar past the end.
        const uint32_t* at = std::lower_bound(static_cast<const uint32_t*>(m_barTimes.data()), timesEnd, t);
        // For bar times 10, 20 and 30, an edited time of 15 gives 20, and 35 gives 30. Stepping
        // back needs at least one bar, which the check at the top ensures; the search itself needs
        // ascending times.
        if (at == timesEnd)
            --at;
        line.anchors[size_t(a)].time = *at;
        line.anchors[size_t(a)].price = dlg.points[a].price;
        AnchorToScreen(line.anchors[size_t(a)], line.context);
    }
    EndLineChange();
    return true;
}

// The check mark follows the palette's real visibility after the toggle, not the state the click
// gave the action.
void TTechForm::NLineClick()
{
    TLineToolBox* palette = TLineToolBox::Toggle(window());
    palette->SetActiveChart(this);
    NLine->setChecked(palette->isVisible());
}

// PopupMenu1 and N6 must exist before this runs, since the new item is inserted in front of N6's
// menu.
void TTechForm::BuildLineControls()
{
    NLine = new QAction(QStringLiteral("画线工具      Alt+F12"), PopupMenu1);
    NLine->setObjectName(QStringLiteral("NLine"));
    NLine->setCheckable(true);
    connect(NLine, &QAction::triggered, this, [this] { NLineClick(); });
    PopupMenu1->insertAction(N6->menuAction(), NLine);

    DelPopMenu = new QMenu(this);
    DelPopMenu->setObjectName(QStringLiteral("DelPopMenu"));
    DelLine = DelPopMenu->addAction(QStringLiteral("删除画线(&E)"));
    DelLine->setObjectName(QStringLiteral("DelLine"));
    // The action's data holds the index of the line the menu was opened on; the properties item
    // reads it too. ShowLineMenu sets it before each popup.
    DelLine->setData(-1);
    connect(DelLine, &QAction::triggered, this, [this] { DeleteLine(size_t(DelLine->data().toInt())); });
    QAction* all = DelPopMenu->addAction(QStringLiteral("全部删除(&A)"));
    all->setObjectName(QStringLiteral("A1"));
    connect(all, &QAction::triggered, this, [this] {
        if (chart::AskQuestion(QStringLiteral("确认"), QStringLiteral("删除该品种当前周期上的所有自画线吗？  ")))
            ClearLines();
    });
    DelPopMenu->addSeparator();
    QAction* properties = DelPopMenu->addAction(QStringLiteral("画线属性(&P)"));
    properties->setObjectName(QStringLiteral("N35"));
    connect(properties, &QAction::triggered, this, [this] { OpenLineProperties(size_t(DelLine->data().toInt())); });

    m_cursorPanel = new TCursorPanel(this);
    // The item reads whether the palette is open (its close button closes it behind the menu's back).
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { NLine->setChecked(TLineToolBox::Shown() != nullptr); });
}

// The order of the tests is the priority: a drag in progress comes first, then the active line,
// the time axis, pane borders, an armed tool and last the hovered line. The numbers index kShapes
// in ApplyCursorKind. The hover part relies on m_hoverHit, which LineMove updates.
int TTechForm::CursorKindAt(int x, int y) const
{
    if (m_paneResize != 0)
        return 4;
    if (m_axisDrag)
        return 7;
    if (const TLine* line = ActiveLine())
        return m_lineMode == 1 ? 1 : (line->dragMode == 2 ? 3 : 6);
    if (m_barTimeCount > 0 && y >= m_chartRect[3] - chartgeo::kTimeAxisStrip && y < m_chartRect[3] && InPlotColumns(x))
        return 7;
    if (BorderAt(x, y) != 0)
        return 4;
    const TLineToolBox* palette = TLineToolBox::Shown();
    const bool deleting = palette && palette->Tool() == TLineToolBox::kDeleteOne;
    if (ArmedTool() > 0)
        return 1;
    if (m_hoverHit < 0)
        return 0;
    if (deleting)
        return 5;
    return m_hoverHit == TLine::kBody ? 2 : 6;
}

void TTechForm::ApplyCursorKind(int kind)
{
    if (kind == m_cursorKind)
        return;
    m_cursorKind = kind;
    static constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor,   Qt::CrossCursor,     Qt::PointingHandCursor,
                                                  Qt::ClosedHandCursor, Qt::SizeVerCursor, Qt::ForbiddenCursor,
                                                  Qt::SizeAllCursor, Qt::SizeHorCursor};
    // The clamp keeps the index inside the eight shapes, so a kind of 9 would show the last one.
    setCursor(kShapes[std::clamp(kind, 0, 7)]);
}

void TTechForm::ShowLineMenu(size_t index, const QPoint& at)
{
    // The index must be set before the menu opens, because popup returns at once and the actions
    // read it later.
    DelLine->setData(int(index));
    DelPopMenu->popup(at);
}

void TTechForm::contextMenuEvent(QContextMenuEvent* event)
{
    // Where lines overlap, the one with the lowest index gets the menu. With no line under the
    // mouse, the base class handles the event.
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i]->HitTest(event->pos().x(), event->pos().y()) >= 0) {
            ShowLineMenu(i, event->globalPos());
            return;
        }
    TDrawView::contextMenuEvent(event);
}

// Being on a line's body is not enough: the mouse must be on a handle, or the line must be the one
// under edit. The loop ends with the deletion, since erasing shifts the remaining indices.
bool TTechForm::DeleteLineAt(int x, int y)
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int hit = m_lines[i]->HitTest(x, y);
        // The line on whose handle the mouse is, or the one being moved.
        if ((hit >= 0 && hit != TLine::kBody) || (m_lineMode == 2 && int(i) == m_activeLine))
            return DeleteLine(i);
    }
    return false;
}


// The top edge belongs to the pane and the bottom edge does not: with panes 0 to 300 and 300 to
// 400, y = 300 gives pane 1. m_paneCount means no pane.
uint32_t TTechForm::PaneAt(int y) const
{
    for (uint32_t i = 0; i < m_paneCount; ++i)
        if (y >= m_paneRects[i][1] && y < m_paneRects[i][3])
            return i;
    return m_paneCount;
}

// Returns true when the press was used up. An active line takes it first, then an armed tool
// starts a new line, then an existing line under the mouse is picked up or deleted. Without bars
// there is no time axis to anchor to, so the press is left alone.
bool TTechForm::LinePress(int x, int y)
{
    if (m_barTimeCount == 0)
        return false;
    // The press that ends an edit, or places the next anchor of a new line.
    if (TLine* active = ActiveLine()) {
        active->OnPress(x, y);
        // State 1 means the line is finished: the tool is released and the lines are saved. Until
        // then only the area around the line is repainted.
        if (active->state == 1) {
            ReleaseTool();
            EndLineChange();
        } else {
            update(ActiveLineRect());
        }
        return true;
    }
    TLineToolBox* palette = TLineToolBox::Shown();
    const int tool = ArmedTool();
    // Once the chart holds the maximum number of lines, an armed tool starts nothing and the press
    // falls through to the existing lines.
    if (tool > 0 && m_lines.size() < TLineStore::kMaxLinesPerChart) {
        const uint32_t pane = PaneAt(y);
        if (pane >= m_paneCount)
            return false;
        if (tool == 13 || tool == 14) {
            const char* main = m_panes[0] ? m_panes[0]->name : "";
            if (pane != 0) {
                Notice(this, "线性回归带和回归通道只能在主图上绘制。  ");
                return true;
            }
            // Whole names are compared, as the terminating zero counts: "K" matches "k" but not
            // "KDJ".
            if (::strncasecmp(main, "K", 16) != 0 && ::strncasecmp(main, "BAR", 16) != 0 &&
                ::strncasecmp(main, "TWR", 16) != 0) {
                Notice(this, "线性回归带和回归通道只能在非商品叠加状态下的 K 线、BAR 线和宝塔线上绘制。  ");
                return true;
            }
        }
        std::unique_ptr<TLine> line = CreateLine(tool);
        if (!line)
            return false;
        // The context must be set before ClampToPane and OnPress, which work on the line's pane.
        line->context = LineContextOf(pane);
        line->color = m_scheme[0] ^ m_scheme[34];
        int cx = x;
        int cy = y;
        // The clamp works on copies, so OnPress below still gets the real mouse position.
        if (line->ClampToPane(cx, cy, false) && !OneOfKeepingSlope(line->kind))
            return true;  // outside the pane: ignored
        // The prompt has to be in place before OnPress, because a text line asks for its caption
        // when its anchor is set.
        if (line->kind == kTextKind) {
            g_captionParent = this;
            g_captionBackground = m_scheme[0];
            DrawTEXT::SetCaptionPrompt(&AskCaption);
        }
        // On 0 the line is not kept and is freed on return. A cancelled caption also releases the
        // tool; other kinds leave it armed for another try.
        if (line->OnPress(x, y) == 0) {
            if (line->kind == kTextKind)
                ReleaseTool();  // cancelled: no text line
            return true;
        }
        m_lines.push_back(std::move(line));
        m_activeLine = int32_t(m_lines.size() - 1);
        m_lineMode = 1;
        // A line complete after a single press ends here, without a move phase.
        if (m_lines.back()->state == 1) {
            ReleaseTool();
            EndLineChange();
        } else {
            update(ActiveLineRect());
        }
        return true;
    }
    for (size_t i = 0; i < m_lines.size(); ++i) {
        TLine& line = *m_lines[i];
        const int hit = line.HitTest(x, y);
        if (hit < 0)
            continue;
        if (palette && palette->Tool() == TLineToolBox::kDeleteOne) {
            // The delete tool works once per choice: the buttons are reset before the line goes.
            palette->ResetButtons();
            DeleteLine(i);
            return true;
        }
        CrosshairOff();
        // The copy must be taken before OnPress starts the edit, as CancelLine restores from it.
        m_editedAnchors = line.anchors;
        line.current = uint32_t(hit);
        line.OnPress(x, y);
        m_lineMode = 2;
        m_activeLine = int32_t(i);
        // Out of the back buffer into the layer: its moves repaint only its pixels.
        PaintChart();
        PresentChart(false);
        return true;
    }
    return false;
}

// Returns true only while a line is being placed or edited. A plain hover returns false, so the
// caller can go on with its own handling of the move.
bool TTechForm::LineMove(int x, int y)
{
    if (TLine* line = ActiveLine()) {
        const QRect before = ActiveLineRect();
        int cx = x;
        int cy = y;
        line->ClampToPane(cx, cy, true);
        // Moving the whole line limits the pointer so that no anchor leaves the pane; dragging a
        // single handle needs only the clamp above.
        if (m_lineMode == 2 && line->dragMode == 2)
            KeepAnchorsInPane(*line, cx, cy);
        line->OnDrag(cx, cy);
        // Both the old and the new area are repainted, or the line would leave a trail at its
        // former place.
        update(QRegion(before) + ActiveLineRect());
        return true;
    }
    // Hover: a finished line under the mouse shows its handles (drawn in the layer).
    bool found = false;
    m_hoverHit = -1;
    for (const auto& l : m_lines) {
        // After the first hit the remaining lines are not tested and count as not hovered, so at
        // most one line shows handles, and a line hovered before loses them.
        const int hit = found ? -1 : l->HitTest(x, y);
        const uint8_t hover = hit >= 0 ? 1 : 0;
        if (hover)
            m_hoverHit = hit;
        found = found || hover;
        if (hover != l->hover)
            for (uint32_t i = 0; i < l->anchorCount; ++i)
                update(QRect(l->anchors[i].x - 4, l->anchors[i].y - 4, 9, 9));
        l->hover = hover;
    }
    return false;
}

// Draws what changes with the mouse on top of the finished picture: the handles of the hovered
// line and the whole active line. It changes no line, so the positions must already be up to date
// from PaintLines or the line's own mouse handling.
void TTechForm::PaintLineLayer(QPainter& p) const
{
    if (m_lines.empty())
        return;
    const TLine* active = ActiveLine();
    // Handles of the line under the mouse: four edges each, filled (no pen is made per frame).
    for (const auto& line : m_lines) {
        if (line.get() == active || line->hover == 0 || line->state != 1)
            continue;
        const int32_t* r = line->context.paneRect;
        const QRect pane(QPoint(r[0], r[1]), QPoint(r[2], r[3]));
        const QColor ink = TChartSurface::ToColor(line->ContrastColor(m_scheme[0]));
        for (uint32_t i = 0; i < line->anchorCount; ++i) {
            // The handle is centred on the anchor: for x = 100 it covers 97 to 103.
            const int x = line->anchors[i].x - 3;
            const int y = line->anchors[i].y - 3;
            for (const QRect& edge : {QRect(x, y, 7, 1), QRect(x, y + 6, 7, 1), QRect(x, y, 1, 7), QRect(x + 6, y, 1, 7)})
                p.fillRect(edge & pane, ink);
        }
    }
    if (!active)
        return;
    const int32_t* r = active->context.paneRect;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Intersecting keeps the clip already set on the painter, so the line stays within both the
    // update area and its pane.
    p.setClipRect(QRect(QPoint(r[0], r[1]), QPoint(r[2], r[3])), Qt::IntersectClip);
    active->Draw(p, m_scheme, active->state != 0);
    p.restore();
}
