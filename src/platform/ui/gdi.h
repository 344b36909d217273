#pragma once

#include <QString>

#include "platform/gdi_types.h"
#include "platform/ui/gdi_objects.h"

class QImage;
class QWidget;

// The drawing calls of the terminal, with the Win32 names and semantics, over QPainter on QImage
// back buffers. Text arguments of the char* forms are GBK bytes; the QString forms take screen text.
// Coordinates are device pixels; right and bottom edges of a RECT are exclusive. GUI thread only.

// Objects. Pens one pixel wide are drawn pixel by pixel as on Windows (start painted, end left out,
// the dash pattern in pixels: dotted 3 on 3 off, geometric dotted 1 on 1 off); wider ones by QPainter.
// A width above 1 makes a CreatePen style other than null or inside-frame solid.
HPEN CreatePen(int style, int width, COLORREF color);
// Geometric pens take their width and end caps from the style; cosmetic ones are 1 pixel wide.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// height < 0: character height in pixels; > 0: cell height (ascent + descent); 0: a default size.
// A face that is not installed, or lacks a character, falls back to the CJK face. Width, escapement
// and orientation are kept in the LOGFONT but not applied (no stretched or turned text).
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, const char* faceGbk);
HFONT CreateFontIndirect(const LOGFONTA* lf);
// A black 32-bit image of that size (1 x 1 below 1, sides cut at 8192); null without the memory.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HGDIOBJ GetStockObject(int id);
// FALSE for a stock object (left alone), a null handle, or one still selected into a device context.
BOOL DeleteObject(HGDIOBJ object);
// Selecting a region sets the clipping to (the bounding box of) it and returns null.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HGDIOBJ GetCurrentObject(HDC dc, int kind);  // OBJ_PEN .. OBJ_BITMAP

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;  // the top row; rows run downwards, bmWidthBytes apart, 4 bytes a pixel (B, G, R, 0xFF)
};
// The description of an object: BITMAP, LOGFONTA or LOGBRUSH; bytes written, 0 when out is too small
// or the kind has none. With out null: the size needed.
int GetObject(HGDIOBJ object, int size, void* out);

constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;

// Device contexts. A memory context starts with a 1 x 1 stock bitmap selected.
HDC CreateCompatibleDC(HDC dc);
// A context drawing into an image the caller owns (a widget's back buffer); delete the context
// before the image is replaced or destroyed (its painter stays open between calls).
// Raster operations other than copy need a 32-bit image (Format_RGB32).
HDC CreateImageDC(QImage* image);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// level > 0: that saved state; < 0: that many back from the latest.
BOOL RestoreDC(HDC dc, int level);

// Attributes; each returns the previous value.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Clipping (device coordinates).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// Null region: no clipping.
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT* rect);

// Lines and shapes. Lines leave out their end point; shapes are outlined with the pen and filled
// with the brush; the mix mode (SetROP2) applies to both.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
// Brush fills in copy mode, whatever the mix mode.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
// A dotted frame drawn in exclusive-or: drawing it twice removes it.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// Block transfers. BitBlt takes SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, NOTSRCCOPY, and the
// source-less DSTINVERT, PATCOPY, PATINVERT, BLACKNESS, WHITENESS.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
// Copies every source pixel except those of the transparent colour.
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent);
// Source-over blend with the constant opacity SourceConstantAlpha (per-pixel alpha is not kept).
constexpr BYTE AC_SRC_OVER = 0;
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend);

// Text. The opaque background mode fills the text cell with the background colour.
BOOL TextOut(HDC dc, int x, int y, const char* gbk, int length);
BOOL TextOut(HDC dc, int x, int y, const QString& text);
// ETO_OPAQUE fills the rectangle, ETO_CLIPPED clips to it; the advances dx are not applied.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* gbk, UINT length,
                const int* dx);
// length -1: up to the NUL. Returns the text height (0 on failure), or with DT_VCENTER / DT_BOTTOM
// the offset from the rectangle's top to the text's bottom; DT_CALCRECT only measures and sets the
// rectangle's right and bottom.
int DrawText(HDC dc, const char* gbk, int length, RECT* rect, UINT format);
int DrawText(HDC dc, const QString& text, RECT* rect, UINT format);
BOOL GetTextExtentPoint32(HDC dc, const char* gbk, int length, SIZE* size);
BOOL GetTextExtentPoint32(HDC dc, const QString& text, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRICA* metrics);

// Windows. GetDC(0) is a screen context for measuring and for compatible objects. A window's
// context draws into its back buffer; every GetDC of a window gives the same context, which the
// last ReleaseDC resets (the objects left selected are given back) and which the window then shows.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// RDW_INVALIDATE marks the window for WM_PAINT (sent later from the event loop, or at once with
// RDW_UPDATENOW); RDW_VALIDATE clears the mark.
BOOL RedrawWindow(HWND hwnd, const RECT* update, UINT flags);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);

// The Qt side of a device context: the image it draws into (null when none).
QImage* DCImage(HDC dc);
QImage* BitmapImage(HBITMAP bitmap);

// A back buffer for a window that a widget shows: resized with the widget, painted in its
// paintEvent (after WM_PAINT when the window is marked). The surface goes with DetachWindowSurface
// or the window's destruction.
void AttachWindowSurface(HWND hwnd, QWidget* widget);
void DetachWindowSurface(HWND hwnd);
// The window's back buffer, or null.
QImage* WindowSurfaceImage(HWND hwnd);

// Makes these calls the drawing of core windows (EWnd). Call once at start-up, after the application.
void InstallWindowDrawing();
