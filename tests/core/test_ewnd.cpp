/*
 * Drives EWnd through creation, messages and destruction with a subclass that records what reaches
 * its window procedure and when it is deleted. The binding between handle and object is checked
 * from both sides, through GetHandle and FromHandle. Ownership is the other theme: a window
 * flagged to delete itself is made with new, the others live on the stack.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/ewnd.h"
#include "platform/core_test_app.h"
#include "platform/messages.h"

namespace {

class Probe : public EWnd {
public:
    explicit Probe(std::vector<UINT>* log = nullptr, bool* deleted = nullptr) : m_log(log), m_deleted(deleted) {}
    ~Probe() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (m_log)
            m_log->push_back(msg);
        // An answer of its own shows that SendMessage reached this override and brought its result
        // back.
        if (msg == WM_USER + 1)
            return 42;
        return EWnd::WindowProc(msg, wParam, lParam);
    }

private:
    std::vector<UINT>* m_log;
    bool* m_deleted;
};

TEST(EWnd, CreateBindsTheHandleAndDestroyUnbindsIt)
{
    CoreTestApp();
    // Declared before the window so that it outlives it; the probe writes to it while being
    // destroyed.
    std::vector<UINT> log;
    Probe wnd(&log);
    ASSERT_EQ(wnd.Create(0, 0, 0, 0, 120, 40, 0), 1);
    const HWND hwnd = wnd.GetHandle();
    ASSERT_NE(hwnd, 0u);
    EXPECT_TRUE(EWnd::IsClassRegistered());
    EXPECT_EQ(EWnd::FromHandle(hwnd), &wnd);
    EXPECT_EQ(wnd.GetWidth(), 120);
    EXPECT_EQ(wnd.GetHeight(), 40);
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(wnd.Create(0, 0, 0, 0, 1, 1, 0), 0) << "a live window is not created twice";

    EXPECT_TRUE(wnd.Destroy());
    EXPECT_EQ(wnd.GetHandle(), 0u);
    EXPECT_EQ(EWnd::FromHandle(hwnd), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 1, 0, 0), 0);
    // The exact list also proves that the refused second Create and the message sent after Destroy
    // left no trace.
    const std::vector<UINT> expected {core::WM_CREATE, core::WM_SIZE, WM_USER + 1, core::WM_DESTROY,
                                      core::WM_NCDESTROY};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(wnd.Destroy());
}

TEST(EWnd, DeleteOnDestroyAndParentTakesItsChildren)
{
    CoreTestApp();
    Probe parent;
    ASSERT_EQ(parent.Create(0, 0, 0, 0, 10, 10, 0), 1);
    bool childDeleted = false;
    // No delete here: destroying the parent destroys the child, whose flag then frees it.
    auto* child = new Probe(nullptr, &childDeleted);
    child->SetDeleteOnDestroy(true);
    ASSERT_EQ(child->Create(0, 0, 0, 0, 5, 5, parent.GetHandle()), 1);
    const HWND childHandle = child->GetHandle();
    Probe keptChild;
    ASSERT_EQ(keptChild.Create(0, 0, 0, 0, 5, 5, parent.GetHandle()), 1);

    parent.Destroy();
    EXPECT_TRUE(childDeleted);
    EXPECT_EQ(EWnd::FromHandle(childHandle), nullptr);
    // Without the flag the child object survives and only loses its handle.
    EXPECT_EQ(keptChild.GetHandle(), 0u);
}

TEST(EWnd, CloseMessageDestroysAndDestructorUnbinds)
{
    CoreTestApp();
    bool deleted = false;
    auto* wnd = new Probe(nullptr, &deleted);
    wnd->SetDeleteOnDestroy(true);
    ASSERT_EQ(wnd->Create(0, 0, 0, 0, 0, 0, 0), 1);
    // The object is gone when this returns, so only the local flag is read afterwards.
    SendMessage(wnd->GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(deleted);

    HWND stale;
    {
        Probe scoped;
        ASSERT_EQ(scoped.Create(0, 0, 0, 0, 0, 0, 0), 1);
        stale = scoped.GetHandle();
    }
    EXPECT_EQ(EWnd::FromHandle(stale), nullptr);
    EXPECT_FALSE(PostMessage(stale, WM_USER, 0, 0));
}

}  // namespace
