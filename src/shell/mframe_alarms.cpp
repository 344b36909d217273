// The main window's side of the price alarms: the menu commands, "加入预警" and what the alarm windows
// ask of it.
#include "shell/mframe.h"

#include <QAction>

#include "alarms/alarm.h"
#include "alarms/ui/alarm_ui.h"
#include "market/data_io.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/message_box.h"
#include "shell/frame_hotkey_host.h"
#include "shell/frame_messages.h"
#include "shell/sel_stock_dlg.h"

namespace {

constexpr int kPickerAlarmMode = 3;

// Returns an empty string when the market has no store or the store has no name at that index, so
// the picker gets text either way. The bytes are copied out of the fixed-width field and stay in
// GBK.
std::string InstrumentNameGbk(uint8_t market, uint16_t index)
{
    const TMarketData* store = market::StoreAt(market);
    const NAMETBL* name = store ? store->Name(index) : nullptr;
    return name ? std::string(market::FieldText(name->name, sizeof name->name)) : std::string();
}

// When alarms are off the user is asked to switch them on; the window opens either way.
void AskToSwitchAlarmsOn(QAction* alarmSwitch, HWND owner)
{
    if (alarmSwitch->isChecked())
        return;
    if (MessageBox(owner, "预警功能已禁用。要启用吗?  ", "确认", MB_YESNO | MB_ICONQUESTION) == IDYES)
        alarmSwitch->setChecked(true);
}

}  // namespace

void TMFrame::S1Click()
{
    AskToSwitchAlarmsOn(AlarmSwitch, m_hwnd);
    if (m_alarmUi)
        m_alarmUi->ShowList();
}

void TMFrame::L1Click()
{
    AskToSwitchAlarmsOn(AlarmSwitch, m_hwnd);
    if (m_alarmUi)
        m_alarmUi->ShowTriggered();
}

bool TMFrame::AddAlarmFor(STKPTR stock) { return m_alarmUi && m_alarmUi->AddAlarmFor(this, stock); }

// False covers three cases: no blocks loaded, the dialog cancelled, and a dialog accepted with
// nothing chosen. In the last case chosen has already been overwritten, so callers must go by the
// result.
bool TMFrame::PickInstrument(QWidget* owner, STKPTR& chosen)
{
    if (!m_blocks)
        return false;
    // Without a registry the picker is given a market count of 0.
    TSelStockDlg picker(*m_blocks, m_registry ? m_registry->MarketCount() : 0, InstrumentNameGbk, kPickerAlarmMode,
                        0, owner);
    if (picker.exec() != QDialog::Accepted)
        return false;
    chosen = picker.ChosenKey();
    return !chosen.IsNone();
}

// PostMessage only queues the request, so the caller returns before the list is rebuilt.
void TMFrame::PushListChanged() { PostMessage(m_hwnd, frame::kMsgRebuildPushList, 0, 0); }

void TMFrame::ShowIntraday(STKPTR stock)
{
    const TMarketData* store = market::StoreAt(stock.market);
    const NAMETBL* name = store ? store->Name(stock.index) : nullptr;
    // The temporary string adds the terminating zero and lives until this statement ends, so the
    // pointer is valid only during the call.
    if (name && m_hotkeyHost)
        m_hotkeyHost->ShowIndexTrend(stock.market, std::string(market::FieldText(name->code, sizeof name->code)).c_str());
}
