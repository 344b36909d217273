#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>

#include "views/child_view.h"
#include "views/report_cell.h"
#include "views/report_fields.h"
#include "views/report_rows.h"

class QMenu;
class QAction;
class QScrollBar;
class QTabBar;
class QTimer;
class QPainter;
class TMsgDrawGrid;
struct TBlock;

// Messages of the quote table.
constexpr UINT kMsgSortData = 2529;   // wParam slot, lParam request sequence; payload: the records
constexpr UINT kMsgSortBy = 2532;     // wParam column code
constexpr UINT kMsgDropText = 2552;   // a drop on the grid

// Notify codes the quote table answers.
constexpr int kNotifyQuote = 0;
constexpr int kNotifyShowBlock = 1;
constexpr int kNotifyTimer = 8;
constexpr int kNotifyBlockChanged = 10;
constexpr int kNotifyFontStep = 15;

// Scroll mode of the view record's property word.
constexpr uint32_t kScrollPage = 0x80;
constexpr uint32_t kScrollNextInstrument = 0x100;

// TReport: the quote table (view kind 0x2001). Rows of one block at a time in an owner-drawn
// grid, a strip of up to 64 block tabs below it, local and server sorts, hidden codes, flashing
// cells, the keys on screen for the push subscription, printing.
class TReport final : public TChildView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReport)

public:
    TReport(TMultiViewMain* host, std::shared_ptr<MVCDATA_12> layout, const VIEW_ATTR_12* saved,
            std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TReport() override;

    // View operations.
    int Notify(int code, STKPTR stock, int param, const void* data) override;
    void Print() override;
    void AfterCreate() override;
    void ApplyColors() override;
    // The table grid lines (the main window's "表格线" option), drawn from the next frame.
    void SetGridLines(bool on);
    bool GridLinesShown() const { return m_gridLines; }
    void CollectVisibleStocks(EArray<STKMS>* list) override;
    void UpdateMenuHotkeys() override;
    void CollectOwnData(MVCDATA_12* data) override;
    void SetPageTabNames(std::vector<std::string> namesGbk) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The active table's visible rows whose quote snapshot is missing.
    void CollectVisibleRows(EArray<STKMS>* list);
    void TabsChange(bool fromUser, int newTab);
    // The market tables arrived: a table opened before the blocks its page names (or, without
    // names, before any market block) existed takes the tabs it opens with now, the tabs opened
    // since after them; a table whose blocks were all there keeps its tabs.
    void MarketBlocksArrived();
    void RefreshRows(bool notifyOrderPanel);
    int SwitchToBlock(uint32_t packedKey);
    void RemoveBlockTab(int blockId);
    void AddCurrentToBlock(int blockId);
    void RepaintQuickChangeColumn();
    void RepaintRow(int gridRow, bool onlyIfVisible);
    void LayoutColumns();
    void UpdateScrollBars();
    // Applies a sort reply (the 2529 path without the message).
    void ApplySortReply(int sequence, const uint8_t* data, size_t length);
    // Prints the table's picture onto a paged device (a printer or a PDF file), the page turned
    // to the table's orientation; false when the picture could not be made.
    bool PrintTo(class QPagedPaintDevice* device);
    // The grid as the printer gets it: its cells without flash state, cropped to the visible
    // columns and the rows with content.
    QImage PrintImage();
    // The flash clock's tick (Timer1).
    void FlashTick();
    // A drop of "market name,code" (GBK) at a screen point (message 2552): puts the instrument
    // into the current block at the row under the point. 0 when it is in the block afterwards
    // and selected, -1 when nothing happened.
    int DropInstrument(std::string_view dragTextGbk, QPoint screenPoint);
    // Message 2552: the dragged text is the message's payload, lParam the packed screen point.
    int DropMessage(LPARAM lParam);
    // "market name,code" of an instrument (empty for an unknown one).
    static std::string DragTextOf(STKPTR key);

    // Menu commands.
    void AddBlockTab();   // "添加板块"
    void CloseCurrentTab();  // "关闭板块"
    void RemoveCurrentFromBlock();  // "删除(&D)"
    void HideCurrentCode();  // "隐藏(&H)"
    void ShowHiddenCodes();  // "取消隐藏(&W)"
    void EditColumns();  // "编辑栏目(&E)"
    void OpenChart();  // Enter on a data row
    void SortByColumn(int gridCol);  // double click on a title

    // State for the page host, the tests and the benchmark.
    TMsgDrawGrid* Grid() const { return m_grid; }
    QTabBar* Tabs() const { return m_tabs; }
    QMenu* PopupMenu() const { return m_popup; }
    QScrollBar* VerticalBar() const { return m_scroll2; }
    QScrollBar* HorizontalBar() const { return m_scroll1; }
    const report::TReportRows& Rows() const { return m_rows; }
    int RowCount() const { return m_rows.Count(); }
    int TabCount() const { return m_tabCount; }
    int TabBlockId(int i) const { return i >= 0 && i < m_tabCount ? m_tabBlockIds[i] : -1; }
    int CurrentTab() const { return m_currentTab; }
    int SortColumn() const { return int(m_attr.displayMode); }
    bool Descending() const { return m_descending != 0; }
    int RequestSeq() const { return m_requestSeq; }
    uint16_t FlashClock() const { return m_flashClock; }
    void SetFlashClock(uint16_t c) { m_flashClock = c; }
    const TBlock* CurrentBlock() const { return CurBlock(); }
    int Definition() const { return m_definition; }
    int FontStep() const { return m_attr.word332; }
    // Grid rows that fit below the title.
    int VisibleCapacity() const;

    // Prepares the popup menu as a right click does (tests).
    void MenuPopupForTest() { MenuPopup(); }
    // Draws one cell (the grid's OnDrawCell).
    void DrawGrid1DrawCell(int col, int row, const QRect& rect, QPainter& painter);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The grid's drop target (drag enter, move and drop on its viewport).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void BuildMenu();
    void MenuPopup();
    void CreateFonts();
    void DrawTitleCell(int col, const QRect& rect, QPainter& painter);
    void DrawCellText(QPainter& p, const QRect& r, const QString& text, const QFont& font,
                      const QFontMetrics& fm, const QColor& color);
    // Width of a text in one of the three fonts; ASCII texts from a table built with the fonts.
    int TextWidth(const QString& text, const QFontMetrics& fm) const;
    void DrawPairText(QPainter& p, const QRect& r, const char* t1, const char* t2, const QColor& c1,
                      const QColor& c2);
    void LayoutChildren();
    int AddTab(int blockId, const TBlock* block);
    // Tabs for the record's blocks that exist; selects the current block's tab, else the first.
    void BuildTabStrip();
    static bool AnyMarketBlock();
    void RemoveTabAt(int i);
    void SelectTab(int i, bool fromUser);
    void EnsureInstrumentTab();
    void PositionOnSelected(bool useSavedRow, bool resetToTop);
    int CentredTop(int currentRow) const;
    void PrepareRowMarkets();
    void SelectGridRow(int gridRow);
    void TakeCurrentRowInstrument(bool tellOrderPanel);
    void RequestServerSort(int s);
    void QuickChangeRefresh();
    bool OtherPaneZoomed() const;
    void PostPushListRebuild();
    void OnKeyDown(uint32_t* key, uint32_t shift);
    void OnKeyDown2(uint32_t key, bool* handled);
    // The wheel follows the scroll mode of "滚动鼠标滚轮时": a row, a page or the next instrument a notch.
    void OnMouseWheel(int notches, bool* handled);
    void OnColumnMoved(int from, int to);
    void OnTopLeftChanged();
    void OnDblClick();
    // Drag and drop: the mark of a left press on a data row, the drag it starts, the drop target.
    void MarkDrag(int x, int y);
    void MaybeStartDrag(Qt::MouseButtons buttons, int x, int y);
    void StartDrag();
    void InstallDropTarget();
    // Quick-change values of a refresh reply (sequence 0): stored, column 21 repainted.
    void ApplyQuickChangeReply(const uint8_t* data, size_t length);
    bool HasColumn(int code) const;
    TBlock* CurBlock() const;
    int BlockKind() const;
    int MarketKindOfBlock() const;
    STKPTR CurrentRowKey() const;

    TMsgDrawGrid* m_grid = nullptr;
    QWidget* m_toolPanel = nullptr;
    QTabBar* m_tabs = nullptr;
    QWidget* m_panel1 = nullptr;
    QScrollBar* m_scroll1 = nullptr;
    QWidget* m_panel2 = nullptr;
    QScrollBar* m_scroll2 = nullptr;
    QWidget* m_panel3 = nullptr;
    QMenu* m_popup = nullptr;
    QTimer* m_timer1 = nullptr;
    QAction* m_actNews = nullptr;
    QAction* m_actAddBlock = nullptr;
    QAction* m_actCloseBlock = nullptr;
    QMenu* m_menuFavourites = nullptr;
    QAction* m_actAlarm = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actHide = nullptr;
    QAction* m_actShowHidden = nullptr;
    QAction* m_actSync = nullptr;

    uint16_t m_flashClock = 0;
    uint8_t m_descending = 1;
    uint8_t m_resetPosition = 0;
    int m_tabCount = 0;
    int16_t m_tabBlockIds[report::kMaxTabs] = {};
    bool m_gridLines = false;
    int m_currentTab = 0;
    report::TReportRows m_rows;
    // The selected tab's block is looked up by id whenever it is used: the block tables may be
    // reloaded between two events, and a kept pointer would outlive its block.
    int m_currentBlockId = -1;
    uint32_t m_invertDisplay = 0;
    QFont m_nameFont, m_dataFont, m_titleFont;
    std::unique_ptr<QFontMetrics> m_nameMetrics, m_dataMetrics, m_titleMetrics;
    // Advances of the ASCII characters in the name, data and title fonts.
    int16_t m_asciiAdvance[3][128] = {};
    int m_requestSeq = 0;
    int m_definition = 7;
    bool m_switchingTabs = false;
    // The tabs as opened: whether any market block existed, the page's tab names and those not
    // found then, the record's tab ids.
    bool m_noMarketsAtOpen = false;
    std::vector<std::string> m_pageTabNames;
    std::vector<std::string> m_missingTabNames;
    std::vector<int16_t> m_openedTabIds;
    bool m_scrollPressed = false;
    bool m_syncingBars = false;
    bool m_closed = false;
    // The grid is being drawn for the printer: no flash state reaches the paper.
    bool m_printing = false;
    QPoint m_pressPoint;
    bool m_dragMark = false;
    QPoint m_dragOrigin;
    // Drawing state kept across the cells of one row.
    report::InstrumentFacts m_facts;
    STKPTR m_factsKey;
    int m_factsRow = -1;
    int m_factsCol = -1;
    const QFont* m_painterFont = nullptr;
    // Theme colours, looked up once per ApplyColors.
    QColor m_colors[65];
    int m_flashText[65] = {};  // text colour number of each colour on the flash background
};

namespace report {
// Registers the quote table as the view of kind 0x2001 with the page host.
void RegisterReportView();
// The black-and-white print picture of a window image: background colours and unreadable
// pixels white, all others black; turned by 90 degrees when page and window differ in
// orientation.
QImage PrintPicture(const QImage& window, const QColor* backgrounds, int backgroundCount, bool pageLandscape);
// The screen point of message 2552: x in the low 16 bits, y in the high 16 bits (signed).
LPARAM PackDropPoint(QPoint p);
QPoint UnpackDropPoint(LPARAM l);
// The time column's hour moved by the zone offset of the instrument's market and class.
int ShiftQuoteHour(const void* stockKey, int hour);
}  // namespace report
