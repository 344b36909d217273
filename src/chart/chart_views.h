#pragma once

namespace chart {
// Makes view kind 4098 of a page the K-line chart (TTechForm). Once, before the first page opens.
void RegisterChartViews();
}  // namespace chart
