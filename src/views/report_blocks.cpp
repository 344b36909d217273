/*
 * Works on the report's strip of block tabs, the rows of the current tab and the blocks behind
 * them. Navigation looks in the shown rows first, then in the other tabs, and at last opens a tab
 * for the market's own block. Tabs are rebuilt when blocks arrive late, and closing one first
 * moves the selection to a neighbour. Edits go to the block or to the hide file, after which the
 * row is taken out at once, the tab reloaded or the views notified. Throughout, grid row 0 is the
 * title, so data row r sits at grid row r + 1.
 */
#include "views/report.h"

#include <algorithm>
#include <cstring>

#include <QCloseEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include "controls/msg_draw_grid.h"
#include "core/util_data.h"
#include "market/block_group.h"
#include "market/market_data.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "views/adj_title.h"
#include "views/hide_code.h"
#include "views/inte_sort.h"
#include "views/multi_view_main.h"
#include "views/mv_cmd_box.h"
#include "views/report_fields.h"
#include "views/report_host.h"
#include "views/table_def.h"
#include "views/view_colors.h"

// ----- blocks -----------------------------------------------------------------------------------

int TReport::SwitchToBlock(uint32_t packedKey)
{
    // The rows on show are tried first, so an instrument already in the table moves the selection
    // without a change of tab. Both the old and the new row are repainted, since the current-row
    // mark leaves one and enters the other.
    const STKPTR key = STKPTR::FromPacked(packedKey);
    const int row = m_rows.Find(key.market, key.index);
    if (row >= 0) {
        const int old = m_grid->Row();
        SelectGridRow(row + 1);
        m_attr.SetKey(key);
        RepaintRow(old, true);
        RepaintRow(row + 1, true);
        return 1;
    }
    TBlockGroup* blocks = BlockGroup();
    // The first tab in strip order whose block holds the key wins. The current tab is passed over
    // because its rows were searched above; it is tested only when it has no block.
    for (int i = 0; i < m_tabCount; ++i) {
        if (i == m_currentTab && m_tabCount > 0 && CurBlock())
            continue;
        const TBlock* b = blocks ? blocks->FindBlockById(m_tabBlockIds[i]) : nullptr;
        if (b && b->Contains(key.market, key.index)) {
            m_attr.SetKey(key);
            SelectTab(i, false);
            // The row is searched again because the tab switch brings other rows. A key that is in
            // the block but has no row, as a hidden code would, still counts as shown and returns
            // 1.
            const int r = m_rows.Find(key.market, key.index);
            if (r >= 0)
                SelectGridRow(r + 1);
            return 1;
        }
    }
    // The market's own block; without one (the market number would name another block) the
    // instrument cannot be shown.
    const int ownId = report::MarketBlockId(key.market);
    const TBlock* own = blocks ? blocks->FindBlockById(ownId) : nullptr;
    if (!own || own->kind != TBlockGroup::kKindMarket || !own->Contains(key.market, key.index))
        return 0;
    // A full strip gives up its last tab. The first tab is selected beforehand, so the tab being
    // removed is not the current one.
    if (m_tabCount >= report::kMaxTabs) {
        SelectTab(0, false);
        RemoveTabAt(m_tabCount - 1);
    }
    m_attr.SetKey(key);
    const int added = AddTab(ownId, own);
    SelectTab(added, false);
    const int r = m_rows.Find(key.market, key.index);
    if (r >= 0)
        SelectGridRow(r + 1);
    return 1;
}

bool TReport::AnyMarketBlock()
{
    const TBlockGroup* blocks = BlockGroup();
    if (!blocks)
        return false;
    // Ids in a group that no longer resolve to a block are passed over.
    for (const TBlockGroupRecord& g : blocks->Groups())
        for (const int16_t id : g.blockIds)
            if (const TBlock* b = blocks->FindBlockById(id); b && b->kind == TBlockGroup::kKindMarket)
                return true;
    return false;
}

void TReport::SetPageTabNames(std::vector<std::string> namesGbk)
{
    // Without a block group every name counts as missing. The loop has to run before the move at
    // the end, which empties namesGbk.
    const TBlockGroup* blocks = BlockGroup();
    m_missingTabNames.clear();
    for (const std::string& name : namesGbk)
        if (!blocks || !blocks->FindBlockByName(name))
            m_missingTabNames.push_back(name);
    m_pageTabNames = std::move(namesGbk);
}

void TReport::MarketBlocksArrived()
{
    TBlockGroup* blocks = BlockGroup();
    if (!blocks)
        return;
    const bool found = std::any_of(m_missingTabNames.begin(), m_missingTabNames.end(),
                                   [blocks](const std::string& name) { return blocks->FindBlockByName(name) != nullptr; });
    // Two cases call for a rebuild: a name that was missing now resolves, or the page had no
    // names, opened without markets and now has a market block. Otherwise the strip stays as it
    // is.
    if (!found && !(m_pageTabNames.empty() && m_noMarketsAtOpen && AnyMarketBlock()))
        return;
    // Clearing both conditions makes the rebuild happen once; later calls return at the test above
    // until the conditions are set again.
    m_missingTabNames.clear();
    m_noMarketsAtOpen = false;
    std::vector<int16_t> ids;
    // Keeps first-come order, drops duplicates and stops at kMaxTabs, which also bounds the copy
    // into m_attr.blockIds below.
    const auto add = [&ids](int16_t id) {
        if (ids.size() < size_t(report::kMaxTabs) && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    // As the page opens now: its blocks found by name, else the ids its record gave.
    for (const std::string& name : m_pageTabNames)
        if (const TBlock* b = blocks->FindBlockByName(name))
            add(b->id);
    if (ids.empty())
        for (const int16_t id : m_openedTabIds)
            add(id);
    // Tells tabs added after the page opened from those it opened with; the added ones survive the
    // rebuild. Example: opened with 5, strip now 5 and 12 with 12 current, names resolve to 5 and
    // 9. The new strip is 5, 9, 12 and 12 stays current.
    const auto openedSince = [this](int16_t id) {
        return std::find(m_openedTabIds.begin(), m_openedTabIds.end(), id) == m_openedTabIds.end();
    };
    const bool keepCurrent = m_tabCount > 0 && openedSince(m_tabBlockIds[m_currentTab]);
    // Copied now, because the tab arrays are emptied before the id is used.
    const int16_t current = keepCurrent ? m_tabBlockIds[m_currentTab] : -1;
    for (int i = 0; i < m_tabCount; ++i)
        if (openedSince(m_tabBlockIds[i]))
            add(m_tabBlockIds[i]);
    if (ids.empty())
        return;
    // Removing from the end leaves the indexes of the remaining tabs unchanged.
    while (m_tabCount > 0)
        RemoveTabAt(m_tabCount - 1);
    std::memset(m_attr.blockIds, 0, sizeof m_attr.blockIds);
    std::copy(ids.begin(), ids.end(), m_attr.blockIds);
    m_attr.blockCount = uint32_t(ids.size());
    // Going through uint16_t keeps a negative id from being sign-extended: -1 is stored as 0xFFFF,
    // not 0xFFFFFFFF.
    m_attr.blockId = uint32_t(uint16_t(keepCurrent ? current : ids.front()));
    if (!keepCurrent)
        EnsureInstrumentTab();
    if (!IsPlaced())
        return;  // the strip is built when the pane is placed
    // Saved across the rebuild of strip and columns, and put back only if the new column set still
    // has that code.
    const uint32_t sort = m_attr.displayMode;
    BuildTabStrip();
    LayoutColumns();
    if (sort != 0 && HasColumn(int(sort)))
        m_attr.displayMode = sort;
    PositionOnSelected(false, false);
    ++m_requestSeq;
    RefreshRows(false);
    PostPushListRebuild();
    m_grid->InvalidateGrid();
}

void TReport::CloseCurrentTab()
{
    // The last tab cannot be closed here; RemoveBlockTab replaces it instead.
    if (m_tabCount < 2)
        return;
    const int closing = m_currentTab;
    // Tab 0 has no left neighbour, so tab 1 is selected and slides to index 0 once tab 0 is gone.
    // m_currentTab is corrected by hand, and m_switchingTabs marks the setCurrentIndex call as the
    // program's own. In the other branch the neighbour lies left of the removed tab and keeps its
    // index.
    if (closing == 0) {
        SelectTab(1, true);
        RemoveTabAt(0);
        m_currentTab = 0;
        m_switchingTabs = true;
        m_tabs->setCurrentIndex(0);
        m_switchingTabs = false;
    } else {
        SelectTab(closing - 1, true);
        RemoveTabAt(closing);
    }
}

void TReport::RemoveBlockTab(int blockId)
{
    // By the id: the block itself may be gone already (deleted in the block editor).
    if (m_currentBlockId >= 0 && m_currentBlockId == blockId) {
        if (m_tabCount > 1) {
            CloseCurrentTab();
            return;
        }
        // The only tab is going, so a replacement is needed: the first name in a space-separated
        // list from the settings. With the default list that is "上海期货". A list without a space is
        // taken whole, and a name that matches no block gives a tab with id 0.
        const std::string words = ReadProfileString("PARAMETER", "SysBlocks",
                                                    Utf8ToGbk("上海期货 大连商品 郑州商品 美汇 上海黄金 LME").c_str(),
                                                    views::CfgFile("SETTING.INI"), 512);
        const std::string first = words.substr(0, words.find(' '));
        TBlockGroup* blocks = BlockGroup();
        const TBlock* b = blocks ? blocks->FindBlockByName(first) : nullptr;
        while (m_tabCount > 0)
            RemoveTabAt(m_tabCount - 1);
        m_currentBlockId = -1;
        AddTab(b ? b->id : 0, b);
        SelectTab(0, false);
        return;
    }
    for (int i = 0; i < m_tabCount; ++i) {
        if (m_tabBlockIds[i] == int16_t(blockId)) {
            RemoveTabAt(i);
            // Removing a tab to the left shifts the current one: with tab 3 current, removing tab
            // 1 makes it tab 2.
            if (i < m_currentTab)
                --m_currentTab;
            return;
        }
    }
}

void TReport::AddCurrentToBlock(int blockId)
{
    TBlockGroup* blocks = BlockGroup();
    TBlock* b = blocks ? blocks->FindBlockById(blockId) : nullptr;
    const STKPTR key = CurrentRowKey();
    if (!b || key.IsNone() || b->kind != TBlockGroup::kKindUser)
        return;
    // An instrument already present or a block at kMaxItems leaves the list alone, but the
    // notification below is still sent. A new entry's position equals its index, the old size.
    if (!b->Contains(key.market, key.index) && b->items.size() < size_t(TBlockGroup::kMaxItems)) {
        b->items.push_back(TBlockItem{key.market, key.Class(), key.index, uint16_t(b->items.size())});
        blocks->Save();
    }
    report::ReportHost()->NotifyAllViews(kNotifyBlockChanged, key, blockId, nullptr);
}

void TReport::RemoveCurrentFromBlock()
{
    TBlockGroup* blocks = BlockGroup();
    const STKPTR key = CurrentRowKey();
    // Takes only kinds above 2; for the lower kinds HideCurrentCode removes the row without
    // touching the block.
    if (!CurBlock() || CurBlock()->kind <= 2 || key.IsNone() || !blocks)
        return;
    auto& items = CurBlock()->items;
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const TBlockItem& e) { return e.market == key.market && e.index == key.index; });
    if (it == items.end())
        return;
    items.erase(it);
    // Positions must stay equal to the indexes: after entry 1 of 0, 1, 2 is erased, the former 2
    // becomes 1.
    for (size_t i = 0; i < items.size(); ++i)
        items[i].position = uint16_t(i);
    blocks->Save();
    report::ReportHost()->NotifyAllViews(kNotifyBlockChanged, key, CurBlock()->id, nullptr);
    TabsChange(false, m_currentTab);
}

void TReport::HideCurrentCode()
{
    if (!CurBlock() || CurBlock()->kind >= 3)
        return;
    const int row = m_grid->Row() - 1;
    if (row < 0 || row >= m_rows.Count())
        return;
    // Read before RemoveAt, after which this index names another row.
    const std::string_view code = report::CodeOf(m_rows.Row(row).Key());
    if (!code.empty())
        hide_code::Add(hide_code::DefaultFile(), market::FieldText(CurBlock()->name, sizeof CurBlock()->name),
                       code);
    // The row leaves the table even when the list is full.
    m_rows.RemoveAt(row);
    const int keep = m_grid->Row();
    // At least two rows remain, the title and one blank, even with no data. If the last of 10 rows
    // was hidden, the selection moves from grid row 10 to 9.
    m_grid->SetRowCount(std::max(2, m_rows.Count() + 1));
    SelectGridRow(std::min(keep, m_grid->RowCount() - 1));
    UpdateScrollBars();
    m_grid->InvalidateGrid();
}

void TReport::ShowHiddenCodes()
{
    if (!CurBlock() || CurBlock()->kind >= 3)
        return;
    // Uses the same file and block name as HideCurrentCode, then reloads the tab so the codes
    // return.
    hide_code::Clear(hide_code::DefaultFile(), market::FieldText(CurBlock()->name, sizeof CurBlock()->name));
    TabsChange(false, m_currentTab);
}

void TReport::AddBlockTab()
{
    // Stays -1 if the chooser reports success without setting an id, which then counts as a
    // cancel.
    int id = -1;
    if (!report::ReportHost()->ChooseBlock(CurrentRowKey(), id) || id < 0)
        return;
    const uint32_t sort = m_attr.displayMode;
    Notify(kNotifyShowBlock, STKPTR::None(), id, &sort);
}

void TReport::EditColumns()
{
    const int def = TTableDefs::ChooseDefinition(CurBlock() != nullptr, BlockKind(), MarketKindOfBlock());
    const TUtilData* util = UtilData();
    TAdjTitle dialog(report::TableDefs(), util ? util->SettingFile() : views::UserFile("SETTING.INI"), this);
    // Definitions count from 1 and dialog tabs from 0, so definition 1 opens tab 0.
    dialog.SelectTab(def - 1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    report::SaveTableDefs();
    LayoutColumns();
}

// ----- repainting -------------------------------------------------------------------------------

void TReport::RepaintRow(int gridRow, bool onlyIfVisible)
{
    if (!m_grid)
        return;
    // The title row does not scroll and is always visible. The extra row covers one partly shown
    // at the bottom: with top row 5 and capacity 10, rows 5 to 15 qualify.
    const bool visible = gridRow == 0 || (gridRow >= m_grid->TopRow() && gridRow < m_grid->TopRow() + VisibleCapacity() + 1);
    if (onlyIfVisible && !visible)
        return;
    m_grid->InvalidateRow(gridRow);
}

void TReport::RepaintQuickChangeColumn()
{
    if (!HasColumn(21))
        return;
    const int top = m_grid->TopRow();
    // Whole rows are invalidated, including the partly shown one at the bottom, but never past the
    // last grid row.
    for (int r = top; r <= top + VisibleCapacity() && r < m_grid->RowCount(); ++r)
        m_grid->InvalidateRow(r);
}

namespace report {

void RegisterReportView()
{
    views::RegisterViewFactory(kViewReport, [](TMultiViewMain* host, const VIEW_ATTR_12* record,
                                               std::shared_ptr<MVCDATA_12> layout,
                                               std::shared_ptr<TViewHistory> history, SplitNode* node) {
        return static_cast<TMultiViewChild*>(new TReport(host, std::move(layout), record, std::move(history), node));
    });
    // The ranking view opens from the same hot keys and blocks as the quote table.
    views::RegisterRankingView();
}

}  // namespace report
