#pragma once

#include <memory>

#include "views/child_view.h"

class QWidget;

// The notes view. Not built yet: LoadNoteList does nothing.
class TZQNote final : public TChildView {
public:
    TZQNote(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
            std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TZQNote() override;

    // Reloads the notes list (reply 16).
    void LoadNoteList();
};
