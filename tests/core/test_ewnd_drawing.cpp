/*
 * Replaces the drawing back end with a recorder and checks which calls EWnd makes to it, in which
 * order. The fixture installs the recorder before each test and removes it afterwards; window
 * calls then end up as short text lines in its log. Tests clear the log after Create, because
 * creation itself already reports a size. The last test covers the two cases with nothing to draw
 * on: no window handle, and no back end installed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/ewnd.h"
#include "platform/core_test_app.h"
#include "platform/gdi_types.h"
#include "platform/window_drawing.h"

namespace {

// Records the calls; its handles are tokens that are never dereferenced.
class FakeDrawing final : public IWindowDrawing {
public:
    void WindowSized(HWND hwnd, int w, int h) override
    {
        // The first number is 1 if the handle is the watched one, else 0.
        log.push_back("sized " + std::to_string(hwnd == watched) + " " + std::to_string(w) + "x" + std::to_string(h));
    }
    void WindowDestroyed(HWND hwnd) override { log.push_back("destroyed " + std::to_string(hwnd == watched)); }
    HDC GetDC(HWND) override
    {
        log.push_back("getdc");
        return own;
    }
    int ReleaseDC(HWND, HDC dc) override
    {
        log.push_back(dc == own ? "release own" : "release other");
        return 1;
    }
    BOOL RedrawWindow(HWND, const RECT* rect, UINT flags) override
    {
        // The 1 stands for a null rectangle, meaning the whole window.
        log.push_back("redraw " + std::to_string(rect == nullptr) + " " + std::to_string(flags));
        return TRUE;
    }
    HFONT SelectObject(HDC dc, HFONT font) override
    {
        // Returning one fixed previous font lets the log tell the selection of the caller's font
        // from the restoring of the old one.
        log.push_back(std::string("select ") + (font == previousFont ? "previous" : "given") +
                      (dc == own ? " into own" : " into given"));
        return previousFont;
    }
    BOOL GetTextExtentPoint32(HDC, const char* text, int length, SIZE* size) override
    {
        // Pretends each character is 7 wide and the text 13 high, so "abc" measures 21 x 13.
        log.push_back("measure " + std::string(text, size_t(length)));
        *size = SIZE {7 * length, 13};
        return TRUE;
    }

    std::vector<std::string> log;
    HWND watched = 0;
    // Four addresses in one array, so the fake handles are non-null and differ from one another.
    char tokens[4] = {};
    HDC own = reinterpret_cast<HDC>(&tokens[0]);
    HDC given = reinterpret_cast<HDC>(&tokens[1]);
    HFONT font = reinterpret_cast<HFONT>(&tokens[2]);
    HFONT previousFont = reinterpret_cast<HFONT>(&tokens[3]);
};

class EWndDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoreTestApp();
        SetWindowDrawing(&drawing);
    }
    // Runs before the drawing member is destroyed, so no pointer to it is left installed.
    void TearDown() override { SetWindowDrawing(nullptr); }
    FakeDrawing drawing;
};

TEST_F(EWndDrawingTest, SizeAndDestructionReachTheBackBuffer)
{
    EWnd wnd;
    ASSERT_EQ(wnd.Create(0, 0, 0, 0, 40, 14, 0), 1);
    drawing.watched = wnd.GetHandle();
    // Create reports the size before it returns, while watched is still 0, hence "sized 0".
    EXPECT_EQ(drawing.log, (std::vector<std::string> {"sized 0 40x14"}));  // handle known after Create
    drawing.log.clear();
    // The width goes in the low half of lParam and the height in the high half: 33 x 14.
    EWnd::SharedWndProc(wnd.GetHandle(), core::WM_SIZE, 0, core::MakeLParam(33, 14));
    wnd.Destroy();
    EXPECT_EQ(drawing.log, (std::vector<std::string> {"sized 1 33x14", "destroyed 1"}));
}

TEST_F(EWndDrawingTest, TextExtentTakesAndReleasesItsOwnContext)
{
    EWnd wnd;
    ASSERT_EQ(wnd.Create(0, 0, 0, 0, 10, 10, 0), 1);
    drawing.log.clear();
    struct Case {
        const char* name;
        bool giveDc, giveFont;
        std::vector<std::string> calls;
    };
    // A context is fetched and released only if the caller gave none, and a font is selected and
    // put back only if one was given. The old font must go back before the context is released.
    const std::vector<Case> cases = {
        {"own context, font", false, true,
         {"getdc", "select given into own", "measure abc", "select previous into own", "release own"}},
        {"own context, no font", false, false, {"getdc", "measure abc", "release own"}},
        {"given context, font", true, true,
         {"select given into given", "measure abc", "select previous into given"}},
        {"given context, no font", true, false, {"measure abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawing.log.clear();
        // Starts at -1 so that an out value left unwritten would show.
        SIZE out {-1, -1};
        const SIZE s = wnd.GetTextExtent(&out, "abc", c.giveDc ? drawing.given : nullptr,
                                         c.giveFont ? drawing.font : nullptr);
        EXPECT_EQ(s.cx, 21);
        EXPECT_EQ(s.cy, 13);
        EXPECT_EQ(out.cx, 21);
        EXPECT_EQ(drawing.log, c.calls);
    }
    // Without an out pointer the size is still returned.
    EXPECT_EQ(wnd.GetTextExtent(nullptr, "ab").cx, 14);
}

TEST_F(EWndDrawingTest, InvalidateAndUpdateNowRedrawAtOnce)
{
    EWnd wnd;
    ASSERT_EQ(wnd.Create(0, 0, 0, 0, 0, 0, 0), 1);
    drawing.log.clear();
    wnd.Invalidate();
    wnd.UpdateNow();
    const std::string expected = "redraw 1 " + std::to_string(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // Both calls produce the same immediate full redraw, so the log holds the line twice.
    EXPECT_EQ(drawing.log, (std::vector<std::string> {expected, expected}));
    EXPECT_EQ(wnd.GetDC(), drawing.own);
    EXPECT_EQ(wnd.ReleaseDC(drawing.own), 1);
}

TEST_F(EWndDrawingTest, NoWindowOrNoDrawingGivesNothing)
{
    EWnd unborn;
    // The recorder is installed here, so the empty log shows that a missing handle alone stops the
    // calls.
    EXPECT_EQ(unborn.GetDC(), nullptr);
    unborn.Invalidate();
    EXPECT_EQ(unborn.GetTextExtent(nullptr, "x").cx, 0);
    EXPECT_TRUE(drawing.log.empty());

    SetWindowDrawing(nullptr);
    EWnd wnd;
    ASSERT_EQ(wnd.Create(0, 0, 0, 0, 5, 5, 0), 1);
    EXPECT_EQ(wnd.GetDC(), nullptr);
    // Starts at 3 to show that the out size is set to zero, not left as it was.
    SIZE out {3, 3};
    const SIZE s = wnd.GetTextExtent(&out, "abc");
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(out.cy, 0);
    wnd.UpdateNow();
    EXPECT_TRUE(drawing.log.empty());
}

}  // namespace
