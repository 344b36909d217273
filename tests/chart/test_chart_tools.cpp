// The chart's drawing tools and pane handling: the palette, the caption and property dialogs, the
// layer of the line being drawn, pane selection, border and time-axis drags, deleting a sub-pane
// and the cursor column.
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "chart/cursor_panel.h"
#include "chart/line_property_dlg.h"
#include "chart/line_tool_box.h"
#include "chart/text_line_dlg.h"
#include "chart/lines/line_store.h"
#include "platform/gbk.h"
#include "chart/tech_form_fixture.h"

using namespace chart_test;

namespace {

class ChartToolsTest : public TechFormTest {
protected:
    ~ChartToolsTest() override
    {
        palette.reset();
        chart::SetChartQuestion(nullptr);
        chart::SetDialogRunner(nullptr);
    }
    TLineToolBox& Palette()
    {
        palette = std::make_unique<TLineToolBox>(nullptr);
        palette->show();
        palette->SetActiveChart(chart.get());
        return *palette;
    }
    // A two-anchor line of kind 1 from bar b0 to bar b1 in the main pane.
    void DrawLine(int b0, int b1, int y0, int y1)
    {
        const IndexPane main = chart->PaneArgs(0);
        chart->SetDrawTool(1);
        Click(*chart, BarColumnsOf(main, uint32_t(b0)).centre, main.rect[1] + y0);
        Click(*chart, BarColumnsOf(main, uint32_t(b1)).centre, main.rect[1] + y1);
    }

    std::unique_ptr<TLineToolBox> palette;
};

size_t Differences(const QImage& a, const QImage& b)
{
    size_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

QImage Presented(TTechForm& c)
{
    QImage frame(c.width(), c.height(), QImage::Format_RGB32);
    QPainter p(&frame);
    c.PresentTo(p, QRegion(0, 0, c.width(), c.height()));
    p.end();
    return frame;
}

}  // namespace

TEST_F(ChartToolsTest, ThePaletteKeepsTheFocusAwayAndEnablesTheKindsTheFactoryMakes)
{
    Open(3, {"K", "VOL", "MACD"}, 900, 600);
    TLineToolBox& box = Palette();
    EXPECT_TRUE(box.windowFlags() & Qt::Tool);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(box.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("画线"));
    EXPECT_EQ(TLineToolBox::Shown(), &box);
    for (int tool = 1; tool <= TLineToolBox::kButtons; ++tool) {
        QToolButton* b = box.Button(tool);
        ASSERT_NE(b, nullptr) << tool;
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << tool;
        const bool kind = tool != 18 && tool != 19 && tool != 28;
        if (kind) {
            EXPECT_EQ(b->toolTip(), QString::fromUtf8(LineKindCaption(tool))) << tool;
        }
        EXPECT_EQ(b->isEnabled(), kind ? CreateLine(tool) != nullptr : tool != 28) << tool;
    }
    EXPECT_EQ(box.Button(19)->width(), 51);

    // A kind chosen on the palette is drawn by the next presses; the palette is then released.
    box.Button(2)->click();
    EXPECT_EQ(box.Tool(), 2);
    box.Button(24)->click();  // one group: the other button goes up
    EXPECT_FALSE(box.Button(2)->isChecked());
    box.Button(24)->click();  // the down button again: no tool
    EXPECT_EQ(box.Tool(), -1);
    box.Button(2)->click();
    const IndexPane main = chart->PaneArgs(0);
    Click(*chart, BarColumnsOf(main, 100).centre, main.rect[1] + 60);
    Click(*chart, BarColumnsOf(main, 140).centre, main.rect[1] + 160);
    ASSERT_EQ(chart->LineCount(), 1u);
    EXPECT_EQ(chart->LineAt(0)->kind, 2);
    EXPECT_EQ(box.Tool(), -1);
    EXPECT_FALSE(box.Button(2)->isChecked());

    // Closed, the palette arms nothing.
    box.Button(24)->click();
    box.close();
    EXPECT_EQ(TLineToolBox::Shown(), nullptr);
    EXPECT_EQ(box.Tool(), -1);
    Click(*chart, BarColumnsOf(main, 120).centre, main.rect[1] + 100);
    EXPECT_EQ(chart->LineCount(), 1u);
}

TEST_F(ChartToolsTest, ThePalettesDeleteToolsRemoveOneLineOrAllAfterTheQuestion)
{
    Open(3, {"K", "VOL", "MACD"}, 900, 600);
    DrawLine(80, 100, 50, 90);
    DrawLine(120, 160, 200, 120);
    ASSERT_EQ(chart->LineCount(), 2u);
    TLineToolBox& box = Palette();

    // "删除画线": the next press on a line deletes exactly that line, and the tool goes up.
    box.Button(18)->click();
    EXPECT_EQ(box.Tool(), 18);
    const LinePoint a = chart->LineAt(1)->anchors[0];
    Click(*chart, a.x, a.y);
    ASSERT_EQ(chart->LineCount(), 1u);
    EXPECT_EQ(chart->LineAt(0)->anchors[0].time, chart->Bars()[80].time);
    EXPECT_EQ(box.Tool(), -1);
    EXPECT_FALSE(box.Button(18)->isChecked());

    // "全部删除": asked first; No keeps the lines, Yes deletes them and the store follows.
    QStringList asked;
    bool answer = false;
    chart::SetChartQuestion([&](const QString& caption, const QString& text) {
        asked << caption + text;
        return answer;
    });
    box.Button(19)->click();
    EXPECT_EQ(asked, QStringList {QStringLiteral("确认删除所有的自画线吗？  ")});
    EXPECT_EQ(chart->LineCount(), 1u);
    answer = true;
    box.Button(19)->click();
    EXPECT_EQ(chart->LineCount(), 0u);
    EXPECT_EQ(box.Tool(), -1);
    chart->LoadLines();
    EXPECT_EQ(chart->LineCount(), 0u);
    // Without an active chart nothing is asked.
    box.SetActiveChart(nullptr);
    asked.clear();
    box.Button(19)->click();
    EXPECT_TRUE(asked.isEmpty());
}

TEST(TextLineDlg, ColourByBackgroundEmptyTextCancelsLongTextIsCutOnACharacter)
{
    TestAppEnvironment::Get();
    std::unique_ptr<TLine> line = CreateLine(24);  // any line carries the caption fields
    ASSERT_NE(line, nullptr);
    struct Case {
        COLORREF background;
        COLORREF text;
    };
    for (const Case& c : {Case {RGB(255, 255, 255), RGB(0, 0, 0)}, Case {RGB(0, 0, 0), RGB(255, 255, 255)},
                          Case {RGB(128, 128, 128), RGB(0, 0, 0)}, Case {RGB(127, 128, 128), RGB(255, 255, 255)}}) {
        TTextLineDlg dlg(*line, c.background);
        EXPECT_EQ(line->color, c.text) << std::hex << c.background;
    }
    TTextLineDlg dlg(*line, RGB(0, 0, 0));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("请输入文字"));
    EXPECT_EQ(line->fontHeight, 15);
    EXPECT_STREQ(line->fontName, "Tahoma");
    dlg.Button1Click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(line->text[0], '\0');

    // 200 Chinese characters are 400 GBK bytes: kept to 127 whole characters.
    dlg.Edit()->setText(QString(200, QChar(0x4E2D)));
    dlg.Button1Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(std::strlen(line->text), 254u);
    EXPECT_EQ(GbkToUtf8(line->text), QString(127, QChar(0x4E2D)).toStdString());
    EXPECT_GT(line->textWidth, 0);
    EXPECT_GT(line->textHeight, 0);
}

TEST_F(ChartToolsTest, ThePropertyDialogEditsColourAndAnchorsOkStoresCancelKeeps)
{
    Open(3, {"K", "VOL", "MACD"}, 900, 600);
    DrawLine(100, 150, 80, 200);
    chart->SetDrawTool(24);
    const IndexPane main = chart->PaneArgs(0);
    Click(*chart, BarColumnsOf(main, 120).centre, main.rect[1] + 120);
    ASSERT_EQ(chart->LineCount(), 2u);
    const LinePoint anchor0 = chart->LineAt(0)->anchors[0];
    const COLORREF colour = chart->LineAt(0)->color;
    char price0[32];
    std::snprintf(price0, sizeof price0, "%.7f", double(anchor0.price));

    // Cancel after editing every field changes nothing.
    int shown = 0;
    bool ok = false;
    chart::SetDialogRunner([&](QDialog& d) {
        auto& dlg = dynamic_cast<TLinePropertyDlg&>(d);
        ++shown;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("自画线属性"));
        if (dlg.anchorCount == 1) {
            EXPECT_EQ(dlg.PriceEdit(1), nullptr);
            EXPECT_EQ(dlg.findChild<QGroupBox*>(QStringLiteral("Panel2")), nullptr);
            EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("XPButton2"))->y(), 92);
            EXPECT_LT(dlg.height(), 158);
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(dlg.PriceEdit(0)->text(), QString::fromLatin1(price0));
        EXPECT_EQ(dlg.DateEdit(0)->date(), QDate(2025, 4, 11));
        dlg.DateEdit(0)->setDate(QDate(2030, 1, 1));  // after the last bar
        dlg.PriceEdit(0)->setText(QStringLiteral("abc"));
        dlg.DateEdit(1)->setDate(QDate(2025, 3, 2));
        dlg.PriceEdit(1)->setText(QStringLiteral("1025.5"));
        dlg.ChooseColour(0xAA0000FF);
        if (!ok)
            return int(QDialog::Rejected);
        dlg.XPButton2Click();
        return dlg.result();
    });
    EXPECT_FALSE(chart->OpenLineProperties(0));
    EXPECT_EQ(chart->LineAt(0)->anchors[0].time, anchor0.time);
    EXPECT_EQ(chart->LineAt(0)->anchors[0].price, anchor0.price);
    EXPECT_EQ(chart->LineAt(0)->color, colour);
    EXPECT_FALSE(chart->OpenLineProperties(1));  // one anchor: the short form
    EXPECT_FALSE(chart->OpenLineProperties(7));  // no such line: nothing opens
    EXPECT_EQ(shown, 2);

    // OK: "abc" is 0, a time past the last bar takes the last bar, the colour loses its top byte;
    // the store keeps it.
    ok = true;
    EXPECT_TRUE(chart->OpenLineProperties(0));
    const TLine* line = chart->LineAt(0);
    EXPECT_EQ(line->anchors[0].time, chart->Bars()[199].time);
    EXPECT_EQ(line->anchors[0].price, 0.0f);
    EXPECT_EQ(line->anchors[1].time, PackDateTime(2025, 3, 2));
    EXPECT_EQ(line->anchors[1].price, 1025.5f);
    EXPECT_EQ(line->color, 0x0000FFu);
    chart->LoadLines();
    ASSERT_EQ(chart->LineCount(), 2u);
    EXPECT_EQ(chart->LineAt(0)->anchors[0].time, chart->Bars()[199].time);
    EXPECT_EQ(chart->LineAt(0)->color, 0x0000FFu);

    // A double click on a line opens its dialog (the move the first click began is undone).
    chart->PaintChart();
    const LinePoint a = chart->LineAt(1)->anchors[0];
    ok = false;
    DoubleClick(*chart, a.x, a.y);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(chart->LineMode(), 0);
    EXPECT_FALSE(chart->Cursor().On());
}

TEST_F(ChartToolsTest, ALineBeingDrawnOrMovedIsALayerOverThePicture)
{
    Open(3, {"K", "VOL", "MACD"}, 900, 600);
    const IndexPane main = chart->PaneArgs(0);
    chart->SetDrawTool(2);
    Click(*chart, BarColumnsOf(main, 100).centre, main.rect[1] + 60);
    const QImage start = chart->BackBuffer().copy();
    // The rubber band follows the mouse over the picture; the back buffer stays as it was.
    for (int bar : {110, 130, 150}) {
        SendMouse(*chart, QEvent::MouseMove, BarColumnsOf(main, uint32_t(bar)).centre, main.rect[1] + 200, Qt::NoButton);
        EXPECT_EQ(Differences(start, chart->BackBuffer()), 0u) << bar;
    }
    const QImage shown = Presented(*chart);
    EXPECT_GT(Differences(start, shown), 0u);
    Click(*chart, BarColumnsOf(main, 150).centre, main.rect[1] + 200);
    ASSERT_EQ(chart->LineMode(), 0);
    // Finished, the line is painted into the chart, where the layer showed it.
    const QImage done = chart->BackBuffer().copy();
    EXPECT_GT(Differences(start, done), 0u);

    // Moving it whole: its first press takes it out of the picture, the moves leave the back buffer.
    const LinePoint a = chart->LineAt(0)->anchors[0];
    const LinePoint b = chart->LineAt(0)->anchors[1];
    Click(*chart, (a.x + b.x) / 2, (a.y + b.y) / 2);
    ASSERT_EQ(chart->LineMode(), 2);
    const QImage lifted = chart->BackBuffer().copy();
    for (int dx : {5, 20, 40}) {
        SendMouse(*chart, QEvent::MouseMove, (a.x + b.x) / 2 + dx, (a.y + b.y) / 2 - dx, Qt::NoButton);
        EXPECT_EQ(Differences(lifted, chart->BackBuffer()), 0u) << dx;
    }
    EXPECT_GT(Differences(Presented(*chart), lifted), 0u);
    // Dragged far below the pane, the line stops where its lower anchor meets the pane's bottom,
    // its shape kept.
    SendMouse(*chart, QEvent::MouseMove, (a.x + b.x) / 2 + 40, 590, Qt::NoButton);
    const TLine* moving = chart->LineAt(0);
    EXPECT_EQ(std::max(moving->anchors[0].y, moving->anchors[1].y), moving->context.paneRect[3]);
    EXPECT_EQ(moving->anchors[1].y - moving->anchors[0].y, b.y - a.y);
    Click(*chart, (a.x + b.x) / 2 + 40, (a.y + b.y) / 2 - 40);
    EXPECT_EQ(chart->LineMode(), 0);
    EXPECT_NE(chart->LineAt(0)->anchors[0].time, a.time);
    EXPECT_GT(Differences(lifted, chart->BackBuffer()), 0u);
}

TEST_F(ChartToolsTest, PanesAreSelectedResizedAndASelectedSubPaneDeleted)
{
    Open(3, {"K", "VOL", "MACD"}, 900, 600);
    EXPECT_EQ(chart->SelectedPane(), 2u);
    const auto p1 = chart->PaneRect(1);
    const int x = chart->PlotRect().left() + 200;

    // A press 1 pixel above the bottom of pane 1 drags pane 2's upper border; both keep 32 pixels.
    SendMouse(*chart, QEvent::MouseButtonPress, x, p1[3] - 1, Qt::LeftButton);
    EXPECT_EQ(chart->PaneResizing(), 2u);
    SendMouse(*chart, QEvent::MouseMove, x, 590, Qt::NoButton);
    SendMouse(*chart, QEvent::MouseButtonRelease, x, 590, Qt::LeftButton);
    EXPECT_EQ(chart->PaneResizing(), 0u);
    EXPECT_EQ(chart->PaneRect(2)[3] - chart->PaneRect(2)[1], 32);
    EXPECT_EQ(chart->PaneRect(1)[3], chart->PaneRect(2)[1]);
    // A press 1 pixel below the top of pane 1 drags its own upper border.
    SendMouse(*chart, QEvent::MouseButtonPress, x, p1[1] + 1, Qt::LeftButton);
    EXPECT_EQ(chart->PaneResizing(), 1u);
    SendMouse(*chart, QEvent::MouseButtonRelease, x, p1[1] - 50, Qt::LeftButton);
    EXPECT_EQ(chart->PaneRect(0)[3], p1[1] - 50);
    // The shares follow the heights and are kept in the page.
    double sum = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        const double h = chart->PaneRect(i)[3] - chart->PaneRect(i)[1];
        sum += chart->PaneShares()[i];
        EXPECT_NEAR(chart->PaneShares()[i], h / (600 - 18 - 16), 1e-12) << i;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    MVCDATA_12 page {};
    chart->CollectOwnData(&page);
    float stored[5];
    std::memcpy(stored, page.layoutValues, sizeof stored);
    EXPECT_FLOAT_EQ(stored[0], float(chart->PaneShares()[0]));

    // A press in pane 1 selects it; on its title its indicator too.
    const auto r1 = chart->PaneRect(1);
    Click(*chart, x, (r1[1] + r1[3]) / 2);
    EXPECT_EQ(chart->SelectedPane(), 1u);
    EXPECT_EQ(chart->PaneIndicator(1)->selected, 0);
    Click(*chart, x, r1[1] + 8);
    EXPECT_EQ(chart->PaneIndicator(1)->selected, 1);

    // A line in pane 1 and one in pane 2; Delete asks, No keeps the pane.
    const IndexPane a1 = chart->PaneArgs(1);
    const IndexPane a2 = chart->PaneArgs(2);
    chart->SetDrawTool(24);
    Click(*chart, BarColumnsOf(a1, 150).centre, (a1.rect[1] + 17 + a1.rect[3]) / 2);
    chart->SetDrawTool(24);
    Click(*chart, BarColumnsOf(a2, 150).centre, (a2.rect[1] + 17 + a2.rect[3]) / 2);
    ASSERT_EQ(chart->LineCount(), 2u);
    QStringList asked;
    bool answer = false;
    chart::SetChartQuestion([&](const QString& caption, const QString& text) {
        asked << caption + text;
        return answer;
    });
    SendMouse(*chart, QEvent::MouseMove, x, 30, Qt::NoButton);
    chart->FormKeyDown(46, 0);
    EXPECT_EQ(asked, QStringList {QStringLiteral("确认删除副图？  ")});
    EXPECT_EQ(chart->PaneCount(), 3u);
    // Yes: its height goes to the main pane, MACD moves up with its line, VOL's line is gone.
    answer = true;
    const int32_t mainBottom = chart->PaneRect(0)[3];
    const int32_t h1 = r1[3] - r1[1];
    const auto r2 = chart->PaneRect(2);
    chart->FormKeyDown(46, 0);
    ASSERT_EQ(chart->PaneCount(), 2u);
    EXPECT_EQ(chart->PaneRect(0)[3], mainBottom + h1);
    EXPECT_EQ(chart->PaneRect(1)[1], r2[1]);
    EXPECT_STREQ(chart->PaneIndicator(1)->name, "MACD");
    EXPECT_EQ(chart->SelectedPane(), 1u);
    ASSERT_EQ(chart->LineCount(), 1u);
    EXPECT_EQ(chart->LineAt(0)->context.paneIndex, 1);
    chart->LoadLines();
    ASSERT_EQ(chart->LineCount(), 1u);
    EXPECT_EQ(chart->LineAt(0)->context.paneIndex, 1);
    // The main pane's indicator is never deleted.
    Click(*chart, x, chart->PaneRect(0)[1] + 8);
    asked.clear();
    chart->FormKeyDown(46, 0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(chart->PaneCount(), 2u);
}

TEST_F(ChartToolsTest, TheMouseCursorFollowsWhatIsUnderIt)
{
    Open(3, {"K", "VOL", "MACD"}, 900, 600);
    DrawLine(100, 150, 80, 200);
    const LinePoint a = chart->LineAt(0)->anchors[0];
    const LinePoint b = chart->LineAt(0)->anchors[1];
    const int x = chart->PlotRect().left() + 30;
    struct Case {
        int x, y;
        int kind;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {x, chart->PaneRect(1)[1] + 1, 4, Qt::SizeVerCursor},        // a pane border
        {x, 600 - 8, 7, Qt::SizeHorCursor},                          // the time axis
        {a.x, a.y, 6, Qt::SizeAllCursor},                            // an anchor
        {(a.x + b.x) / 2, (a.y + b.y) / 2, 2, Qt::PointingHandCursor},  // the line's body
        {x, chart->PaneRect(0)[1] + 200, 0, Qt::ArrowCursor},        // nothing
    };
    for (const Case& c : cases) {
        SendMouse(*chart, QEvent::MouseMove, c.x, c.y, Qt::NoButton);
        EXPECT_EQ(chart->CursorKind(), c.kind) << c.x << "," << c.y;
        EXPECT_EQ(chart->cursor().shape(), c.shape) << c.x << "," << c.y;
    }
    // A tool armed: the cross; the delete tool over a line: the eraser.
    chart->SetDrawTool(24);
    SendMouse(*chart, QEvent::MouseMove, x, chart->PaneRect(0)[1] + 200, Qt::NoButton);
    EXPECT_EQ(chart->CursorKind(), 1);
    chart->SetDrawTool(-1);
    TLineToolBox& box = Palette();
    box.Button(18)->click();
    SendMouse(*chart, QEvent::MouseMove, (a.x + b.x) / 2, (a.y + b.y) / 2, Qt::NoButton);
    EXPECT_EQ(chart->CursorKind(), 5);
    // Moving the line whole: the closed hand.
    box.ResetButtons();
    Click(*chart, (a.x + b.x) / 2, (a.y + b.y) / 2);
    SendMouse(*chart, QEvent::MouseMove, (a.x + b.x) / 2 + 10, (a.y + b.y) / 2, Qt::NoButton);
    EXPECT_EQ(chart->CursorKind(), 3);
}

TEST_F(ChartToolsTest, DraggingTheTimeAxisPinsThenScrollsTheView)
{
    Open(3, {"K", "VOL", "MACD"}, 900, 600);
    chart->SetZoomLevel(24);  // fewer bars than the width holds at level 16
    ASSERT_EQ(chart->FirstBarField(), -1);
    const int y = 600 - 8;
    const int x = chart->PlotRect().left() + 300;
    const double step = chartgeo::PitchOf(24).Pitch();
    const uint32_t follow = chart->FirstVisibleBar();
    ASSERT_GT(follow, 10u);
    SendMouse(*chart, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    EXPECT_TRUE(chart->AxisDragging());
    // The first step right only pins the view; the next ones scroll toward older bars.
    SendMouse(*chart, QEvent::MouseMove, x + int(step), y, Qt::NoButton);
    EXPECT_EQ(chart->FirstBarField(), int32_t(follow));
    SendMouse(*chart, QEvent::MouseMove, x + int(step * 4), y, Qt::NoButton);
    EXPECT_EQ(chart->FirstBarField(), int32_t(follow - 3));
    // Dragged left past where the view follows the newest bars: it follows them again.
    SendMouse(*chart, QEvent::MouseMove, x - int(step * 10), y, Qt::NoButton);
    EXPECT_EQ(chart->FirstBarField(), -1);
    SendMouse(*chart, QEvent::MouseButtonRelease, x - int(step * 10), y, Qt::LeftButton);
    EXPECT_FALSE(chart->AxisDragging());
    EXPECT_FALSE(chart->ZoomBandActive());
}

TEST_F(ChartToolsTest, TheCursorColumnShowsTheBarUnderTheCrosshair)
{
    Open(3, {"K", "VOL", "MACD"}, 900, 600);
    const IndexPane main = chart->PaneArgs(0);
    ASSERT_NE(chart->CursorPanel(), nullptr);
    EXPECT_FALSE(chart->CursorPanel()->isVisible());
    chart->ToggleCrosshairAt(BarColumnsOf(main, 150).centre, main.rect[1] + 100);
    ASSERT_TRUE(chart->CursorPanel()->isVisible());
    EXPECT_EQ(chart->CursorPanel()->Value(0), QStringLiteral("20250531"));
    chart->FormKeyDown(39, 0);
    EXPECT_EQ(chart->CursorPanel()->Value(0), QStringLiteral("20250601"));
    EXPECT_EQ(chart->CursorPanel()->Value(3),
              QString::number(chart->Bars()[151].close / 100.0, 'f', 2));
    chart->FormKeyDown(27, 0);
    EXPECT_FALSE(chart->CursorPanel()->isVisible());
}

TEST(CursorPanelValues, ChangesAgainstTheBarBeforeAmountsInTheirUnits)
{
    BarRecord bars[3] {};
    bars[0] = {PackDateTime(2025, 6, 2), 1000, 990, 1010, 980, 1500, 9999.5f, 1020};
    bars[1] = {PackDateTime(2025, 6, 3), 1050, 1000, 1060, 1000, 2500, 3.2e8f, 0};
    bars[2] = {PackDateTime(2025, 6, 4, 10, 30), 1050, 1050, 1050, 1050, 0, 2e12f, 0};
    // No bar: every value "------".
    const CursorPanelValues none = CursorPanelValues::Of(bars, 3, -1, 8, 2, 100, false);
    for (int i = 0; i < CursorPanelValues::kCount; ++i)
        EXPECT_EQ(none.Text(i), QStringLiteral("------"));
    // The first bar has no change; its amount below 10 000 is written plainly.
    CursorPanelValues v = CursorPanelValues::Of(bars, 3, 0, 8, 2, 100, false);
    EXPECT_EQ(v.Text(1), QStringLiteral("+0.00"));
    EXPECT_EQ(v.Text(2), QStringLiteral("+0.00%"));
    EXPECT_EQ(v.Text(8), QStringLiteral(" 9999.50"));
    // Day bars compare with the settlement of the bar before when it has one (1020 -> 1050).
    v = CursorPanelValues::Of(bars, 3, 1, 8, 2, 100, false);
    EXPECT_EQ(v.Text(0), QStringLiteral("20250603"));
    EXPECT_EQ(v.Text(1), QStringLiteral("+0.30"));
    EXPECT_EQ(v.Text(2), QStringLiteral("+2.94%"));
    EXPECT_EQ(v.colours[3], 20);
    EXPECT_EQ(v.colours[5], 20);  // high above the reference
    EXPECT_EQ(v.colours[6], 18);  // low below it
    EXPECT_EQ(v.Text(8), QStringLiteral("3.20亿"));
    // Week bars (and minutes) take the close before; minutes show month, day, hour and minute;
    // futures show the open interest.
    v = CursorPanelValues::Of(bars, 3, 2, 1, 2, 100, true);
    EXPECT_EQ(v.Text(0), QStringLiteral("06041030"));
    EXPECT_EQ(v.Text(1), QStringLiteral("+0.00"));
    EXPECT_EQ(v.colours[3], 19);
    EXPECT_EQ(v.Text(8), QStringLiteral("1999999991808"));
    EXPECT_EQ(CursorPanelValues::Of(bars, 3, 2, 1, 2, 100, false).Text(8), QStringLiteral("2.00万亿"));

    // On a Sunday (2025-06-08) the day bar of the Friday before is read against the live quote;
    // other bars and other days are not.
    BarRecord friday[2] {};
    friday[0] = {PackDateTime(2025, 6, 5), 1000, 1000, 1000, 1000, 0, 0, 0};
    friday[1] = {PackDateTime(2025, 6, 6), 1050, 1000, 1060, 1000, 0, 0, 0};
    const CursorLiveDay live {PackDateTime(2025, 6, 8, 10, 30), 1040, 1080};
    EXPECT_EQ(live.LastTradingDay(), PackDateTime(2025, 6, 6));
    v = CursorPanelValues::Of(friday, 2, 1, 8, 2, 100, false, live);
    EXPECT_EQ(v.Text(1), QStringLiteral("+0.40"));
    EXPECT_EQ(v.Text(2), QStringLiteral("+3.85%"));
    EXPECT_EQ(CursorPanelValues::Of(friday, 2, 0, 8, 2, 100, false, live).Text(1), QStringLiteral("+0.00"));
    const CursorLiveDay monday {PackDateTime(2025, 6, 9, 10, 30), 1040, 1080};
    EXPECT_EQ(CursorPanelValues::Of(friday, 2, 1, 8, 2, 100, false, monday).Text(1), QStringLiteral("+0.50"));
}

TEST_F(ChartToolsTest, ACaptionLineIsPlacedThroughTheCaptionDialog)
{
    Open(3, {"K", "VOL", "MACD"}, 900, 600);
    const IndexPane main = chart->PaneArgs(0);
    const int x = BarColumnsOf(main, 120).centre;
    const int y = main.rect[1] + 100;
    QString typed;
    int shown = 0;
    chart::SetDialogRunner([&](QDialog& d) {
        auto& dlg = dynamic_cast<TTextLineDlg&>(d);
        ++shown;
        if (typed.isEmpty())
            return int(QDialog::Rejected);
        dlg.Edit()->setText(typed);
        dlg.Button1Click();
        return dlg.result();
    });

    // Cancelled: no line, and the tool is released.
    chart->SetDrawTool(15);
    Click(*chart, x, y);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(chart->LineCount(), 0u);

    typed = QStringLiteral("突破");
    chart->SetDrawTool(15);
    Click(*chart, x, y);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(chart->LineCount(), 1u);
    EXPECT_EQ(chart->LineAt(0)->kind, 15);
    EXPECT_EQ(GbkToUtf8(chart->LineAt(0)->text), typed.toStdString());
    chart->LoadLines();  // kept in linerec.dat
    ASSERT_EQ(chart->LineCount(), 1u);
    EXPECT_EQ(GbkToUtf8(chart->LineAt(0)->text), typed.toStdString());
}
