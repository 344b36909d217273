#pragma once

#include <memory>

#include "views/child_view.h"

class QWidget;

// The F10 text view. Not built yet: the pane is the page host's bare pane and LoadSection does nothing.
class TTextForm final : public TChildView {
public:
    TTextForm(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
              std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TTextForm() override;

    // Reloads the F10 text the pane shows (reply 21).
    void LoadSection();
};
