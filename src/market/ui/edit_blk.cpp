/*
 * Runs the block dialog on a working copy of the block tables and hands the result to one
 * process-wide listener. The button handlers change the drafts in m_edits and then rebuild the
 * list, so list row and draft index are the same number. OK carries the drafts into m_blocks,
 * reads the chosen id from the result, tells the listener, and takes a fresh copy. Cancel drops
 * the copy with the dialog, and m_blocks is not touched.
 */
#include "market/ui/edit_blk.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "market/ui/modi_bk.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace block_editor {
namespace {
// One listener for the whole program: a later SetEditsListener replaces the earlier one, and an
// empty function switches the notice off.
EditsListener g_listener;
}

void SetEditsListener(EditsListener listener) { g_listener = std::move(listener); }

void NotifyEdits(const std::vector<int>& changedIds, const std::vector<int>& removedIds)
{
    // Calling an empty std::function throws, hence the first test. The other two keep an OK
    // without edits silent.
    if (g_listener && (!changedIds.empty() || !removedIds.empty()))
        g_listener(changedIds, removedIds);
}

}  // namespace block_editor

namespace {

const char* TitleOf(TEdtBlk::Purpose purpose)
{
    switch (purpose) {
    case TEdtBlk::Purpose::Choose:
        return "选择板块";
    case TEdtBlk::Purpose::AddTo:
        return "加入自选板块";
    case TEdtBlk::Purpose::Settings:
        break;
    }
    return "板块设置";
}

using block_editor::Button;

}  // namespace

// The drafts are copied from blocks here, so blocks must outlive the dialog: OK writes back
// through the reference.
TEdtBlk::TEdtBlk(TBlockGroup& blocks, Purpose purpose, QWidget* owner, const blocks::IMarketDirectory* dir)
    : QDialog(owner), m_blocks(blocks), m_purpose(purpose), m_dir(dir ? dir : blocks::MarketDirectory()),
      m_edits(std::make_unique<TBlockEdits>(blocks))
{
    setWindowTitle(QString::fromUtf8(TitleOf(purpose)));
    auto* caption = new QLabel(QStringLiteral("自选板块:"), this);
    ListBox1 = new QListWidget(this);
    ListBox1->setMinimumSize(220, 260);
    LabelInfo = new QLabel(this);
    ButtonNew = Button("新建", this);
    ButtonModify = Button("修改", this);
    ButtonDelete = Button("删除", this);
    ButtonOk = Button("确定", this);
    ButtonCancel = Button("取消", this);
    ButtonOk->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(caption);
    left->addWidget(ListBox1, 1);
    left->addWidget(LabelInfo);
    auto* right = new QVBoxLayout;
    // Pushes the first button down by the caption's height, level with the top of the list.
    right->addSpacing(caption->sizeHint().height());
    right->addWidget(ButtonNew);
    right->addWidget(ButtonModify);
    right->addWidget(ButtonDelete);
    right->addStretch();
    right->addWidget(ButtonOk);
    right->addWidget(ButtonCancel);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    if (purpose == Purpose::Choose) {
        ButtonNew->hide();
        ButtonModify->hide();
    }
    connect(ButtonNew, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(ButtonModify, &QPushButton::clicked, this, [this] { ModifyClick(); });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        if (OkClick())
            accept();
    });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // A double click edits the block in Settings; in the two choosing modes it counts as OK and
    // closes the dialog.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_purpose == Purpose::Settings)
            ModifyClick();
        else if (OkClick())
            accept();
    });
    // Starts on the first block, so OK has a choice at once; with no blocks, -1 leaves nothing
    // selected.
    Refill(m_edits->Count() > 0 ? 0 : -1);
}

TEdtBlk::~TEdtBlk() = default;

void TEdtBlk::Refill(int selectRow)
{
    ListBox1->clear();
    for (const TBlockDraft& d : m_edits->Drafts())
        ListBox1->addItem(GbkToQString(d.nameGbk));
    if (selectRow >= 0 && selectRow < ListBox1->count())
        ListBox1->setCurrentRow(selectRow);
    // Needed even after setCurrentRow: with selectRow -1 no row change is signalled, and the block
    // count shown must still follow the drafts.
    UpdateButtons();
}

void TEdtBlk::UpdateButtons()
{
    const int row = ListBox1->currentRow();
    // The row is checked against the drafts, not the list, because this also runs from the row
    // signal while Refill is still rebuilding the list.
    const bool chosen = row >= 0 && row < m_edits->Count();
    ButtonModify->setEnabled(chosen);
    ButtonDelete->setEnabled(chosen);
    if (chosen)
        LabelInfo->setText(QStringLiteral("%1 个品种").arg(m_edits->Drafts()[size_t(row)].items.size()));
    else if (m_edits->Count() == 0)
        LabelInfo->setText(QStringLiteral("还没有自选板块"));
    else
        LabelInfo->clear();
}

void TEdtBlk::SelectBlock(int id)
{
    const int row = m_edits->IndexOfId(id);
    if (row >= 0)
        ListBox1->setCurrentRow(row);
}

bool TEdtBlk::NewClick()
{
    // Checked before the editor opens, so the user does not fill in a block that has no room.
    if (!m_edits->CanAddBlock()) {
        MessageBox(0, "最多只能有 " + std::to_string(TBlockGroup::kMaxBlocks) + " 个板块。  ", "提示",
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    TModiBk editor(*m_edits, -1, m_dir, this);
    // Add can refuse the draft even after the editor was accepted; the list then stays as it is.
    if (editor.exec() != QDialog::Accepted || !m_edits->Add(editor.Draft()))
        return false;
    Refill(m_edits->Count() - 1);
    return true;
}

bool TEdtBlk::ModifyClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_edits->Count()) {
        MessageBox(0, "请先选择一个板块。  ", "提示", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    TModiBk editor(*m_edits, row, m_dir, this);
    if (editor.exec() != QDialog::Accepted || !m_edits->Replace(row, editor.Draft()))
        return false;
    Refill(row);
    return true;
}

bool TEdtBlk::DeleteClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= m_edits->Count())
        return false;
    // The name is taken before Remove, and converted because drafts hold GBK while the message
    // text is UTF-8.
    const std::string name = GbkToUtf8(m_edits->Drafts()[size_t(row)].nameGbk);
    if (MessageBox(0, "确定要删除板块“" + name + "”吗？  ", "确认", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
        return false;
    m_edits->Remove(row);
    // Keeps the selection near the deleted row. Of three blocks, deleting row 2 selects min(2, 1)
    // = 1; deleting the only block gives min(0, -1) = -1, no selection.
    Refill(std::min(row, m_edits->Count() - 1));
    return true;
}

bool TEdtBlk::OkClick()
{
    const int row = ListBox1->currentRow();
    const bool chosen = row >= 0 && row < m_edits->Count();
    // Settings may be confirmed with no row selected, for example after the last block was
    // deleted; the chosen id is then -1.
    if (m_purpose != Purpose::Settings && !chosen) {
        MessageBox(0, m_edits->Count() == 0 ? "还没有自选板块。  " : "请先选择一个板块。  ", "提示",
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    m_applied = m_edits->Apply(m_blocks);
    // A new block gets its id from Apply, so the id is read from the result by row. This must come
    // before Refill, which resets the rows.
    m_chosen = chosen ? m_applied.ids[size_t(row)] : -1;
    if (m_applied.failed)
        MessageBox(0, "无法保存板块文件“" + m_blocks.UserFile() + "”，所做的修改只在本次运行中有效。  ",
                   "错误", MB_OK | MB_ICONERROR);
    block_editor::NotifyEdits(m_applied.changedIds, m_applied.removedIds);
    // The copy now matches the tables (a second OK changes nothing).
    m_edits = std::make_unique<TBlockEdits>(m_blocks);
    // Selects by id, since the rows now come from the new copy.
    Refill(m_edits->IndexOfId(m_chosen));
    return true;
}

// -1 stands for Cancel and also for an OK in Settings with nothing selected. A negative selectId
// keeps the first row selected.
int TEdtBlk::Run(TBlockGroup& blocks, Purpose purpose, QWidget* owner, int selectId)
{
    TEdtBlk dialog(blocks, purpose, owner);
    if (selectId >= 0)
        dialog.SelectBlock(selectId);
    return dialog.exec() == QDialog::Accepted ? dialog.ChosenBlock() : -1;
}
