/*
 * Makes the news, F10 and notes views available to the page host by registering one factory for
 * each view kind. Each factory builds its form with a null parent, passes the host, record and
 * node through, and moves the shared layout and history into it. RegisterInfoViews has to run
 * before the host builds a page with one of these views.
 */
#include "info/info_views.h"

#include "info/msg_form.h"
#include "info/news_type_tree.h"
#include "info/text_form.h"
#include "info/zq_note.h"
#include "views/view_attr.h"
#include "views/multi_view_main.h"

namespace info {

void RegisterInfoViews()
{
    // Loaded ahead of the factories because the news form looks up the branches of a type in
    // NewsTypes when it fills its tabs.
    NewsTypes().Load(NewsTypeFile());
    views::RegisterViewFactory(kViewNews, [](TMultiViewMain* host, const VIEW_ATTR_12* record,
                                             std::shared_ptr<MVCDATA_12> layout, std::shared_ptr<TViewHistory> history,
                                             SplitNode* node) {
        return static_cast<TMultiViewChild*>(
            new TMsgForm(nullptr, host, record, std::move(layout), std::move(history), node));
    });
    views::RegisterViewFactory(kViewF10, [](TMultiViewMain* host, const VIEW_ATTR_12* record,
                                            std::shared_ptr<MVCDATA_12> layout, std::shared_ptr<TViewHistory> history,
                                            SplitNode* node) {
        return static_cast<TMultiViewChild*>(
            new TTextForm(nullptr, host, record, std::move(layout), std::move(history), node));
    });
    views::RegisterViewFactory(kViewNotes, [](TMultiViewMain* host, const VIEW_ATTR_12* record,
                                              std::shared_ptr<MVCDATA_12> layout, std::shared_ptr<TViewHistory> history,
                                              SplitNode* node) {
        return static_cast<TMultiViewChild*>(
            new TZQNote(nullptr, host, record, std::move(layout), std::move(history), node));
    });
}

}  // namespace info
