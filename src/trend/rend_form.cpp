#include "trend/rend_form.h"

TRendForm::TRendForm(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TDrawView(host, record, std::move(layout), std::move(history), node)
{
}

TRendForm::~TRendForm() = default;

void TRendForm::FormKeyDown(int, int) {}

void TRendForm::N16Click() { m_attr.viewFlags ^= kViewFlagTickMode; }

void TRendForm::AddHistoryDay(int) {}
