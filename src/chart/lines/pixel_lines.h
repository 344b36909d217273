#pragma once

#include <cstdint>

class QPainter;
class QPoint;

// One-pixel segments written straight into the painter's 32-bit image, clipped to the painter's
// clip rectangle and the image: several times faster than the raster engine's cosmetic lines for
// the long lines of a chart. Only for an opaque pen on an untransformed (or translated), aliased,
// source-over painter; Draw answers false otherwise and the caller draws with the painter.
class PixelLines final {
public:
    // Solid, or dotted as Qt's dot line (one pixel on, two off from the start).
    static bool Draw(QPainter& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool dotted);
    // The solid segments joining n points in turn.
    static bool DrawPolyline(QPainter& p, const QPoint* points, int n);
};
