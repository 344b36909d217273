/*
 * Turns key presses in the main window into numbered commands and carries them out on the page's
 * panes. A press enters through the event filter, becomes a virtual-key code with modifier bits
 * and is looked up among the configured hot keys; the dispatcher then gets this object to call
 * back into. The pane actions look up the page host and the active pane afresh on each call, since
 * either can be absent. A view to be shown is described by a VIEW_ATTR_12 record, which goes to an
 * existing pane of its kind or opens in the active one. Posted messages run after the current call
 * has returned.
 */
#include "shell/frame_hotkey_host.h"

#include <vector>

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QAction>
#include <QWidget>

#include "chart/tech_form.h"
#include "controls/msg_draw_grid.h"
#include "controls/virtual_keys.h"
#include "core/util_data.h"
#include "market/block_group.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/message_box.h"
#include "shell/cycle_order_dlg.h"
#include "shell/mframe.h"
#include "views/child_view.h"
#include "views/multi_view_main.h"
#include "views/report.h"
#include "views/report_hotkeys.h"
#include "views/view_attr.h"

namespace {

// The instrument of a quote table's current row (row 0 is the title); "none" past the end.
STKPTR RowKey(const TReport& table)
{
    // Grid row 1 is record 0, so with 3 records the grid rows 1 to 3 give 0 to 2. The title row
    // and a missing grid both give -1, which the range check below turns into "none".
    const int r = table.Grid() ? table.Grid()->Row() - 1 : -1;
    return r >= 0 && r < table.Rows().Count() ? table.Rows().Row(r).Key() : STKPTR::None();
}

}  // namespace

bool TFrameHotkeyHost::IsEditField(const QWidget* w)
{
    // A combo box counts only while it is editable; a plain drop-down list takes no typed text, so
    // hot keys still work when it has the focus.
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (combo && combo->isEditable());
}

int TFrameHotkeyHost::CommandOfKey(uint32_t keyCode, uint32_t modifiers)
{
    TUtilData* data = UtilData();
    // Code 0 stands for no key and is turned away before the search, so it is never compared with
    // a configured entry.
    if (!data || keyCode == 0)
        return 0;
    // Command numbers start at 1, which leaves 0 free for "none". The search stops at the first
    // match: if commands 5 and 20 have the same key, 5 runs.
    for (int n = 1; n <= kHotKeyCount; ++n)
        if (const HOTKEY* key = data->GetHotKey(n); key && HotKeyMatchesKey(*key, keyCode, modifiers))
            return n;
    return 0;
}

void TFrameHotkeyHost::UpdateHotkeyCaptions(QObject& root)
{
    TUtilData* data = UtilData();
    for (QAction* action : root.findChildren<QAction*>()) {
        const QVariant tag = action->property(kCommandProperty);
        if (!tag.isValid())
            continue;
        const int command = tag.toInt();
        const HOTKEY* key = data ? data->GetHotKey(command) : nullptr;
        // Without a configured key the buffer stays an empty string, and the caption is still
        // written, so an old key text does not remain on the action.
        char keyText[64] = {};
        if (key)
            FormatHotkeyText(*key, keyText, sizeof keyText);
        // One tool bar among the associated objects is enough. An action that sits in both a menu
        // and a tool bar is treated as a tool button: its hint is updated and its text is left
        // alone.
        bool inToolBar = false;
        for (const QObject* w : action->associatedObjects())
            inToolBar = inToolBar || qobject_cast<const QToolBar*>(w);
        // Command and kind must both match, and the first such entry is used. A tagged action with
        // no entry in the table keeps the caption it has.
        for (const hotkeys::CaptionFormat& format : hotkeys::CaptionFormats()) {
            if (format.command != command || format.toolHint != inToolBar)
                continue;
            const QString text = QString::fromUtf8(hotkeys::Caption(format, keyText));
            if (format.toolHint)
                action->setToolTip(text);
            else
                action->setText(text);
            break;
        }
    }
}

bool TFrameHotkeyHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A dialog is a window of its own, so keys pressed in it fail the window test and reach it
    // normally.
    if (!widget || widget->window() != &m_frame || IsEditField(widget))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Ctrl, Shift and Alt are carried over; other Qt modifiers, such as the keypad flag, do
    // not affect the match.
    uint32_t modifiers = 0;
    if (key->modifiers() & Qt::ControlModifier)
        modifiers |= kHotKeyCtrl;
    if (key->modifiers() & Qt::ShiftModifier)
        modifiers |= kHotKeyShift;
    if (key->modifiers() & Qt::AltModifier)
        modifiers |= kHotKeyAlt;
    const int command = CommandOfKey(controls::VirtualKeyFromQt(key->key()), modifiers);
    if (command == 0)
        return false;
    // A matched key is consumed even if the command finds nothing to act on, for example when
    // there is no active pane.
    hotkeys::ExecuteHotkeyCommand(*this, command);
    return true;
}

TMultiViewChild* TFrameHotkeyHost::ActivePane() const
{
    return m_frame.PageHost() ? m_frame.PageHost()->ActivePane() : nullptr;
}

TReport* TFrameHotkeyHost::QuoteTable() const
{
    TMultiViewMain* host = m_frame.PageHost();
    return host ? dynamic_cast<TReport*>(host->FindViewOfKind(kViewReport, true)) : nullptr;
}

int TFrameHotkeyHost::ActivePaneKind() const
{
    const TMultiViewChild* pane = ActivePane();
    return pane ? pane->Kind() : 0;
}

bool TFrameHotkeyHost::ActiveTrendTickMode() const
{
    const TMultiViewChild* pane = ActivePane();
    return pane && (pane->Attr().viewFlags & kViewFlagTickMode) != 0;
}

int TFrameHotkeyHost::ActiveKLinePeriod() const
{
    const TMultiViewChild* pane = ActivePane();
    return pane ? pane->Attr().periodCode : 0;
}

int TFrameHotkeyHost::MarketCount() const { return m_frame.Registry() ? m_frame.Registry()->MarketCount() : 0; }

int TFrameHotkeyHost::GroupsOfMarket0() const
{
    const TMarketData* store = market::StoreAt(0);
    return store ? store->ClassCount() : 0;
}

// "markets + g": g of 1..G is a class of the first loaded market, G+1.. of the second. Block ids
// here are slots of the block tables, so the class block is looked up by its market and class.
int TFrameHotkeyHost::ClassBlockId(int partNumber) const
{
    const TBlockGroup* blocks = m_frame.Blocks();
    // With 2 markets and 5 classes in the first, part number 4 gives g = 2, class 2 of the first
    // market; part number 9 gives g = 7, class 2 of the second. The border lies between g = 5
    // (class 5 of the first) and g = 6 (class 1 of the second).
    const int g = partNumber - MarketCount();
    const int groups = GroupsOfMarket0();
    if (!blocks || g < 0 || groups <= 0)
        return -1;
    // The -1 entries mark a market that was not found. A positive class count means slot 0 is
    // loaded, so loaded[0] is 0 here, while the second market may sit in any later slot or be
    // absent.
    int loaded[2] = {-1, -1};
    for (int m = 0, n = 0; m < 48 && n < 2; ++m) {
        if (market::StoreAt(m))
            loaded[n++] = m;
    }
    const int which = g < groups + 1 ? 0 : 1;
    const int cls = which == 0 ? g : g - groups;
    if (loaded[which] < 0)
        return -1;
    return blocks->FindClassBlock(TBlockGroup::kKindClass, loaded[which], cls);
}

const TCycleOrderData& TFrameHotkeyHost::CycleOrder() const
{
    // The method returns a reference, so the fallback must be static to outlive the call.
    static const TCycleOrderData none {};
    return UtilData() ? UtilData()->CycleOrder() : none;
}

void TFrameHotkeyHost::OpenInActivePane(const VIEW_ATTR_12& record)
{
    TMultiViewMain* host = m_frame.PageHost();
    if (TMultiViewChild* pane = host ? host->ActivePane() : nullptr)
        host->CreateView(pane->Node(), &record, true);
}

void TFrameHotkeyHost::ShowKindRecord(const VIEW_ATTR_12& record)
{
    TMultiViewMain* host = m_frame.PageHost();
    if (!host)
        return;
    // An existing pane of the kind is reused; only when there is none does the record go into the
    // active pane.
    TMultiViewChild* found = host->FindViewOfKind(record.kind, true);
    if (!found) {
        OpenInActivePane(record);
        return;
    }
    found->Activate();
    // The zoom change is posted, so it is handled after the Notify below has already given the
    // pane its instrument. It is needed only when a different pane is zoomed and would hide this
    // one.
    if (host->ZoomedPane() && host->ZoomedPane() != found)
        PostMessage(host->Handle(), kMsgZoomPane, 0, reinterpret_cast<LPARAM>(found));
    found->Notify(1, record.Key(), int(record.blockId), &record);
}

void TFrameHotkeyHost::SwitchPeriod(int code)
{
    TMultiViewMain* host = m_frame.PageHost();
    TMultiViewChild* pane = ActivePane();
    if (!host || !pane)
        return;
    // Code 0 is dealt with here and does not reach the K-line code below. A trend pane is toggled
    // only if tick mode is off, because a toggle on a pane already in tick mode would switch it
    // back.
    if (code == 0) {
        // The tick chart: the intraday chart's tick mode.
        if (pane->Kind() != kViewTrend)
            PostMessage(host->Handle(), kMsgShowTick, 0, reinterpret_cast<LPARAM>(pane));
        else if (!(pane->Attr().viewFlags & kViewFlagTickMode))
            pane->ToggleTickMode();
        return;
    }
    VIEW_ATTR_12 record;
    // The active pane is preferred when it is itself a K-line chart, so with two charts on the
    // page the period changes in the one being used.
    TMultiViewChild* chart = pane->Kind() == kViewKLine ? pane : host->FindViewOfKind(kViewKLine, true);
    if (chart) {
        // Starting from the chart's own attributes keeps its other settings. If the chart is not
        // the active pane, it also takes over the active pane's instrument, so a period key
        // pressed in a quote table charts the table's key.
        record = chart->Attr();
        if (chart != pane) {
            record.SetKey(pane->Attr().Key());
            chart->Activate();
        }
    } else {
        InitViewAttr(kViewKLine, &record);
        record.SetKey(pane->Attr().Key());
        record.blockId = pane->Attr().blockId;
    }
    // The chart takes its period by being shown again with it (codes 3 and 12 ask for the length
    // there).
    record.periodCode = uint8_t(code);
    // With no K-line chart on the page, the new one is created at the active pane's node.
    TMultiViewChild* target = chart ? chart : pane;
    host->CreateView(target->Node(), &record, true);
}

bool TFrameHotkeyHost::ShowBlock(int blockId, bool fromHotkey)
{
    const TBlockGroup* blocks = m_frame.Blocks();
    if (!blocks || !blocks->FindBlockById(blockId))
        return false;  // no such block: no tab without a name
    if (!m_frame.PageHost())
        return false;
    TReport* table = QuoteTable();
    if (!table) {
        // A new quote table in the active pane with the block as its one tab.
        VIEW_ATTR_12 record;
        InitViewAttr(kViewReport, &record);
        // The list starts empty here, so the helper gets only the new block; its result fills both
        // the count and the ids of the record.
        const std::vector<int> ids = hotkeys::NewTableBlockList({}, blockId);
        record.blockCount = uint32_t(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            record.blockIds[i] = int16_t(ids[i]);
        record.blockId = uint32_t(blockId);
        OpenInActivePane(record);
        return true;
    }
    // A block that already has a tab must not cost another tab its place, so the list is searched
    // before anything is removed.
    bool listed = false;
    for (int i = 0; i < table->TabCount() && !listed; ++i)
        listed = table->TabBlockId(i) == blockId;
    // With every tab in use a hot key's block takes the last tab's place; from the sector menu the
    // table refuses it with its message.
    if (!listed && fromHotkey && table->TabCount() >= hotkeys::QuoteTabs::kMaxTabs)
        table->RemoveBlockTab(table->TabBlockId(table->TabCount() - 1));
    table->Activate();
    // The removal above has to come before this call, which hands the table the new block;
    // otherwise a full table would have no free tab for it.
    table->Notify(1, STKPTR::None(), blockId & 0xFFFF, nullptr);
    return true;
}

void TFrameHotkeyHost::SortQuoteTable(int column)
{
    if (TReport* table = QuoteTable())
        PostMessage(table->Handle(), kMsgSortBy, WPARAM(column), 0);
}

void TFrameHotkeyHost::ShowIndexTrend(int market, const char* code)
{
    // A market that is not loaded and a code that is not found both end as -1, and nothing is
    // shown.
    const TMarketData* store = market::StoreAt(market);
    const int index = store ? store->FindCode(code) : -1;
    if (index < 0)
        return;
    VIEW_ATTR_12 record;
    InitViewAttr(kViewTrend, &record);
    record.SetKey(STKPTR(uint8_t(market), index));
    TMultiViewMain* host = m_frame.PageHost();
    if (!host || host->ShowInstrument(&record, true))
        return;  // a linked chart took it
    ShowKindRecord(record);
    // The active pane is read again because ShowKindRecord may have activated or created another
    // one. Its tick mode is toggled only where it differs from TickFirst: with TickFirst true, a
    // pane in minute mode switches to ticks and one already in tick mode stays.
    TMultiViewChild* pane = ActivePane();
    if (pane && pane->Kind() == kViewTrend && ((pane->Attr().viewFlags & kViewFlagTickMode) != 0) != m_frame.TickFirst())
        pane->ToggleTickMode();
}

void TFrameHotkeyHost::ToggleChart()
{
    TMultiViewChild* pane = ActivePane();
    if (!pane)
        return;
    const int kind = pane->Kind();
    if (kind != kViewTrend && kind != kViewKLine && kind != kViewF10 && kind != kViewReport)
        return;
    VIEW_ATTR_12 record;
    // A trend chart switches to the K-line chart; a K-line chart, the F10 view and the quote table
    // all lead to the trend chart.
    InitViewAttr(kind == kViewTrend ? kViewKLine : kViewTrend, &record);
    // For a quote table the instrument is the current row's, not the key in the pane's attributes.
    STKPTR stock = pane->Attr().Key();
    if (auto* table = dynamic_cast<TReport*>(pane))
        stock = RowKey(*table);
    if (stock.IsNone())
        return;
    record.SetKey(stock);
    record.blockId = pane->Attr().blockId;
    ShowKindRecord(record);
}

void TFrameHotkeyHost::ShowUserBlock()
{
    const TBlockGroup* blocks = m_frame.Blocks();
    if (!blocks)
        return;
    // The lowest id whose kind lies above kKindPreset is taken. If there is no such block, nothing
    // changes on the page.
    for (int id = 0; id < TBlockGroup::kMaxBlocks; ++id)
        if (const TBlock* b = blocks->FindBlockById(id); b && b->kind > TBlockGroup::kKindPreset) {
            ShowBlock(id, true);
            return;
        }
}

void TFrameHotkeyHost::PressTabWindow()
{
    // The quote table's tab row takes the keyboard (its arrows then switch blocks); called directly,
    // no synthetic click.
    if (auto* table = dynamic_cast<TReport*>(ActivePane()); table && table->Tabs())
        table->Tabs()->setFocus(Qt::OtherFocusReason);
}

void TFrameHotkeyHost::ShowKind(int kind, int mode)
{
    TMultiViewChild* pane = ActivePane();
    VIEW_ATTR_12 record;
    InitViewAttr(kind, &record);
    // The F10 view needs an instrument and is not opened without one, while the news view opens
    // even when the key is none.
    if (pane && (kind == kViewF10 || kind == kViewNews)) {
        STKPTR stock = pane->Attr().Key();
        if (auto* table = dynamic_cast<TReport*>(pane))
            stock = RowKey(*table);
        if (kind == kViewF10 && stock.IsNone())
            return;
        record.SetKey(stock);
    }
    (void)mode;  // the notes view's two modes come with that view
    ShowKindRecord(record);
}

void TFrameHotkeyHost::NewsBack()
{
    TMultiViewMain* host = m_frame.PageHost();
    if (TMultiViewChild* news = host ? host->FindViewOfKind(kViewNews, true) : nullptr)
        PostMessage(host->Handle(), kMsgGoBack, 0, reinterpret_cast<LPARAM>(news));
}

void TFrameHotkeyHost::Trading() { m_frame.ToggleTradingPanel(); }

void TFrameHotkeyHost::ChartTool(int command)
{
    // The line tool is handled before the chart lookup, so command 69 works with no technical
    // chart active; 70 and 71 need one.
    if (command == 69) {
        m_frame.ToggleLineTool();
        return;
    }
    TTechForm* chart = m_frame.ActiveTechChart();
    if (chart && (command == 70 || command == 71))
        chart->SetExRightsMode(command == 70 ? TTechForm::kForwardExRights : TTechForm::kBackwardExRights);
}

void TFrameHotkeyHost::PaneCommand(int code)
{
    if (TMultiViewChild* pane = ActivePane())
        pane->Notify(code, STKPTR::None(), 0, nullptr);
}

void TFrameHotkeyHost::ShowRanking(int blockId)
{
    const TBlockGroup* blocks = m_frame.Blocks();
    if (!blocks || !blocks->FindBlockById(blockId))
        return;
    VIEW_ATTR_12 record;
    InitViewAttr(kViewRanking, &record);
    record.blockId = uint32_t(blockId);
    ShowKindRecord(record);
}

bool TFrameHotkeyHost::ToggleFullScreen()
{
    // The listener runs after the switch and gets the state returned by Toggle, so menu items and
    // button can copy it directly.
    const bool on = m_fullScreen.Toggle(m_frame);
    if (m_fullScreenChanged)
        m_fullScreenChanged(on);
    return on;
}

void TFrameHotkeyHost::FrameCommand(int command)
{
    switch (command) {
    case 59: ToggleFullScreen(); return;
    case 76: m_frame.close(); return;  // the close query still runs
    case 58: m_frame.N55Click(); return;
    case 61: case 75: m_frame.ToolButton23Click(); return;
    case 62: m_frame.ToolButton9Click(); return;
    case 81: m_frame.S1Click(); return;
    default: return;
    }
}

void TFrameHotkeyHost::ClosePane()
{
    TMultiViewMain* host = m_frame.PageHost();
    // The pane travels as a pointer in the message, and the host closes it when it handles the
    // message, after this call has returned.
    if (TMultiViewChild* pane = host ? host->ActivePane() : nullptr)
        PostMessage(host->Handle(), kMsgClosePane, 0, reinterpret_cast<LPARAM>(pane));
}

void TFrameHotkeyHost::QuoteTableCommand(int command)
{
    // Command 65 also works on a chart's instrument, so it is handled before the test that limits
    // 63 and 64 to an active quote table.
    if (command == 65) {
        AddToUserBlock();
        return;
    }
    auto* table = dynamic_cast<TReport*>(ActivePane());
    if (!table)
        return;
    if (command == 63)
        table->AddBlockTab();
    else if (command == 64)
        table->CloseCurrentTab();
}

void TFrameHotkeyHost::AddToUserBlock()
{
    TMultiViewChild* pane = ActivePane();
    if (!pane)
        return;
    // The instrument is taken before the dialog: the table may re-sort its rows meanwhile.
    const auto* table = dynamic_cast<const TReport*>(pane);
    const STKPTR key = table ? RowKey(*table) : pane->Attr().Key();
    if (key.IsNone())
        return;
    // A negative id means that no block was chosen, and nothing is added.
    const int blockId = m_frame.ChooseUserBlock(true);
    if (blockId >= 0)
        TChildView::AddStockToBlock(m_frame.Blocks(), blockId, key, m_frame.PageHost());
}

void TFrameHotkeyHost::TickToMinute()
{
    TMultiViewMain* host = m_frame.PageHost();
    TMultiViewChild* pane = ActivePane();
    if (!host || !pane)
        return;
    // A trend pane changes mode directly, and only if it is in tick mode; for other kinds of pane
    // the host is asked to show the minute chart.
    if (pane->Kind() == kViewTrend) {
        if (pane->Attr().viewFlags & kViewFlagTickMode)
            pane->ToggleTickMode();
        return;
    }
    PostMessage(host->Handle(), kMsgShowMinute, 0, reinterpret_cast<LPARAM>(pane));
}

void TFrameHotkeyHost::AskCycleOrder()
{
    // The message box is modal, so the order dialog opens only after it is closed. Without
    // settings data the message is all that appears.
    MessageBox(m_frame.Handle(), "请先设定周期循环次序。  ", "提示", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    if (TUtilData* data = UtilData()) {
        TCycleOrder dialog(*data, &m_frame);
        dialog.exec();
    }
}
