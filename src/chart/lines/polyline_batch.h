#pragma once

#include <cstdint>

#include <QPoint>

class QPainter;

// Collects the pixel steps of a curve and draws them as polylines in batches from a fixed buffer
// (nothing allocated); Break ends the current run where a step is not drawn.
class PolylineBatch final {
public:
    explicit PolylineBatch(QPainter& p) : m_painter(p) {}
    ~PolylineBatch() { Break(); }
    PolylineBatch(const PolylineBatch&) = delete;
    PolylineBatch& operator=(const PolylineBatch&) = delete;

    // The step from (x0, y0) to (x1, y1): joins the current run when it starts where that ends.
    void Step(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void Break();

private:
    static constexpr int kCapacity = 256;
    QPainter& m_painter;
    QPoint m_points[kCapacity];
    int m_count = 0;
};
