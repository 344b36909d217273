#pragma once

#include <memory>
#include <vector>

#include "info/note_list_file.h"
#include "views/child_view.h"

class QListWidget;
class QRadioButton;
class QWidget;
class TInfoTextBox;

// The notes view (view kind 8197): the exchanges' notes, newest first, of the list "上海信息" (0) or
// "深圳信息" (2), and the text of one note; missing texts are requested.
class TZQNote final : public TChildView {
    Q_OBJECT

public:
    TZQNote(QWidget* owner, TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
            std::shared_ptr<TViewHistory> history, SplitNode* node);
    ~TZQNote() override;

    int Notify(int code, STKPTR stock, int param, const void* data) override;
    void AfterCreate() override;
    void ApplyColors() override;
    void Print() override;

    // Reloads the notes list (reply 16) and the text of a note that was waiting for it.
    void LoadNoteList();
    void SelectList(int list);
    // Shows the note of list row `row` (0 the newest), or requests it.
    bool ShowNote(int row);
    void ShowList();

    int ListNumber() const { return m_listNumber; }
    const std::vector<info::NoteRecord>& Notes() const { return m_notes; }
    QListWidget* List() const { return m_list; }
    TInfoTextBox* TextBox() const { return m_text; }
    bool TextShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool ShowNoteFile(const info::NoteRecord& note);

    QRadioButton* m_shanghai = nullptr;
    QRadioButton* m_shenzhen = nullptr;
    QListWidget* m_list = nullptr;
    TInfoTextBox* m_text = nullptr;
    std::vector<info::NoteRecord> m_notes;  // newest first
    std::unique_ptr<info::NoteRecord> m_pending;
    int m_listNumber = 0;
    int m_fontStep = 0;
};
