#include "shell/frame_hotkey_host.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "controls/virtual_keys.h"
#include "core/util_data.h"
#include "market/block_group.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "shell/mframe.h"
#include "views/multi_view_main.h"
#include "views/view_attr.h"

namespace {

bool IsEditField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

}  // namespace

int TFrameHotkeyHost::CommandOfKey(uint32_t keyCode, uint32_t modifiers)
{
    TUtilData* data = UtilData();
    if (!data || keyCode == 0)
        return 0;
    for (int n = 1; n <= kHotKeyCount; ++n)
        if (const HOTKEY* key = data->GetHotKey(n); key && HotKeyMatchesKey(*key, keyCode, modifiers))
            return n;
    return 0;
}

bool TFrameHotkeyHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &m_frame || IsEditField(widget))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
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
    hotkeys::ExecuteHotkeyCommand(*this, command);
    return true;
}

int TFrameHotkeyHost::ActivePaneKind() const
{
    const TMultiViewChild* pane = m_frame.PageHost() ? m_frame.PageHost()->ActivePane() : nullptr;
    return pane ? pane->Kind() : 0;
}

bool TFrameHotkeyHost::ActiveTrendTickMode() const
{
    const TMultiViewChild* pane = m_frame.PageHost() ? m_frame.PageHost()->ActivePane() : nullptr;
    return pane && (pane->Attr().viewFlags & kViewFlagTickMode) != 0;
}

int TFrameHotkeyHost::ActiveKLinePeriod() const
{
    const TMultiViewChild* pane = m_frame.PageHost() ? m_frame.PageHost()->ActivePane() : nullptr;
    return pane ? pane->Attr().periodCode : 0;
}

int TFrameHotkeyHost::MarketCount() const { return m_frame.Registry() ? m_frame.Registry()->MarketCount() : 0; }

int TFrameHotkeyHost::GroupsOfMarket0() const
{
    const TMarketData* store = market::StoreAt(0);
    return store ? store->ClassCount() : 0;
}

const TCycleOrderData& TFrameHotkeyHost::CycleOrder() const
{
    static const TCycleOrderData none {};
    return UtilData() ? UtilData()->CycleOrder() : none;
}

void TFrameHotkeyHost::OpenInActivePane(int kind, STKPTR stock, int periodCode)
{
    TMultiViewMain* host = m_frame.PageHost();
    TMultiViewChild* pane = host ? host->ActivePane() : nullptr;
    if (!pane)
        return;
    VIEW_ATTR_12 record;
    InitViewAttr(kind, &record);
    record.SetKey(stock.IsNone() ? pane->Attr().Key() : stock);
    record.blockId = pane->Attr().blockId;
    if (periodCode >= 0)
        record.periodCode = uint8_t(periodCode);
    host->CreateView(pane->Node(), &record, true);
}

void TFrameHotkeyHost::SwitchPeriod(int code)
{
    // Period 0 is the tick chart of the intraday view; every other period a K-line chart.
    OpenInActivePane(code == 0 ? kViewTrend : kViewKLine, STKPTR::None(), code == 0 ? -1 : code);
    if (code == 0)
        if (TMultiViewChild* pane = m_frame.PageHost()->ActivePane(); pane && !(pane->Attr().viewFlags & kViewFlagTickMode))
            pane->ToggleTickMode();
}

void TFrameHotkeyHost::ShowBlockInQuoteTable(int blockId) { m_frame.ShowBlockInQuoteTable(blockId); }

void TFrameHotkeyHost::ShowIndexTrend(int market, const char* code)
{
    const TMarketData* store = market::StoreAt(market);
    const int index = store ? store->FindCode(code) : -1;
    if (index >= 0)
        OpenInActivePane(kViewTrend, STKPTR(uint8_t(market), index), -1);
}

void TFrameHotkeyHost::ShowUserBlock()
{
    const TBlockGroup* blocks = m_frame.Blocks();
    if (!blocks)
        return;
    for (int id = 0; id < TBlockGroup::kMaxBlocks; ++id)
        if (const TBlock* b = blocks->FindBlockById(id); b && b->kind > TBlockGroup::kKindPreset) {
            ShowBlockInQuoteTable(id);
            return;
        }
}

void TFrameHotkeyHost::ShowKind(int kind, int) { OpenInActivePane(kind, STKPTR::None(), -1); }

void TFrameHotkeyHost::Trading() { m_frame.ToggleTradingPanel(); }

void TFrameHotkeyHost::ClosePane()
{
    TMultiViewMain* host = m_frame.PageHost();
    if (TMultiViewChild* pane = host ? host->ActivePane() : nullptr)
        host->ClosePane(pane);
}
