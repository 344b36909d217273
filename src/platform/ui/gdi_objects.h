#pragma once

#include <utility>

#include <QFont>
#include <QImage>
#include <QPen>
#include <QRegion>

#include "platform/gdi_types.h"

// 0x00BBGGRR -> opaque Qt colour.
inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// Coordinates are kept within +-kFarCoord, where rectangle arithmetic cannot overflow (far beyond
// any image).
constexpr int kFarCoord = 1 << 28;
inline int ClampCoord(int v) { return v < -kFarCoord ? -kFarCoord : v > kFarCoord ? kFarCoord : v; }
// A Win32 rectangle (right and bottom exclusive, either corner first) as a normalised QRect.
inline QRect RectOf(int left, int top, int right, int bottom)
{
    left = ClampCoord(left);
    top = ClampCoord(top);
    right = ClampCoord(right);
    bottom = ClampCoord(bottom);
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return QRect(left, top, right - left, bottom - top);
}
inline QRect RectOf(const RECT& r) { return RectOf(r.left, r.top, r.right, r.bottom); }
inline COLORREF FromQRgb(QRgb c) { return RGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))); }

// The objects behind the drawing handles. A device context keeps the handles it has selected;
// an object that is selected somewhere cannot be deleted (DeleteObject answers FALSE), and stock
// objects are never deleted.
class GdiObject {
public:
    enum class Kind { Pen, Brush, Font, Bitmap, Region };

    explicit GdiObject(Kind kind) : m_kind(kind) {}
    virtual ~GdiObject();
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Kind GetKind() const { return m_kind; }
    bool IsStock() const { return m_stock; }
    void MarkStock() { m_stock = true; }
    int Selections() const { return m_selections; }
    void AddSelection() { ++m_selections; }
    void DropSelection() { --m_selections; }

private:
    Kind m_kind;
    bool m_stock = false;
    int m_selections = 0;
};

class GdiPen final : public GdiObject {
public:
    GdiPen(int style, int width, COLORREF color);
    int Style() const { return m_style & PS_STYLE_MASK; }
    bool IsNull() const { return Style() == PS_NULL; }
    COLORREF Color() const { return m_color; }
    int Width() const { return m_width; }
    // One pixel wide: drawn pixel by pixel with the on/off runs of its style (none: solid).
    bool IsThin() const { return m_width == 1; }
    const int* Runs() const { return m_runs; }
    int RunCount() const { return m_runCount; }
    // The Qt pen of a wide pen.
    const QPen& Pen() const { return m_pen; }

private:
    int m_style;
    int m_width;
    COLORREF m_color;
    QPen m_pen;
    int m_runs[6] = {};
    int m_runCount = 0;
};

class GdiBrush final : public GdiObject {
public:
    GdiBrush(bool hollow, COLORREF color)
        : GdiObject(Kind::Brush), m_hollow(hollow), m_color(color), m_brush(ToQColor(color))
    {
    }
    bool IsNull() const { return m_hollow; }
    COLORREF Color() const { return m_color; }
    const QBrush& Brush() const { return m_brush; }

private:
    bool m_hollow;
    COLORREF m_color;
    QBrush m_brush;
};

class GdiFont final : public GdiObject {
public:
    explicit GdiFont(const LOGFONTA& lf);
    const LOGFONTA& LogFont() const { return m_lf; }
    const QFont& Font() const { return m_font; }

private:
    LOGFONTA m_lf;
    QFont m_font;
};

class GdiBitmap final : public GdiObject {
public:
    GdiBitmap(int width, int height);
    QImage& Image() { return m_image; }

private:
    QImage m_image;  // Format_RGB32, which the raster operations need
};

class GdiRegion final : public GdiObject {
public:
    explicit GdiRegion(const QRect& rect) : GdiObject(Kind::Region), m_region(rect) {}
    QRegion& Region() { return m_region; }

private:
    QRegion m_region;
};


// The 1 x 1 bitmap a new memory context starts with.
HBITMAP StockBitmap();
