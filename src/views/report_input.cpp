/*
 * Handles what the user does to the quote report: the popup menu, keys, the wheel, title clicks,
 * column moves and the two scroll bars. BuildMenu creates the menu once and keeps pointers to the
 * items that MenuPopup and UpdateMenuHotkeys change later, so it has to run before them. Grid row
 * 0 is the title, so grid row r shows entry r - 1 of m_rows. The scroll mode lives in two bits of
 * m_attr.property, which the options item writes and the wheel and page keys read.
 */
#include <algorithm>
#include <cstring>

#include <QMenu>
#include <QScrollBar>
#include <QTabBar>

#include "controls/msg_draw_grid.h"
#include "controls/virtual_keys.h"
#include "core/util_data.h"
#include "market/block_group.h"
#include "market/market_data.h"
#include "platform/text.h"
#include "views/multi_view_main.h"
#include "views/child_view.h"
#include "views/report.h"
#include "views/report_fields.h"
#include "views/report_host.h"
#include "views/report_hotkeys.h"
#include "views/table_def.h"

namespace {

// Why "加入预警" is greyed out while no alarm editor is built.
constexpr const char* kNoAlarmEditor = "预警功能尚未提供";

// The hot-key records behind the popup captions.
constexpr int kHotKeyNews = 44;
constexpr int kHotKeyAddBlock = 63;
constexpr int kHotKeyCloseBlock = 64;
constexpr int kHotKeyFavourites = 65;
constexpr int kHotKeyAlarm = 81;

}  // namespace

void TReport::BuildMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // Passing this as the context object ties each connection to the report's lifetime, so a slot
    // can't run on a destroyed report.
    auto item = [this](QMenu* menu, const char* name, const char* caption, auto&& slot) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* p1 = m_popup->addMenu(QStringLiteral("变换画面(&P)"));
    p1->setObjectName(QStringLiteral("P1"));
    item(p1, "T1", "闪电图(&T)", [this] { PostToHost(kMsgShowTick); });
    item(p1, "M1", "分时图(&M)", [this] { PostToHost(kMsgShowMinute); });
    item(p1, "KK1", "K线图(&K)", [this] { PostToHost(kMsgShowKLine); });
    m_actNews = item(p1, "N6", "新闻资讯      F9", [this] { PostToHost(kMsgShowNews); });
    m_actAddBlock = item(m_popup, "N1", "添加板块      Ctrl+M", [this] { AddBlockTab(); });
    m_actCloseBlock = item(m_popup, "N3", "关闭板块      Ctrl+C", [this] { CloseCurrentTab(); });
    item(m_popup, "N12", "板块设置(&B)", [] { report::ReportHost()->BlockSettings(); });
    m_menuFavourites = m_popup->addMenu(QStringLiteral("加入自选      Ctrl+Z"));
    m_menuFavourites->setObjectName(QStringLiteral("A1"));
    // The handler checks the row and the market's name table again, because the item's enabled
    // state dates from the moment the menu opened. The alarm gets the instrument as name(code).
    m_actAlarm = item(m_popup, "N8", "加入预警(&A)", [this] {
        const STKPTR key = CurrentRowKey();
        if (key.IsNone())
            return;
        const TMarketData* s = report::StoreOf(key.market);
        if (!s || !s->Names())
            return;
        const NAMETBL& n = s->Names()[key.index];
        std::string name(market::FieldText(n.name, sizeof n.name));
        name += '(';
        name += market::FieldText(n.code, sizeof n.code);
        name += ')';
        report::ReportHost()->AddAlarm(key, name);
    });
    m_popup->addSeparator();
    m_actDelete = item(m_popup, "N9", "删除(&D)", [this] { RemoveCurrentFromBlock(); });
    m_actHide = item(m_popup, "H1", "隐藏(&H)", [this] { HideCurrentCode(); });
    m_actShowHidden = item(m_popup, "W1", "取消隐藏(&W)", [this] { ShowHiddenCodes(); });
    item(m_popup, "N10", "编辑栏目(&E)", [this] { EditColumns(); });
    m_actSync = item(m_popup, "NSync", "联动(&S)", [this] { SetLinked(!IsLinked()); });
    m_actSync->setCheckable(true);
    item(m_popup, "N11", "打印(&P)", [this] { Print(); });
    item(m_popup, "O1", "属性(&O)", [this] {
        // Mode 2 steps by instrument, 1 by page and 0 by single rows. Writing a mode back sets its
        // own bit and clears the other, so the two are not left set together.
        int mode = (m_attr.property & kScrollNextInstrument) ? 2 : (m_attr.property & kScrollPage) ? 1 : 0;
        if (!report::ReportHost()->QuoteOptions(mode))
            return;
        if (mode == 1)
            m_attr.property = (m_attr.property | kScrollPage) & ~kScrollNextInstrument;
        else if (mode == 2)
            m_attr.property = (m_attr.property | kScrollNextInstrument) & ~kScrollPage;
        else
            m_attr.property &= ~(kScrollPage | kScrollNextInstrument);
    });
    // A greyed-out item says why in its tip.
    m_popup->setToolTipsVisible(true);
    connect(m_popup, &QMenu::aboutToShow, this, [this] { MenuPopup(); });
}

void TReport::MenuPopup()
{
    // Closing needs at least two tabs, so the menu can't remove the last one.
    m_actCloseBlock->setEnabled(m_tabCount >= 2);
    const int kind = BlockKind();
    // Deleting is offered for block kinds above 2, hiding and unhiding for kinds 0 to 2. A
    // negative kind gets none of the three.
    m_actDelete->setVisible(kind > 2);
    m_actHide->setVisible(kind >= 0 && kind < 3);
    m_actShowHidden->setVisible(kind >= 0 && kind < 3);
    m_actSync->setChecked(IsLinked());
    const bool alarms = report::ReportHost()->HasAlarmEditor();
    m_actAlarm->setEnabled(alarms && !CurrentRowKey().IsNone());
    m_actAlarm->setToolTip(alarms ? QString() : QString::fromUtf8(kNoAlarmEditor));
    m_actAlarm->setStatusTip(m_actAlarm->toolTip());
    // The favourites submenu: one item per user block.
    m_menuFavourites->clear();
    // The submenu is rebuilt at each opening. The clear() above has deleted the previous items
    // together with their connections, so nothing piles up. Ids whose block can't be found are
    // skipped.
    if (TBlockGroup* blocks = BlockGroup()) {
        for (const TBlockGroupRecord& g : blocks->Groups()) {
            if (g.kind != TBlockGroup::kKindUser)
                continue;
            for (int16_t id : g.blockIds) {
                const TBlock* b = blocks->FindBlockById(id);
                if (!b)
                    continue;
                QAction* a = m_menuFavourites->addAction(GbkToQString(market::FieldText(b->name, sizeof b->name)));
                a->setData(int(id));
                connect(a, &QAction::triggered, this, [this, id] { AddCurrentToBlock(id); });
            }
        }
    }
    // Without user blocks a disabled line takes the place of the list, so the submenu still opens
    // and says why it is empty.
    if (m_menuFavourites->isEmpty())
        m_menuFavourites->addAction(QStringLiteral("（没有自选板块）"))->setEnabled(false);
}

void TReport::UpdateMenuHotkeys()
{
    m_actNews->setText(HotKeyCaption("新闻资讯      %s", kHotKeyNews));
    m_actAddBlock->setText(HotKeyCaption("添加板块      %s", kHotKeyAddBlock));
    m_actCloseBlock->setText(HotKeyCaption("关闭板块      %s", kHotKeyCloseBlock));
    m_menuFavourites->setTitle(HotKeyCaption("加入自选      %s", kHotKeyFavourites));
    // Without a configured key this item falls back to its mnemonic caption, while the others show
    // an empty hint.
    m_actAlarm->setText(HasHotKeyText(kHotKeyAlarm) ? HotKeyCaption("加入预警      %s", kHotKeyAlarm) : QStringLiteral("加入预警(&A)"));
    TMultiViewChild::UpdateMenuHotkeys();
}

// ----- keys -------------------------------------------------------------------------------------

void TReport::OpenChart()
{
    const STKPTR key = CurrentRowKey();
    if (!key.IsNone())
        PostOpenChart(key);
}

void TReport::OnKeyDown(uint32_t* key, uint32_t shift)
{
    const uint32_t k = *key;
    // The tab strip may stand on a tab that isn't loaded yet. The key then only loads it: with
    // m_currentTab 2 and the strip on 4, the first Enter opens tab 4 and the next one opens the
    // chart.
    if ((k == VK_RETURN || k == VK_LEFT || k == VK_RIGHT) && m_tabs->currentIndex() != m_currentTab &&
        m_tabs->currentIndex() >= 0) {
        TabsChange(true, m_tabs->currentIndex());
        *key = 0;
        return;
    }
    switch (k) {
    case VK_RETURN:
        if (m_grid->Row() >= 1 && m_grid->Row() - 1 < m_rows.Count())
            OpenChart();
        *key = 0;
        return;
    case 'Z':
        // Only Ctrl+Z with rows present is consumed. In other cases *key keeps its value.
        if ((shift & kShiftStateCtrl) && m_rows.Count() > 0) {
            // The row's instrument is taken before the chooser runs: the rows may re-sort meanwhile.
            const STKPTR stock = CurrentRowKey();
            int id = -1;
            if (!stock.IsNone() && report::ReportHost()->ChooseBlock(stock, id) && id >= 0)
                TChildView::AddStockToBlock(BlockGroup(), id, stock, Host());
            *key = 0;
        }
        return;
    case VK_ESCAPE:
        PostToHost(kMsgGoBack);
        *key = 0;
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        const int next = m_currentTab + (k == VK_LEFT ? -1 : 1);
        // There is no wrap-around: on the last of three tabs, Right gives next = 3 and nothing is
        // selected. The key is consumed all the same.
        if (next >= 0 && next < m_tabCount)
            SelectTab(next, true);
        *key = 0;
        return;
    }
    case VK_DELETE:
        RemoveCurrentFromBlock();
        *key = 0;
        return;
    default:
        return;  // Page Up / Down, Up, Down, End: the grid's own navigation
    }
}

void TReport::OnKeyDown2(uint32_t key, bool* handled)
{
    *handled = false;
    if (key != VK_PRIOR && key != VK_NEXT)
        return;
    const int s = int(m_attr.displayMode);
    // Stepping by instrument needs block market kind 2, the scroll bit and a local sort order.
    // Otherwise handled stays false and the grid pages as usual.
    if (MarketKindOfBlock() == 2 && (m_attr.property & kScrollNextInstrument) && report::IsLocalSort(s)) {
        // The next-instrument scroll mode steps one instrument instead of a page.
        m_grid->SetRow(m_grid->Row() + (key == VK_NEXT ? 1 : -1));
        *handled = true;
    }
}

// ----- mouse ------------------------------------------------------------------------------------

void TReport::OnMouseWheel(int notches, bool* handled)
{
    *handled = true;
    if (m_attr.property & kScrollNextInstrument) {
        // At least 1, because std::clamp needs an upper bound no smaller than its lower one, even
        // for an empty report. Positive notches move up: from row 3, five notches stop at row 1.
        const int rows = std::max(1, m_rows.Count());
        const int next = std::clamp(m_grid->Row() - notches, 1, rows);
        m_grid->SetRow(next);
        return;
    }
    // In page mode a notch moves by the visible rows: with 20 visible and top row 30, one notch up
    // gives 10. The top row never goes below 1, the first row under the title.
    const int perNotch = (m_attr.property & kScrollPage) ? std::max(1, m_grid->VisibleRowCount()) : 1;
    m_grid->SetTopRow(std::max(1, m_grid->TopRow() - notches * perNotch));
}

void TReport::SortByColumn(int gridCol)
{
    if (gridCol < 0 || gridCol >= int(m_attr.columnCount) || gridCol >= 64)
        return;
    const int code = m_attr.columns[gridCol];
    // Columns with codes from 30 up don't sort, so a click on their title changes nothing.
    if (code >= 30)
        return;
    if (int(m_attr.displayMode) == code) {
        m_descending = m_descending ? 0 : 1;
    } else {
        // The natural order starts ascending; leaving it, a column starts descending (largest first);
        // between two columns the direction stays.
        if (code == 0)
            m_descending = 0;
        else if (m_attr.displayMode == 0)
            m_descending = 1;
        m_attr.displayMode = uint32_t(code);
    }
    // Both are updated before RefreshRows, so that it already runs with the new order, the reset
    // flag and the new sequence number.
    m_resetPosition = 1;
    ++m_requestSeq;
    RefreshRows(true);
    m_grid->InvalidateRow(0);
    // A local sort, or a report without a request client, gets its full repaint here. Otherwise
    // only the title row is invalidated at this point.
    if (report::IsLocalSort(code) || !report::ReportHost()->HasRequestClient())
        m_grid->InvalidateGrid();
}

void TReport::OnDblClick()
{
    const QPoint p = m_pressPoint;
    int col = -1;
    int row = -1;
    if (!m_grid->MouseToCell(p.x(), p.y(), col, row))
        return;
    if (row == 0)
        SortByColumn(col);
    else if (m_rows.Count() > 0)
        OpenChart();
}

void TReport::OnColumnMoved(int from, int to)
{
    const int count = int(std::min<uint32_t>(m_attr.columnCount, 64));
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    const uint8_t code = m_attr.columns[from];
    // Codes are one byte each, so the distance is also the byte count. Moving 0 to 2 in A B C D
    // shifts B and C left and gives B C A D; moving 3 to 1 shifts B and C right and gives A D B C.
    if (from < to)
        std::memmove(m_attr.columns + from, m_attr.columns + from + 1, size_t(to - from));
    else
        std::memmove(m_attr.columns + to + 1, m_attr.columns + to, size_t(from - to));
    m_attr.columns[to] = code;
    // The table definition gets the same move, which keeps its column order in step with m_attr.
    report::TableDefs().MoveColumn(m_definition, from, to);
    m_grid->InvalidateGrid();
    UpdateScrollBars();
}

void TReport::OnTopLeftChanged()
{
    UpdateScrollBars();
    // While the scroll bar is held down the push list isn't rebuilt for each position passed.
    if (!m_scrollPressed)
        PostPushListRebuild();
}

// ----- scroll bars ------------------------------------------------------------------------------

void TReport::UpdateScrollBars()
{
    if (!m_grid || !m_scroll1)
        return;
    // Setting a range or value makes a QScrollBar emit valueChanged. The flag marks those changes
    // as coming from the grid and not from the user, so it must stay set until the last bar is
    // done.
    m_syncingBars = true;
    // Horizontal: the scrollable columns.
    const int cols = m_grid->ColCount();
    const int fixed = m_grid->FixedCols();
    int fixedW = 0;
    for (int c = 0; c < fixed; ++c)
        fixedW += m_grid->ColWidth(c);
    int scrollW = 0;
    for (int c = fixed; c < cols; ++c)
        scrollW += m_grid->ColWidth(c);
    const int room = std::max(0, m_grid->width() - fixedW);
    const bool hNeeded = scrollW > room;
    // When all columns fit, the grid returns to its first scrollable column, since the bar that
    // could bring it back is about to be hidden.
    if (!hNeeded && m_grid->LeftCol() != fixed)
        m_grid->SetLeftCol(fixed);
    // isVisibleTo gives the panel's own state even while a parent is hidden. Layout runs only when
    // that state changes.
    if (m_panel1->isVisibleTo(m_toolPanel) != hNeeded) {
        m_panel1->setVisible(hNeeded);
        LayoutChildren();
    }
    if (hNeeded) {
        int left = 0;
        for (int c = fixed; c < m_grid->LeftCol(); ++c)
            left += m_grid->ColWidth(c);
        // The bar counts pixels: 900 of columns in 600 of room give a range of 0 to 300 and a page
        // of 600.
        m_scroll1->setRange(0, std::max(0, scrollW - room));
        m_scroll1->setPageStep(room);
        m_scroll1->setValue(left);
    }
    // Vertical: the rows.
    const int rowH = std::max(1, m_grid->DefaultRowHeight());
    const int rows = m_grid->RowCount() - 1;
    const int below = std::max(0, m_grid->height() - rowH);
    const bool vNeeded = rows * rowH > below;
    if (m_panel2->isVisibleTo(this) != vNeeded) {
        m_panel2->setVisible(vNeeded);
        LayoutChildren();
    }
    if (vNeeded) {
        // With 50 rows of 20 pixels and 600 below the title, the range ends at 400, and top row 11
        // stands at 200.
        m_scroll2->setRange(0, std::max(0, rows * rowH - below));
        m_scroll2->setPageStep(below);
        m_scroll2->setSingleStep(rowH);
        m_scroll2->setValue((m_grid->TopRow() - 1) * rowH);
    }
    m_syncingBars = false;
}
