#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "market/block_edits.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// One user block ("新建板块" / "修改板块"): its name and its instruments. Codes are added from
// one market or from the first market that has them; the list keeps its order, rows move up
// and down and are removed. Nothing leaves the dialog before OK, and OK only hands the draft
// back: the block editor (TEdtBlk) carries it into the tables.
class TModiBk : public QDialog {
    Q_OBJECT

public:
    // draftIndex: the draft being edited, or -1 for a new block (its name from NewName).
    // dir may be null (no codes can be found then).
    TModiBk(const TBlockEdits& edits, int draftIndex, const blocks::IMarketDirectory* dir, QWidget* owner = nullptr);

    QLineEdit* EditName;
    QListWidget* ListItems;
    QComboBox* ComboMarket;   // "全部市场", then the loaded markets
    QLineEdit* EditCode;
    QPushButton* ButtonAdd;    // "添加"
    QPushButton* ButtonRemove; // "删除"
    QPushButton* ButtonUp;     // "上移"
    QPushButton* ButtonDown;   // "下移"
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QLabel* LabelCount;

    // Adds the codes of the code field (separated by blanks, commas or semicolons) from the
    // chosen market; unknown codes and codes the block holds already are named in one
    // message. The number added.
    int AddCodes();
    // Adds one instrument; false when the block holds it or holds 7168.
    bool AddKey(const blocks::StockKey& key);
    void RemoveSelected();
    void MoveSelected(int delta);
    // False (the dialog stays open) when the name is refused; the message says why.
    bool OkClick();

    // The block as the dialog holds it (the name trimmed).
    TBlockDraft Draft() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString ItemText(const blocks::StockKey& key) const;
    void UpdateButtons();
    bool Holds(const blocks::StockKey& key) const;
    // The instrument of a typed code: in the chosen market, else the first market with it
    // (exact, then upper-, then lower-case).
    bool FindCode(const std::string& code, blocks::StockKey& key) const;

    const TBlockEdits& m_edits;
    int m_draftIndex;
    const blocks::IMarketDirectory* m_dir;
};

// The message of a refused block name ("" for EBlockNameError::None).
std::string BlockNameMessage(EBlockNameError error, const std::string& nameGbk);

namespace block_editor {
// A push button of the block dialogs: a UTF-8 caption, never pressed by Enter.
QPushButton* Button(const char* caption, QWidget* parent);
}  // namespace block_editor
