#pragma once

#include <memory>

#include <QString>

#include "views/multi_view_child.h"

// A pane for a view kind this build does not show yet (charts, news, F10, notes, ranking): it
// keeps the view's records, names its kind and offers the pane menu, so pages that hold such
// views open, switch and save unchanged.
class TKindPane final : public TMultiViewChild {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TKindPane)

public:
    TKindPane(TMultiViewMain* host, const VIEW_ATTR_12& record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);

    void ToggleTickMode() override;

    // The caption the pane shows for a view record.
    static QString KindName(const VIEW_ATTR_12& record);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Esc leaves the pane as it leaves a quote table: back to the page's previous view (2545).
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
