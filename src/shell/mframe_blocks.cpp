// The main window's side of the user-block editor: the "板块设置" command, the block chooser, and
// what follows an applied edit.
#include <algorithm>

#include <QAction>
#include <QMenu>

#include "market/block_group.h"
#include "market/ui/edit_blk.h"
#include "shell/mframe.h"
#include "shell/quote_strip.h"
#include "views/multi_view_child.h"
#include "views/report.h"

void TMFrame::BlockSettings()
{
    if (m_blocks)
        TEdtBlk::Run(*m_blocks, TEdtBlk::Purpose::Settings, this);
}

int TMFrame::ChooseUserBlock(bool addTo)
{
    if (!m_blocks)
        return -1;
    return TEdtBlk::Run(*m_blocks, addTo ? TEdtBlk::Purpose::AddTo : TEdtBlk::Purpose::Choose, this);
}

void TMFrame::AddBlockSettingsItem()
{
    if (!N2->isEmpty())
        N2->addSeparator();
    QAction* a = N2->addAction(QStringLiteral("板块设置..."));
    a->setObjectName(QStringLiteral("BlockSettingsItem"));
    connect(a, &QAction::triggered, this, [this] { BlockSettings(); });
}

void TMFrame::BlocksEdited(const std::vector<int>& changedIds, const std::vector<int>& removedIds)
{
    auto holds = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // The strip holds a pointer to its block: a deleted block must not stay behind in it. (A slot
    // freed by a deletion may hold a new block by now: the deletion counts first.)
    if (m_stripBlockId >= 0 && (holds(removedIds, m_stripBlockId) || holds(changedIds, m_stripBlockId))) {
        m_stripBlock = holds(removedIds, m_stripBlockId) || !m_blocks ? nullptr : m_blocks->FindBlockById(m_stripBlockId);
        if (!m_stripBlock)
            m_stripBlockId = -1;
        DrawGrid1->Fill(m_stripBlock);
        RebuildPushList();
    }
    for (int id : removedIds)
        for (TMultiViewChild* pane : PanesLastFirst())
            if (auto* table = dynamic_cast<TReport*>(pane))
                table->RemoveBlockTab(id);
    for (int id : changedIds)
        NotifyAllViews(kNotifyBlockChanged, STKPTR::None(), id, nullptr);
    BuildUserBlockMenu();
}
