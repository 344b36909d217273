#include "chart/tech_form.h"

#include <algorithm>

TTechForm::TTechForm(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TDrawView(host, record, std::move(layout), std::move(history), node)
{
}

TTechForm::~TTechForm() = default;

void TTechForm::FormKeyDown(int, int) {}

void TTechForm::SyncPeriodMenus() {}

void TTechForm::SetZoomLevel(int level) { m_zoomLevel = std::clamp(level, 0, kMaxZoomLevel); }
