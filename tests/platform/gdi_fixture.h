#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/gdi.h"
#include "test_app.h"

// A memory context over a width x height bitmap, filled with one colour.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height, COLORREF fill = 0x000000)
    {
        TestApp();
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        old = SelectObject(dc, bitmap);
        Fill(fill);
    }
    ~MemoryCanvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    void Fill(COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        RECT all {0, 0, Width(), Height()};
        FillRect(dc, &all, b);
        DeleteObject(b);
    }
    // A background where every pixel differs from its neighbours, for raster-operation checks.
    void Pattern()
    {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                SetPixel(dc, x, y, RGB(uint8_t(x * 37 + y), uint8_t(y * 53 + x * 3), uint8_t((x ^ y) * 11)));
    }
    int Width() const { return BitmapImage(bitmap)->width(); }
    int Height() const { return BitmapImage(bitmap)->height(); }
    // The pixel as stored (GetPixel answers only inside the clipping).
    COLORREF At(int x, int y) const
    {
        const QImage& img = *BitmapImage(bitmap);
        return img.rect().contains(x, y) ? FromQRgb(img.pixel(x, y)) : CLR_INVALID;
    }
    QImage Snapshot() const { return BitmapImage(bitmap)->copy(); }
    // Pixels of colour c, and their bounding box (right and bottom inclusive).
    int Count(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                n += At(x, y) == c;
        return n;
    }
    QRect InkBox(COLORREF background) const
    {
        QRect box;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                if (At(x, y) != background)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HBITMAP old = nullptr;
};
