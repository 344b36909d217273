/*
 * Shows the instruments of one block as a quote table, with a strip of tabs to switch between
 * blocks. The constructor merges the saved record, the pane's layout and the defaults into m_attr,
 * builds the widgets and measures the fonts; AfterCreate then opens the tabs and places the
 * selection. A click on a tab and SelectTab both end in TabsChange, which picks the columns for
 * the block, loads its rows and finds the selected instrument again. m_attr is the state that
 * outlives the pane, so tab, column and sort changes are written back to it as they happen.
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
#include "views/multi_view_main.h"
#include "views/mv_cmd_box.h"
#include "views/recent_trades.h"
#include "views/report_fields.h"
#include "views/report_host.h"
#include "views/table_def.h"
#include "views/view_colors.h"

namespace {

// Pixel sizes of the strips around the grid; LayoutChildren derives the whole geometry from them.
constexpr int kToolPanelHeight = 19;
constexpr int kScrollPanelWidth = 18;
constexpr int kScrollCapHeight = 15;
constexpr int kHScrollWidth = 60;

}  // namespace

TReport::TReport(TMultiViewMain* host, std::shared_ptr<MVCDATA_12> layout, const VIEW_ATTR_12* saved,
                 std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, saved, std::move(layout), std::move(history), node)
{
    // 1-2. The table state: the saved record, or the defaults of the view kind.
    if (saved)
        m_attr = *saved;
    else
        InitViewAttr(kViewReport, &m_attr);
    m_attr.kind = kViewReport;
    // 3. The pane's layout record overrides tabs and columns where it has them.
    const MVCDATA_12& lay = *Layout();
    // A count of zero means the layout has no tabs of its own, and those from the saved record or
    // the defaults stay.
    if (lay.blockCount > 0) {
        m_attr.blockCount = std::min<uint32_t>(lay.blockCount, report::kMaxTabs);
        std::memcpy(m_attr.blockIds, lay.blockIds, sizeof m_attr.blockIds);
        m_attr.blockId = lay.blockId;
        bool found = false;
        for (uint32_t i = 0; i < m_attr.blockCount && !found; ++i)
            found = m_attr.blockIds[i] == int16_t(lay.blockId);
        // The current block has to be one of the tabs, so an id that is not among them gives way
        // to the first tab. Ids are kept as int16_t in the array but zero-extended in blockId: -1
        // in the array is 65535 there, hence the double cast here and wherever blockId is set.
        if (!found)
            m_attr.blockId = uint32_t(uint16_t(m_attr.blockIds[0]));
    }
    if (lay.columnCount > 0) {
        m_attr.columnCount = std::min<uint32_t>(lay.columnCount, 64);
        std::memcpy(m_attr.columns, lay.columns, sizeof m_attr.columns);
        m_attr.stateWord = lay.stateWord;
        m_attr.displayMode = lay.displayMode;
    }
    // Repeated outside the layout branch because the count may also come from the saved record,
    // and it bounds the loops over blockIds.
    m_attr.blockCount = std::min<uint32_t>(m_attr.blockCount, report::kMaxTabs);
    // 4. The selected instrument must be in a tab's block.
    EnsureInstrumentTab();
    m_noMarketsAtOpen = !AnyMarketBlock();
    // Taken after EnsureInstrumentTab, so a tab added for the instrument counts as one the table
    // opened with.
    m_openedTabIds.assign(m_attr.blockIds, m_attr.blockIds + m_attr.blockCount);
    // 5-6.
    report::LoadTableDefs(Layout().get());
    m_gridLines = report::ReportHost()->GridLines();
    m_invertDisplay = GetPrivateProfileInt("Parameter", "InvertDisplay", 0, views::CfgFile("SETTING.INI"));
    // Has to come before ApplyColors: LayoutColumns returns at once while there is no grid.
    BuildForm();
    BuildMenu();
    // 8. ApplyColors lays the columns out (and so resets the sort column).
    const uint32_t sort = m_attr.displayMode;
    // No tab is selected yet, so this lays out the columns for "no block"; TabsChange repeats it
    // for the real one. The sort column read beforehand is put back only if the chosen definition
    // has that column, otherwise the definition's default stays.
    ApplyColors();
    if (sort != 0 && HasColumn(int(sort)))
        m_attr.displayMode = sort;
    // 9. The natural order opens ascending (block order, the market index first); a table that opens on
    // a sorted column starts descending, as a sort by column does.
    m_descending = m_attr.displayMode == 0 ? 0 : 1;
    m_requestSeq = 0;
    UpdateMenuHotkeys();
}

TReport::~TReport()
{
    if (m_timer1)
        m_timer1->stop();
}

// Makes blockId name a block that holds the selected instrument, changing as little as possible:
// the current block if it fits, else the first tab that does, else a tab added for the market's
// own block. When none of these holds it, the record stays unchanged.
void TReport::EnsureInstrumentTab()
{
    TBlockGroup* blocks = BlockGroup();
    const STKPTR key = m_attr.Key();
    if (key.IsNone())
        return;
    if (blocks) {
        const TBlock* current = blocks->FindBlockById(int(m_attr.blockId));
        if (current && current->Contains(key.market, key.index))
            return;
        for (uint32_t i = 0; i < m_attr.blockCount; ++i) {
            const TBlock* b = blocks->FindBlockById(m_attr.blockIds[i]);
            if (b && b->Contains(key.market, key.index)) {
                m_attr.blockId = uint32_t(uint16_t(m_attr.blockIds[i]));
                return;
            }
        }
    }
    // The market's own block, when there is one that holds the instrument: a market without its
    // block would give the market number, which names some other block (the first user block
    // for market 0).
    const int own = report::MarketBlockId(key.market);
    const TBlock* ownBlock = blocks ? blocks->FindBlockById(own) : nullptr;
    if (!ownBlock || ownBlock->kind != TBlockGroup::kKindMarket || !ownBlock->Contains(key.market, key.index))
        return;
    // With a full strip the last tab is replaced instead of writing past the array: 64 tabs give
    // position 63 and a count of 64 again, while 3 tabs give position 3 and a count of 4.
    const uint32_t pos = std::min<uint32_t>(m_attr.blockCount, report::kMaxTabs - 1);
    m_attr.blockIds[pos] = int16_t(own);
    m_attr.blockCount = pos + 1;
    m_attr.blockId = uint32_t(uint16_t(own));
}

// Creates the child widgets and wires their events to the handlers. The column count, widths and
// row height set here are only starting values, since LayoutColumns replaces them.
void TReport::BuildForm()
{
    m_grid = new TMsgDrawGrid(this);
    m_grid->setObjectName(QStringLiteral("DrawGrid1"));
    m_grid->SetColCount(9);
    m_grid->SetDefaultColWidth(80);
    m_grid->SetDefaultRowHeight(20);
    m_grid->SetFixedCols(0);
    m_grid->SetOptions(TMsgDrawGrid::goColSizing | TMsgDrawGrid::goColMoving | TMsgDrawGrid::goThumbTracking);
    m_grid->SetColor(Qt::black);
    m_grid->OnDrawCell = [this](TMsgDrawGrid*, int col, int row, const QRect& rect, QPainter& p) {
        DrawGrid1DrawCell(col, row, rect, p);
    };
    m_grid->OnKeyDown = [this](TMsgDrawGrid*, uint32_t* key, uint32_t shift) { OnKeyDown(key, shift); };
    m_grid->OnKeyDown2 = [this](TMsgDrawGrid*, DWORD key, bool* handled) { OnKeyDown2(key, handled); };
    m_grid->OnMouseWheel = [this](TMsgDrawGrid*, int notches, bool* handled) { OnMouseWheel(notches, handled); };
    m_grid->OnColumnMoved = [this](TMsgDrawGrid*, int from, int to) { OnColumnMoved(from, to); };
    m_grid->OnTopLeftChanged = [this](TMsgDrawGrid*) { OnTopLeftChanged(); };
    m_grid->OnDblClick = [this](TMsgDrawGrid*) { OnDblClick(); };
    m_grid->OnLButtonDown = [this](TMsgDrawGrid*, int x, int y, bool* handled) {
        m_pressPoint = QPoint(x, y);  // where a double click lands
        Activate();
        MarkDrag(x, y);
        *handled = false;
    };
    m_grid->OnLButtonUp = [this](TMsgDrawGrid*, int, int, bool* handled) {
        m_dragMark = false;
        *handled = false;
    };
    m_grid->OnMouseMove = [this](TMsgDrawGrid*, Qt::MouseButtons buttons, int x, int y) {
        MaybeStartDrag(buttons, x, y);
    };
    m_grid->OnRButtonDown = [this](TMsgDrawGrid* g, int x, int y, bool* handled) {
        Activate();
        int col = -1;
        int row = -1;
        // Row 0 is the title row, so a right click there opens the menu without moving the
        // selection.
        if (g->MouseToCell(x, y, col, row) && row >= 1)
            g->SetRow(row);
        *handled = true;
    };
    m_grid->OnRButtonUp = [this](TMsgDrawGrid* g, int x, int y, bool* handled) {
        MenuPopup();
        m_popup->popup(g->viewport()->mapToGlobal(QPoint(x, y)));
        *handled = true;
    };
    m_grid->OnSelectCell = [this](TMsgDrawGrid*) { TakeCurrentRowInstrument(true); };

    m_toolPanel = new QWidget(this);
    m_toolPanel->setObjectName(QStringLiteral("ToolPanel"));
    m_toolPanel->setAutoFillBackground(true);
    m_tabs = new QTabBar(m_toolPanel);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    QFont tabFont(QStringLiteral("Verdana"));
    tabFont.setPixelSize(12);
    m_tabs->setFont(tabFont);
    // The selected tab stands out in the highlight colour; the others keep the button face.
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: palette(button); color: palette(button-text); border: 1px solid palette(mid);"
        " border-top: none; padding: 0px 8px; margin-right: -1px; }"
        "QTabBar::tab:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // QTabBar also emits this signal when tabs are added, removed or selected by code.
    // m_switchingTabs mutes those cases, and the index is -1 once the last tab is gone, so only a
    // user's choice gets through.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (!m_switchingTabs && i >= 0)
            TabsChange(true, i);
    });
    connect(m_tabs, &QTabBar::customContextMenuRequested, this, [this](const QPoint& p) {
        MenuPopup();
        m_popup->popup(m_tabs->mapToGlobal(p));
    });
    m_panel1 = new QWidget(m_toolPanel);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_scroll1 = new QScrollBar(Qt::Horizontal, m_panel1);
    m_scroll1->setObjectName(QStringLiteral("ScrollBar1"));
    connect(m_scroll1, &QScrollBar::valueChanged, this, [this](int value) {
        // Set while the bars are being adjusted to the grid; without this check the adjustment
        // would scroll the grid in turn.
        if (m_syncingBars)
            return;
        // The first scrollable column whose left edge reaches the position.
        int x = 0;
        int col = m_grid->FixedCols();
        // Walks over the columns that end at or before the position. With scrollable columns 86
        // wide and position 100, the first ends at 86 and is passed, the second ends at 172 and
        // becomes the left column. The bound on col keeps the last column reachable but never
        // passed.
        while (col < m_grid->ColCount() - 1 && x + m_grid->ColWidth(col) <= value) {
            x += m_grid->ColWidth(col);
            ++col;
        }
        m_grid->SetLeftCol(col);
    });
    m_panel2 = new QWidget(this);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel3 = new QWidget(m_panel2);
    m_panel3->setObjectName(QStringLiteral("Panel3"));
    m_scroll2 = new QScrollBar(Qt::Vertical, m_panel2);
    m_scroll2->setObjectName(QStringLiteral("ScrollBar2"));
    connect(m_scroll2, &QScrollBar::valueChanged, this, [this](int value) {
        // The bar counts pixels and the grid counts rows from 1, below the title: with rows 20
        // high, position 45 gives 1 + 45 / 20 = 3.
        if (!m_syncingBars)
            m_grid->SetTopRow(1 + value / std::max(1, m_grid->DefaultRowHeight()));
    });
    // The subscription follows the rows on screen once the thumb is let go.
    connect(m_scroll2, &QScrollBar::sliderPressed, this, [this] { m_scrollPressed = true; });
    connect(m_scroll2, &QScrollBar::sliderReleased, this, [this] {
        m_scrollPressed = false;
        PostPushListRebuild();
    });

    // The pane is already shown: its new children must be shown explicitly.
    for (QWidget* w : {static_cast<QWidget*>(m_grid), m_toolPanel, static_cast<QWidget*>(m_tabs), m_panel1,
                       static_cast<QWidget*>(m_scroll1), m_panel3, static_cast<QWidget*>(m_scroll2)})
        w->show();
    m_panel2->show();

    // Drives FlashTick ten times a second until closeEvent or the destructor stops it.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, [this] { FlashTick(); });
    m_timer1->start();
    LayoutChildren();
}

// Places the children by hand. A pane of 300 x 200 with both bars gets a grid of 282 x 181, the
// tool panel at y = 181, and tabs 240 wide with the horizontal bar in the remaining 60. The max
// calls keep sizes from going negative in a very small pane.
void TReport::LayoutChildren()
{
    if (!m_grid)
        return;
    const int w = width();
    const int h = height();
    // isVisibleTo tells whether the panel itself was hidden, whatever the state of the pane.
    // isVisible would be false for every child of a pane not yet on screen, and the bar would get
    // no room.
    const bool vbar = m_panel2->isVisibleTo(this);
    const int gridW = std::max(0, w - (vbar ? kScrollPanelWidth : 0));
    const int gridH = std::max(0, h - kToolPanelHeight);
    m_grid->setGeometry(0, 0, gridW, gridH);
    m_panel2->setGeometry(gridW, 0, kScrollPanelWidth, gridH);
    m_panel3->setGeometry(0, 0, kScrollPanelWidth, kScrollCapHeight);
    m_scroll2->setGeometry(0, kScrollCapHeight, kScrollPanelWidth, std::max(0, gridH - kScrollCapHeight));
    m_toolPanel->setGeometry(0, gridH, w, kToolPanelHeight);
    const bool hbar = m_panel1->isVisibleTo(m_toolPanel);
    const int tabsW = std::max(0, w - (hbar ? kHScrollWidth : 0));
    m_tabs->setGeometry(0, 0, tabsW, kToolPanelHeight);
    m_panel1->setGeometry(tabsW, 0, kHScrollWidth, kToolPanelHeight);
    m_scroll1->setGeometry(0, 2, kHScrollWidth, kToolPanelHeight - 4);
    // The pane's command box (zoom) stays above the grid's top-right corner.
    if (CmdBox())
        CmdBox()->raise();
}

void TReport::resizeEvent(QResizeEvent* event)
{
    TMultiViewChild::resizeEvent(event);
    // The children are resized first, so that the scroll bars are updated against the grid's new
    // size.
    LayoutChildren();
    UpdateScrollBars();
}

void TReport::closeEvent(QCloseEvent* event)
{
    // FormClose: the timer stops; rows and fonts go with the object.
    m_closed = true;
    if (m_timer1)
        m_timer1->stop();
    TMultiViewChild::closeEvent(event);
}

// ----- fonts, colours and columns ---------------------------------------------------------------

void TReport::CreateFonts()
{
    // The user's font step, limited to 0..10. It is added to the height less one: a font of height
    // 14 becomes 13 pixels at step 0, 14 at step 1 and 16 at step 3.
    const int step = std::clamp(m_attr.word332, 0, 10);
    auto make = [step](int fontNumber, int fallbackHeight) {
        QFont f;
        int height = fallbackHeight;
        bool bold = false;
        QString face = QStringLiteral("WenQuanYi Micro Hei");
        if (const TUtilData* u = UtilData()) {
            // Font numbers count from 1, the table's index from 0. An entry without a height or a
            // face name keeps the fallback for that part alone.
            const TFontInfo& info = u->GetFont(fontNumber - 1);
            if (info.height > 0)
                height = info.height;
            bold = (info.style & 1) != 0;
            const QString named = GbkToQString(market::FieldText(info.face, sizeof info.face));
            if (!named.isEmpty())
                face = named;
        }
        f.setFamilies({face, QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(std::max(1, height + step - 1));
        f.setWeight(bold ? QFont::Bold : QFont::Normal);
        return f;
    };
    m_nameFont = make(12, 14);
    m_dataFont = make(13, 14);
    m_titleFont = make(14, 13);
    m_nameMetrics = std::make_unique<QFontMetrics>(m_nameFont);
    m_dataMetrics = std::make_unique<QFontMetrics>(m_dataFont);
    m_titleMetrics = std::make_unique<QFontMetrics>(m_titleFont);
    // The order name, data, title is the first index of m_asciiAdvance, so code reading the table
    // must use the same one. The advances belong to the fonts just made and have to be refilled
    // whenever those change.
    const QFontMetrics* metrics[3] = {m_nameMetrics.get(), m_dataMetrics.get(), m_titleMetrics.get()};
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 128; ++c)
            m_asciiAdvance[f][c] = int16_t(metrics[f]->horizontalAdvance(QChar(char16_t(c))));
}

void TReport::ApplyColors()
{
    for (int i = 1; i <= 64; ++i)
        m_colors[i] = views::ToQColor(views::ThemeColor(i));
    // Entry 0 stands for no colour and stays 0; the other entries depend on the theme and are
    // worked out once here instead of for each cell drawn.
    for (int i = 0; i <= 64; ++i)
        m_flashText[i] = i ? report::FlashTextColor(i, uint32_t(views::ThemeColor(i)),
                                                    uint32_t(views::ThemeColor(report::kColorInvertBack)))
                           : 0;
    // Fonts and colours both have to be ready before LayoutColumns, which measures with the new
    // metrics and hands two of the colours to the grid.
    CreateFonts();
    LayoutColumns();
}

// Returns null when there are no blocks, no tab has been selected yet (id -1) or the id is no
// longer known, so callers have to check the result.
TBlock* TReport::CurBlock() const
{
    TBlockGroup* blocks = BlockGroup();
    return blocks && m_currentBlockId >= 0 ? blocks->FindBlockById(m_currentBlockId) : nullptr;
}

int TReport::BlockKind() const { return CurBlock() ? int(CurBlock()->kind) : -1; }

// The first instrument decides for the whole block, even if the block mixes markets. The result is
// -1 when the kind cannot be told: no block, an empty block that is not a market's, or a market
// without a store.
int TReport::MarketKindOfBlock() const
{
    if (!CurBlock() || CurBlock()->items.empty()) {
        // A market block's id is its market number.
        if (CurBlock() && CurBlock()->kind == TBlockGroup::kKindMarket) {
            const TMarketData* s = report::StoreOf(uint8_t(CurBlock()->number1));
            return s ? s->Kind() : -1;
        }
        return -1;
    }
    const TMarketData* s = report::StoreOf(CurBlock()->items[0].market);
    return s ? s->Kind() : -1;
}

// Chooses the column definition for the current block and applies it to m_attr and the grid. It
// depends on m_currentBlockId, so that has to be set first. It also overwrites the sort column,
// and a caller that wants to keep the sort must save it beforehand.
void TReport::LayoutColumns()
{
    if (!m_grid || !m_titleMetrics)
        return;
    const int wt = m_titleMetrics->horizontalAdvance(QStringLiteral("字"));
    const int wd = m_dataMetrics->horizontalAdvance(QLatin1Char('8'));
    const int wn = m_nameMetrics->horizontalAdvance(QStringLiteral("字"));
    const int wnDigit = m_nameMetrics->horizontalAdvance(QLatin1Char('8'));
    const int heights = std::max({m_titleMetrics->height(), m_dataMetrics->height(), m_nameMetrics->height()});
    m_definition = TTableDefs::ChooseDefinition(CurBlock() != nullptr, BlockKind(), MarketKindOfBlock());
    const TTableDef& def = report::TableDefs().Def(m_definition);
    // At least one column is kept even for an empty definition, and the upper limit protects the
    // column arrays.
    const int count = std::clamp(def.count, 1, TTableDef::kMaxColumns);
    m_attr.columnCount = uint32_t(count);
    for (int i = 0; i < count; ++i)
        m_attr.columns[i] = uint8_t(def.columns[i] < 0 || def.columns[i] > 255 ? 255 : def.columns[i]);  // "---"
    const bool userBlock = m_definition == 7;
    const int marketKind = m_definition == 1 ? 2 : m_definition == 6 ? 7 : 0;
    m_grid->SetColCount(count);
    for (int i = 0; i < count; ++i) {
        const int code = def.columns[i];
        const int units = def.widths[i] > 0 ? def.widths[i] : 8;
        // A name of n bytes takes (n + 1) / 2 wide characters; in a proportional face a digit is
        // wider than half of one, so each byte gets at least a digit's width.
        int w = code == 1 ? std::max((units + 1) / 2 * wn, units * wnDigit) : units * wd;
        const char* title = report::ColumnTitleFor(code, marketKind, userBlock);
        const int titleBytes = title ? int(report::GbkLength(title)) : 3;
        // The title needs its own room plus about one wide character. A title of 4 bytes gives (4
        // + 3) / 2 = 3 wide characters; a missing title counts as 3 bytes and gives 3 as well. At
        // 13 pixels each that is 39, and 45 with the margin.
        w = std::max(w, (titleBytes + 3) / 2 * wt);
        m_grid->SetColWidth(i, w + 6);
    }
    // A definition with a negative default sort opens in natural order, which is 0.
    m_attr.displayMode = uint32_t(std::max(0, def.defaultSort));
    // At least one column is left to scroll: a table of 5 columns has at most 4 fixed, a table of
    // 1 has none.
    m_attr.stateWord = std::clamp(def.fixedCols, 0, count - 1);
    m_grid->SetFixedCols(m_attr.stateWord);
    // One height serves title and data rows, so it follows the tallest of the three fonts.
    m_grid->SetDefaultRowHeight(heights + 6);
    UpdateScrollBars();
    m_grid->SetFixedColor(m_colors[34]);
    m_grid->SetColor(m_colors[17]);
    m_grid->InvalidateGrid();
    if (CmdBox()) {
        CmdBox()->SetBackground(views::ThemeColor(17));
        CmdBox()->Refresh();
    }
}

bool TReport::HasColumn(int code) const
{
    for (uint32_t i = 0; i < m_attr.columnCount && i < 64; ++i)
        if (m_attr.columns[i] == code)
            return true;
    return false;
}

int TReport::VisibleCapacity() const
{
    if (!m_grid)
        return 1;
    // The title row is taken off first: a client height of 181 with rows of 20 gives 161 / 20 = 8.
    // The result is at least 1, so callers can divide by it or page with it.
    return std::max(1, (m_grid->ClientHeight() - m_grid->DefaultRowHeight()) / std::max(1, m_grid->DefaultRowHeight()));
}

// ----- tabs -------------------------------------------------------------------------------------

int TReport::AddTab(int blockId, const TBlock* block)
{
    // The strip is full; -1 tells the caller that nothing was added.
    if (m_tabCount >= report::kMaxTabs)
        return -1;
    m_tabBlockIds[m_tabCount] = int16_t(blockId);
    // Adding the first tab makes QTabBar select it and signal the change, which would start
    // TabsChange before m_tabCount includes the tab.
    m_switchingTabs = true;
    m_tabs->addTab(report::TabTitle(block));
    m_switchingTabs = false;
    ++m_tabCount;
    m_attr.blockCount = uint32_t(m_tabCount);
    m_attr.blockIds[m_tabCount - 1] = int16_t(blockId);
    return m_tabCount - 1;
}

// Closes the gap in the id array and mirrors it into m_attr. The rows and m_currentBlockId still
// belong to the old tab afterwards, until TabsChange runs for another one.
void TReport::RemoveTabAt(int i)
{
    if (i < 0 || i >= m_tabCount)
        return;
    // Moves only the ids behind the removed one: of 3 tabs, removing index 1 moves one id. The
    // slot past the new count keeps its old value, so readers have to stop at m_tabCount.
    std::memmove(m_tabBlockIds + i, m_tabBlockIds + i + 1, size_t(m_tabCount - i - 1) * sizeof(int16_t));
    --m_tabCount;
    m_switchingTabs = true;
    m_tabs->removeTab(i);
    m_switchingTabs = false;
    m_attr.blockCount = uint32_t(m_tabCount);
    std::memcpy(m_attr.blockIds, m_tabBlockIds, sizeof m_tabBlockIds);
    if (m_currentTab >= m_tabCount)
        m_currentTab = std::max(0, m_tabCount - 1);
}

// QTabBar signals only a real change of index. The signal is therefore muted and TabsChange called
// directly, which makes it run exactly once even when the tab is already the current one.
void TReport::SelectTab(int i, bool fromUser)
{
    if (i < 0 || i >= m_tabCount)
        return;
    m_switchingTabs = true;
    m_tabs->setCurrentIndex(i);
    m_switchingTabs = false;
    TabsChange(fromUser, i);
}

void TReport::TabsChange(bool fromUser, int i)
{
    if (i < 0 || i >= m_tabCount)
        return;
    // 1.
    ++m_requestSeq;
    // The ids are stored before the block is looked up, because CurBlock and LayoutColumns work
    // from m_currentBlockId.
    m_currentTab = i;
    m_attr.blockId = uint32_t(uint16_t(m_tabBlockIds[i]));
    m_currentBlockId = m_tabBlockIds[i];
    const TBlock* block = CurBlock();
    if (!block)
        return;  // a missing block leaves the rows as they are
    // 2. An empty block shows no rows (the rows of the previous tab would be wrong under it).
    LayoutColumns();
    m_rows.Load(*CurBlock());
    PrepareRowMarkets();
    // 3. Hidden codes of system blocks.
    if (CurBlock()->kind < 3) {
        const std::string list = hide_code::Read(hide_code::DefaultFile(),
                                                 market::FieldText(CurBlock()->name, sizeof CurBlock()->name));
        // Has to happen before the search below, since removing rows shifts the positions of those
        // that follow.
        m_rows.RemoveHidden(list, report::CodeOf);
    }
    // 4.
    const STKPTR key = m_attr.Key();
    int found = m_rows.Find(key.market, key.index);
    if (found < 0)
        found = 0;
    // Row 0 is the title, and one data row remains even for an empty block, so that row 1 can
    // always be selected.
    m_grid->SetRowCount(std::max(2, m_rows.Count() + 1));
    m_grid->SetCol(m_grid->FixedCols());
    const int current = 1 + found;
    m_grid->SetTopRow(CentredTop(current));
    m_grid->SetRow(current);
    // 5.
    if (fromUser)
        m_grid->setFocus();
    // If the instrument is not in this block, the selection fell back to the first row and that
    // row's instrument now replaces it in m_attr. An empty block leaves the old instrument in
    // place.
    TakeCurrentRowInstrument(fromUser);
    // 6.
    UpdateScrollBars();
    if (IsPlaced()) {
        RefreshRows(fromUser);
        PostPushListRebuild();
    }
    m_grid->InvalidateGrid();
}

// Prepares each market once, however many rows it has, and skips numbers outside the table of
// flags. It reads m_rows and so must run after they are loaded.
void TReport::PrepareRowMarkets()
{
    // The trade histories of the rows' markets ("前成一".."前成五").
    bool seen[market::kMaxMarkets] = {};
    for (int i = 0; i < m_rows.Count(); ++i) {
        const uint8_t m = m_rows.Row(i).market;
        if (m < market::kMaxMarkets && !seen[m]) {
            seen[m] = true;
            report::PrepareRecentTrades(m);
        }
    }
}

// Puts the row about a third of the way down instead of at the edge. With 30 rows and 9 visible,
// row 15 gives top row 12; row 29 would give 26 but is held at 22, so that the last page stays
// full.
int TReport::CentredTop(int current) const
{
    const int visible = VisibleCapacity();
    const int rows = m_rows.Count();
    if (rows <= visible)
        return 1;
    return std::clamp(current - visible / 3, 1, std::max(1, rows + 1 - visible));
}

void TReport::SelectGridRow(int gridRow)
{
    m_grid->SetRow(std::clamp(gridRow, 1, std::max(1, m_grid->RowCount() - 1)));
}

STKPTR TReport::CurrentRowKey() const
{
    // Grid row 1 is data row 0. The title and the blank row of an empty block fall outside the
    // range and give no instrument.
    const int r = m_grid ? m_grid->Row() - 1 : -1;
    if (r < 0 || r >= m_rows.Count())
        return STKPTR::None();
    return m_rows.Row(r).Key();
}

void TReport::TakeCurrentRowInstrument(bool tellOrderPanel)
{
    const STKPTR key = CurrentRowKey();
    if (key.IsNone())
        return;
    m_attr.SetKey(key);
    // Only the active pane may change the order panel's contract; otherwise a table refreshed in
    // the background would switch it.
    if (tellOrderPanel && IsActive())
        report::ReportHost()->SetOrderContract(key);
}

// Selects the instrument's row and chooses the scroll position: the saved top row if it suits,
// else the centred one. An instrument that is not in the rows leads to the first row, as a reset
// does.
void TReport::PositionOnSelected(bool useSavedRow, bool resetToTop)
{
    const int visible = VisibleCapacity();
    if (resetToTop) {
        m_grid->SetTopRow(1);
        SelectGridRow(1);
        return;
    }
    const STKPTR key = m_attr.Key();
    const int found = m_rows.Find(key.market, key.index);
    if (found < 0) {
        m_grid->SetTopRow(1);
        SelectGridRow(1);
        return;
    }
    const int r = found + 1;
    int top = CentredTop(r);
    const int saved = m_attr.word336;
    // The saved position counts only if it is near the row. With 9 visible rows, row 15 and a
    // centred top of 12, a saved 10 lies within 6..12 and is used, while a saved 13 is not.
    if (useSavedRow && saved >= std::max(1, r - visible) && saved <= top)
        top = saved;
    m_grid->SetTopRow(top);
    SelectGridRow(r);
}

void TReport::AfterCreate()
{
    // 1. The grid takes drops of instruments.
    InstallDropTarget();
    // 2-3. Tabs of the blocks that still exist, the current one selected.
    const uint32_t sort = m_attr.displayMode;
    // Selecting a tab runs LayoutColumns, which resets the sort; the value read above is put back
    // once the columns are final.
    BuildTabStrip();
    // 4.
    LayoutColumns();
    if (sort != 0 && HasColumn(int(sort)))
        m_attr.displayMode = sort;
    // 5-6.
    PositionOnSelected(true, false);
    TakeCurrentRowInstrument(true);
    // 7. (The pane posts 2626 once AfterCreate returns.)
    ++m_requestSeq;
    RefreshRows(true);
    m_grid->InvalidateGrid();
}

// Blocks that no longer exist lose their tab, and the remaining ones close up. The strip must be
// empty on entry, because AddTab appends to it and tab indexes have to match m_tabBlockIds. With
// no tab left, nothing is selected.
void TReport::BuildTabStrip()
{
    TBlockGroup* blocks = BlockGroup();
    const int saved = int(std::min<uint32_t>(m_attr.blockCount, report::kMaxTabs));
    int16_t ids[report::kMaxTabs];
    // AddTab writes to m_attr.blockIds and blockCount, so the loop works from copies taken first.
    std::memcpy(ids, m_attr.blockIds, sizeof ids);
    const uint32_t currentId = m_attr.blockId;
    m_tabCount = 0;
    for (int i = 0; i < saved; ++i) {
        const TBlock* b = blocks ? blocks->FindBlockById(ids[i]) : nullptr;
        if (b)
            AddTab(ids[i], b);
    }
    m_attr.blockCount = uint32_t(m_tabCount);
    int select = -1;
    for (int i = 0; i < m_tabCount && select < 0; ++i)
        if (uint32_t(uint16_t(m_tabBlockIds[i])) == currentId)
            select = i;
    if (select < 0 && m_tabCount > 0)
        select = 0;
    if (select >= 0)
        SelectTab(select, false);
}

// Writes the tabs, columns and sort in the form the constructor reads back from the layout.
void TReport::CollectOwnData(MVCDATA_12* data)
{
    if (!data)
        return;
    data->blockCount = uint32_t(m_tabCount);
    std::memcpy(data->blockIds, m_tabBlockIds, sizeof data->blockIds);
    data->blockId = m_attr.blockId;
    data->columnCount = m_attr.columnCount;
    std::memcpy(data->columns, m_attr.columns, sizeof data->columns);
    data->stateWord = m_attr.stateWord;
    data->displayMode = m_attr.displayMode;
    // The scroll position goes to m_attr, not to the layout record; PositionOnSelected reads it
    // from there.
    if (m_grid)
        m_attr.word336 = m_grid->TopRow();
}


void TReport::SetGridLines(bool on)
{
    m_gridLines = on;
    if (m_grid)
        m_grid->InvalidateGrid();
}
