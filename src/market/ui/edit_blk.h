#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "market/block_edits.h"

class QLabel;
class QListWidget;
class QPushButton;

// The user blocks: the list with "新建", "修改", "删除", "确定" and "取消". The buttons change a
// working copy (TBlockEdits); OK carries it into TBlockGroup and saves blocks.ini once, Cancel
// leaves the tables and the file as they were. After an applied change the block edits listener
// hears of it (the main window rebuilds its user-block menu and tells the views).
class TEdtBlk : public QDialog {
    Q_OBJECT

public:
    enum class Purpose {
        Settings,  // "板块设置": edit the blocks
        Choose,    // "选择板块": choose one; "新建" and "修改" hidden
        AddTo,     // "加入自选板块": choose the block an instrument goes to, the blocks editable
    };

    // dir: where codes are looked up (null: blocks::MarketDirectory()).
    TEdtBlk(TBlockGroup& blocks, Purpose purpose, QWidget* owner = nullptr,
            const blocks::IMarketDirectory* dir = nullptr);
    ~TEdtBlk() override;

    QListWidget* ListBox1;
    QLabel* LabelInfo;
    QPushButton* ButtonNew;     // "新建"
    QPushButton* ButtonModify;  // "修改"
    QPushButton* ButtonDelete;  // "删除"
    QPushButton* ButtonOk;      // "确定"
    QPushButton* ButtonCancel;  // "取消"

    Purpose GetPurpose() const { return m_purpose; }
    void SelectBlock(int id);

    // The button operations; the editors run modally. False when nothing changed.
    bool NewClick();
    bool ModifyClick();
    // Asks first ("确认").
    bool DeleteClick();
    // Applies the edits; false (the dialog stays open) when a block must be chosen and none
    // is, or when the blocks could not be saved.
    bool OkClick();

    // After OK: the chosen block's id (-1: none), and what was applied.
    int ChosenBlock() const { return m_chosen; }
    const TBlockEdits::Result& Applied() const { return m_applied; }
    const TBlockEdits& Edits() const { return *m_edits; }

    // Runs the dialog; the chosen block id, or -1 on Cancel.
    static int Run(TBlockGroup& blocks, Purpose purpose, QWidget* owner, int selectId = -1);

private:
    void Refill(int selectRow);
    void UpdateButtons();

    TBlockGroup& m_blocks;
    Purpose m_purpose;
    const blocks::IMarketDirectory* m_dir;
    std::unique_ptr<TBlockEdits> m_edits;
    TBlockEdits::Result m_applied;
    int m_chosen = -1;
};

namespace block_editor {
// Hears of every change the block editor applied: the ids renamed, refilled or created, and the
// ids deleted. The main window installs it; with none nobody is told.
using EditsListener = std::function<void(const std::vector<int>& changedIds, const std::vector<int>& removedIds)>;
void SetEditsListener(EditsListener listener);
void NotifyEdits(const std::vector<int>& changedIds, const std::vector<int>& removedIds);
}  // namespace block_editor
