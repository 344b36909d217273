/*
 * Drives a grid widget with synthetic key and mouse events and checks its selection, column
 * layout, scrolling and painting. The fixture shows a 400 by 200 grid, and its draw handler logs
 * the painted cells and colours them by whether their row is selected. Tests aim events at the
 * viewport using cell rectangles from the grid itself, then read back its state, the log or the
 * back buffer. Handlers capture test locals by reference, so events must be sent while those
 * locals are alive.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "controls/msg_draw_grid.h"
#include "controls/virtual_keys.h"
#include "platform/test_app.h"

namespace {

class MsgDrawGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        grid.resize(400, 200);
        grid.SetColCount(6);
        grid.SetRowCount(50);
        // Six columns of 60 pixels take 360 of the 400 available, so every column is visible and
        // paint counts are predictable.
        grid.SetFixedCols(1);
        grid.SetDefaultRowHeight(20);
        grid.SetDefaultColWidth(60);
        grid.SetFrameInterval(0);
        grid.OnDrawCell = [this](TMsgDrawGrid*, int col, int row, const QRect& rect, QPainter& p) {
            drawn.push_back({col, row});
            p.fillRect(rect, row == grid.Row() ? Qt::white : Qt::black);
        };
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QCoreApplication::processEvents();
        // Dropping the cells logged by the first exposure leaves only what a test itself causes to
        // be painted.
        drawn.clear();
    }

    QPoint CellCentre(int col, int row) const { return grid.CellRect(col, row).center(); }

    // Members are constructed in declaration order, so this must stay above the grid: a QWidget
    // needs an existing application object.
    QCoreApplication& app = TestApp();  // before any widget
    TMsgDrawGrid grid;
    std::vector<std::pair<int, int>> drawn;
};

TEST_F(MsgDrawGridTest, RawKeyHandlerSwallowsOrPassesTheKey)
{
    struct Case {
        bool leaveHandled;
        int expectedRow;
    };
    // The flag arrives set: left alone, the key is swallowed and row 1 stays; cleared, the grid
    // handles Down and moves to row 2.
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        grid.SetRow(1);
        DWORD seen = 0;
        grid.OnKeyDown2 = [&](TMsgDrawGrid*, DWORD key, bool* handled) {
            seen = key;
            if (!c.leaveHandled)
                *handled = false;
        };
        QTest::keyClick(grid.viewport(), Qt::Key_Down);
        EXPECT_EQ(seen, VK_DOWN);
        EXPECT_EQ(grid.Row(), c.expectedRow) << "leaveHandled=" << c.leaveHandled;
    }
}

// Zeroing the key through the pointer consumes it, so Up leaves row 3 selected, while Down passes
// untouched and moves to row 4.
TEST_F(MsgDrawGridTest, VclKeyEventConsumesWhenKeyCleared)
{
    grid.SetRow(3);
    grid.OnKeyDown = [](TMsgDrawGrid*, uint32_t* key, uint32_t) {
        if (*key == VK_UP)
            *key = 0;
    };
    QTest::keyClick(grid.viewport(), Qt::Key_Up);
    EXPECT_EQ(grid.Row(), 3);
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 4);
}

TEST_F(MsgDrawGridTest, RawMouseHandlersGetSignedClientCoordinates)
{
    int gotX = -999;
    int gotY = -999;
    bool pass = false;
    grid.OnLButtonDown = [&](TMsgDrawGrid*, int x, int y, bool* handled) {
        gotX = x;
        gotY = y;
        *handled = !pass;
    };
    const QPoint target = CellCentre(2, 5);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, target);
    EXPECT_EQ(gotX, target.x());
    EXPECT_EQ(gotY, target.y());
    EXPECT_EQ(grid.Row(), 1) << "a handled press does not select";

    pass = true;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, target);
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.Col(), 2);

    // A press left of the client area still reaches the owner with a negative x.
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(-5, 10), QPointF(-5, 10), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    // Direct delivery is synchronous, so a stack event suffices, and it can carry a position
    // outside the widget.
    QCoreApplication::sendEvent(grid.viewport(), &outside);
    EXPECT_EQ(gotX, -5);
}

TEST_F(MsgDrawGridTest, DraggingATitleMovesTheColumnAndItsWidth)
{
    grid.SetOptions(TMsgDrawGrid::goColMoving | TMsgDrawGrid::goColSizing);
    grid.SetColWidth(2, 70);
    int from = -1;
    int to = -1;
    grid.OnColumnMoved = [&](TMsgDrawGrid*, int a, int b) {
        from = a;
        to = b;
    };
    const QPoint start = CellCentre(2, 0);
    const QPoint end = CellCentre(4, 0);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, end, grid.viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 4);
    // The 70-pixel width travels with the dragged column to index 4; the columns it passed shift
    // left, so index 2 now has the default 60.
    EXPECT_EQ(grid.ColWidth(4), 70);
    EXPECT_EQ(grid.ColWidth(2), 60);
}

TEST_F(MsgDrawGridTest, DraggingATitleBorderSizesTheColumn)
{
    grid.SetOptions(TMsgDrawGrid::goColSizing);
    const QRect r = grid.CellRect(1, 0);
    // QRect::right() is the last pixel inside the rectangle, so one more lands on the boundary
    // with the next column. Dragging 25 pixels from there gives 60 + 25 = 85.
    const QPoint border(r.right() + 1, r.center().y());
    const QPoint end = border + QPoint(25, 0);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, border);
    QMouseEvent move(QEvent::MouseMove, end, grid.viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(grid.ColWidth(1), 85);
}

TEST_F(MsgDrawGridTest, RowInvalidationsMergeIntoOneFrame)
{
    const uint64_t framesBefore = grid.FramesPainted();
    for (int i = 0; i < 1000; ++i)
        grid.InvalidateRow(2 + i % 3);
    grid.InvalidateRow(45);  // scrolled out of view: nothing to draw
    PumpUntil([&] { return grid.FramesPainted() > framesBefore; });
    // One more event pass gives an unwanted second frame the chance to appear before the exact
    // count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.FramesPainted(), framesBefore + 1);
    // Only the three dirty rows were drawn, each once per visible column.
    std::vector<int> rows;
    for (const auto& cell : drawn)
        rows.push_back(cell.second);
    for (int r : rows)
        EXPECT_TRUE(r >= 2 && r <= 4) << r;
    EXPECT_EQ(rows.size(), 18u) << "three rows of six visible columns";
}

TEST_F(MsgDrawGridTest, FixedColumnsAndPositionsAreClamped)
{
    grid.SetFixedCols(10);
    EXPECT_EQ(grid.FixedCols(), 5);
    grid.SetFixedCols(-3);
    EXPECT_EQ(grid.FixedCols(), 0);
    grid.SetTopRow(1000);
    // The 20-pixel title row leaves 180 pixels, or 9 rows, so the last top row is 50 - 9 = 41.
    EXPECT_EQ(grid.TopRow(), 50 - (200 - 20) / 20);
    grid.SetRowCount(0);
    // A count of zero is raised to 2, and the top row is pulled back from 41 to 1.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(MsgDrawGridTest, PageDownMovesTopRowAndSelection)
{
    grid.SetRow(1);
    QTest::keyClick(grid.viewport(), Qt::Key_PageDown);
    // A page is the 9 rows that fit below the title, so both selection and top row go from 1 to
    // 10.
    EXPECT_EQ(grid.Row(), 1 + 9);
    EXPECT_EQ(grid.TopRow(), 1 + 9);
    QTest::keyClick(grid.viewport(), Qt::Key_End);
    EXPECT_EQ(grid.Row(), 49);
}

TEST_F(MsgDrawGridTest, BackBufferShowsTheOwnersCells)
{
    grid.SetRow(3);
    // Flushing paints the pending selection change now, so the buffer can be read without running
    // the event loop.
    grid.FlushPaint();
    const QImage& img = grid.BackBuffer();
    EXPECT_EQ(img.pixelColor(CellCentre(2, 3)), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(CellCentre(2, 4)), QColor(Qt::black));
}

}  // namespace
