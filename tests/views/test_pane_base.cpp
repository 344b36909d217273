/*
 * Checks how an empty pane draws its hint, how a command box lays out, highlights and acts on its
 * buttons, and how cycle dates are computed and tabulated. Drawing is tested by pixel colour on
 * grabbed or box-owned images. Mouse input goes straight to the widget through synthetic events,
 * and the page test pumps the event loop before reading the outcome.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "views/cycle_date.h"
#include "views/multi_view_child.h"
#include "views/mv_cmd_box.h"
#include "views/view_colors.h"
#include "views/views_fixture.h"

namespace {

class PaneBaseTest : public ViewsFixture {};

void Move(QWidget* w, int x)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(x, 5), w->mapToGlobal(QPointF(x, 5)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Sends a press with no release, so the button tests rely on the box acting on the press.
// sendEvent delivers before it returns; only what the box posts needs a Pump().
void Click(QWidget* w, int x)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, 5), w->mapToGlobal(QPointF(x, 5)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(PaneBaseTest, EmptyPaneHintWrapsInsideItsRectangle)
{
    struct Case {
        int width;
        int right;
    };
    // The right edge is width - 30 up to a limit of 150: 170 gives 140, 180 gives 150, and wider
    // panes stay there.
    const Case cases[] = {{170, 140}, {180, 150}, {181, 150}, {400, 150}};
    const QRgb inverse = views::ToQColor(views::ThemeColor(views::kColorBackground) ^ 0xFFFFFF).rgb();
    for (const Case& c : cases) {
        EXPECT_EQ(TMultiViewChild::HintRight(c.width), c.right) << c.width;
        TMultiViewChild pane(nullptr, nullptr, nullptr, nullptr);
        pane.resize(c.width, 300);
        const QImage img = pane.grab().toImage();
        int textRight = -1, frameRight = -1;
        for (int y = 0; y < img.height(); ++y) {
            int inRow = 0;
            for (int x = 0; x < img.width(); ++x)
                inRow += img.pixel(x, y) == inverse;
            // Without this, the horizontal edges would count as text. At right = 140, a row with
            // over 120 matching pixels is an edge.
            const bool frameRow = inRow > c.right - 20;  // the frame's top or bottom edge
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixel(x, y) != inverse)
                    continue;
                frameRight = std::max(frameRight, x);
                // The x limits leave out the frame's vertical sides.
                if (!frameRow && x > 12 && x < c.right + 3)
                    textRight = std::max(textRight, x);
            }
        }
        // Fails if no text was found, as textRight then stays -1.
        EXPECT_GT(textRight, 15) << c.width;
        EXPECT_LT(textRight, c.right) << c.width;
        EXPECT_GE(frameRight, c.right + 3) << c.width;  // the frame lies 5 pixels outside
        EXPECT_LE(frameRight, c.right + 5) << c.width;
    }
}

TEST_F(PaneBaseTest, CommandBoxGeometryAndHover)
{
    TMultiViewChild pane(nullptr, nullptr, nullptr, nullptr);
    pane.resize(300, 200);
    const int32_t kinds[2] = {5, 6};
    TMVCmdBox box(&pane, kinds, 2);
    // Two buttons of 16 pixels plus 1 give 33.
    EXPECT_EQ(box.size(), QSize(33, 14));
    box.Move(40, 1);
    EXPECT_EQ(box.geometry(), QRect(40, 1, 33, 14));
    const QImage& img = box.Bitmap();
    const QRgb frame = qRgb(0x7F, 0xBF, 0xFF);
    // Button 1's frame runs from x = 17 to 32 of the box: 57 to 72 on the pane.
    EXPECT_EQ(img.pixel(17, 0), frame);
    EXPECT_EQ(img.pixel(32, 13), frame);
    EXPECT_NE(img.pixel(16, 5), frame);  // the gap between the buttons
    // The gap pixel still belongs to the button on its left.
    Move(&box, 16);
    EXPECT_EQ(box.HotButton(), 0);
    Move(&box, 17);
    EXPECT_EQ(box.HotButton(), 1);
    EXPECT_EQ(box.Bitmap().pixel(17, 0), qRgb(0xFF, 0x96, 0x3F));  // the hot button in the hot colour
    EXPECT_EQ(TMVCmdBox::MessageOfKind(5), kMsgStepLeft);
    EXPECT_EQ(TMVCmdBox::MessageOfKind(7), 0u);
}

TEST_F(PaneBaseTest, CommandBoxButtonPostsToThePage)
{
    TMultiViewMain host(nullptr, TMultiViewMain::kPageKindNew, "", 0);
    host.resize(600, 400);
    host.show();
    Pump();
    TMultiViewChild* pane = host.Panes()[0];
    TMVCmdBox* box = pane->CmdBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->x(), pane->width() - 17);  // the pane's corner: width - 16 x count - 1
    Click(box, 5);
    Pump();
    EXPECT_EQ(host.ZoomedPane(), pane);
    EXPECT_EQ(box->Kind(0), 2);
    // The same button now restores the layout, so a second click ends the zoom.
    Click(box, 5);
    Pump();
    EXPECT_EQ(host.ZoomedPane(), nullptr);
}

TEST(CycleDateTest, DatesAndCarries)
{
    struct Case {
        double start;
        int row, column;
        // The days are added to the number without a month carry: 20061225 + 41.76 = 20061266.76,
        // meaning 41 days after 25 December, 4 February 2007.
        double date;
        // Whole hundreds of days kept out of the date: 20061277 is 52 days on, and a carry of 6
        // makes it 652, 7 October 2008.
        int carry;
        const char* text;
    };
    const Case cases[] = {
        {20061225, 1, 1, 20061266.76, 0, "07-02-04"},
        {20061225, 8, 2, 20061277.40, 6, "08-10-07"},  // February 2008 has 29 days
        {20061225, 9, 0, 20061250.20, 0, "07-01-19"},   // rows outside 0..8 are row 0
        {20061225, -1, 0, 20061250.20, 0, "07-01-19"},
        {19991201, 4, 3, 19991266.75, 1, "00-05-14"},   // 165 days after 1 December 1999: 2000 is "00" and leap
    };
    for (const Case& c : cases) {
        // No case expects -1, so a carry left unset fails.
        int carry = -1;
        const double d = views::CycleDate(c.start, c.row, c.column, &carry);
        EXPECT_NEAR(d, c.date, 0.01) << c.row << "," << c.column;
        EXPECT_EQ(carry, c.carry) << c.row << "," << c.column;
        EXPECT_EQ(views::FormatCycleDate(long(std::trunc(d)), carry), c.text) << c.row << "," << c.column;
    }
}

TEST(CycleDateTest, TableRectangle)
{
    TestApp();
    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    const QRect r = views::DrawCycleMarks(p, 10, 20, 20061225, 12, false);
    // QRect's corner points are inclusive: right 220 and bottom 163 make 211 x 144 pixels.
    EXPECT_EQ(r, QRect(QPoint(10, 20), QPoint(10 + 4 * 53 - 2, 20 + 11 * 13)));
}

}  // namespace
