#pragma once

#include <memory>

#include "views/child_view.h"

// The chart view base (K-line and intraday charts). Not built yet: a chart pane is the bare pane of the
// page host, and these do nothing.
class TDrawView : public TChildView {
public:
    TDrawView(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TDrawView() override;

    // Recomputes the pane's data and indicators and redraws it (message 2628).
    void RecalcAndRedraw();
    // Repaints the chart area (reply 102).
    void RepaintChartArea();
};
