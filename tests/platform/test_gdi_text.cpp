/*
 * Draws and measures Chinese text through GDI calls on a memory canvas and judges the result by
 * returned extents and by pixel colours. Strings start as UTF-8, and most pass through Utf8ToGbk
 * and reach the text calls as GBK with a byte count. Expected positions are computed from an
 * extent measured with the same font, so the tests don't depend on exact glyph sizes. Attributes
 * set on a dc persist, so a test takes a new canvas or refills the old one where earlier drawing
 * would disturb the check.
 */
#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "platform/gbk.h"

namespace {

// The three colours must differ pairwise, because the tests tell untouched canvas, glyph and
// opaque cell apart by exact colour.
constexpr COLORREF kBg = RGB(0, 0, 0x80), kText = RGB(0xFF, 0xFF, 0), kBox = RGB(0x20, 0xA0, 0x20);

// A crisp CJK font, so that text pixels carry exactly the text colour.
HFONT CrispFont(int height, int weight = FW_NORMAL, const char* face = "宋体")
{
    // A blended edge pixel would match neither the text nor the background colour and would break
    // the exact pixel sums below.
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, GB2312_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                      Utf8ToGbk(face).c_str());
}

class TextCanvas : public MemoryCanvas {
public:
    explicit TextCanvas(int w = 120, int h = 60, int height = -16) : MemoryCanvas(w, h, kBg)
    {
        font = CrispFont(height);
        old = SelectObject(dc, font);
        SetTextColor(dc, kText);
    }
    ~TextCanvas()
    {
        // GDI objects must not be deleted while selected, so the old font goes back first. This
        // body runs before the base destructor, while the base part of the canvas still exists.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    SIZE Extent(const std::string& utf8)
    {
        SIZE s {};
        const std::string gbk = Utf8ToGbk(utf8);
        // The length counts GBK bytes, not characters: "卖" passes 2. If the call fails, the test
        // records it and carries on.
        EXPECT_TRUE(GetTextExtentPoint32(dc, gbk.data(), int(gbk.size()), &s));
        return s;
    }
    void Out(int x, int y, const std::string& utf8)
    {
        const std::string gbk = Utf8ToGbk(utf8);
        TextOut(dc, x, y, gbk.data(), int(gbk.size()));
    }
    HFONT font;
    HFONT old;
};

TEST(GdiText, ExtentsOfCjkTextGrowWithEveryCharacter)
{
    TextCanvas canvas;
    const std::string text = "上证指数卖一A股12";
    // The same text as code points lets the loop add one whole character at a time; stepping
    // through the UTF-8 bytes would split the Chinese ones.
    const std::u32string chars = U"上证指数卖一A股12";
    int previous = 0;
    std::string prefix;
    for (char32_t c : chars) {
        prefix = GbkToUtf8(Utf8ToGbk(prefix));  // still valid text
        QString q = QString::fromStdU32String(std::u32string(1, c));
        prefix += q.toStdString();
        const SIZE s = canvas.Extent(prefix);
        EXPECT_GT(s.cx, previous) << prefix;
        EXPECT_GT(s.cy, 0);
        previous = s.cx;
    }
    // A CJK character is about one character height wide; an empty text has no width but a height.
    const SIZE one = canvas.Extent("卖");
    // The font asks for a 16-pixel character height; the range of 12 to 20 leaves room for
    // whichever face is really used.
    EXPECT_GE(one.cx, 12);
    EXPECT_LE(one.cx, 20);
    const SIZE none = canvas.Extent("");
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, one.cy);
    TEXTMETRICA tm {};
    ASSERT_TRUE(GetTextMetrics(canvas.dc, &tm));
    EXPECT_EQ(tm.tmHeight, one.cy);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    // The screen-text form measures the same.
    SIZE q {};
    // This overload takes a QString directly, with no GBK conversion or length, and must agree
    // with the GBK route.
    GetTextExtentPoint32(canvas.dc, QStringLiteral("卖一"), &q);
    EXPECT_EQ(q.cx, canvas.Extent("卖一").cx);
}

TEST(GdiText, FontHeightsWeightAndFallback)
{
    struct Case {
        // A negative height sets the character height, so the cell may be taller: -12 allows 12 to
        // 18. A positive one sets the cell height itself, so 20 allows only 19 to 21.
        int height;
        int minCell, maxCell;
    } cases[] = {{-12, 12, 18}, {-24, 24, 34}, {20, 19, 21}, {14, 13, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        TextCanvas canvas(60, 40, c.height);
        const SIZE s = canvas.Extent("价");
        EXPECT_GE(s.cy, c.minCell);
        EXPECT_LE(s.cy, c.maxCell);
    }
    // Bold text is at least as wide; a face that is not installed still renders CJK text.
    TextCanvas canvas;
    HFONT bold = CrispFont(-16, FW_BOLD, "Tahoma");
    const SIZE normal = canvas.Extent("成交量Volume");
    SelectObject(canvas.dc, bold);
    const SIZE wide = canvas.Extent("成交量Volume");
    EXPECT_GE(wide.cx, normal.cx);
    canvas.Out(2, 2, "成交量");
    EXPECT_GT(canvas.Count(kText), 20);
    // Deselects the bold font so that it can be deleted; the canvas still owns and later deletes
    // its own font.
    SelectObject(canvas.dc, canvas.font);
    DeleteObject(bold);
}

TEST(GdiText, BackgroundModesAndColours)
{
    TextCanvas canvas;
    const SIZE s = canvas.Extent("卖一");
    // Opaque (the default): the whole cell is background colour or text colour.
    SetBkColor(canvas.dc, kBox);
    canvas.Out(10, 10, "卖一");
    // The cell is filled with kBox, so everything that differs from kBg spans exactly the measured
    // extent.
    EXPECT_EQ(canvas.InkBox(kBg), QRect(10, 10, s.cx, s.cy));
    EXPECT_GT(canvas.Count(kText), 20);
    EXPECT_EQ(canvas.Count(kBox) + canvas.Count(kText), s.cx * s.cy);

    // Transparent: only the glyphs change the image, all in the text colour.
    canvas.Fill(kBg);
    // SetBkMode returns the previous mode, which also proves that the drawing above ran in the
    // default opaque mode.
    EXPECT_EQ(SetBkMode(canvas.dc, TRANSPARENT), OPAQUE);
    canvas.Out(10, 10, "卖一");
    EXPECT_EQ(canvas.Count(kBox), 0);
    const int ink = canvas.Count(kText);
    EXPECT_GT(ink, 20);
    EXPECT_EQ(canvas.Count(kBg) + ink, canvas.Width() * canvas.Height());
    // Glyphs need not touch the edges of their cell, so only containment can be checked here.
    EXPECT_TRUE(QRect(10, 10, s.cx, s.cy).contains(canvas.InkBox(kBg)));

    // Text is not affected by the mix mode.
    canvas.Fill(kBg);
    // If the mix mode applied, yellow (FF,FF,00) over the blue (00,00,80) would give (FF,FF,80),
    // and the count of kText pixels would drop to 0.
    SetROP2(canvas.dc, R2_XORPEN);
    canvas.Out(10, 10, "卖一");
    EXPECT_EQ(canvas.Count(kText), ink);
}

TEST(GdiText, AlignmentPlacesTheReferencePoint)
{
    struct Case {
        const char* name;
        UINT align;
        // For an extent 32 wide, right alignment starts the cell at 60 - 32 = 28 and centring at
        // 60 - 16 = 44.
        int left, top;  // of the cell, given the extent (w, h) and the reference point (60, 30)
    };
    TextCanvas probe;
    const SIZE s = probe.Extent("委比");
    TEXTMETRICA tm {};
    GetTextMetrics(probe.dc, &tm);
    const std::vector<Case> cases = {
        {"left top", TA_LEFT | TA_TOP, 60, 30},
        {"right", TA_RIGHT | TA_TOP, 60 - s.cx, 30},
        {"centre", TA_CENTER | TA_TOP, 60 - s.cx / 2, 30},
        {"bottom", TA_LEFT | TA_BOTTOM, 60, 30 - s.cy},
        {"baseline", TA_LEFT | TA_BASELINE, 60, 30 - tm.tmAscent},
        {"right bottom", TA_RIGHT | TA_BOTTOM, 60 - s.cx, 30 - s.cy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextCanvas canvas;
        SetBkColor(canvas.dc, kBox);
        SetTextAlign(canvas.dc, c.align);
        canvas.Out(60, 30, "委比");
        EXPECT_EQ(canvas.InkBox(kBg), QRect(c.left, c.top, s.cx, s.cy));
    }
    // The current position: text follows text.
    TextCanvas canvas;
    // With TA_UPDATECP, TextOut ignores its x and y, starts at the current position and moves it
    // on by the text width; hence the zeros passed below.
    SetTextAlign(canvas.dc, TA_UPDATECP);
    MoveToEx(canvas.dc, 5, 5, nullptr);
    canvas.Out(0, 0, "买");
    canvas.Out(0, 0, "卖");
    POINT at {};
    // MoveToEx hands back the position it replaces, which is how the advanced position is read.
    MoveToEx(canvas.dc, 0, 0, &at);
    EXPECT_EQ(at.x, 5 + probe.Extent("买").cx + probe.Extent("卖").cx);
    EXPECT_EQ(canvas.InkBox(kBg).left(), 5);
}

TEST(GdiText, DrawTextFlagsPlaceTheTextInTheRectangle)
{
    // The right and bottom edges are exclusive, which leaves an area 100 wide and 40 high.
    const RECT r {10, 5, 110, 45};
    struct Case {
        const char* name;
        UINT format;
        int left, top;  // expected cell position, from the extent (w, h)
    };
    TextCanvas probe;
    const SIZE s = probe.Extent("现手");
    const std::vector<Case> cases = {
        {"left top", DT_LEFT | DT_TOP | DT_SINGLELINE, 10, 5},
        {"right", DT_RIGHT | DT_SINGLELINE, 110 - s.cx, 5},
        {"centre", DT_CENTER | DT_SINGLELINE, 10 + (100 - s.cx) / 2, 5},
        {"vertical centre", DT_VCENTER | DT_SINGLELINE, 10, 5 + (40 - s.cy) / 2},
        {"bottom right", DT_BOTTOM | DT_RIGHT | DT_SINGLELINE, 110 - s.cx, 45 - s.cy},
        {"vertical centre needs a single line", DT_VCENTER, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextCanvas canvas;
        SetBkColor(canvas.dc, kBox);
        RECT box = r;
        const std::string gbk = Utf8ToGbk("现手");
        const int height = DrawText(canvas.dc, gbk.data(), int(gbk.size()), &box, c.format | DT_NOPREFIX);
        const bool placed = (c.format & DT_SINGLELINE) && (c.format & (DT_VCENTER | DT_BOTTOM));
        // For vertically centred or bottom text, DrawText returns the distance from the
        // rectangle's top to the text's bottom. With a 16-pixel cell, centring gives a top of 5 +
        // 12 = 17 and a result of 17 + 16 - 5 = 28. Otherwise it is the plain text height.
        EXPECT_EQ(height, placed ? c.top + s.cy - r.top : s.cy);
        const QRect ink = canvas.InkBox(kBg);
        // One pixel of tolerance covers rounding when an odd remainder is halved.
        EXPECT_NEAR(ink.left(), c.left, 1);
        EXPECT_NEAR(ink.top(), c.top, 1);
        EXPECT_EQ(ink.width(), s.cx);
        EXPECT_EQ(ink.height(), s.cy);
    }
}

TEST(GdiText, DrawTextMeasuresWrapsAndClips)
{
    TextCanvas canvas(200, 120);
    const SIZE s = canvas.Extent("涨跌幅");
    // DT_CALCRECT measures without drawing.
    RECT calc {5, 5, 6, 6};
    const std::string one = Utf8ToGbk("涨跌幅");
    EXPECT_EQ(DrawText(canvas.dc, one.data(), -1, &calc, DT_CALCRECT | DT_SINGLELINE), s.cy);
    EXPECT_EQ(calc.right, 5 + s.cx);
    EXPECT_EQ(calc.bottom, 5 + s.cy);
    EXPECT_EQ(canvas.Count(kBg), 200 * 120);
    // Word-wrapped into a narrow box the text takes several lines and keeps the width.
    const std::string many = Utf8ToGbk("点击鼠标右键，在弹出的菜单中指定窗口内容。");
    // The box is nine characters wide and the text has 21, so it needs at least three lines. The
    // bottom of 16 is only a start value: DT_CALCRECT replaces it, and the drawing below reuses
    // the updated rectangle.
    RECT narrow {15, 15, 15 + 3 * s.cx, 16};
    const int tall = DrawText(canvas.dc, many.data(), -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(tall, 3 * s.cy);
    EXPECT_EQ(narrow.right, 15 + 3 * s.cx);
    EXPECT_EQ(narrow.bottom, 15 + tall);
    // Drawn, it stays inside the rectangle; a short box clips it unless DT_NOCLIP.
    SetBkMode(canvas.dc, TRANSPARENT);
    DrawText(canvas.dc, many.data(), -1, &narrow, DT_WORDBREAK);
    EXPECT_TRUE(QRect(15, 15, 3 * s.cx, tall).contains(canvas.InkBox(kBg)));
    EXPECT_GT(canvas.InkBox(kBg).height(), 2 * s.cy);
    canvas.Fill(kBg);
    RECT low {15, 15, 15 + 3 * s.cx, 15 + s.cy / 2};
    DrawText(canvas.dc, one.data(), -1, &low, DT_SINGLELINE);
    // QRect::bottom() is the last row inside, while the RECT bottom is exclusive, so clipped ink
    // must stay strictly below that value.
    EXPECT_LT(canvas.InkBox(kBg).bottom(), 15 + s.cy / 2);
    canvas.Fill(kBg);
    DrawText(canvas.dc, one.data(), -1, &low, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GE(canvas.InkBox(kBg).bottom(), 15 + s.cy / 2);
    // DT_END_ELLIPSIS shortens a line to the rectangle even where it could draw outside.
    canvas.Fill(kBg);
    RECT shortBox {10, 60, 10 + s.cx, 60 + s.cy};
    DrawText(canvas.dc, many.data(), -1, &shortBox, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
    EXPECT_LE(canvas.InkBox(kBg).right(), 10 + s.cx);
    // Guards against passing with an almost empty line: more than about one character must remain.
    EXPECT_GT(canvas.InkBox(kBg).width(), s.cx / 3);
    canvas.Fill(kBg);
    DrawText(canvas.dc, many.data(), -1, &shortBox, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(canvas.InkBox(kBg).right(), 10 + 2 * s.cx);
    // A prefix character is hidden unless DT_NOPREFIX.
    RECT a {0, 0, 200, 40}, b = a;
    // Here "&File" is measured as "File", so its width must be smaller than with DT_NOPREFIX.
    EXPECT_GT(DrawText(canvas.dc, "&File", -1, &a, DT_CALCRECT | DT_SINGLELINE), 0);
    DrawText(canvas.dc, "&File", -1, &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_LT(a.right, b.right);
}

TEST(GdiText, ExtTextOutOpaqueRectangleAndClipping)
{
    TextCanvas canvas;
    SetBkMode(canvas.dc, TRANSPARENT);
    SetBkColor(canvas.dc, kBox);
    const RECT r {5, 5, 25, 15};
    const std::string gbk = Utf8ToGbk("成交额");
    // ETO_OPAQUE fills the rectangle even though the background mode is transparent, and
    // ETO_CLIPPED cuts the larger text to the same 20 by 10 pixels.
    EXPECT_TRUE(ExtTextOut(canvas.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, gbk.data(), UINT(gbk.size()), nullptr));
    EXPECT_EQ(canvas.InkBox(kBg), QRect(5, 5, 20, 10));
    EXPECT_GT(canvas.Count(kText), 0);
    EXPECT_GT(canvas.Count(kBox), 0);
}

}  // namespace
