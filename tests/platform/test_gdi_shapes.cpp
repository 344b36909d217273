/*
 * Draws with the GDI calls on small memory canvases and reads the stored pixels back, so lines,
 * pens, shapes, mix modes, clipping, object rules and blits are pinned down to single pixels. A
 * typical test fills or patterns a canvas, selects a pen or brush into its context, draws, and
 * compares through At, Count, InkBox or Snapshot. The context is shared state: the selected
 * objects, the mix mode, the current position and the clipping stay in force from one call to the
 * next. Created pens and brushes are therefore deselected before they are deleted, because a
 * selected pen cannot be deleted.
 */
#include <vector>

#include "gdi_fixture.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

// One line and a sample of the pixels it must light. The sample need not be complete, since the
// test also counts the lit pixels.
struct LineCase {
    const char* name;
    POINT from, to;
    std::vector<POINT> painted;
    POINT left;  // the end point, never painted
};

TEST(GdiLines, LineToPaintsFromTheStartAndLeavesOutTheEnd)
{
    const std::vector<LineCase> cases = {
        {"right", {2, 5}, {8, 5}, {{2, 5}, {5, 5}, {7, 5}}, {8, 5}},
        {"left", {8, 5}, {2, 5}, {{8, 5}, {3, 5}}, {2, 5}},
        {"down", {4, 1}, {4, 7}, {{4, 1}, {4, 6}}, {4, 7}},
        {"diagonal", {2, 2}, {6, 6}, {{2, 2}, {3, 3}, {5, 5}}, {6, 6}},
        {"up-left diagonal", {6, 6}, {2, 2}, {{6, 6}, {3, 3}}, {2, 2}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCanvas canvas(12, 10);
        HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
        HPEN old = SelectObject(canvas.dc, pen);
        MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
        LineTo(canvas.dc, c.to.x, c.to.y);
        for (const POINT& p : c.painted)
            EXPECT_EQ(canvas.At(p.x, p.y), kWhite) << p.x << "," << p.y;
        EXPECT_EQ(canvas.At(c.left.x, c.left.y), kBlack);
        // The longer axis gives the number of pixels, the end point left out: (2,5) to (8,5)
        // lights x 2 to 7, which is 6, and the diagonal (2,2) to (6,6) lights 4. The exact count
        // also catches stray pixels outside the sample.
        const int length = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
        EXPECT_EQ(canvas.Count(kWhite), length);
        // MoveToEx hands back the position it replaces, which shows that LineTo moved to its end
        // point even though it did not paint it.
        POINT pos {};
        MoveToEx(canvas.dc, 0, 0, &pos);
        EXPECT_EQ(pos.x, c.to.x);
        EXPECT_EQ(pos.y, c.to.y);
        SelectObject(canvas.dc, old);
        DeleteObject(pen);
    }
}

TEST(GdiLines, PolylinePaintsEachJointOnceSoXorTwiceRestores)
{
    MemoryCanvas canvas(20, 20);
    canvas.Pattern();
    const QImage before = canvas.Snapshot();
    HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
    HPEN old = SelectObject(canvas.dc, pen);
    // A closed figure: the first segment paints (2,2) and the last one, which ends there, leaves
    // it out. If both painted it, exclusive-or would cancel and the corner would keep its old
    // colour.
    const POINT pts[] = {{2, 2}, {12, 2}, {12, 9}, {3, 15}, {2, 2}};
    // Exclusive-or with white flips every colour bit, so a pixel painted once is sure to differ
    // from the pattern, whatever it was before.
    SetROP2(canvas.dc, R2_XORPEN);
    Polyline(canvas.dc, pts, 5);
    int changed = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (canvas.At(x, y) != FromQRgb(before.pixel(x, y))) {
                ++changed;
                // A pixel painted twice would be back at its old colour; one painted once is inverted.
                EXPECT_EQ(canvas.At(x, y), FromQRgb(before.pixel(x, y)) ^ kWhite) << x << "," << y;
            }
    // Each segment adds its longer axis: 10 across, 7 down, 9 for the slanted one (9 by 6) and 13
    // for the last (1 by 13). That makes 39, and the bound accepts one fewer.
    EXPECT_GE(changed, 10 + 7 + 9 + 13 - 1);
    EXPECT_NE(canvas.At(2, 2), FromQRgb(before.pixel(2, 2)));
    Polyline(canvas.dc, pts, 5);
    EXPECT_EQ(canvas.Snapshot(), before);
    // Raster operations keep the image opaque.
    EXPECT_EQ(qAlpha(BitmapImage(canvas.bitmap)->pixel(5, 2)), 255);
    SelectObject(canvas.dc, old);
    DeleteObject(pen);
}

// One pen and the trace it must leave on a horizontal line. The pen is made through a function
// pointer, so that it is created inside the loop after the canvas and deleted with its own case.
// The row counts give the thickness beyond row 5: a pen three pixels wide has 1 above and 1 below.
struct PenCase {
    const char* name;
    HPEN (*make)();
    std::vector<int> onAt;   // x positions painted on row 5 of a line from (0,5) to (20,5)
    std::vector<int> offAt;  // and not painted
    int rowsAbove, rowsBelow;
};

TEST(GdiPens, StylesAndWidths)
{
    // Static, so that the lambdas can take its address without a capture; a capturing lambda would
    // not convert to the plain function pointer in PenCase.
    static const LOGBRUSH white {BS_SOLID, kWhite, 0};
    const std::vector<PenCase> cases = {
        {"solid", [] { return CreatePen(PS_SOLID, 1, kWhite); }, {0, 1, 2, 10, 19}, {20}, 0, 0},
        {"geometric dot, one on one off",
         [] { return ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT, 1, &white, 0, nullptr); },
         {0, 2, 4, 10},
         {1, 3, 5, 11},
         0,
         0},
        {"cosmetic dot, three on three off", [] { return CreatePen(PS_DOT, 1, kWhite); }, {0, 1, 2, 6, 8}, {3, 4, 5, 9},
         0, 0},
        {"alternate", [] { return ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &white, 0, nullptr); }, {0, 2}, {1, 3}, 0,
         0},
        {"null", [] { return CreatePen(PS_NULL, 1, kWhite); }, {}, {0, 5, 10}, 0, 0},
        {"three pixels wide", [] { return CreatePen(PS_SOLID, 3, kWhite); }, {2, 10, 17}, {}, 1, 1},
        {"a wide dotted pen is solid", [] { return CreatePen(PS_DOT, 3, kWhite); }, {4, 5, 6, 7}, {}, 1, 1},
    };
    for (const PenCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCanvas canvas(24, 12);
        HPEN pen = c.make();
        ASSERT_NE(pen, nullptr);
        HPEN old = SelectObject(canvas.dc, pen);
        MoveToEx(canvas.dc, 0, 5, nullptr);
        LineTo(canvas.dc, 20, 5);
        for (int x : c.onAt)
            EXPECT_EQ(canvas.At(x, 5), kWhite) << "x " << x;
        for (int x : c.offAt)
            EXPECT_EQ(canvas.At(x, 5), kBlack) << "x " << x;
        // The column where thickness is measured must be one the pen paints, or a gap between dots
        // would look like a thin line. The null pen paints none, so column 10 serves to show that
        // nothing appears.
        const int mid = c.onAt.empty() ? 10 : c.onAt.front();
        // Looks two rows out on both sides: for the wide pen, rows 4 and 6 must be white and rows
        // 3 and 7 black, so a pen that is too thick fails as well as one that is too thin.
        for (int dy = 1; dy <= 2; ++dy) {
            EXPECT_EQ(canvas.At(mid, 5 - dy), dy <= c.rowsAbove ? kWhite : kBlack) << "above " << dy;
            EXPECT_EQ(canvas.At(mid, 5 + dy), dy <= c.rowsBelow ? kWhite : kBlack) << "below " << dy;
        }
        SelectObject(canvas.dc, old);
        DeleteObject(pen);
    }
}

TEST(GdiShapes, RectangleFramesWithThePenAndFillsWithTheBrush)
{
    constexpr COLORREF kPen = RGB(255, 0, 0), kBrush = RGB(0, 0, 255);
    MemoryCanvas canvas(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    HBRUSH brush = CreateSolidBrush(kBrush);
    HPEN oldPen = SelectObject(canvas.dc, pen);
    HBRUSH oldBrush = SelectObject(canvas.dc, brush);
    // Right and bottom are exclusive: the shape covers columns 2 to 11 and rows 3 to 9, 10 by 7
    // pixels. The frame takes 30 of them and the brush the 8 by 5 inside.
    Rectangle(canvas.dc, 2, 3, 12, 10);
    const struct {
        int x, y;
        COLORREF c;
    } checks[] = {
        {2, 3, kPen},   {11, 3, kPen},   {2, 9, kPen},    {11, 9, kPen},  {6, 3, kPen}, {2, 6, kPen},
        {3, 4, kBrush}, {10, 8, kBrush}, {12, 5, kBlack}, {5, 10, kBlack}, {1, 3, kBlack},
    };
    for (const auto& ch : checks)
        EXPECT_EQ(canvas.At(ch.x, ch.y), ch.c) << ch.x << "," << ch.y;
    EXPECT_EQ(canvas.Count(kPen) + canvas.Count(kBrush), 10 * 7);

    // The null pen fills one pixel less to the right and bottom; the hollow brush leaves the inside.
    canvas.Fill(kBlack);
    SelectObject(canvas.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
    Rectangle(canvas.dc, 2, 3, 12, 10);
    // Columns 2 to 10 and rows 3 to 8 are filled, so column 11, where the frame stood before,
    // stays black.
    EXPECT_EQ(canvas.Count(kBrush), 9 * 6);
    EXPECT_EQ(canvas.At(11, 5), kBlack);
    canvas.Fill(kBlack);
    // The real pen has to come back before the hollow brush is tried, as the null pen would leave
    // nothing to count. The frame is two rows of 10 and two sides of 5, with the corners counted
    // once.
    SelectObject(canvas.dc, pen);
    SelectObject(canvas.dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    Rectangle(canvas.dc, 2, 3, 12, 10);
    EXPECT_EQ(canvas.At(5, 5), kBlack);
    EXPECT_EQ(canvas.Count(kPen), 2 * 10 + 2 * 5);

    SelectObject(canvas.dc, oldPen);
    SelectObject(canvas.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiShapes, FillFrameAndPolygon)
{
    constexpr COLORREF kC = RGB(10, 200, 30);
    MemoryCanvas canvas(20, 20);
    HBRUSH brush = CreateSolidBrush(kC);
    RECT r {3, 4, 9, 8};
    FillRect(canvas.dc, &r, brush);
    // The rectangle excludes its right and bottom edge while QRect built from two points includes
    // them, so 3,4,9,8 becomes (3,4) to (8,7).
    EXPECT_EQ(canvas.InkBox(kBlack), QRect(QPoint(3, 4), QPoint(8, 7)));
    EXPECT_EQ(canvas.Count(kC), 6 * 4);

    canvas.Fill(kBlack);
    FrameRect(canvas.dc, &r, brush);
    // The frame is one pixel thick and lies inside the rectangle: 24 pixels less the 4 by 2 inside
    // leaves 16.
    EXPECT_EQ(canvas.Count(kC), 2 * 6 + 2 * 2);
    EXPECT_EQ(canvas.At(5, 5), kBlack);

    // A mix mode does not change a brush fill.
    canvas.Fill(kBlack);
    SetROP2(canvas.dc, R2_NOP);
    FillRect(canvas.dc, &r, brush);
    EXPECT_EQ(canvas.Count(kC), 24);
    // Put back because the polygon is drawn through the mix mode; under R2_NOP its white outline
    // would not show.
    SetROP2(canvas.dc, R2_COPYPEN);

    canvas.Fill(kBlack);
    HBRUSH old = SelectObject(canvas.dc, brush);
    SelectObject(canvas.dc, static_cast<HPEN>(GetStockObject(WHITE_PEN)));
    // The slanted side runs along x + y = 18, so (5,5) is inside and (15,15) outside, while (2,2)
    // is a corner and belongs to the pen.
    const POINT tri[] = {{2, 2}, {16, 2}, {2, 16}};
    Polygon(canvas.dc, tri, 3);
    EXPECT_EQ(canvas.At(2, 2), kWhite);
    EXPECT_EQ(canvas.At(5, 5), kC);
    EXPECT_EQ(canvas.At(15, 15), kBlack);
    SelectObject(canvas.dc, old);
    DeleteObject(brush);
}

// A drawing that is run twice on the same context. It must put back what it selects, so that the
// second run starts from the same pen and brush as the first.
struct RopCase {
    const char* name;
    void (*draw)(HDC);
};

// Rests on (d ^ p) ^ p = d, for example 0x30 ^ 0x55 = 0x65 and 0x65 ^ 0x55 = 0x30. The second run
// must therefore touch the same pixels with the same colours. The pattern makes a shifted or
// uneven repeat show up, which a plain background could hide.
TEST(GdiRasterOps, ExclusiveOrDrawnTwiceRestoresTheImage)
{
    const std::vector<RopCase> cases = {
        {"line", [](HDC dc) { MoveToEx(dc, 1, 1, nullptr); LineTo(dc, 17, 11); }},
        {"dotted line",
         [](HDC dc) {
             HPEN p = CreatePen(PS_DOT, 1, RGB(200, 100, 50));
             HPEN o = SelectObject(dc, p);
             MoveToEx(dc, 0, 7, nullptr);
             LineTo(dc, 19, 7);
             SelectObject(dc, o);
             DeleteObject(p);
         }},
        {"rectangle", [](HDC dc) { Rectangle(dc, 2, 2, 15, 12); }},
        {"polygon",
         [](HDC dc) {
             const POINT pts[] = {{1, 1}, {18, 3}, {9, 13}};
             Polygon(dc, pts, 3);
         }},
        {"ellipse", [](HDC dc) { Ellipse(dc, 3, 1, 17, 13); }},
        {"focus rectangle",
         [](HDC dc) {
             RECT r {2, 2, 16, 12};
             DrawFocusRect(dc, &r);
         }},
        {"inverted rectangle",
         [](HDC dc) {
             RECT r {2, 2, 16, 12};
             InvertRect(dc, &r);
         }},
    };
    for (const RopCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCanvas canvas(20, 14);
        canvas.Pattern();
        const QImage before = canvas.Snapshot();
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x55, 0xAA, 0x0F));
        HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
        HPEN oldPen = SelectObject(canvas.dc, pen);
        HBRUSH oldBrush = SelectObject(canvas.dc, brush);
        // The call returns the mode it replaces, which also checks that a new context starts with
        // R2_COPYPEN.
        const int oldRop = SetROP2(canvas.dc, R2_XORPEN);
        EXPECT_EQ(oldRop, R2_COPYPEN);
        c.draw(canvas.dc);
        // Without this check a drawing that paints nothing would pass, since the image would
        // trivially equal the one before.
        EXPECT_NE(canvas.Snapshot(), before);
        c.draw(canvas.dc);
        EXPECT_EQ(canvas.Snapshot(), before);
        SelectObject(canvas.dc, oldPen);
        SelectObject(canvas.dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

// The expected values are worked out bit by bit on the colour. Inverting also sets the top byte,
// which a stored colour does not have, hence the mask: the background 0x906030 turns into
// 0xFF6F9FCF and then 0x6F9FCF.
TEST(GdiRasterOps, MixModesOnPixels)
{
    constexpr COLORREF kBg = RGB(0x30, 0x60, 0x90), kPen = RGB(0x0F, 0xF0, 0x55);
    const struct {
        int rop;
        COLORREF expect;
    } cases[] = {
        {R2_COPYPEN, kPen},
        {R2_XORPEN, kBg ^ kPen},
        {R2_NOT, ~kBg & 0xFFFFFF},
        {R2_NOTXORPEN, ~(kBg ^ kPen) & 0xFFFFFF},
        {R2_MASKPEN, kBg & kPen},
        {R2_MERGEPEN, kBg | kPen},
        {R2_NOTCOPYPEN, ~kPen & 0xFFFFFF},
        {R2_BLACK, 0x000000},
        {R2_WHITE, 0xFFFFFF},
        {R2_NOP, kBg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rop);
        MemoryCanvas canvas(10, 4, kBg);
        HPEN pen = CreatePen(PS_SOLID, 1, kPen);
        HPEN old = SelectObject(canvas.dc, pen);
        SetROP2(canvas.dc, c.rop);
        EXPECT_EQ(GetROP2(canvas.dc), c.rop);
        MoveToEx(canvas.dc, 1, 1, nullptr);
        LineTo(canvas.dc, 8, 1);
        EXPECT_EQ(canvas.At(4, 1), c.expect);
        // The row below must keep the background, so the mode acts on the painted pixels alone.
        EXPECT_EQ(canvas.At(4, 2), kBg);
        EXPECT_EQ(qAlpha(BitmapImage(canvas.bitmap)->pixel(4, 1)), 255);
        SelectObject(canvas.dc, old);
        DeleteObject(pen);
    }
}

TEST(GdiClipping, ClipRectangleSaveAndRestore)
{
    constexpr COLORREF kC = RGB(1, 2, 3);
    MemoryCanvas canvas(20, 20);
    HBRUSH brush = CreateSolidBrush(kC);
    HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
    // Saved before the pen is selected and the clipping narrowed, so that the one restore undoes
    // both.
    const int level = SaveDC(canvas.dc);
    EXPECT_EQ(level, 1);
    HPEN oldPen = SelectObject(canvas.dc, pen);
    EXPECT_EQ(IntersectClipRect(canvas.dc, 4, 5, 10, 12), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(canvas.dc, 6, 0, 20, 20), SIMPLEREGION);  // intersects: 6..9 x 5..11
    RECT box {};
    EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
    // The box has exclusive right and bottom edges, so 10 and 12 stand for a last column 9 and a
    // last row 11.
    EXPECT_EQ(box.left, 6);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 12);
    RECT all {0, 0, 20, 20};
    FillRect(canvas.dc, &all, brush);
    EXPECT_EQ(canvas.InkBox(kBlack), QRect(QPoint(6, 5), QPoint(9, 11)));
    // The line crosses the canvas, but only its part inside the clipping may appear: x 7 is lit
    // and x 12 is not.
    MoveToEx(canvas.dc, 0, 8, nullptr);
    LineTo(canvas.dc, 20, 8);
    EXPECT_EQ(canvas.At(7, 8), kWhite);
    EXPECT_EQ(canvas.At(12, 8), kBlack);
    EXPECT_EQ(SetPixel(canvas.dc, 15, 15, kWhite), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc, 15, 15), CLR_INVALID);  // reads are clipped too
    EXPECT_EQ(GetPixel(canvas.dc, 7, 8), kWhite);

    // -1 goes back to the latest saved state. That state is then used up, which is why asking for
    // level 1 afterwards fails.
    EXPECT_TRUE(RestoreDC(canvas.dc, -1));
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 20);
    FillRect(canvas.dc, &all, brush);
    EXPECT_EQ(canvas.Count(kC), 400);
    EXPECT_FALSE(RestoreDC(canvas.dc, 1));  // already popped

    HRGN region = CreateRectRgn(0, 0, 3, 3);
    SelectClipRgn(canvas.dc, region);
    canvas.Fill(kBlack);
    // The canvas was covered with kC just before, so the black pixels show exactly what the 3 by 3
    // region let through. A null region then lifts the clipping and the same fill reaches all 400.
    EXPECT_EQ(canvas.Count(kBlack), 9);
    SelectClipRgn(canvas.dc, nullptr);
    canvas.Fill(kBlack);
    EXPECT_EQ(canvas.Count(kBlack), 400);
    (void)oldPen;
    DeleteObject(region);
    EXPECT_TRUE(DeleteObject(pen));  // the restore deselected it
    DeleteObject(brush);
}

TEST(GdiObjects, SelectionAndDeletion)
{
    MemoryCanvas canvas(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 2, 0x123456);
    // SelectObject returns what was selected before, which in a new context is the stock black
    // pen. Selecting it again releases the new pen, and only then does its deletion succeed.
    HPEN first = SelectObject(canvas.dc, pen);
    EXPECT_EQ(first, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen)) << "a selected pen stays";
    EXPECT_EQ(static_cast<HGDIOBJ>(SelectObject(canvas.dc, first)), static_cast<HGDIOBJ>(pen));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(GetStockObject(999), nullptr);

    // One bitmap in one memory context at a time; a selected bitmap cannot be deleted.
    HDC other = CreateCompatibleDC(canvas.dc);
    // The canvas still has this bitmap selected in its own context, so the second context gets
    // null and the bitmap stays where it was.
    EXPECT_EQ(SelectObject(other, canvas.bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(canvas.bitmap));
    EXPECT_TRUE(DeleteDC(other));
    // An unknown mode returns 0 and changes nothing: the next call still reports OPAQUE as the
    // previous mode. The colour setters likewise return the old value, here the defaults of black
    // text on white.
    EXPECT_EQ(SetBkMode(canvas.dc, 7), 0);
    EXPECT_EQ(SetBkMode(canvas.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextColor(canvas.dc, 0x0000FF), 0x000000u);
    EXPECT_EQ(GetTextColor(canvas.dc), 0x0000FFu);
    EXPECT_EQ(SetBkColor(canvas.dc, 0x00FF00), 0xFFFFFFu);
    EXPECT_EQ(SetPixel(nullptr, 0, 0, 0), CLR_INVALID);
    EXPECT_FALSE(LineTo(nullptr, 1, 1));

    // Descriptions: a bitmap's pixels are where the context draws.
    BITMAP bm {};
    ASSERT_EQ(GetObject(canvas.bitmap, int(sizeof bm), &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    SetPixel(canvas.dc, 1, 2, RGB(1, 2, 3));
    // Address of pixel (1,2): two rows of bmWidthBytes, then one pixel of 4 bytes. The bytes run
    // blue, green, red, so the blue 3 comes first and the red 1 third.
    const uint8_t* px = static_cast<const uint8_t*>(bm.bmBits) + 2 * bm.bmWidthBytes + 4 * 1;
    EXPECT_EQ(px[0], 3);  // blue
    EXPECT_EQ(px[2], 1);  // red
    // A buffer one byte short gets 0 instead of a partial description. A null buffer, as with the
    // font below, asks for the size needed.
    EXPECT_EQ(GetObject(canvas.bitmap, int(sizeof bm) - 1, &bm), 0);
    HFONT font = CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    LOGFONTA lf {};
    EXPECT_EQ(GetObject(font, int(sizeof lf), &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    EXPECT_EQ(GetObject(font, 0, nullptr), int(sizeof lf));
    DeleteObject(font);
}

TEST(GdiShapes, WildCoordinatesDrawTheVisiblePartAndReturn)
{
    // Values far off the screen (a bad price scaled into pixels) cost no more than the visible part.
    constexpr int kFar = 2000000000;
    const struct {
        const char* name;
        void (*draw)(HDC);
        QPoint lit;
    } cases[] = {
        {"thin line", [](HDC dc) { MoveToEx(dc, -kFar, 5, nullptr); LineTo(dc, kFar, 5); }, {10, 5}},
        {"thin diagonal", [](HDC dc) { MoveToEx(dc, -kFar, -kFar, nullptr); LineTo(dc, kFar, kFar); }, {7, 7}},
        {"dotted line", [](HDC dc) {
             // The line starts on the canvas, so (1,5) lies in the first run of three lit pixels.
             HPEN p = CreatePen(PS_DOT, 1, 0xFFFFFF);
             HPEN o = SelectObject(dc, p);
             MoveToEx(dc, 0, 5, nullptr);
             LineTo(dc, kFar, 5);
             SelectObject(dc, o);
             DeleteObject(p);
         }, {1, 5}},
        {"wide line", [](HDC dc) {
             HPEN p = CreatePen(PS_SOLID, 3, 0xFFFFFF);
             HPEN o = SelectObject(dc, p);
             MoveToEx(dc, -kFar, 5, nullptr);
             LineTo(dc, kFar, 5);
             SelectObject(dc, o);
             DeleteObject(p);
         }, {10, 5}},
        {"rectangle", [](HDC dc) { Rectangle(dc, -kFar, -kFar, kFar, kFar); }, {10, 10}},
        {"fill", [](HDC dc) {
             RECT r {-kFar, -kFar, kFar, kFar};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         }, {0, 0}},
        {"focus rectangle", [](HDC dc) {
             // The left, right and bottom edges are far outside, leaving the top edge on row 4 to
             // be seen. On black its inverted dots are white.
             RECT r {-kFar, 4, kFar, kFar};
             DrawFocusRect(dc, &r);
         }, {10, 4}},
        {"transparent copy", [](HDC dc) {
             // The width is kFar, so starting at -kFar / 2 puts the canvas near the middle of the
             // target. The source is white and the key black, so no source pixel is left out.
             MemoryCanvas white(2, 2, 0xFFFFFF);
             TransparentBlt(dc, -kFar / 2, -kFar / 2, kFar, kFar, white.dc, 0, 0, 2, 2, 0);
         }, {10, 10}},
        {"text", [](HDC dc) {
             // The text case shows that the calls return. The pixel it is checked by is set by the
             // last line, as the strings themselves land out of sight.
             TextOut(dc, kFar, kFar, "far", 3);
             TextOut(dc, -kFar, -kFar, "far", 3);
             RECT r {-kFar, -kFar, kFar, kFar};
             DrawText(dc, "far", 3, &r, DT_SINGLELINE | DT_CENTER);
             SetPixel(dc, 0, 0, 0xFFFFFF);
         }, {0, 0}},
        {"patterned block", [](HDC dc) { PatBlt(dc, -kFar / 2, -kFar / 2, kFar, kFar, WHITENESS); }, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryCanvas canvas(20, 20);
        // Serves the cases that make no pen of their own; a line with the default black pen could
        // not be seen on the black canvas.
        SelectObject(canvas.dc, static_cast<HPEN>(GetStockObject(WHITE_PEN)));
        c.draw(canvas.dc);
        EXPECT_EQ(canvas.At(c.lit.x(), c.lit.y()), 0xFFFFFFu);
        SelectObject(canvas.dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
    }
}

TEST(GdiBlits, BitBltBetweenMemoryContexts)
{
    MemoryCanvas src(16, 12);
    src.Pattern();
    MemoryCanvas dst(20, 20, 0x202020);
    EXPECT_TRUE(BitBlt(dst.dc, 3, 4, 8, 6, src.dc, 5, 2, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dst.At(3 + x, 4 + y), src.At(5 + x, 2 + y)) << x << "," << y;
    // The comparison above covers the inside of the block; the bounding box shows that nothing
    // outside it was written.
    EXPECT_EQ(dst.InkBox(0x202020), QRect(3, 4, 8, 6));

    // SRCINVERT twice gives the old picture back; NOTSRCCOPY writes the inverted source.
    const QImage before = dst.Snapshot();
    BitBlt(dst.dc, 0, 0, 16, 12, src.dc, 0, 0, SRCINVERT);
    // (1,1) lies outside the copied block, so the old colour there is still the plain 0x202020.
    EXPECT_EQ(dst.At(1, 1), src.At(1, 1) ^ 0x202020);
    BitBlt(dst.dc, 0, 0, 16, 12, src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.Snapshot(), before);
    BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, NOTSRCCOPY);
    EXPECT_EQ(dst.At(1, 1), ~src.At(1, 1) & 0xFFFFFF);
    // Operations that do not read a source accept a null source context. Whitening first gives the
    // inversion a known start: white becomes black.
    BitBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, WHITENESS);
    EXPECT_EQ(dst.At(1, 1), 0xFFFFFFu);
    BitBlt(dst.dc, 0, 0, 2, 2, nullptr, 0, 0, DSTINVERT);
    EXPECT_EQ(dst.At(1, 1), 0x000000u);

    // Within one context: a scroll by 3 pixels reads the pixels as they were.
    const QImage old = src.Snapshot();
    // Source and target overlap. A copy from left to right in place would read columns it had
    // already overwritten and repeat the first three across the row, so the result is compared
    // with a snapshot taken before. The width is 13 because 3 of the 16 columns fall off the edge.
    BitBlt(src.dc, 3, 0, 13, 12, src.dc, 0, 0, SRCCOPY);
    for (int x = 3; x < 16; ++x)
        ASSERT_EQ(src.At(x, 5), FromQRgb(old.pixel(x - 3, 5))) << x;

    // A clipped destination takes only its part.
    dst.Fill(0);
    IntersectClipRect(dst.dc, 0, 0, 5, 5);
    BitBlt(dst.dc, 0, 0, 16, 12, src.dc, 0, 0, SRCCOPY);
    // Joining the ink with the clip rectangle gives that rectangle back when no ink lies outside
    // it.
    EXPECT_EQ(dst.InkBox(0).united(QRect(0, 0, 5, 5)), QRect(0, 0, 5, 5));
}

TEST(GdiObjects, ACopyOfTheImageKeepsItsPicture)
{
    // A paint handler copies the back buffer to draw a volatile layer on it; drawing on, the
    // buffer changes and the copy stays as it was.
    struct Step {
        const char* name;
        void (*draw)(HDC);
    } steps[] = {
        {"brush fill",
         [](HDC dc) {
             RECT r {0, 0, 8, 8};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         }},
        {"thin line", [](HDC dc) { MoveToEx(dc, 0, 3, nullptr); LineTo(dc, 8, 3); }},
        {"pixel", [](HDC dc) { SetPixel(dc, 3, 3, 0xFFFFFF); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        MemoryCanvas canvas(8, 8);
        SelectObject(canvas.dc, static_cast<HPEN>(GetStockObject(WHITE_PEN)));
        MoveToEx(canvas.dc, 0, 0, nullptr);
        LineTo(canvas.dc, 1, 0);
        RECT r {7, 7, 8, 8};
        FillRect(canvas.dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));  // the painter is open
        // A plain QImage copy costs no pixels until one side is written to. Whatever writes to the
        // bitmap next must first give it pixels of its own, or the new drawing would show up in
        // the copy too.
        const QImage copy = *BitmapImage(canvas.bitmap);                         // shares the pixels
        step.draw(canvas.dc);
        // A second drawing after the split: (5,5) must reach the bitmap and stay out of the copy,
        // so that writing goes on in the right one of the two images.
        RECT after {5, 5, 6, 6};
        FillRect(canvas.dc, &after, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        for (const QPoint p : {QPoint(3, 3), QPoint(5, 5)}) {
            EXPECT_EQ(canvas.At(p.x(), p.y()), 0xFFFFFFu) << p.x();
            EXPECT_EQ(FromQRgb(copy.pixel(p)), 0x000000u) << p.x();
        }
        SelectObject(canvas.dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
    }
}

TEST(GdiObjects, ContextOverAnImageTheCallerOwns)
{
    // A widget's own buffer, in a 24-bit format too: lines and fills land in it, nothing else.
    TestApp();
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        SCOPED_TRACE(int(format));
        QImage image(10, 6, format);
        image.fill(Qt::black);
        HDC dc = CreateImageDC(&image);
        SelectObject(dc, static_cast<HPEN>(GetStockObject(WHITE_PEN)));
        MoveToEx(dc, 0, 2, nullptr);
        LineTo(dc, 10, 2);
        RECT r {0, 4, 3, 6};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The same address, not an equal picture: the context draws straight into the caller's
        // image, which stays valid and readable after DeleteDC.
        EXPECT_EQ(DCImage(dc), &image);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
        // The refused bitmap was not selected anywhere, so it can be deleted at once.
        EXPECT_EQ(SelectObject(dc, bitmap), nullptr) << "not a memory context";
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteDC(dc));
        int white = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                white += FromQRgb(image.pixel(x, y)) == 0xFFFFFF;
        // The line lights 10 pixels on row 2 and the fill 3 by 2 pixels on rows 4 and 5. An exact
        // total shows that nothing spilled over, which matters with three bytes to a pixel as well
        // as four.
        EXPECT_EQ(white, 10 + 6);
        EXPECT_EQ(FromQRgb(image.pixel(9, 2)), 0xFFFFFFu);
        EXPECT_EQ(FromQRgb(image.pixel(2, 5)), 0xFFFFFFu);
    }
}

TEST(GdiBlits, TransparentAndConstantAlpha)
{
    constexpr COLORREF kKey = RGB(255, 0, 255), kInk = RGB(0, 200, 0), kBg = RGB(0, 0, 200);
    MemoryCanvas src(6, 6, kKey);
    RECT inner {2, 2, 4, 4};
    HBRUSH ink = CreateSolidBrush(kInk);
    FillRect(src.dc, &inner, ink);
    MemoryCanvas dst(12, 12, kBg);
    EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, 12, 12, src.dc, 0, 0, 6, 6, kKey));
    EXPECT_EQ(dst.Count(kKey), 0);
    // The ink covers 2 by 2 pixels at (2,2), and doubling the 6 by 6 source moves it to (4,4) with
    // a size of 4 by 4. Blending at the edges would leave mixed colours and a larger box.
    EXPECT_EQ(dst.InkBox(kBg), QRect(4, 4, 4, 4));  // stretched twice

    dst.Fill(0x000000);
    MemoryCanvas white(4, 4, 0xFFFFFF);
    // The third field is the constant alpha and the last one, 0, leaves the alpha of the source
    // pixels out of it. White over black then gives 255 * 128 / 255 = 128, with 2 allowed for
    // rounding.
    BLENDFUNCTION half {AC_SRC_OVER, 0, 128, 0};
    EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 4, 4, white.dc, 0, 0, 4, 4, half));
    const int level = GetRValue(dst.At(1, 1));
    EXPECT_NEAR(level, 128, 2);
    EXPECT_EQ(dst.At(5, 5), 0x000000u);
    DeleteObject(ink);
}

}  // namespace
