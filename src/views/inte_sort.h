#pragma once

#include <memory>
#include <vector>

#include <QFont>
#include <QWidget>

#include "core/earray.h"
#include "views/child_view.h"
#include "views/inte_sort_rank.h"

class TInteSort;

// The layout all nine cells of a ranking view share.
struct InteSortLayout {
    QFont font;
    int lines = 20;       // entry lines per cell
    int lineHeight = 18;
    int valueLeft = 60;   // left edge of the value columns
};

// One ranking list of the view: a title line and its entries.
class InteSortChild : public QWidget {
    Q_OBJECT

public:
    InteSortChild(TInteSort* owner, int cell, const InteSortLayout* layout);

    int Cell() const { return m_cell; }
    int Selected() const { return m_selected; }
    void SetSelected(int line);
    const EArray<inte_sort::ISCI>& Entries() const { return m_entries; }
    // Entries are added with their name decoded for the screen once.
    void ClearEntries();
    void AddEntry(const inte_sort::ISCI& entry);
    // The line under a point (-1 for the title line), clamped to the line count.
    int LineAt(int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TInteSort* m_owner;
    int m_cell;
    const InteSortLayout* m_layout;
    EArray<inte_sort::ISCI> m_entries{20};
    std::vector<QString> m_names;  // the entries' names as screen text
    int m_selected = -1;
};

// The ranking view (kind 0x2000): nine server rankings of one market or class block in a 3 x 3
// grid, filled by a chain of six sort requests.
class TInteSort : public TChildView {
    Q_OBJECT

public:
    static constexpr int16_t kKind = 0x2000;

    TInteSort(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TInteSort() override;

    int Notify(int code, STKPTR stock, int param, const void* data) override;
    void ApplyColors() override;
    // Once placed on the page: laid out, and the chain started if it could not be sent before.
    void AfterCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Starts the request chain again (nothing is sent for a block that cannot be ranked or
    // without the right to it). False when nothing was sent.
    bool StartChain();
    // The main window's periodic notice (Notify 8 with 1, every SortTime seconds): a shown view
    // starts its chain again, unless the running chain brought a result since the last notice
    // (a slow server finishes it first). True when a chain was started.
    bool PeriodicRefresh();
    bool ChainRunning() const { return m_chainRunning; }
    // A result of the chain (the 2529 path without the message): sequence as sent.
    void ApplyResult(int sequence, const uint8_t* data, size_t length);

    InteSortChild* CellAt(int i) const { return m_cells[size_t(i)]; }
    int CurrentCell() const { return m_currentCell; }
    void SelectCell(int cell, int line);
    const std::vector<STKPTR>& Keys() const { return m_keys; }
    bool Linked() const { return m_linkage; }
    // Enter on the selected entry: its chart record goes to the main window in 2026.
    void OpenSelected();
    // Arrow keys between lines and cells, wrapping across the grid.
    void MoveSelection(int virtualKey);
    // The six blocks that can be ranked (and the user's right to them).
    static bool CanRank(int blockId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void TakeBlock(int blockId);
    void ReadKeys();
    void Relayout();
    bool SendRequest(int sequence, int code);
    void FillCell(int cell, int sequence, std::vector<double>& values);

    std::vector<InteSortChild*> m_cells;
    std::vector<STKPTR> m_keys;
    InteSortLayout m_layout;
    int m_currentCell = 0;
    int m_lastFontHeight = 0;
    bool m_laidOut = false;
    bool m_linkage = false;
    int m_generation = 0;        // a block switch or restart makes earlier results stale
    bool m_chainSent = false;    // the first request of the current chain went out
    bool m_chainRunning = false; // sent and not yet past its last result
    bool m_chainMoved = false;   // a result of the running chain arrived since the last periodic notice
    QMenu* m_popup = nullptr;
};

namespace views {
// Registers the ranking view's factory (kind 0x2000).
void RegisterRankingView();
}  // namespace views
