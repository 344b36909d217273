#pragma once

#include "chart/draw_view.h"

class QWidget;

// The intraday (minute or tick) chart view; bit 3 of the view flags selects the tick chart. Not built
// yet: its services only keep that bit.
class TRendForm final : public TDrawView {
public:
    TRendForm(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TRendForm() override;

    void FormKeyDown(int key, int shift);
    // Switches between the minute chart and the tick chart.
    void N16Click();
    // Adds count past days to the view.
    void AddHistoryDay(int count);

    bool TickMode() const { return (m_attr.viewFlags & kViewFlagTickMode) != 0; }
};
