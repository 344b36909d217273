#pragma once

#include <cmath>
#include <cstdint>

#include "formula/index_scale.h"
#include "formula/index_surface.h"
#include "formula/vm_index.h"

namespace indexpaint {

// What every style of one line needs: the pane, its scale and the surface.
struct LinePass {
    EDibBitmap& surface;
    const IndexPane& pane;
    const CVmIndex& index;
    const IndexPaintStyle& style;
    double low;
    double high;
    double scale;
    bool inverted;
    bool selected;

    int32_t Row(double v) const { return ValueRow(inverted, pane.rect, v, low, scale); }
    double Divisor() const
    {
        return index.instrument && index.instrument->priceDivisor >= 1 ? double(index.instrument->priceDivisor) : 1.0;
    }
    // A vertical run of pixels from row a to row b, both included.
    void Column(int32_t x, int32_t a, int32_t b, COLORREF c) const
    {
        if (a > b) {
            const int32_t t = a;
            a = b;
            b = t;
        }
        surface.Line(x, a, x, b + 1, c, 1);
    }
};

// The largest high and smallest low (integer prices) of the visible bars of the first candle or
// bar-stick line; the labels are drawn at the first bar of each.
struct Extremes {
    bool found = false;
    uint32_t high = 0;
    uint32_t low = 0;
};
Extremes FindExtremes(const CVmIndex& index, const IndexPane& pane);

// The colour of a line: its own, or the scheme entry it names.
COLORREF LineColour(const CVmIndexVariable& v, const IndexPaintStyle& style);

// A 5 x 5 exclusive-or square centred on (x, y).
void SelectionMark(EDibBitmap& surface, int32_t x, int32_t y);
// Marks at least 70 pixels apart, the first at the first painted bar.
struct MarkSpacing {
    int32_t last = -65535;
    bool Due(int32_t x)
    {
        if (x - last < 70)
            return false;
        last = x;
        return true;
    }
};

// The visible bars of a line, left to right, that have a finite value.
class FiniteValueWalker {
public:
    FiniteValueWalker(const LinePass& pass, const CVmIndexVariable& v) : m_walk(pass.pane, pass.index.computedCount), m_v(v) {}
    bool Next(uint32_t& position, uint32_t& bar, double& value)
    {
        while (m_walk.Next(position, bar)) {
            value = m_v.ValueAt(bar);
            if (std::isfinite(value))
                return true;
        }
        return false;
    }

private:
    VisibleBarWalker m_walk;
    const CVmIndexVariable& m_v;
};

// The visible bars of a line of records, left to right, that have one stored.
class StoredBarWalker {
public:
    StoredBarWalker(const LinePass& pass, const CVmIndexVariable& v) : m_walk(pass.pane, pass.index.computedCount), m_v(v) {}
    bool Next(uint32_t& position, uint32_t& bar)
    {
        while (m_walk.Next(position, bar)) {
            if (bar < m_v.storageCount)
                return true;
        }
        return false;
    }

private:
    VisibleBarWalker m_walk;
    const CVmIndexVariable& m_v;
};

void PaintPriceBars(const LinePass& pass, const CVmIndexVariable& v, const Extremes& extremes);
void PaintTower(const LinePass& pass, const CVmIndexVariable& v);
void PaintVolumeSticks(const LinePass& pass, const CVmIndexVariable& v);

// The base value of sticks: low when low > 0, else 0 when high >= 0, else high.
inline double StickBase(double low, double high) { return low > 0 ? low : (high >= 0 ? 0 : high); }

}  // namespace indexpaint
