#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QImage>

#include "platform/win_types.h"

class QPainter;

// TMsgDrawGrid: the owner-drawn grid of the quote table and the quote strip. Fixed rows at the
// top and fixed columns at the left stay in place; the others scroll by whole cells (LeftCol,
// TopRow). Every cell is drawn by OnDrawCell into a back buffer that paintEvent copies; a cell or
// row invalidation only marks it dirty, and the dirty rows are redrawn at most once per frame.
//
// Raw mouse and key events (OnLButtonDown ... OnKeyUp2) reach the owner before the grid's own
// handling: the handled flag starts true, and when the handler leaves it true the grid does
// nothing more with the event. Mouse coordinates are signed client coordinates.
class TMsgDrawGrid final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMsgDrawGrid)

public:
    using MouseEvent = std::function<void(TMsgDrawGrid* sender, int x, int y, bool* handled)>;
    using KeyEvent = std::function<void(TMsgDrawGrid* sender, DWORD key, bool* handled)>;
    // The rectangle is in client coordinates; the painter targets the back buffer, clipped to it.
    using DrawCellEvent = std::function<void(TMsgDrawGrid* sender, int col, int row, const QRect& rect,
                                             QPainter& painter)>;
    // VCL-style key event: set *key to 0 to consume it. shift: kShiftState* bits.
    using KeyPressEvent = std::function<void(TMsgDrawGrid* sender, uint32_t* key, uint32_t shift)>;
    using NotifyEvent = std::function<void(TMsgDrawGrid* sender)>;
    using MoveEvent = std::function<void(TMsgDrawGrid* sender, int from, int to)>;
    using MouseMoveEvent = std::function<void(TMsgDrawGrid* sender, Qt::MouseButtons buttons, int x, int y)>;

    // Grid options (TGridOptions).
    static constexpr uint32_t goColSizing = 0x1;
    static constexpr uint32_t goColMoving = 0x2;
    static constexpr uint32_t goThumbTracking = 0x4;
    static constexpr uint32_t goRowSelect = 0x8;

    static constexpr int kMaxColumns = 256;

    explicit TMsgDrawGrid(QWidget* owner = nullptr);
    ~TMsgDrawGrid() override;

    MouseEvent OnLButtonDown, OnLButtonUp, OnRButtonDown, OnRButtonUp;
    KeyEvent OnKeyDown2, OnKeyUp2;
    DrawCellEvent OnDrawCell;
    KeyPressEvent OnKeyDown, OnKeyUp;
    NotifyEvent OnDblClick, OnTopLeftChanged, OnSelectCell;
    // A wheel turn of `notches` (positive away from the user); unhandled, the grid scrolls 3 rows a notch.
    using WheelEvent = std::function<void(TMsgDrawGrid* sender, int notches, bool* handled)>;
    WheelEvent OnMouseWheel;
    MoveEvent OnColumnMoved;
    MouseMoveEvent OnMouseMove;

    int ColCount() const { return m_colCount; }
    void SetColCount(int n);
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int n);
    int FixedCols() const { return m_fixedCols; }
    // Clamped to 0 .. ColCount - 1.
    void SetFixedCols(int n);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int n);
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int w);
    int DefaultRowHeight() const { return m_rowHeight; }
    void SetDefaultRowHeight(int h);
    int ColWidth(int col) const;
    void SetColWidth(int col, int w);
    uint32_t Options() const { return m_options; }
    void SetOptions(uint32_t options) { m_options = options; }

    // The current cell.
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    void SetCol(int col);
    void SetRow(int row);
    // First visible scrollable column and row.
    int LeftCol() const { return m_leftCol; }
    int TopRow() const { return m_topRow; }
    void SetLeftCol(int col);
    void SetTopRow(int row);
    // Scrollable columns / rows wholly visible (at least 1 when any cell is partly visible).
    int VisibleColCount() const;
    int VisibleRowCount() const;
    int ClientWidth() const;
    int ClientHeight() const;

    // The cell's rectangle in client coordinates; empty when the cell is scrolled out of view.
    QRect CellRect(int col, int row) const;
    // The cell under a client point; false outside the cells.
    bool MouseToCell(int x, int y, int& col, int& row) const;

    // Marks the cells for the next frame (no immediate drawing).
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateGrid();
    // Draws the dirty rows into the back buffer now (tests, printing, benchmarks).
    void FlushPaint();
    const QImage& BackBuffer() const { return m_buffer; }
    // Frames copied to the screen since construction.
    uint64_t FramesPainted() const { return m_frames; }
    // Shortest time between two frames (ms); 0 paints on every event-loop turn.
    void SetFrameInterval(int ms) { m_frameIntervalMs = ms; }

    // Background outside the cells; fixed-cell colour for owners that ask.
    QColor Color() const { return m_color; }
    void SetColor(const QColor& c);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor& c) { m_fixedColor = c; }

    // Moves column from -> to as a drag would (widths move with it); fires OnColumnMoved.
    void MoveColumn(int from, int to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int, int) override {}

private:
    int FixedWidth() const;
    int FixedHeight() const;
    int ColumnBorderAt(int x) const;  // column whose right edge is within 3 px of x, else -1
    void DrawRows(QPainter& painter, int firstRow, int lastRow);
    void DrawAll();
    void RequestFrame();
    void MarkRowDirty(int row);
    void ChangeTopLeft(int leftCol, int topRow);
    void MoveCurrent(int col, int row);
    bool NavigateKey(uint32_t vk);
    void ClampPositions();

    int m_colCount = 5;
    int m_rowCount = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_defaultColWidth = 64;
    int m_rowHeight = 24;
    std::vector<int> m_colWidths;
    uint32_t m_options = 0;
    int m_col = 1;
    int m_row = 1;
    int m_leftCol = 1;
    int m_topRow = 1;
    QColor m_color;
    QColor m_fixedColor;

    QImage m_buffer;
    bool m_fullDirty = true;
    std::vector<uint8_t> m_dirtyRows;  // by visible line (0 = first fixed row)
    bool m_anyDirty = false;
    QBasicTimer m_frameTimer;
    QElapsedTimer m_sinceFrame;
    int m_frameIntervalMs = 16;
    uint64_t m_frames = 0;

    enum class Drag { None, Size, MovePending, Move };
    Drag m_drag = Drag::None;
    int m_dragCol = -1;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
};
