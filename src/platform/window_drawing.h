#pragma once

#include "platform/gdi_handles.h"
#include "platform/win_types.h"

// The drawing calls that core objects (EWnd) make on their windows. The UI half implements them
// over its back buffers and installs them at start-up (InstallWindowDrawing, platform/ui/gdi.h);
// with none installed, core windows simply have no device context (GetDC gives null).
class IWindowDrawing {
public:
    virtual ~IWindowDrawing();

    // The window got a client size, or lost its window (its back buffer goes with it).
    virtual void WindowSized(HWND hwnd, int width, int height) = 0;
    virtual void WindowDestroyed(HWND hwnd) = 0;

    virtual HDC GetDC(HWND hwnd) = 0;
    virtual int ReleaseDC(HWND hwnd, HDC dc) = 0;
    virtual BOOL RedrawWindow(HWND hwnd, const RECT* update, UINT flags) = 0;
    virtual HFONT SelectObject(HDC dc, HFONT font) = 0;
    virtual BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size) = 0;
};

// Null when no UI is installed. GUI thread only.
IWindowDrawing* WindowDrawing();
void SetWindowDrawing(IWindowDrawing* drawing);
