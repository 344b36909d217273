#include "info/msg_form.h"
#include "info/text_form.h"
#include "info/zq_note.h"

TTextForm::TTextForm(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, record, std::move(layout), std::move(history), node)
{
}
TTextForm::~TTextForm() = default;
void TTextForm::LoadSection() {}

TMsgForm::TMsgForm(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                   std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, record, std::move(layout), std::move(history), node)
{
}
TMsgForm::~TMsgForm() = default;
void TMsgForm::ShowInfoFile() {}
void TMsgForm::SelectCurrentItem() {}
void TMsgForm::AddNoticeLine(const std::string&) {}

TZQNote::TZQNote(QWidget*, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                 std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TChildView(host, record, std::move(layout), std::move(history), node)
{
}
TZQNote::~TZQNote() = default;
void TZQNote::LoadNoteList() {}
