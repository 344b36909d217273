#include "chart/draw_view.h"

TDrawView::TDrawView(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, record, std::move(layout), std::move(history), node)
{
}

TDrawView::~TDrawView() = default;

void TDrawView::RecalcAndRedraw() {}

void TDrawView::RepaintChartArea() {}
