/*
 * Turns the 64 scheme colours into ready pens and brushes; entry i holds colour i + 1, so the grid
 * uses colour 12 and the crosshair colour 31.
 */
#include "trend/trend_pens.h"

#include "chart/chart_surface.h"

void TTrendPens::Build(const COLORREF (&scheme)[64])
{
    for (size_t i = 0; i < m_colour.size(); ++i)
    {
        m_colour[i] = QPen(TChartSurface::ToColor(scheme[i]), 0);
        m_fill[i] = QBrush(TChartSurface::ToColor(scheme[i]));
    }
    const QColor grid = TChartSurface::ToColor(scheme[11]);
    m_gridWide = QPen(grid, 2);
    m_gridWide.setCapStyle(Qt::FlatCap);
    m_gridDotted = QPen(grid, 0, Qt::DotLine);
    m_crosshair = QPen(TChartSurface::ToColor(scheme[30]), 0, Qt::DashLine);
}
