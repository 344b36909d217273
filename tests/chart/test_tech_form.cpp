// The K-line chart over an installed market and a data agent of hand-made day bars: panes from
// the page layout (counts limited to 1..6), ex-rights states, scrolling and zoom, and what its
// back buffer shows.
#include "chart/lines/ref_line_store.h"
#include "chart/tech_form_fixture.h"

using namespace chart_test;

TEST_F(TechFormTest, PaneCountsOfAPageAreLimited)
{
    // A stored count above 6 opens one pane with the main indicator (not six indicators and more).
    for (const uint32_t stored : {9u, 1000u}) {
        TTechForm& c = Open(stored, {"K", "VOL", "MACD"});
        EXPECT_EQ(c.PaneCount(), 1u) << stored;
        EXPECT_STREQ(c.PaneIndicator(0)->name, "K");
        EXPECT_EQ(c.PaneIndicator(1), nullptr);
        EXPECT_DOUBLE_EQ(c.PaneShares()[0], 1.0);
    }
    // Three panes: the default shares, laid out from 18 to the time axis; an unknown name falls
    // back to VOL.
    TTechForm& c = Open(3, {"K", "NOSUCH", "MACD"}, 800, 434);
    ASSERT_EQ(c.PaneCount(), 3u);
    EXPECT_STREQ(c.PaneIndicator(1)->name, "VOL");
    EXPECT_STREQ(c.Attr().indicatorNames[1], "VOL");
    EXPECT_EQ(c.PaneRect(0)[1], 18);
    EXPECT_EQ(c.PaneRect(1)[1], 258);
    EXPECT_EQ(c.PaneRect(2)[1], 322);
    EXPECT_EQ(c.PaneRect(2)[3], 418);
    EXPECT_EQ(c.BarCount(), 200u);
    ASSERT_NE(c.PaneIndicator(0)->next, nullptr);
    EXPECT_STREQ(c.PaneIndicator(0)->next->name, "MA");
}

TEST_F(TechFormTest, ExRightsStatesAdjustTheChartsCopy)
{
    // A 10-for-10 bonus on the 100th day: bars before it halve forward; later ones double backward.
    const uint32_t eventDate = source.bars[100].time;
    ExRightsRecord r {};
    r.date = eventDate;
    r.bonus = 100000;
    const std::string path = folder.Path("data/stk/weight/600010.wgt");
    std::filesystem::create_directories(folder.Path("data/stk/weight"));
    ASSERT_TRUE(WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(&r), sizeof r)));
    TTechForm& c = Open(2, {"K", "VOL"});
    EXPECT_EQ(c.Bars()[10].close, source.bars[10].close);
    c.SetExRightsMode(TTechForm::kForwardExRights);
    EXPECT_EQ(c.Bars()[10].close, source.bars[10].close / 2);
    EXPECT_EQ(c.Bars()[100].close, source.bars[100].close);
    c.SetExRightsMode(TTechForm::kBackwardExRights);
    EXPECT_EQ(c.Bars()[10].close, source.bars[10].close);
    EXPECT_EQ(c.Bars()[150].high, source.bars[150].high * 2);
    c.SetExRightsMode(TTechForm::kNoExRights);
    EXPECT_EQ(c.Bars()[150].high, source.bars[150].high);
}

TEST_F(TechFormTest, CtrlVAndCtrlBChooseTheExRightsStateAndCtrlRInverts)
{
    ExRightsRecord r {};
    r.date = source.bars[100].time;
    r.bonus = 100000;
    std::filesystem::create_directories(folder.Path("data/stk/weight"));
    ASSERT_TRUE(WriteFileAtomic(folder.Path("data/stk/weight/600010.wgt"),
                                std::string_view(reinterpret_cast<const char*>(&r), sizeof r)));
    TTechForm& c = Open(2, {"K", "VOL"});
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&c, &event);
    };
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int exRights;
        bool inverted;
        const char* checked;  // the ex-rights item checked afterwards
    };
    const Step steps[] = {
        {Qt::Key_V, Qt::NoModifier, TTechForm::kNoExRights, false, "N25"},
        {Qt::Key_V, Qt::ControlModifier, TTechForm::kForwardExRights, false, "N27"},
        {Qt::Key_V, Qt::ControlModifier, TTechForm::kForwardExRights, false, "N27"},
        {Qt::Key_B, Qt::ControlModifier, TTechForm::kBackwardExRights, false, "N28"},
        {Qt::Key_R, Qt::ControlModifier, TTechForm::kBackwardExRights, true, "N28"},
        {Qt::Key_R, Qt::ControlModifier, TTechForm::kBackwardExRights, false, "N28"},
    };
    for (const Step& s : steps) {
        press(s.key, s.modifiers);
        EXPECT_EQ(c.ExRightsMode(), s.exRights) << s.key;
        EXPECT_EQ(c.Inverted(), s.inverted) << s.key;
        EXPECT_TRUE(c.findChild<QAction*>(QString::fromLatin1(s.checked))->isChecked()) << s.checked;
        EXPECT_EQ(c.findChild<QAction*>(QStringLiteral("N37"))->isChecked(), s.inverted);
    }
    // The adjustment of the key's state is applied: backward doubles the bars after the event.
    EXPECT_EQ(c.Bars()[150].high, source.bars[150].high * 2);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.Bars()[10].close, source.bars[10].close / 2);
}

TEST_F(TechFormTest, NoticeTwentyOpensTheInformationLinkWindowOnce)
{
    TTechForm& c = Open(2, {"K", "VOL"});
    c.Notify(20, STKPTR(kMarket, 0), 0, nullptr);
    TInfoLinkDlg* dlg = InfoLinkDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    dlg->hide();
    // A second notice shows the same window again; other notices leave it alone.
    c.Notify(16, STKPTR(kMarket, 0), 0, nullptr);
    EXPECT_FALSE(dlg->isVisible());
    c.Notify(20, STKPTR(kMarket, 0), 7, nullptr);
    EXPECT_EQ(InfoLinkDialog(), dlg);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(TechFormTest, CoordinateAndInversionMenus)
{
    chartstyle::Settings().reverseSub = true;
    int questions = 0;
    bool answer = false;
    chart::SetChartQuestion([&](const QString& caption, const QString& text) {
        ++questions;
        EXPECT_EQ(caption, QStringLiteral("提示"));
        EXPECT_TRUE(text.startsWith(QStringLiteral("坐标反转尚未启用")));
        return answer;
    });
    TTechForm& c = Open(3, {"K", "VOL", "MACD"}, 800, 434);
    auto item = [&](const char* name) { return c.findChild<QAction*>(QString::fromLatin1(name)); };
    for (const char* name : {"V1", "P1", "L1", "N37", "N39"})
        ASSERT_NE(item(name), nullptr) << name;
    EXPECT_TRUE(item("V1")->isChecked());
    EXPECT_FALSE(item("L1")->isVisible());
    EXPECT_TRUE(item("N39")->isChecked());

    // Percent coordinates and back, as radio items.
    item("P1")->trigger();
    EXPECT_EQ(c.CoordinateMode(), 1);
    EXPECT_FALSE(item("V1")->isChecked());
    item("V1")->trigger();
    EXPECT_EQ(c.CoordinateMode(), 0);

    // Inversion swaps the main pane's margins: the larger one stays at the screen's bottom, so the
    // widened range moves.
    const auto upright = c.PaneRange(0);
    item("N37")->trigger();
    EXPECT_TRUE(c.Inverted());
    EXPECT_TRUE(item("N37")->isChecked());
    const auto inverted = c.PaneRange(0);
    EXPECT_NE(upright.first, inverted.first);
    EXPECT_NE(upright.second, inverted.second);
    item("N37")->trigger();
    EXPECT_FALSE(c.Inverted());
    EXPECT_DOUBLE_EQ(c.PaneRange(0).first, upright.first);

    // 反转副图: (inversion before, answer) -> ReverseSub written, question asked, inversion after.
    struct Case {
        bool invertedBefore;
        bool answer;
        bool reverseSubAfter;
        int questionsAsked;
        bool invertedAfter;
    };
    const Case cases[] = {
        {false, true, false, 0, false},  // turned off while the inversion is off: nothing asked
        {false, false, true, 1, false},  // turned on: asked, No keeps the inversion off
        {false, true, false, 0, false},
        {false, true, true, 1, true},    // asked, Yes enables the inversion
        {true, true, false, 0, true},    // with the inversion on nothing is asked
    };
    for (const Case& k : cases) {
        ASSERT_EQ(c.Inverted(), k.invertedBefore);
        questions = 0;
        answer = k.answer;
        item("N39")->trigger();
        EXPECT_EQ(chartstyle::Settings().reverseSub, k.reverseSubAfter);
        EXPECT_EQ(item("N39")->isChecked(), k.reverseSubAfter);
        EXPECT_EQ(GetPrivateProfileInt("PARAMETER", "ReverseSub", 7, chartstyle::SettingFile()),
                  k.reverseSubAfter ? 1u : 0u);
        EXPECT_EQ(questions, k.questionsAsked);
        EXPECT_EQ(c.Inverted(), k.invertedAfter);
    }
    chart::SetChartQuestion(nullptr);
    chartstyle::Settings().reverseSub = true;
}

TEST_F(TechFormTest, ScrollZoomAndWhatTheBackBufferShows)
{
    TTechForm& c = Open(3, {"K", "VOL", "MACD"}, 900, 600);
    // Zoom 16 (6 pixels a bar) on 839 pixels: the newest bars fill 93 %; all 200 fit.
    EXPECT_EQ(c.ZoomLevel(), 16);
    EXPECT_EQ(c.FirstVisibleBar(), 70u);
    EXPECT_EQ(c.VisibleBarCount(), 130u);
    // Ctrl+Left pages back by the full count less 5 (139 - 5), stopping at bar 0; Ctrl+Right
    // past the aligned view follows the newest bars again.
    c.FormKeyDown(37, chartkeys::kCtrl);
    EXPECT_EQ(c.FirstBarField(), 0);
    c.FormKeyDown(39, chartkeys::kCtrl);
    EXPECT_EQ(c.FirstBarField(), -1);
    c.StepKey(37);
    EXPECT_EQ(c.FirstBarField(), 69);
    c.StepKey(39);
    EXPECT_EQ(c.FirstBarField(), -1);
    c.SetZoomLevel(29);
    EXPECT_EQ(c.ZoomLevel(), 16);
    c.SetZoomLevel(8);
    EXPECT_EQ(c.FirstVisibleBar(), 0u);  // fewer bars than positions
    EXPECT_EQ(c.VisibleBarCount(), 200u);
    c.SetZoomLevel(16);

    const QImage& img = c.BackBuffer();
    const QRgb back = TChartSurface::ToColor(views::ThemeColor(1)).rgb();
    const QRgb up = TChartSurface::ToColor(views::ThemeColor(3)).rgb();
    const QRgb down = TChartSurface::ToColor(views::ThemeColor(2)).rgb();
    auto count = [&](int x0, int y0, int x1, int y1, auto pred) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += pred(img.pixel(x, y));
        return n;
    };
    const auto& main = c.PaneRect(0);
    // Candles of both colours in the main pane, value labels in the scale column, date labels
    // in the time-axis strip, the title in the strip above the panes.
    EXPECT_GT(count(62, main[1] + 17, 900, main[3], [&](QRgb p) { return p == up; }), 500);
    EXPECT_GT(count(62, main[1] + 17, 900, main[3], [&](QRgb p) { return p == down; }), 500);
    EXPECT_GT(count(0, main[1] + 17, 60, main[3], [&](QRgb p) { return p != back; }), 50);
    EXPECT_GT(count(62, 600 - 15, 900, 600, [&](QRgb p) { return p != back; }), 30);
    EXPECT_GT(count(0, 0, 300, 17, [&](QRgb p) { return p != back; }), 50);
    // The newest visible bar's candle stands in the last columns used (its centre left of the 93 % mark).
    const IndexPane args = c.PaneArgs(0);
    const BarColumns last = BarColumnsOf(args, c.FirstVisibleBar() + c.VisibleBarCount() - 1);
    EXPECT_LT(last.right, args.rect[0] + int((args.rect[2] - args.rect[0]) * 0.93) + 6);
    EXPECT_GT(count(last.left, main[1] + 17, last.right, main[3], [&](QRgb p) { return p == up || p == down; }), 3);
}

TEST_F(TechFormTest, BrokerQueueRequestsOfQuotesAreCoalesced)
{
    // A market with broker queues (kind 6): every quote notice would ask for the queue; one
    // request is outstanding until its answer (reply 102) has been painted.
    TMarketInfo info;
    info.folder = "hk";
    info.extension = "hk";
    info.kind = 6;
    info.capacity = 16;
    info.classCount = 1;
    stores.Install(kMarket + 1, info, folder.Path() + "/", 1, [](int, market::NAMETBL& n, market::REALREC& r) {
        std::snprintf(n.code, sizeof n.code, "00700");
        std::snprintf(n.name, sizeof n.name, "00700");
        n.divisor = 1000;
        r.reference = 300000;
    });
    int requests = 0;
    chart::SetBrokerQueueRequester([&](STKPTR) { ++requests; });
    TTechForm& c = Open(2, {"K", "VOL"}, 800, 600, kMarket + 1);
    const STKPTR key(kMarket + 1, 0);
    requests = 0;
    for (int i = 0; i < 50; ++i)
        c.Notify(0, key, 0, nullptr);
    EXPECT_EQ(requests, 1);
    c.RepaintChartArea();
    c.Notify(0, key, 0, nullptr);
    EXPECT_EQ(requests, 2);
    // Quotes of other instruments and of markets without queues ask for nothing.
    c.Notify(0, STKPTR(kMarket, 0), 0, nullptr);
    EXPECT_EQ(requests, 2);
    chart::SetBrokerQueueRequester(nullptr);
}

TEST_F(TechFormTest, CrosshairReadsTheBarAndValueWithoutRepaintingTheChart)
{
    TTechForm& c = Open(3, {"K", "VOL", "MACD"}, 900, 600);
    const IndexPane main = c.PaneArgs(0);
    const int x = BarColumnsOf(main, 150).centre;
    const int y = (main.rect[1] + main.rect[3]) / 2;
    const QImage before = c.BackBuffer().copy();
    c.ToggleCrosshairAt(x, y);
    ASSERT_TRUE(c.Cursor().On());
    EXPECT_EQ(c.CursorBar(), 150);

    // Right moves the crosshair to the next bar, onto its close: the value box reads that close
    // (to a pixel's worth of price), the time box its date and weekday.
    c.FormKeyDown(39, 0);
    EXPECT_EQ(c.CursorBar(), 151);
    EXPECT_EQ(c.Cursor().X(), BarColumnsOf(main, 151).centre);
    const double close = c.Bars()[151].close / 100.0;
    const auto [low, high] = c.PaneRange(0);
    const double pixel = (high - low) / (main.rect[3] - main.rect[1] - 17);
    EXPECT_NEAR(c.Cursor().BoxAt(0).Text().toDouble(), close, pixel * 1.5);
    EXPECT_EQ(c.Cursor().BoxAt(1).Text(), QStringLiteral("2025-06-01(日)"));
    EXPECT_GE(c.Cursor().BoxAt(1).rect.top(), 600 - 16);

    // The back buffer changed only in the panes' title strips (the values at the cursor).
    const QImage& after = c.BackBuffer();
    int changedOutside = 0;
    int changedTitles = 0;
    for (int py = 0; py < 600; ++py) {
        bool title = false;
        for (uint32_t i = 0; i < c.PaneCount(); ++i)
            title = title || (py > c.PaneRect(i)[1] && py < c.PaneRect(i)[1] + 17);
        for (int px = 0; px < 900; ++px)
            if (before.pixel(px, py) != after.pixel(px, py))
                ++(title ? changedTitles : changedOutside);
    }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedTitles, 0);

    // Presented, the crosshair lies over the picture at its point.
    QImage frame(900, 600, QImage::Format_RGB32);
    QPainter p(&frame);
    c.PresentTo(p, QRegion(0, 0, 900, 600));
    p.end();
    const QRgb pen = TChartSurface::ToColor(views::ThemeColor(16)).rgb();
    EXPECT_EQ(frame.pixel(c.PlotRect().left() + 3, c.Cursor().Y()), pen);
    EXPECT_EQ(frame.pixel(c.Cursor().X(), c.PlotRect().top() + 3), pen);

    // Right at the newest bar of a scrolled-back view: the view follows the newest bars, the
    // crosshair stays on the last bar.
    c.FormKeyDown(37, chartkeys::kCtrl);
    ASSERT_NE(c.FirstBarField(), -1);
    c.FormKeyDown(36, chartkeys::kCtrl);
    EXPECT_EQ(c.FirstBarField(), 0);
    c.FormKeyDown(35, 0);  // End: the last visible bar
    EXPECT_EQ(c.CursorBar(), int32_t(c.FirstVisibleBar() + 139 - 1));
    c.FormKeyDown(35, chartkeys::kShift);
    EXPECT_EQ(c.FirstBarField(), -1);
    c.FormKeyDown(35, 0);
    EXPECT_EQ(c.CursorBar(), 199);
    c.FormKeyDown(39, 0);
    EXPECT_EQ(c.CursorBar(), 199);

    // Escape takes the crosshair away first, and the titles read the newest bar again.
    c.FormKeyDown(27, 0);
    EXPECT_FALSE(c.Cursor().On());
    EXPECT_EQ(c.CursorBar(), -1);
    EXPECT_TRUE(c.Cursor().CoversNothing());
}


TEST_F(TechFormTest, LinesAreDrawnCancelledDeletedAndKeptPerPeriod)
{
    TTechForm* c = &Open(3, {"K", "VOL", "MACD"}, 900, 600);
    const IndexPane main = c->PaneArgs(0);
    const int x0 = BarColumnsOf(main, 100).centre;
    const int x1 = BarColumnsOf(main, 150).centre;
    const int y0 = main.rect[1] + 80;
    const int y1 = main.rect[1] + 200;

    // Esc drops a line in progress (and leaves the crosshair and the store alone).
    c->SetDrawTool(1);
    Click(*c, x0, y0);
    EXPECT_EQ(c->LineMode(), 1);
    SendMouse(*c, QEvent::MouseMove, x1, y1, Qt::NoButton);
    c->FormKeyDown(27, 0);
    EXPECT_EQ(c->LineCount(), 0u);
    EXPECT_EQ(c->LineMode(), 0);
    EXPECT_FALSE(FileExists(TTechForm::LineStorePath()));

    // Two presses draw a straight line; the tool is released; it is painted into the chart.
    c->SetDrawTool(1);
    Click(*c, x0, y0);
    SendMouse(*c, QEvent::MouseMove, x1, y1, Qt::NoButton);
    Click(*c, x1, y1);
    ASSERT_EQ(c->LineCount(), 1u);
    EXPECT_EQ(c->LineAt(0)->state, 1);
    EXPECT_EQ(c->DrawTool(), -1);
    const TLine* line = c->LineAt(0);
    EXPECT_EQ(line->anchors[0].time, c->Bars()[100].time);
    EXPECT_EQ(line->anchors[1].time, c->Bars()[150].time);
    const COLORREF ink = line->ContrastColor(views::ThemeColor(1));
    const int mx = (line->anchors[0].x + line->anchors[1].x) / 2;
    int inked = 0;
    for (int y = main.rect[1] + 17; y < main.rect[3]; ++y)
        inked += c->BackBuffer().pixel(mx, y) == TChartSurface::ToColor(ink).rgb();
    EXPECT_GT(inked, 0);
    // A horizontal line takes one press.
    c->SetDrawTool(24);
    Click(*c, x1, y0);
    ASSERT_EQ(c->LineCount(), 2u);

    // Kept per instrument and period: a new chart of the same shows both, another period none.
    const uint32_t t0 = c->LineAt(0)->anchors[0].time;
    chart.reset();
    c = &Open(3, {"K", "VOL", "MACD"}, 900, 600);
    ASSERT_EQ(c->LineCount(), 2u);
    EXPECT_EQ(c->LineAt(0)->kind, 1);
    EXPECT_EQ(c->LineAt(0)->anchors[0].time, t0);
    EXPECT_EQ(c->LineAt(1)->kind, 24);
    c->SetPeriod(9, 1);
    EXPECT_EQ(c->LineCount(), 0u);
    c->SetPeriod(8, 1);
    ASSERT_EQ(c->LineCount(), 2u);

    // Delete with the mouse on a line's handle deletes that line, and the store follows.
    c->PaintChart();
    const LinePoint handle = c->LineAt(0)->anchors[1];
    SendMouse(*c, QEvent::MouseMove, handle.x + 1, handle.y + 1, Qt::NoButton);
    c->FormKeyDown(46, 0);
    ASSERT_EQ(c->LineCount(), 1u);
    EXPECT_EQ(c->LineAt(0)->kind, 24);
    c->FormKeyDown(46, 0);  // the mouse is on no line now
    EXPECT_EQ(c->LineCount(), 1u);
    c->LoadLines();
    EXPECT_EQ(c->LineCount(), 1u);

    // An up arrow is deleted with the mouse anywhere on its glyph, not only at its anchor.
    c->SetDrawTool(16);
    Click(*c, x0, y1);
    ASSERT_EQ(c->LineCount(), 2u);
    const LinePoint tip = c->LineAt(1)->anchors[0];
    SendMouse(*c, QEvent::MouseMove, tip.x, tip.y - 8, Qt::NoButton);
    c->FormKeyDown(46, 0);
    ASSERT_EQ(c->LineCount(), 1u);
    EXPECT_EQ(c->LineAt(0)->kind, 24);
}

TEST_F(TechFormTest, MainIndicatorReferenceLinesAreKeptPerInstrument)
{
    const TRefLineStore store(TTechForm::RefLineStorePath());
    ASSERT_TRUE(store.Save("stk", "600010", RefLines {{1500.5, 1600}, {1, 0}}));
    ASSERT_TRUE(store.Save("stk", "600011", RefLines {{3000}, {0}}));

    // Shown: the stored lines replace the formula's, and the main pane's range reaches them.
    TTechForm* c = &Open(3, {"K", "VOL", "MACD"});
    const CVmIndex* head = c->PaneIndicator(0);
    ASSERT_EQ(head->refLineCount, 2u);
    EXPECT_EQ(head->refLines[0].value, 1500.5);
    EXPECT_EQ(head->refLines[0].decimals, 1);
    EXPECT_EQ(head->refLines[1].value, 1600);
    EXPECT_GE(c->PaneRange(0).second, 1600);

    // Edited: drawn at once and stored; a new chart of the instrument reads them back.
    ASSERT_TRUE(c->ApplyRefLines(RefLines {{1800, 1800, 1700}, {0, 0, 2}}));
    EXPECT_EQ(c->PaneIndicator(0)->refLineCount, 2u);  // an equal value is kept once
    EXPECT_GE(c->PaneRange(0).second, 1800);
    chart.reset();
    c = &Open(3, {"K", "VOL", "MACD"});
    head = c->PaneIndicator(0);
    ASSERT_EQ(head->refLineCount, 2u);
    EXPECT_EQ(head->refLines[0].value, 1800);
    EXPECT_EQ(head->refLines[1].value, 1700);
    EXPECT_EQ(head->refLines[1].decimals, 2);

    // None removes the instrument's record (the other's stays) and a new chart shows none.
    ASSERT_TRUE(c->ApplyRefLines(RefLines {}));
    EXPECT_TRUE(store.Load("stk", "600010").values.empty());
    EXPECT_EQ(store.Load("stk", "600011").values, std::vector<double> {3000});
    chart.reset();
    c = &Open(3, {"K", "VOL", "MACD"});
    EXPECT_EQ(c->PaneIndicator(0)->refLineCount, 0u);
    EXPECT_LT(c->PaneRange(0).second, 1500);
}

TEST_F(TechFormTest, ABandOfMoreThanFourBarsZoomsToThem)
{
    TTechForm& c = Open(3, {"K", "VOL", "MACD"}, 900, 600);
    const IndexPane main = c.PaneArgs(0);
    const int y = main.rect[1] + 60;
    auto band = [&](int fromBar, int pixels) {
        const int x = BarColumnsOf(c.PaneArgs(0), uint32_t(fromBar)).centre;
        SendMouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
        EXPECT_TRUE(c.ZoomBandActive());
        SendMouse(c, QEvent::MouseMove, x + pixels, y + 40, Qt::NoButton);
        SendMouse(c, QEvent::MouseButtonRelease, x + pixels, y + 40, Qt::LeftButton);
        EXPECT_FALSE(c.ZoomBandActive());
    };
    // Exactly 4 bars (24 pixels at 6 a bar) are not a band.
    band(100, 24);
    EXPECT_EQ(c.ZoomLevel(), 16);
    EXPECT_EQ(c.FirstBarField(), -1);
    // 10 bars from bar 100 on 839 pixels: the largest pitch up to 83.9 is level 28's; bar 100
    // lies before the aligned view of that level, so the view starts there.
    band(100, 60);
    EXPECT_EQ(c.ZoomLevel(), 28);
    EXPECT_EQ(c.FirstBarField(), 100);
    // Drawn right to left the same.
    c.SetZoomLevel(16);
    band(110, -60);
    EXPECT_EQ(c.ZoomLevel(), 28);
}

TEST_F(TechFormTest, TimesAreShownInTheDisplayZone)
{
    TTechForm& c = Open(3, {"K", "VOL", "MACD"}, 900, 600);
    c.SetPeriod(1, 1);
    ASSERT_EQ(c.BarCount(), 200u);
    TTimeZoneTable& zones = TimeZones();
    const TTimeZoneTable saved = zones;
    auto axisStrip = [&] {
        c.PaintChart();
        return c.BackBuffer().copy(0, 600 - 15, 900, 15);
    };
    auto timeBox = [&](uint32_t bar) {
        c.ToggleCrosshairAt(BarColumnsOf(c.PaneArgs(0), bar).centre, 200);
        const QString text = c.Cursor().BoxAt(1).Text();
        c.ToggleCrosshairAt(0, 0);
        return text;
    };
    const QImage marketTime = axisStrip();
    // Bar 167 is 2025-01-02 23:50 of the market; three hours later it is the next day.
    ASSERT_LT(c.FirstVisibleBar(), 167u);
    EXPECT_EQ(timeBox(167), QStringLiteral("01-02 23:50"));
    zones.effective[kMarket][0].offset = 3;
    EXPECT_EQ(timeBox(167), QStringLiteral("01-03 02:50"));
    // The day changes three hours earlier on the axis, so its day labels move.
    EXPECT_NE(axisStrip(), marketTime);
    zones.effective[kMarket][0].offset = -2;
    EXPECT_EQ(timeBox(168), QStringLiteral("01-02 22:00"));
    zones = saved;
    EXPECT_EQ(axisStrip(), marketTime);
}

TEST_F(TechFormTest, MenuCaptionsCarryTheConfiguredHotKeys)
{
    ProgramFolder program;
    auto settings = std::make_unique<TUtilData>();
    SetUtilData(settings.get());
    ParseHotKeyText("CTRL+V", *settings->GetHotKey(70));
    ParseHotKeyText("ALT+F2", *settings->GetHotKey(11));
    ParseHotKeyText("", *settings->GetHotKey(81));
    TTechForm& c = Open(3, {"K", "VOL", "MACD"});
    auto caption = [&](const char* name) {
        const QAction* a = c.findChild<QAction*>(QString::fromLatin1(name));
        return a ? a->text() : QStringLiteral("(missing)");
    };
    const std::pair<const char*, QString> expected[] = {
        {"N27", QStringLiteral("前复权      CTRL+V")},
        {"N28", QStringLiteral("后复权      ")},  // no hot key configured
        {"N13", QStringLiteral("周线      ALT+F2")},
        {"N12", QStringLiteral("日线      09")},   // "09+ENTER"
        {"Keckfm", QStringLiteral("K线图         F5")},
        {"AddBk", QStringLiteral("加入自选      ALT+Z")},
        {"A2", QStringLiteral("加入预警(&A)")},  // the alarm item without a hot key keeps its accelerator
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(caption(name), text) << name;
    chart.reset();
    SetUtilData(nullptr);
}

TEST_F(TechFormTest, HoverTipsNameExRightsEventsAndDrawnLines)
{
    // Two events two days apart, and a change of the share capital alone.
    ExRightsRecord events[3] {};
    events[0].date = source.bars[150].time;
    events[0].bonus = 30000;
    events[0].dividend = 125;
    events[1].date = source.bars[152].time;
    events[1].rights = 15000;
    events[1].rightsPrice = 850;
    events[2].date = source.bars[160].time;
    events[2].totalCapital = 5000;
    events[2].tradableCapital = 3000;
    std::filesystem::create_directories(folder.Path("data/stk/weight"));
    ASSERT_TRUE(WriteFileAtomic(folder.Path("data/stk/weight/600010.wgt"),
                                std::string_view(reinterpret_cast<const char*>(events), sizeof events)));
    TTechForm& c = Open(3, {"K", "VOL", "MACD"}, 900, 600);
    const IndexPane main = c.PaneArgs(0);
    const int band = c.PaneRect(0)[3] - 5;
    const int x150 = BarColumnsOf(main, 150).centre;
    // Zoom 16: 6 pixels a bar, so the bars within 3 pixels are the bar under the mouse alone.
    EXPECT_EQ(c.HoverTipAt(x150, band), QStringLiteral("除权日 2025-05-31\n每10股送3.000股\n每10股送红利1.25元"));
    EXPECT_EQ(c.HoverTipAt(BarColumnsOf(main, 152).centre, band), QStringLiteral("除权日 2025-06-02\n每10股配1.500股\n配股价8.50元"));
    EXPECT_EQ(c.HoverTipAt(BarColumnsOf(main, 160).centre, band),
              QStringLiteral("除权日 2025-06-10\n上市后流通股本3000万股\n上市后总股本5000万股"));
    EXPECT_EQ(c.HoverTipAt(BarColumnsOf(main, 151).centre, band), QString());
    // Above the band, or on a bar without events: no tip.
    EXPECT_EQ(c.HoverTipAt(x150, band - 6), QString());

    // A horizontal line: its name and the price at the mouse's height on the main pane's scale.
    c.SetDrawTool(24);
    const int y = main.rect[1] + 120;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x150, y), c.mapToGlobal(QPointF(x150, y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&c, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x150, y), c.mapToGlobal(QPointF(x150, y)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&c, &release);
    ASSERT_EQ(c.LineCount(), 1u);
    const auto [low, high] = c.PaneRange(0);
    const double price = (main.rect[3] - y) / ((main.rect[3] - main.rect[1] - 17) / (high - low)) + low;
    const QString tip = c.HoverTipAt(x150 - 40, y);
    ASSERT_TRUE(tip.startsWith(QStringLiteral("横线（点击右键修改属性）\n"))) << tip.toStdString();
    EXPECT_NEAR(tip.section(QLatin1Char('\n'), 1).toDouble(), price, 0.01);
    EXPECT_EQ(c.HoverTipAt(x150 - 40, y + 30), QString());
}
