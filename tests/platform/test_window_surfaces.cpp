/*
 * Checks the back buffer behind a window handle: when WM_PAINT is sent, how GetDC and ReleaseDC
 * share one context, and how an attached QWidget shows the pixels. PaintingWindow stands in for a
 * real window; it counts its paints and fills the update area with one colour, so a test can tell
 * from the counter and single pixels what was painted and when. A surface comes from WindowSized
 * or AttachWindowSurface and must exist before pixels are read.
 */
#include <functional>
#include <vector>

#include <QWidget>

#include "gdi_fixture.h"
#include "platform/messages.h"
#include "platform/window_drawing.h"

namespace {

constexpr COLORREF kPaint = RGB(0x40, 0x80, 0xC0);

// A window that paints its whole client area in one colour on WM_PAINT.
class PaintingWindow final : public IMessageTarget {
public:
    PaintingWindow() { hwnd = RegisterMessageTarget(this); }
    ~PaintingWindow() override
    {
        // The surface is dropped while its handle is still registered.
        DetachWindowSurface(hwnd);
        UnregisterMessageTarget(hwnd);
    }
    LRESULT WindowProc(UINT msg, WPARAM, LPARAM) override
    {
        if (msg != WM_PAINT)
            return 0;
        ++paints;
        PAINTSTRUCT ps {};
        // BeginPaint also clears the update region; without it the window would stay marked and be
        // painted again.
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH b = CreateSolidBrush(colour);
        FillRect(dc, &ps.rcPaint, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    COLORREF Pixel(int x, int y) const
    {
        // With no surface or a point outside it the result is CLR_INVALID, which matches no colour
        // used here, so the comparison fails instead of reading out of bounds.
        const QImage* img = WindowSurfaceImage(hwnd);
        return img && img->rect().contains(x, y) ? FromQRgb(img->pixel(x, y)) : CLR_INVALID;
    }
    HWND hwnd = 0;
    int paints = 0;
    COLORREF colour = kPaint;
};

class WindowSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        InstallWindowDrawing();
    }
};

TEST_F(WindowSurfaceTest, RedrawSendsPaintAtOnceOrOnceFromTheEventLoop)
{
    PaintingWindow wnd;
    IWindowDrawing* drawing = WindowDrawing();
    ASSERT_NE(drawing, nullptr);
    drawing->WindowSized(wnd.hwnd, 30, 20);
    ASSERT_NE(WindowSurfaceImage(wnd.hwnd), nullptr);
    EXPECT_EQ(WindowSurfaceImage(wnd.hwnd)->size(), QSize(30, 20));

    // Invalidate, erase and update now: painted before the call returns.
    EXPECT_TRUE(drawing->RedrawWindow(wnd.hwnd, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW));
    EXPECT_EQ(wnd.paints, 1);
    // (29, 19) is the last pixel of a 30 x 20 surface, so the fill reached the far corner.
    EXPECT_EQ(wnd.Pixel(29, 19), kPaint);
    // Nothing marked: no paint.
    UpdateWindow(wnd.hwnd);
    EXPECT_EQ(wnd.paints, 1);

    // Several invalidations give one paint, later.
    wnd.colour = 0x0000FF;
    InvalidateRect(wnd.hwnd, nullptr, TRUE);
    InvalidateRect(wnd.hwnd, nullptr, TRUE);
    EXPECT_EQ(wnd.paints, 1);
    EXPECT_TRUE(PumpUntil([&] { return wnd.paints == 2; }));
    // One more round of events gives a surplus paint the chance to show up in the counter.
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.paints, 2);
    // A COLORREF is 0x00BBGGRR, so this is red.
    EXPECT_EQ(wnd.Pixel(0, 0), 0x0000FFu);

    // A validated window is not painted.
    InvalidateRect(wnd.hwnd, nullptr, FALSE);
    RedrawWindow(wnd.hwnd, nullptr, RDW_VALIDATE);
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.paints, 2);

    // A larger size keeps the old pixels and marks the window.
    drawing->WindowSized(wnd.hwnd, 40, 25);
    // Read before any new paint, so the red can only be carried over from the smaller buffer.
    EXPECT_EQ(wnd.Pixel(5, 5), 0x0000FFu);
    UpdateWindow(wnd.hwnd);
    EXPECT_EQ(wnd.paints, 3);
}

TEST_F(WindowSurfaceTest, OneContextPerWindowResetAtTheFirstGetDC)
{
    PaintingWindow wnd;
    WindowDrawing()->WindowSized(wnd.hwnd, 10, 10);
    HDC a = GetDC(wnd.hwnd);
    ASSERT_NE(a, nullptr);
    HDC b = GetDC(wnd.hwnd);
    EXPECT_EQ(a, b);
    SetTextColor(a, 0x123456);
    HPEN pen = CreatePen(PS_SOLID, 1, 0xFF);
    SelectObject(a, pen);
    EXPECT_FALSE(DeleteDC(a)) << "a window's context goes back with ReleaseDC";
    EXPECT_EQ(ReleaseDC(wnd.hwnd, b), 1);
    // Two GetDC calls less one release leave one hold, so the colour set above is still there.
    EXPECT_EQ(GetTextColor(a), 0x123456u) << "still held once";
    EXPECT_EQ(ReleaseDC(wnd.hwnd, a), 1);
    EXPECT_EQ(ReleaseDC(wnd.hwnd, a), 0) << "released more often than taken";
    // The pen was never selected out by hand; deleting it works only if the last release did that.
    EXPECT_TRUE(DeleteObject(pen)) << "the released context holds nothing";

    HDC again = GetDC(wnd.hwnd);
    EXPECT_EQ(GetTextColor(again), 0x000000u);
    EXPECT_EQ(GetCurrentObject(again, OBJ_PEN), GetStockObject(BLACK_PEN));
    ReleaseDC(wnd.hwnd, again);

    // A stale handle has no context; the screen context measures text.
    const HWND stale = RegisterMessageTarget(&wnd);
    // Registering and unregistering a second handle gives one that was valid once, while wnd.hwnd
    // stays registered.
    UnregisterMessageTarget(stale);
    EXPECT_EQ(GetDC(stale), nullptr);
    EXPECT_FALSE(RedrawWindow(stale, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));
    HDC screen = GetDC(0);
    ASSERT_NE(screen, nullptr);
    SIZE s {};
    EXPECT_TRUE(GetTextExtentPoint32(screen, QStringLiteral("行情"), &s));
    EXPECT_GT(s.cx, 0);
    EXPECT_EQ(ReleaseDC(0, screen), 1);
}

TEST_F(WindowSurfaceTest, AttachedWidgetShowsTheBackBuffer)
{
    PaintingWindow wnd;
    QWidget widget;
    widget.resize(24, 16);
    AttachWindowSurface(wnd.hwnd, &widget);
    widget.show();
    EXPECT_EQ(WindowSurfaceImage(wnd.hwnd)->size(), QSize(24, 16));
    // The widget's paint asks the window for WM_PAINT first, then shows the buffer.
    const QImage shot = widget.grab().toImage();
    EXPECT_EQ(wnd.paints, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.paints, 1) << "showing the buffer asks for no second WM_PAINT";
    EXPECT_EQ(FromQRgb(shot.pixel(3, 3)), kPaint);
    // Drawing through GetDC shows once the context is released.
    HDC dc = GetDC(wnd.hwnd);
    HBRUSH b = CreateSolidBrush(0x00FF00);
    RECT r {0, 0, 5, 5};
    FillRect(dc, &r, b);
    ReleaseDC(wnd.hwnd, dc);
    DeleteObject(b);
    const QImage after = widget.grab().toImage();
    // The window's own colour is still kPaint, so a WM_PAINT in between would have covered the
    // green; (10, 10) lies outside the 5 x 5 fill.
    EXPECT_EQ(FromQRgb(after.pixel(2, 2)), 0x00FF00u);
    EXPECT_EQ(FromQRgb(after.pixel(10, 10)), kPaint);
    widget.resize(30, 20);
    EXPECT_EQ(WindowSurfaceImage(wnd.hwnd)->size(), QSize(30, 20));
    // (27, 18) lies outside the old 24 x 16 area, so its colour must come from a new paint.
    EXPECT_EQ(FromQRgb(widget.grab().toImage().pixel(27, 18)), kPaint) << "repainted after the resize";
    // The destructor of wnd detaches once more, so a repeated detach has to be harmless.
    DetachWindowSurface(wnd.hwnd);
    EXPECT_EQ(WindowSurfaceImage(wnd.hwnd), nullptr);
}

}  // namespace
