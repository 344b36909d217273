#pragma once

#include <cstdint>

// Handles of the drawing calls. The objects behind them live in the UI half of the platform layer
// (platform/ui/gdi.h); core code only passes the handles on.

class GdiObject;
class GdiPen;
class GdiBrush;
class GdiFont;
class GdiBitmap;
class GdiRegion;
class DeviceContext;

using HGDIOBJ = GdiObject*;
using HPEN = GdiPen*;
using HBRUSH = GdiBrush*;
using HFONT = GdiFont*;
using HBITMAP = GdiBitmap*;
using HRGN = GdiRegion*;
using HDC = DeviceContext*;

struct SIZE {
    int32_t cx;
    int32_t cy;
};
