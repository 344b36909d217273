#pragma once

#include <cstdint>

#include "platform/gdi_handles.h"
#include "platform/messages.h"
#include "platform/win_types.h"

namespace core {
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_NCDESTROY = 0x0082;

constexpr LPARAM MakeLParam(uint16_t low, uint16_t high)
{
    return LPARAM(uint32_t(low) | (uint32_t(high) << 16));
}
constexpr uint16_t LoWord(uintptr_t v) { return uint16_t(v & 0xFFFF); }
constexpr uint16_t HiWord(uintptr_t v) { return uint16_t((v >> 16) & 0xFFFF); }
}  // namespace core

// Light window object: one shared window procedure and a map from window handle to object,
// through which each message reaches the object's virtual WindowProc.
//
// A window is a message target of the platform layer; Create registers it, Destroy sends
// WM_DESTROY and WM_NCDESTROY, unregisters it and destroys the EWnd children first. With the
// delete-on-destroy flag set the object deletes itself at WM_NCDESTROY. GUI thread only.
// Drawing goes through the platform's window drawing (platform/window_drawing.h), which the UI
// installs at start-up; without it a window has no device context.
class EWnd {
public:
    EWnd();
    virtual ~EWnd();
    EWnd(const EWnd&) = delete;
    EWnd& operator=(const EWnd&) = delete;

    // Styles are kept for the subclasses; 1 when the object got its handle, else 0.
    int Create(DWORD exStyle, DWORD style, int x, int y, int width, int height, HWND parent);
    BOOL Destroy();

    // The base procedure: DefWndProc.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // WM_CLOSE destroys the window; every other message gives 0.
    LRESULT DefWndProc(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND GetHandle() const { return m_hWnd; }
    HWND GetParent() const { return m_parent; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    DWORD GetStyle() const { return m_style; }
    DWORD GetExStyle() const { return m_exStyle; }
    void SetDeleteOnDestroy(bool on) { m_deleteOnDestroy = on ? 1 : 0; }

    // The window's device context (null without one); give it back with ReleaseDC.
    HDC GetDC() const;
    int ReleaseDC(HDC dc) const;
    // The size of text (GBK) in dc, or in the window's own context taken and released for the
    // call; a given font is selected for the measure and the previous one put back. The size is
    // also stored in *size when that is not null. {0, 0} when there is nothing to measure with.
    SIZE GetTextExtent(SIZE* size, const char* text, HDC dc = nullptr, HFONT font = nullptr) const;
    // Invalidate, erase and repaint the whole window at once (both do the same).
    void Invalidate() const;
    void UpdateNow() const;

    // The object bound to a handle, or null.
    static EWnd* FromHandle(HWND hwnd);
    // True once the shared window class is set up (first EWnd constructed).
    static bool IsClassRegistered();
    // The shared window procedure; the platform layer's target of every EWnd calls it.
    static LRESULT SharedWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    HWND m_hWnd = 0;
    int32_t m_deleteOnDestroy = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;

private:
    class Target;
    Target* m_target = nullptr;
    HWND m_parent = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
};
