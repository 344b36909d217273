#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "views/child_view.h"

class QWidget;

// The news view. Not built yet: its services do nothing.
class TMsgForm final : public TChildView {
public:
    TMsgForm(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
             std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TMsgForm() override;

    // Reload the news list and text, and select the current item again (reply 15).
    void ShowInfoFile();
    void SelectCurrentItem();
    // The news column the view shows (0 all).
    uint32_t NewsFilter() const { return m_filter; }
    // Shows a scrolling notice line (message 2547), GBK.
    void AddNoticeLine(const std::string& lineGbk);

private:
    uint32_t m_filter = 0;
};
