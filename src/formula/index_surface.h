#pragma once

#include <cstdint>
#include <vector>

#include "formula/chart_numbers.h"
#include "platform/win_types.h"

// The surface the indicator painter draws on: the chart's back buffer. Its pixels are one 32-bit
// word each (0x00RRGGBB), rows from the top, `stride` words apart; the drawing calls are made by the
// chart's implementation over its own drawing layer. Coordinates are pixels of the surface; right
// and bottom edges of rectangles are exclusive, lines leave out their end point.
class EDibBitmap {
public:
    virtual ~EDibBitmap() = default;

    // Writes one pixel of a COLORREF (0x00BBGGRR); positions outside the surface are skipped.
    void SetPixel(int32_t x, int32_t y, COLORREF colour)
    {
        if (!bits || x < 0 || y < 0 || x >= width || y >= height)
            return;
        bits[size_t(y) * size_t(stride) + size_t(x)] =
            0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
    }
    // Inverts one pixel (exclusive-or with white), clipped like SetPixel.
    void InvertPixel(int32_t x, int32_t y)
    {
        if (!bits || x < 0 || y < 0 || x >= width || y >= height)
            return;
        bits[size_t(y) * size_t(stride) + size_t(x)] ^= 0x00FFFFFFu;
    }

    // Solid lines of a pen width; width 1 leaves out the end point. Polyline joins the points in order.
    virtual void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF colour, int32_t width) = 0;
    virtual void Polyline(const ChartPoint* points, int32_t count, COLORREF colour, int32_t width) = 0;
    // An anti-aliased one-pixel polyline.
    virtual void SmoothPolyline(const ChartPoint* points, int32_t count, COLORREF colour) = 0;
    virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) = 0;
    // The one-pixel outline of the rectangle (right column and bottom row excluded).
    virtual void FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) = 0;
    // A rectangle of colour laid over the surface with constant opacity alpha (0..255).
    virtual void BlendRect(int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour,
                           int32_t alpha) = 0;
    // Text (UTF-8) in the pane font, its top-left corner at (x, y), transparent background.
    virtual void Text(int32_t x, int32_t y, const char* text, int32_t length, COLORREF colour) = 0;
    virtual void TextExtent(const char* text, int32_t length, int32_t& width, int32_t& height) = 0;

    uint32_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    // The painter's point buffer: it grows (by doubling) when a line needs more, never shrinks.
    std::vector<ChartPoint> points;
};
