/*
 * Registers the factory for kViewTrend, which builds a TRendForm on the heap, moves the shared
 * layout and history into it and hands back a raw base pointer.
 */
#include "trend/rend_form.h"
#include "views/multi_view_main.h"
#include "views/view_attr.h"

namespace trend {

void RegisterTrendViews()
{
    views::RegisterViewFactory(kViewTrend, [](TMultiViewMain* host, const VIEW_ATTR_12* record,
                                              std::shared_ptr<MVCDATA_12> layout, std::shared_ptr<TViewHistory> history,
                                              SplitNode* node) {
        return static_cast<TMultiViewChild*>(
            new TRendForm(nullptr, host, record, std::move(layout), std::move(history), node));
    });
}

}  // namespace trend
