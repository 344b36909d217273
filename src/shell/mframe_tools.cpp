// The chart tools of the main window: the "分析" menu, the period buttons, the drawing-tool and
// info-window buttons, and how they follow the kind of the active pane.
#include "shell/mframe.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "chart/line_tool_box.h"
#include "chart/tech_form.h"
#include "market/block_group.h"
#include "platform/text.h"
#include "shell/frame_hotkey_host.h"
#include "shell/quote_strip.h"
#include "shell/hotkey_commands.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/view_attr.h"

namespace {

// The fourteen periods: hot-key command, tool-button caption, menu caption (the key text is added
// by the hot-key captions).
struct PeriodTool {
    int command;
    const char* button;
    const char* item;
};
// BuildChartButtons walks this table by index, so row order is the button order on the tool bar
// and row i belongs to m_periodButtons[i]. An extra row does not compile, while a missing one
// would leave null captions.
constexpr PeriodTool kPeriods[TMFrame::kPeriodButtons] = {
    {2, "1分", "1分钟"},     {3, "3分", "3分钟"},     {4, "5分", "5分钟"},     {5, "15分", "15分钟"},
    {6, "30分", "30分钟"},   {7, "60分", "60分钟"},   {8, "120分", "120分钟"}, {9, "240分", "240分钟"},
    {10, "日线", "日线"},    {11, "周线", "周线"},    {12, "月线", "月线"},    {13, "季线", "季线"},
    {14, "任意分", "任意分"}, {15, "任意天", "任意天"},
};

// Chart commands of the "分析" menu; the K-line chart that carries them out is not built, so they
// stay disabled.
struct ChartItem {
    int command;
    const char* caption;
};
constexpr ChartItem kChartItems[] = {
    {67, "商品叠加"}, {68, "套利分析"}, {70, "前复权"}, {71, "后复权"}, {72, "指标管理"},
};

}  // namespace

void TMFrame::RunHotkeyCommand(int command)
{
    if (m_hotkeyHost)
        hotkeys::ExecuteHotkeyCommand(*m_hotkeyHost, command);
}

// The command number is stored twice: captured by the lambda for the click, and as a property that
// ties the action to its hot-key command. The parent owns the action, but the caller still has to
// add it to a menu or tool bar.
QAction* TMFrame::CommandAction(QObject* parent, const QString& caption, int command)
{
    auto* action = new QAction(caption, parent);
    action->setProperty(TFrameHotkeyHost::kCommandProperty, command);
    connect(action, &QAction::triggered, this, [this, command] { RunHotkeyCommand(command); });
    return action;
}

void TMFrame::BuildAnalysisMenu()
{
    AnalysisMenu = menuBar()->addMenu(QStringLiteral("分析(&A)"));
    AnalysisMenu->setObjectName(QStringLiteral("AnalysisMenu"));
    // Kept in a member because PaneActivated shows and hides this item separately from the menu
    // around it.
    MenuItem128 = CommandAction(AnalysisMenu, QStringLiteral("画线工具"), 69);
    MenuItem128->setObjectName(QStringLiteral("MenuItem128"));
    AnalysisMenu->addAction(MenuItem128);
    for (const ChartItem& item : kChartItems) {
        QAction* a = CommandAction(AnalysisMenu, QString::fromUtf8(item.caption), item.command);
        a->setEnabled(item.command == 70 || item.command == 71);  // the ex-rights states of the chart
        AnalysisMenu->addAction(a);
    }
    AnalysisMenu->addSeparator();
    for (const PeriodTool& period : kPeriods)
        AnalysisMenu->addAction(CommandAction(AnalysisMenu, QString::fromUtf8(period.item), period.command));
}

void TMFrame::BuildChartButtons()
{
    ToolBar1->addSeparator();
    for (int i = 0; i < kPeriodButtons; ++i) {
        // The tool bar's own action: the menu item of the same command keeps its long caption.
        m_periodButtons[i] = CommandAction(ToolBar1, QString::fromUtf8(kPeriods[i].button), kPeriods[i].command);
        ToolBar1->addAction(m_periodButtons[i]);
    }
    // Not made by CommandAction: the click goes to LineBtnClick, which reads the check state. Qt
    // flips a checkable action before it emits triggered, so the handler sees the new state.
    LineBtn = new QAction(QStringLiteral("画线工具"), ToolBar1);
    LineBtn->setProperty(TFrameHotkeyHost::kCommandProperty, 69);
    LineBtn->setObjectName(QStringLiteral("LineBtn"));
    LineBtn->setCheckable(true);
    connect(LineBtn, &QAction::triggered, this, [this] { LineBtnClick(); });
    ToolBar1->addAction(LineBtn);
    ToolButton22 = CommandAction(ToolBar1, QStringLiteral("信息窗口"), 66);
    ToolButton22->setObjectName(QStringLiteral("ToolButton22"));
    ToolButton22->setEnabled(false);
    ToolBar1->addAction(ToolButton22);
    ToolBar1->addSeparator();
    ToolButton9 = CommandAction(ToolBar1, QStringLiteral("数据刷新"), 62);
    ToolButton9->setObjectName(QStringLiteral("ToolButton9"));
    ToolBar1->addAction(ToolButton9);
    ToolButton23 = CommandAction(ToolBar1, QStringLiteral("页面循环"), 61);
    ToolButton23->setObjectName(QStringLiteral("ToolButton23"));
    ToolButton23->setCheckable(true);
    ToolBar1->addAction(ToolButton23);
    // Until a pane is active, the tools of a quote table.
    SetToolState(0, false);
    SetToolState(2, false);
    SetToolState(3, true);
    ToolButton22->setVisible(false);
}

// Mode 0 covers LineBtn and the analysis menu, 2 the period buttons, 3 the N2 menu; other modes do
// nothing. A menu is hidden through its menuAction(), since that action is its entry in the menu
// bar.
void TMFrame::SetToolState(int mode, bool on)
{
    switch (mode) {
    case 0:
        if (LineBtn)
            LineBtn->setVisible(on);
        if (AnalysisMenu)
            AnalysisMenu->menuAction()->setVisible(on);
        break;
    case 2:
        for (QAction* button : m_periodButtons)
            if (button)
                button->setVisible(on);
        break;
    case 3:
        if (N2)
            N2->menuAction()->setVisible(on);
        break;
    default:
        break;
    }
}

void TMFrame::PaneActivated(TMultiViewChild* pane, bool wasActive)
{
    if (!pane)
        return;
    const int kind = pane->Kind();
    const bool chart = kind == kViewTrend || kind == kViewKLine;
    // A pane that was active already leaves the tools as they are. A chart still passes its
    // current key on, so a new instrument in the same pane is followed.
    if (wasActive) {
        if (chart)
            SetOrderContract(pane->Attr().Key());
        return;
    }
    if (ToolButton22)
        ToolButton22->setVisible(chart);
    SetToolState(0, kind == kViewKLine);
    SetToolState(2, kind == kViewKLine);
    SetToolState(3, kind == kViewReport);
    if (MenuItem128)
        MenuItem128->setVisible(kind == kViewKLine);
    // The palette waits hidden over other views and comes back over a chart while its button is down.
    if (kind != kViewKLine) {
        // Hidden, not closed: LineBtn stays checked, and that check is what restores the palette
        // on return to a K-line pane.
        if (TLineToolBox* palette = TLineToolBox::Shown())
            palette->hide();
    } else if (LineBtn && LineBtn->isChecked()) {
        // LineBtnClick asks the page host for the active pane and does not see this argument, so
        // the host must already report the new pane; otherwise the palette would be tied to the
        // former chart or closed.
        LineBtnClick();
    }
    if (chart || kind == kViewReport)
        SetOrderContract(pane->Attr().Key());
}

TTechForm* TMFrame::ActiveTechChart() const
{
    return m_pageHost ? dynamic_cast<TTechForm*>(m_pageHost->ActivePane()) : nullptr;
}

// Brings the palette in line with the button. With the button checked and a chart active, the
// palette is aimed at that chart; otherwise, also when checked without a chart, it is closed and
// the button released.
void TMFrame::LineBtnClick()
{
    TTechForm* chart = ActiveTechChart();
    if (LineBtn && LineBtn->isChecked() && chart) {
        TLineToolBox* palette = TLineToolBox::Shown();
        if (!palette)
            palette = TLineToolBox::Toggle(this);
        palette->SetActiveChart(chart);
        // This runs again for the same palette when the user returns to a chart; without
        // UniqueConnection the slot would be connected once more each time.
        connect(palette, &TLineToolBox::Closed, this, &TMFrame::LineToolClosed, Qt::UniqueConnection);
        return;
    }
    if (TLineToolBox* palette = TLineToolBox::Shown())
        palette->close();  // releases its buttons
    if (LineBtn)
        LineBtn->setChecked(false);
}

void TMFrame::ToggleLineTool()
{
    if (!LineBtn)
        return;
    // toggle() emits toggled but not triggered, so LineBtnClick must be called by hand.
    LineBtn->toggle();
    LineBtnClick();
}

void TMFrame::LineToolClosed()
{
    if (LineBtn)
        LineBtn->setChecked(false);
}

void TMFrame::StripMenu(const QPoint& at)
{
    // The strip shows one user block: its pop-up lists them, the one shown checked.
    QMenu menu(this);
    if (m_blocks)
        for (const TBlockGroupRecord& group : m_blocks->Groups()) {
            if (group.kind != TBlockGroup::kKindUser)
                continue;
            for (int16_t id : group.blockIds) {
                const TBlock* block = m_blocks->FindBlockById(id);
                if (!block)
                    continue;
                // The name may fill its array without a terminating zero, so strnlen limits the
                // read to the array size.
                QAction* a = menu.addAction(GbkToQString(std::string_view(block->name, strnlen(block->name, sizeof block->name))));
                a->setCheckable(true);
                a->setChecked(block == m_stripBlock);
                a->setData(int(id));
            }
        }
    if (menu.isEmpty())
        return;
    // exec waits for the choice and returns null when the menu is dismissed; the point is in
    // DrawGrid1's coordinates.
    if (QAction* chosen = menu.exec(DrawGrid1->mapToGlobal(at)))
        ShowBlockInStrip(chosen->data().toInt());
}

void TMFrame::ShowBlockInStrip(int blockId)
{
    const TBlock* block = m_blocks ? m_blocks->FindBlockById(int16_t(blockId)) : nullptr;
    if (!block)
        return;
    m_stripBlock = block;
    m_stripBlockId = block->id;
    DrawGrid1->Fill(m_stripBlock);
    // The strip is one of the push sources, so the list is rebuilt once the grid has its new
    // block.
    RebuildPushList();
}
