#include "core/ewnd.h"

#include <cstring>
#include <vector>

#include "core/emap.h"
#include "platform/gdi_types.h"
#include "platform/window_drawing.h"

namespace {

struct EWndGlobals {
    EMap<HWND, EWnd*> map {10};
    bool registered = false;
};

EWndGlobals& Globals()
{
    static EWndGlobals globals;
    return globals;
}

}  // namespace

// The platform target of one EWnd: forwards every message to the shared procedure.
class EWnd::Target final : public IMessageTarget {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        return EWnd::SharedWndProc(handle, msg, wParam, lParam);
    }
    HWND handle = 0;
};

EWnd::EWnd()
{
    EWndGlobals& g = Globals();
    if (!g.registered) {
        g.registered = true;
        g.map.InitHashTable(131);
    }
}

EWnd::~EWnd()
{
    // A subclass's WindowProc is gone by now; unbind without calling it.
    if (m_hWnd) {
        const HWND hwnd = m_hWnd;
        m_deleteOnDestroy = 0;
        Globals().map.RemoveKey(hwnd);
        m_hWnd = 0;
        if (IWindowDrawing* drawing = WindowDrawing())
            drawing->WindowDestroyed(hwnd);
        UnregisterMessageTarget(hwnd);
    }
    delete m_target;
}

bool EWnd::IsClassRegistered() { return Globals().registered; }

EWnd* EWnd::FromHandle(HWND hwnd)
{
    EWnd* wnd = nullptr;
    if (hwnd && Globals().map.Lookup(hwnd, wnd))
        return wnd;
    return nullptr;
}

int EWnd::Create(DWORD exStyle, DWORD style, int x, int y, int width, int height, HWND parent)
{
    (void)x;
    (void)y;
    if (m_hWnd)
        return 0;
    if (!m_target)
        m_target = new Target;
    const HWND hwnd = RegisterMessageTarget(m_target);
    if (!hwnd)
        return 0;
    if (!Globals().map.SetAt(hwnd, this)) {
        UnregisterMessageTarget(hwnd);
        return 0;
    }
    m_target->handle = hwnd;
    m_hWnd = hwnd;
    m_parent = parent;
    m_style = style;
    m_exStyle = exStyle;
    SharedWndProc(hwnd, core::WM_CREATE, 0, 0);
    if (m_hWnd && (width > 0 || height > 0))
        SharedWndProc(hwnd, core::WM_SIZE, 0,
                      core::MakeLParam(uint16_t(width > 0 ? width : 0), uint16_t(height > 0 ? height : 0)));
    return m_hWnd ? 1 : 0;
}

BOOL EWnd::Destroy()
{
    const HWND hwnd = m_hWnd;
    if (!hwnd)
        return FALSE;
    // Children first, as a parent's destruction takes its child windows with it.
    std::vector<EWnd*> children;
    Globals().map.ForEach([&](HWND, EWnd* wnd) {
        if (wnd->m_parent == hwnd && wnd != this)
            children.push_back(wnd);
    });
    for (EWnd* child : children)
        if (FromHandle(child->m_hWnd) == child)
            child->Destroy();
    SharedWndProc(hwnd, core::WM_DESTROY, 0, 0);
    SharedWndProc(hwnd, core::WM_NCDESTROY, 0, 0);
    return TRUE;
}

LRESULT EWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return DefWndProc(msg, wParam, lParam); }

LRESULT EWnd::DefWndProc(UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_CLOSE)
        Destroy();
    return 0;
}

LRESULT EWnd::SharedWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    EWnd* wnd = FromHandle(hwnd);
    if (!wnd)
        return 0;
    if (msg == core::WM_SIZE) {
        wnd->m_width = core::LoWord(uintptr_t(lParam));
        wnd->m_height = core::HiWord(uintptr_t(lParam));
        if (IWindowDrawing* drawing = WindowDrawing())
            drawing->WindowSized(hwnd, wnd->m_width, wnd->m_height);
    }
    const LRESULT result = wnd->WindowProc(msg, wParam, lParam);
    if (msg == core::WM_NCDESTROY && FromHandle(hwnd) == wnd) {
        Globals().map.RemoveKey(hwnd);
        wnd->m_hWnd = 0;
        if (IWindowDrawing* drawing = WindowDrawing())
            drawing->WindowDestroyed(hwnd);
        UnregisterMessageTarget(hwnd);
        if (wnd->m_deleteOnDestroy)
            delete wnd;
    }
    return result;
}

HDC EWnd::GetDC() const
{
    IWindowDrawing* drawing = WindowDrawing();
    return drawing && m_hWnd ? drawing->GetDC(m_hWnd) : nullptr;
}

int EWnd::ReleaseDC(HDC dc) const
{
    IWindowDrawing* drawing = WindowDrawing();
    return drawing && m_hWnd && dc ? drawing->ReleaseDC(m_hWnd, dc) : 0;
}

SIZE EWnd::GetTextExtent(SIZE* size, const char* text, HDC dc, HFONT font) const
{
    SIZE result {0, 0};
    IWindowDrawing* drawing = WindowDrawing();
    HDC own = nullptr;
    if (drawing && !dc)
        dc = own = GetDC();
    if (drawing && dc && text) {
        HFONT previous = font ? drawing->SelectObject(dc, font) : nullptr;
        drawing->GetTextExtentPoint32(dc, text, int(std::strlen(text)), &result);
        if (previous)
            drawing->SelectObject(dc, previous);
    }
    if (own)
        ReleaseDC(own);
    if (size)
        *size = result;
    return result;
}

void EWnd::Invalidate() const
{
    if (IWindowDrawing* drawing = WindowDrawing(); drawing && m_hWnd)
        drawing->RedrawWindow(m_hWnd, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void EWnd::UpdateNow() const { Invalidate(); }
