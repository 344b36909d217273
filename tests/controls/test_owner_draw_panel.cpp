#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "controls/owner_draw_panel.h"
#include "platform/test_app.h"

namespace {

class OwnerDrawPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        panel.resize(120, 40);
        panel.SetColor(QColor(10, 200, 30));
    }
    QCoreApplication& app = TestApp();  // before any widget
    TOwnerDrawPanel panel;
};

TEST_F(OwnerDrawPanelTest, PaintsItsColourOrLetsTheOwnerDraw)
{
    QImage plain = panel.grab().toImage();
    EXPECT_EQ(plain.pixelColor(60, 20), QColor(10, 200, 30));

    RECT seen{};
    panel.OnDraw = [&](TOwnerDrawPanel*, QPainter& p, const RECT* r) {
        seen = *r;
        p.fillRect(QRect(0, 0, 60, 40), QColor(1, 2, 3));
        p.fillRect(QRect(60, 0, 60, 40), QColor(4, 5, 6));
    };
    QImage drawn = panel.grab().toImage();
    EXPECT_EQ(seen.right, 120);
    EXPECT_EQ(seen.bottom, 40);
    EXPECT_EQ(drawn.pixelColor(10, 10), QColor(1, 2, 3));
    EXPECT_EQ(drawn.pixelColor(100, 10), QColor(4, 5, 6));
}

TEST_F(OwnerDrawPanelTest, RawButtonHandlerTakesThePressFromOnClick)
{
    int clicks = 0;
    panel.OnClick = [&](TOwnerDrawPanel*) { ++clicks; };
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);

    int downX = -1;
    panel.OnLButtonDown = [&](TOwnerDrawPanel*, int x, int) { downX = x; };
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(7, 5));
    EXPECT_EQ(downX, 7);
    EXPECT_EQ(clicks, 1);
}

TEST_F(OwnerDrawPanelTest, HitTestAndSizeLimitsComeFromTheOwner)
{
    EXPECT_EQ(panel.HitTest(3, 3), TOwnerDrawPanel::HTCLIENT);
    panel.OnNcHittest = [](TOwnerDrawPanel*, int x, int, int* result) { *result = x < 10 ? 10 : 1; };
    EXPECT_EQ(panel.HitTest(3, 3), 10);
    panel.OnGetMinMaxInfo = [](TOwnerDrawPanel*, TPanelMinMaxInfo* info) { info->minTrackSize = QSize(50, 20); };
    panel.ApplyMinMaxInfo();
    EXPECT_EQ(panel.minimumSize(), QSize(50, 20));
}

}  // namespace
