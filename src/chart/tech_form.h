#pragma once

#include "chart/draw_view.h"

class QWidget;

// The K-line chart view. Not built yet: its services do nothing.
class TTechForm final : public TDrawView {
public:
    static constexpr int kMaxZoomLevel = 28;

    TTechForm(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TTechForm() override;

    void FormKeyDown(int key, int shift);
    // Checks the main window's period menu items and tool button for the chart's period.
    void SyncPeriodMenus();
    // Zoom level 0..28 ("ZoomLevel"), then a redraw.
    void SetZoomLevel(int level);
    int ZoomLevel() const { return m_zoomLevel; }

private:
    int m_zoomLevel = 16;
};
