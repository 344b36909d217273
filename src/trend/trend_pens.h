#pragma once

#include <array>

#include <QBrush>
#include <QPen>

#include "platform/win_types.h"

// The pens of the intraday chart, made once from the colour scheme so that a paint makes none:
// one cosmetic pen and one brush per scheme colour, the grid's 2 px and dotted pens.
class TTrendPens {
public:
    void Build(const COLORREF (&scheme)[64]);
    // The 1 px pen of scheme colour n (1 .. 64).
    const QPen& Colour(int n) const { return m_colour[size_t((n < 1 ? 1 : n > 64 ? 64 : n) - 1)]; }
    // The brush of scheme colour n.
    const QBrush& Fill(int n) const { return m_fill[size_t((n < 1 ? 1 : n > 64 ? 64 : n) - 1)]; }
    const QPen& GridWide() const { return m_gridWide; }
    const QPen& GridDotted() const { return m_gridDotted; }
    const QPen& CrosshairDashed() const { return m_crosshair; }

private:
    std::array<QPen, 64> m_colour;
    std::array<QBrush, 64> m_fill;
    QPen m_gridWide, m_gridDotted, m_crosshair;
};
