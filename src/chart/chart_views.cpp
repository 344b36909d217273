/*
 * Hands the page code a factory that builds a TTechForm for each K-line view; the cast to the base
 * pointer fixes the return type the lambda deduces.
 */
#include "chart/chart_views.h"

#include "chart/tech_form.h"
#include "views/multi_view_main.h"
#include "views/view_attr.h"

namespace chart {

void RegisterChartViews()
{
    views::RegisterViewFactory(kViewKLine, [](TMultiViewMain* host, const VIEW_ATTR_12* record,
                                              std::shared_ptr<MVCDATA_12> layout, std::shared_ptr<TViewHistory> history,
                                              SplitNode* node) {
        return static_cast<TMultiViewChild*>(
            new TTechForm(nullptr, host, record, std::move(layout), std::move(history), node));
    });
}

}  // namespace chart
