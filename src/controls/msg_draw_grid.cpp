/*
 * Keeps a scrollable grid of cells whose contents the owner draws, and repaints it through a back
 * buffer. Setters and input change the counts, widths or positions, ClampPositions brings these
 * back into range, and the Invalidate methods record what must be redrawn. RequestFrame spaces out
 * the repaints; paintEvent then has FlushPaint bring the buffer up to date before copying it to
 * the viewport. Mouse and key events go to the owner's raw handlers first, and what these leave
 * over ends in MoveCurrent, ChangeTopLeft or a column drag. The m_colWidths vector must hold one
 * entry for each column, since it is indexed without further checks.
 */
#include "controls/msg_draw_grid.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include "controls/virtual_keys.h"

namespace {

constexpr int kSizeGrip = 3;
constexpr int kMoveThreshold = 4;
// Lower limit for SetDefaultColWidth, SetColWidth and the sizing drag, so widths set through them
// stay positive.
constexpr int kMinColWidth = 2;
constexpr int kWheelRows = 3;

}  // namespace

TMsgDrawGrid::TMsgDrawGrid(QWidget* owner)
    : QAbstractScrollArea(owner)
{
    setFrameShape(QFrame::NoFrame);
    // The grid keeps its own scroll position in m_leftCol and m_topRow, so the scroll bars of the
    // base class stay off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the viewport before a paint, so the back buffer has to supply every pixel,
    // including the area outside the cells.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves with no button held would not arrive and the sizing cursor could not
    // appear on hover.
    viewport()->setMouseTracking(true);
    m_colWidths.assign(size_t(m_colCount), m_defaultColWidth);
}

TMsgDrawGrid::~TMsgDrawGrid() = default;

void TMsgDrawGrid::SetColCount(int n)
{
    n = std::clamp(n, 1, kMaxColumns);
    if (n == m_colCount)
        return;
    m_colCount = n;
    // Existing columns keep their widths; only added ones get the default.
    m_colWidths.resize(size_t(n), m_defaultColWidth);
    m_fixedCols = std::min(m_fixedCols, n - 1);
    ClampPositions();
    InvalidateGrid();
}

void TMsgDrawGrid::SetRowCount(int n)
{
    // At least one scrollable row must remain below the fixed ones: with one fixed row, asking for
    // 0 rows gives 2.
    n = std::max(n, m_fixedRows + 1);
    if (n == m_rowCount)
        return;
    m_rowCount = n;
    ClampPositions();
    InvalidateGrid();
}

void TMsgDrawGrid::SetFixedCols(int n)
{
    n = std::clamp(n, 0, m_colCount - 1);
    if (n == m_fixedCols)
        return;
    m_fixedCols = n;
    ClampPositions();
    InvalidateGrid();
}

void TMsgDrawGrid::SetFixedRows(int n)
{
    n = std::clamp(n, 0, m_rowCount - 1);
    if (n == m_fixedRows)
        return;
    m_fixedRows = n;
    ClampPositions();
    InvalidateGrid();
}

void TMsgDrawGrid::SetDefaultColWidth(int w)
{
    m_defaultColWidth = std::max(w, kMinColWidth);
    // Overwrites the width of every column, including those set one by one through SetColWidth.
    std::fill(m_colWidths.begin(), m_colWidths.end(), m_defaultColWidth);
    ClampPositions();
    InvalidateGrid();
}

void TMsgDrawGrid::SetDefaultRowHeight(int h)
{
    h = std::max(h, 1);
    if (h == m_rowHeight)
        return;
    m_rowHeight = h;
    // Dirty marks count visible lines, so their number depends on the row height: 100 pixels at
    // height 24 give 4 + 2 = 6 entries, enough for the partly visible last line. The marks dropped
    // here don't matter, as the full redraw below covers them.
    m_dirtyRows.assign(size_t(viewport()->height() / m_rowHeight + 2), 0);
    ClampPositions();
    InvalidateGrid();
}

int TMsgDrawGrid::ColWidth(int col) const
{
    if (col < 0 || col >= m_colCount)
        return 0;
    return m_colWidths[size_t(col)];
}

void TMsgDrawGrid::SetColWidth(int col, int w)
{
    if (col < 0 || col >= m_colCount)
        return;
    m_colWidths[size_t(col)] = std::max(w, kMinColWidth);
    InvalidateGrid();
}

void TMsgDrawGrid::SetCol(int col) { MoveCurrent(col, m_row); }
void TMsgDrawGrid::SetRow(int row) { MoveCurrent(m_col, row); }
void TMsgDrawGrid::SetLeftCol(int col) { ChangeTopLeft(col, m_topRow); }
void TMsgDrawGrid::SetTopRow(int row) { ChangeTopLeft(m_leftCol, row); }

int TMsgDrawGrid::ClientWidth() const { return viewport()->width(); }
int TMsgDrawGrid::ClientHeight() const { return viewport()->height(); }

int TMsgDrawGrid::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        w += m_colWidths[size_t(c)];
    return w;
}

int TMsgDrawGrid::FixedHeight() const { return m_fixedRows * m_rowHeight; }

int TMsgDrawGrid::VisibleColCount() const
{
    // Adds widths until one passes the right edge: in a client width of 300 with a 64 pixel fixed
    // column and others of 64, the right edges are 128, 192, 256 and 320, so the result is 3. The
    // final max still counts a single column that is too wide to fit.
    int x = FixedWidth();
    int n = 0;
    for (int c = m_leftCol; c < m_colCount; ++c) {
        x += m_colWidths[size_t(c)];
        if (x > ClientWidth())
            break;
        ++n;
    }
    return std::max(n, m_leftCol < m_colCount ? 1 : 0);
}

int TMsgDrawGrid::VisibleRowCount() const
{
    // Whole rows that fit below the fixed ones, at least 1 even in a tiny viewport: height 100
    // with one fixed row of 24 leaves 76 pixels, so 3. ClampPositions, MoveCurrent and NavigateKey
    // use the same formula, and it must stay the same in all of them for paging and scrolling to
    // agree.
    const int capacity = std::max(1, (ClientHeight() - FixedHeight()) / m_rowHeight);
    return std::max(0, std::min(capacity, m_rowCount - m_topRow));
}

QRect TMsgDrawGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount)
        return {};
    int x = 0;
    if (col < m_fixedCols) {
        for (int c = 0; c < col; ++c)
            x += m_colWidths[size_t(c)];
    } else {
        // Columns between the fixed ones and m_leftCol are scrolled out and have no place on
        // screen.
        if (col < m_leftCol)
            return {};
        x = FixedWidth();
        for (int c = m_leftCol; c < col; ++c)
            x += m_colWidths[size_t(c)];
    }
    int y = 0;
    if (row < m_fixedRows) {
        y = row * m_rowHeight;
    } else {
        if (row < m_topRow)
            return {};
        y = FixedHeight() + (row - m_topRow) * m_rowHeight;
    }
    // A cell that starts inside the viewport gets its full rectangle, even where that runs past
    // the edge.
    if (x >= ClientWidth() || y >= ClientHeight())
        return {};
    return QRect(x, y, m_colWidths[size_t(col)], m_rowHeight);
}

bool TMsgDrawGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    // Column and row are found independently, so after a false result one of them may still be
    // valid and the other -1.
    col = row = -1;
    if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight())
        return false;
    // The running edge carries over from the fixed columns into the scrollable ones, which start
    // at m_leftCol directly beside them.
    int cx = 0;
    for (int c = 0; c < m_fixedCols && col < 0; ++c) {
        cx += m_colWidths[size_t(c)];
        if (x < cx)
            col = c;
    }
    for (int c = m_leftCol; c < m_colCount && col < 0; ++c) {
        cx += m_colWidths[size_t(c)];
        if (x < cx)
            col = c;
    }
    if (y < FixedHeight()) {
        row = y / m_rowHeight;
    } else {
        const int r = m_topRow + (y - FixedHeight()) / m_rowHeight;
        if (r < m_rowCount)
            row = r;
    }
    return col >= 0 && row >= 0;
}

void TMsgDrawGrid::SetColor(const QColor& c)
{
    m_color = c;
    InvalidateGrid();
}

// ----- dirty marks and frames -------------------------------------------------------------------

void TMsgDrawGrid::MarkRowDirty(int row)
{
    int line = -1;
    if (row < m_fixedRows)
        line = row;
    else if (row >= m_topRow)
        line = m_fixedRows + (row - m_topRow);
    if (line < 0 || size_t(line) >= m_dirtyRows.size() || line * m_rowHeight >= ClientHeight())
        return;
    m_dirtyRows[size_t(line)] = 1;
    m_anyDirty = true;
    RequestFrame();
}

void TMsgDrawGrid::InvalidateCell(int, int row)
{
    // A cell is redrawn with its row: the owner's row highlight spans the row anyway.
    if (row >= 0 && row < m_rowCount)
        MarkRowDirty(row);
}

void TMsgDrawGrid::InvalidateRow(int row)
{
    // A pending full redraw already includes this row.
    if (row >= 0 && row < m_rowCount && !m_fullDirty)
        MarkRowDirty(row);
}

void TMsgDrawGrid::InvalidateGrid()
{
    m_fullDirty = true;
    RequestFrame();
}

void TMsgDrawGrid::RequestFrame()
{
    // A running timer already leads to a repaint, which will pick up all marks made until then.
    if (m_frameTimer.isActive())
        return;
    // Before the first paint the clock is not valid, and the interval counts as elapsed so that
    // the first frame is not delayed. Later, with an interval of 16 ms and 5 ms gone since the
    // last frame, the timer is set for the remaining 11.
    const qint64 since = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : m_frameIntervalMs;
    if (since >= m_frameIntervalMs)
        viewport()->update();
    else
        m_frameTimer.start(int(m_frameIntervalMs - since), this);
}

void TMsgDrawGrid::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_frameTimer.timerId()) {
        // QBasicTimer repeats until stopped, and while it is active RequestFrame returns early.
        m_frameTimer.stop();
        viewport()->update();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void TMsgDrawGrid::DrawRows(QPainter& painter, int firstLine, int lastLine)
{
    const int width = ClientWidth();
    for (int line = firstLine; line <= lastLine; ++line) {
        // Inverse of the mapping in MarkRowDirty: lines below the fixed rows count on from
        // m_topRow.
        const int row = line < m_fixedRows ? line : m_topRow + (line - m_fixedRows);
        const int y = line * m_rowHeight;
        if (y >= ClientHeight())
            break;
        // A line past the last row is painted as empty background, which wipes what the buffer
        // held there.
        if (row >= m_rowCount) {
            painter.fillRect(QRect(0, y, width, m_rowHeight), m_color);
            continue;
        }
        int x = 0;
        // Cells are drawn left to right without a clip of their own: an owner keeps to its
        // rectangle, and what spills over is covered by the next cell.
        auto drawCell = [&](int col) {
            const QRect rect(x, y, m_colWidths[size_t(col)], m_rowHeight);
            if (OnDrawCell)
                OnDrawCell(this, col, row, rect, painter);
            else
                painter.fillRect(rect, col < m_fixedCols || row < m_fixedRows ? m_fixedColor : m_color);
            x += rect.width();
        };
        // Both loops stop at the right edge, so columns wholly outside the viewport cost no call
        // to the owner.
        for (int c = 0; c < m_fixedCols && x < width; ++c)
            drawCell(c);
        for (int c = m_leftCol; c < m_colCount && x < width; ++c)
            drawCell(c);
        // The strip to the right of the last column belongs to no cell and would otherwise keep
        // old pixels.
        if (x < width)
            painter.fillRect(QRect(x, y, width - x, m_rowHeight), m_color);
    }
}

void TMsgDrawGrid::DrawAll()
{
    QPainter painter(&m_buffer);
    // Rounds up so that a partly visible last line is drawn too: height 100 at row height 24 gives
    // 5 lines.
    const int lines = (ClientHeight() + m_rowHeight - 1) / m_rowHeight;
    const int lastRowLine = std::min(lines - 1, m_fixedRows + (m_rowCount - m_topRow) - 1);
    DrawRows(painter, 0, lastRowLine);
    // Only the part below the last row is left to fill: the rows fill their own width.
    const int below = (lastRowLine + 1) * m_rowHeight;
    if (below < m_buffer.height())
        painter.fillRect(QRect(0, below, m_buffer.width(), m_buffer.height() - below), m_color);
}

void TMsgDrawGrid::FlushPaint()
{
    const QSize size = viewport()->size();
    // Returns before the marks are cleared, so they remain for the time when the viewport has a
    // size.
    if (size.isEmpty())
        return;
    // A new QImage starts with undefined pixels, so a change of size forces a full redraw.
    if (m_buffer.size() != size) {
        m_buffer = QImage(size, QImage::Format_RGB32);
        m_dirtyRows.assign(size_t(size.height() / m_rowHeight + 2), 0);
        m_fullDirty = true;
    }
    if (m_fullDirty) {
        DrawAll();
    } else if (m_anyDirty) {
        QPainter painter(&m_buffer);
        for (size_t line = 0; line < m_dirtyRows.size(); ++line) {
            if (m_dirtyRows[line])
                DrawRows(painter, int(line), int(line));
        }
    }
    std::fill(m_dirtyRows.begin(), m_dirtyRows.end(), uint8_t(0));
    m_fullDirty = false;
    m_anyDirty = false;
}

void TMsgDrawGrid::paintEvent(QPaintEvent* event)
{
    // The buffer must be current and of the viewport's size before the copy, which uses the same
    // rectangle as source and target.
    FlushPaint();
    QPainter painter(viewport());
    painter.drawImage(event->rect(), m_buffer, event->rect());
    ++m_frames;
    // Restarts the clock from which RequestFrame measures the distance to the next frame.
    m_sinceFrame.start();
}

void TMsgDrawGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_dirtyRows.assign(size_t(viewport()->height() / m_rowHeight + 2), 0);
    // A larger viewport shows more rows and columns, so the old top row or left column may now lie
    // beyond the last useful one.
    ClampPositions();
    InvalidateGrid();
}

// ----- positions --------------------------------------------------------------------------------

void TMsgDrawGrid::ClampPositions()
{
    // The fixed counts come first because every limit below is built on them. Callers change a
    // count or size and then call this, which moves the positions without firing OnTopLeftChanged
    // or OnSelectCell.
    m_fixedCols = std::clamp(m_fixedCols, 0, m_colCount - 1);
    m_fixedRows = std::clamp(m_fixedRows, 0, m_rowCount - 1);
    const int capacity = std::max(1, (ClientHeight() - FixedHeight()) / m_rowHeight);
    // With 100 rows and room for 20, the last top row is 80, showing rows 80 to 99. When all rows
    // fit, the limit falls back to m_fixedRows, which also keeps the upper bound of the clamp from
    // dropping below the lower one.
    const int maxTop = std::max(m_fixedRows, m_rowCount - capacity);
    m_topRow = std::clamp(m_topRow, m_fixedRows, maxTop);
    // The last left column is the first from which every remaining column fits.
    int maxLeft = m_colCount - 1;
    int room = ClientWidth() - FixedWidth();
    // Walks back from the last column while there is room: 250 pixels and columns of 100 leave
    // 150, then 50, then -50, so the second to last column is the limit. If not even the last one
    // fits, it stays the limit itself.
    for (int c = m_colCount - 1; c >= m_fixedCols; --c) {
        room -= m_colWidths[size_t(c)];
        if (room < 0)
            break;
        maxLeft = c;
    }
    maxLeft = std::max(maxLeft, m_fixedCols);
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, maxLeft);
    m_col = std::clamp(m_col, m_fixedCols, m_colCount - 1);
    m_row = std::clamp(m_row, m_fixedRows, m_rowCount - 1);
}

void TMsgDrawGrid::ChangeTopLeft(int leftCol, int topRow)
{
    const int oldLeft = m_leftCol;
    const int oldTop = m_topRow;
    m_leftCol = leftCol;
    m_topRow = topRow;
    // Callers may pass any position, even a negative one; the comparison after clamping keeps a
    // scroll that hits the end from redrawing or notifying.
    ClampPositions();
    if (m_leftCol == oldLeft && m_topRow == oldTop)
        return;
    InvalidateGrid();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TMsgDrawGrid::MoveCurrent(int col, int row)
{
    // The current cell never enters the fixed rows or columns.
    col = std::clamp(col, m_fixedCols, m_colCount - 1);
    row = std::clamp(row, m_fixedRows, m_rowCount - 1);
    if (col == m_col && row == m_row)
        return;
    // The row being left and the row being entered are both marked, so an owner that highlights
    // the current row has it removed and drawn.
    InvalidateRow(m_row);
    m_col = col;
    m_row = row;
    InvalidateRow(m_row);
    const int capacity = std::max(1, (ClientHeight() - FixedHeight()) / m_rowHeight);
    int top = m_topRow;
    // Scrolls just far enough: with m_topRow at 1 and room for 10, moving to row 15 gives a top of
    // 6, which puts row 15 on the last whole line.
    if (row < top)
        top = row;
    else if (row >= top + capacity)
        top = row - capacity + 1;
    int left = m_leftCol;
    if (col < left) {
        left = col;
    } else {
        int x = FixedWidth();
        for (int c = left; c <= col; ++c)
            x += m_colWidths[size_t(c)];
        // Drops columns from the left until the target fits whole. The check on left < col stops
        // at the target itself, so one wider than the room still shows from its left edge.
        while (x > ClientWidth() && left < col) {
            x -= m_colWidths[size_t(left)];
            ++left;
        }
    }
    // Scrolling comes before OnSelectCell, so that handler sees the final position, and
    // OnTopLeftChanged, if it fires, comes first.
    ChangeTopLeft(left, top);
    if (OnSelectCell)
        OnSelectCell(this);
}

void TMsgDrawGrid::MoveColumn(int from, int to)
{
    if (from < 0 || from >= m_colCount || to < 0 || to >= m_colCount || from == to)
        return;
    const int w = m_colWidths[size_t(from)];
    // The target index counts after the removal: moving 1 to 3 turns widths A B C D into A C D B.
    // Only widths move here; the owner has to reorder what it draws in OnColumnMoved.
    m_colWidths.erase(m_colWidths.begin() + from);
    m_colWidths.insert(m_colWidths.begin() + to, w);
    InvalidateGrid();
    if (OnColumnMoved)
        OnColumnMoved(this, from, to);
}

// ----- mouse ------------------------------------------------------------------------------------

int TMsgDrawGrid::ColumnBorderAt(int x) const
{
    int right = 0;
    for (int c = 0; c < m_fixedCols; ++c) {
        right += m_colWidths[size_t(c)];
        // The grip reaches to both sides of the edge: a border at 64 is hit from 61 to 67. Where
        // narrow columns overlap their grips, the leftmost wins.
        if (std::abs(x - right) <= kSizeGrip)
            return c;
    }
    for (int c = m_leftCol; c < m_colCount && right < ClientWidth(); ++c) {
        right += m_colWidths[size_t(c)];
        if (std::abs(x - right) <= kSizeGrip)
            return c;
    }
    return -1;
}

void TMsgDrawGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const MouseEvent* raw = nullptr;
    if (event->button() == Qt::LeftButton)
        raw = &OnLButtonDown;
    else if (event->button() == Qt::RightButton)
        raw = &OnRButtonDown;
    // With no handler set, the event goes on to the grid's own handling, as it does when a handler
    // clears the flag.
    if (raw && *raw) {
        bool handled = true;
        (*raw)(this, p.x(), p.y(), &handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    if (p.y() < FixedHeight()) {
        // Sizing is tested before moving, because a point near a border also lies inside a header
        // cell and would otherwise start a move.
        const int border = (m_options & goColSizing) ? ColumnBorderAt(p.x()) : -1;
        if (border >= 0) {
            m_drag = Drag::Size;
            m_dragCol = border;
            m_dragStartX = p.x();
            m_dragStartWidth = m_colWidths[size_t(border)];
            return;
        }
        int col = -1;
        int row = -1;
        if ((m_options & goColMoving) && MouseToCell(p.x(), p.y(), col, row)) {
            // Only a candidate for a move: a plain click on the header must not reorder columns,
            // so mouseMoveEvent promotes it once the pointer has gone more than kMoveThreshold
            // pixels.
            m_drag = Drag::MovePending;
            m_dragCol = col;
            m_dragStartX = p.x();
        }
        return;
    }
    int col = -1;
    int row = -1;
    if (MouseToCell(p.x(), p.y(), col, row))
        MoveCurrent(col < m_fixedCols ? m_col : col, row);
}

void TMsgDrawGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const MouseEvent* raw = nullptr;
    if (event->button() == Qt::LeftButton)
        raw = &OnLButtonUp;
    else if (event->button() == Qt::RightButton)
        raw = &OnRButtonUp;
    if (raw && *raw) {
        bool handled = true;
        (*raw)(this, p.x(), p.y(), &handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_drag == Drag::Move) {
        int col = -1;
        int row = -1;
        // During a drag the release can come from outside the viewport, so x is pulled back to the
        // nearest edge. The y of 0 only serves to find the column.
        int x = std::clamp(p.x(), 0, std::max(0, ClientWidth() - 1));
        if (!MouseToCell(x, 0, col, row))
            col = m_colCount - 1;
        MoveColumn(m_dragCol, col);
    }
    // A sizing drag needs nothing more here, as its width was applied during the moves.
    m_drag = Drag::None;
    m_dragCol = -1;
}

void TMsgDrawGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_drag == Drag::Size) {
        // Measured from the start of the drag rather than from the previous move, so clamping
        // leaves no drift: width 64 grabbed at 200 is 94 at 230, and 2 at 100.
        m_colWidths[size_t(m_dragCol)] = std::max(kMinColWidth, m_dragStartWidth + p.x() - m_dragStartX);
        ClampPositions();
        InvalidateGrid();
    } else if (m_drag == Drag::MovePending && std::abs(p.x() - m_dragStartX) > kMoveThreshold) {
        m_drag = Drag::Move;
    }
    if (m_drag == Drag::None && event->buttons() == Qt::NoButton)
        viewport()->setCursor(p.y() < FixedHeight() && (m_options & goColSizing) && ColumnBorderAt(p.x()) >= 0
                                  ? Qt::SplitHCursor
                                  : Qt::ArrowCursor);
    if (OnMouseMove)
        OnMouseMove(this, event->buttons(), p.x(), p.y());
}

void TMsgDrawGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press of the double click reaches the raw handlers as a second button-down.
    mousePressEvent(event);
    // OnDblClick fires even when the raw button-down handler has taken the press.
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void TMsgDrawGrid::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units: -240 gives -2 steps, which moves the top row 6 rows down.
    const int steps = event->angleDelta().y() / 120;
    // Unlike the mouse and key handlers, this flag starts false: the owner must set it to stop the
    // grid from scrolling.
    bool handled = false;
    if (steps != 0 && OnMouseWheel)
        OnMouseWheel(this, steps, &handled);
    if (steps != 0 && !handled)
        ChangeTopLeft(m_leftCol, m_topRow - steps * kWheelRows);
    event->accept();
}

// ----- keys -------------------------------------------------------------------------------------

bool TMsgDrawGrid::NavigateKey(uint32_t vk)
{
    const int capacity = std::max(1, (ClientHeight() - FixedHeight()) / m_rowHeight);
    // A key listed here counts as used even when the position is already at its limit and nothing
    // moves.
    switch (vk) {
    case VK_UP:
        MoveCurrent(m_col, m_row - 1);
        return true;
    case VK_DOWN:
        MoveCurrent(m_col, m_row + 1);
        return true;
    case VK_PRIOR:
        // Scrolls first and then moves the row by the same amount, so the current row keeps its
        // place on screen. Paging down with room for 10 takes top 1 and row 4 to 11 and 14; since
        // row 14 is then in view, MoveCurrent scrolls no further.
        ChangeTopLeft(m_leftCol, m_topRow - capacity);
        MoveCurrent(m_col, m_row - capacity);
        return true;
    case VK_NEXT:
        ChangeTopLeft(m_leftCol, m_topRow + capacity);
        MoveCurrent(m_col, m_row + capacity);
        return true;
    case VK_HOME:
        MoveCurrent(m_col, m_fixedRows);
        return true;
    case VK_END:
        MoveCurrent(m_col, m_rowCount - 1);
        return true;
    case VK_LEFT:
        MoveCurrent(m_col - 1, m_row);
        return true;
    case VK_RIGHT:
        MoveCurrent(m_col + 1, m_row);
        return true;
    default:
        return false;
    }
}

void TMsgDrawGrid::keyPressEvent(QKeyEvent* event)
{
    uint32_t vk = controls::VirtualKeyFromQt(event->key());
    if (vk && OnKeyDown2) {
        bool handled = true;
        OnKeyDown2(this, vk, &handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    if (OnKeyDown) {
        // The handler gets the key by pointer: zero ends the handling, and another code is what
        // NavigateKey then acts on.
        OnKeyDown(this, &vk, controls::ShiftStateFromQt(event->modifiers()));
        if (vk == 0) {
            event->accept();
            return;
        }
    }
    if (vk && NavigateKey(vk)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Same order of handlers as for a key press, but without navigation, which belongs to the press
// alone.
void TMsgDrawGrid::keyReleaseEvent(QKeyEvent* event)
{
    uint32_t vk = controls::VirtualKeyFromQt(event->key());
    if (vk && OnKeyUp2) {
        bool handled = true;
        OnKeyUp2(this, vk, &handled);
        if (handled) {
            event->accept();
            return;
        }
    }
    if (OnKeyUp) {
        OnKeyUp(this, &vk, controls::ShiftStateFromQt(event->modifiers()));
        if (vk == 0) {
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}
