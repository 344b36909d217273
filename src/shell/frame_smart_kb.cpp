/*
 * Turns typing in the main window into one run of a modal keyboard form and acts on what was
 * chosen there. The event filter accepts a key or an input method's text, Open collects it and
 * queues RunNow, and RunNow shows the form, copies its result into a Choice and passes that to
 * CarryOut. CarryOut and the record builders reach the window only through IActions, which
 * TFrameSmartKb implements. The pending text and the queued and running flags keep a burst of keys
 * down to a single run.
 */
#include "shell/frame_smart_kb.h"

#include <cstring>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

#include "controls/virtual_keys.h"
#include "core/hot_keys.h"
#include "core/util_data.h"
#include "platform/messages.h"
#include "shell/frame_hotkey_host.h"
#include "shell/frame_messages.h"
#include "shell/hotkey_commands.h"
#include "shell/mframe.h"
#include "shell/sel_stock_dlg.h"
#include "shell/smart_kb.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/page_index.h"

namespace smartkb {

namespace {

bool IsChartKind(int kind) { return kind == kViewTrend || kind == kViewKLine; }

// Text that starts the keyboard: letters, digits, '.' and any non-ASCII character (an input
// method's); blanks, controls and other punctuation keep their own meaning in the views.
bool StartsKeyboard(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Each character has to pass, so one bad character rejects the whole text: "6." is accepted,
    // "6 " is not.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ascii = u < 0x80;
        if (ascii && !((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '.'))
            return false;
        if (!ascii && !c.isPrint())
            return false;
    }
    return true;
}

}  // namespace

QString TypedText(const QKeyEvent& event)
{
    // Shift is not in this mask, so capital letters still count as typed text.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QString();
    const QString text = event.text();
    return StartsKeyboard(text) ? text : QString();
}

// Takes the result by value, so CarryOut works on a copy and not on the form.
Choice ChoiceOf(const TSmartKB& form)
{
    Choice c;
    c.accepted = form.accepted;
    c.resultKind = form.resultKind;
    c.rowKind = form.chosenRowKind;
    c.index = form.chosenIndex;
    c.record = form.viewAttr;
    return c;
}

VIEW_ATTR_12 InstrumentRecord(const IActions& actions, STKPTR stock)
{
    VIEW_ATTR_12 record;
    const VIEW_ATTR_12* active = actions.ActiveRecord();
    const int kind = actions.ActivePaneKind();
    // A chart or F10 pane passes on its whole record. From any other pane only the block id is
    // kept, and the rest comes from InitViewAttr.
    if (active && (IsChartKind(kind) || kind == kViewF10)) {
        record = *active;
    } else {
        InitViewAttr(actions.TrendFirst() ? kViewTrend : kViewKLine, &record);
        if (active)
            record.blockId = active->blockId;
    }
    // Set after both branches, because a copied record still carries the active pane's old
    // instrument.
    record.SetKey(stock);
    return record;
}

VIEW_ATTR_12 IndicatorRecord(const IActions& actions, const char (&name)[16])
{
    VIEW_ATTR_12 record;
    const VIEW_ATTR_12* active = actions.ActiveRecord();
    if (active && actions.ActivePaneKind() == kViewKLine) {
        record = *active;
    } else {
        InitViewAttr(kViewKLine, &record);
        if (active) {
            record.SetKey(active->Key());
            record.blockId = active->blockId;
        }
    }
    // At most 15 bytes go into a zeroed buffer, so the name ends in a NUL even when all 16 source
    // bytes are in use.
    char bounded[16] = {};
    std::memcpy(bounded, name, sizeof bounded - 1);
    // A main-graph indicator replaces the main graph; any other the first sub-graph.
    const size_t slot = views::IndicatorHasKind(bounded, 2) ? 0 : 1;
    // The slot is cleared first because the copy below leaves out the NUL: "KDJ" written over
    // "MACD" would otherwise read "KDJD".
    std::memset(record.indicatorNames[slot], 0, sizeof record.indicatorNames[slot]);
    std::memcpy(record.indicatorNames[slot], bounded, std::strlen(bounded));
    // The count only grows: for slot 1 a count of 0 or 1 becomes 2, while a count of 4 stays 4.
    if (record.indicatorCount < slot + 1)
        record.indicatorCount = uint32_t(slot + 1);
    return record;
}

void CarryOut(const Choice& choice, const HOTKEY* hotKeys, IActions& actions)
{
    if (!choice.accepted)
        return;
    // The row kind decides here, since result kind 1 covers both instruments and indicators.
    switch (choice.rowKind) {
    case 1: {  // instrument
        const STKPTR stock = choice.record.Key();
        if (stock.IsNone())
            return;
        if (TSelStockDlg* picker = actions.OpenPicker()) {
            picker->ChooseInstrument(stock);
            return;
        }
        actions.ShowRecord(InstrumentRecord(actions, stock));
        return;
    }
    case 2:  // indicator
        if (choice.record.indicatorNames[0][0] != '\0')
            actions.ShowRecord(IndicatorRecord(actions, choice.record.indicatorNames[0]));
        return;
    case 3:  // page
        actions.OpenPage(choice.index);
        return;
    case 0: {  // command: the hot-key record's number
        if (!hotKeys || choice.index < 0 || choice.index >= kHotKeyCount)
            return;
        // A record with number 0 stands for its position counted from one: index 4 runs command 5,
        // but with number 30 it runs command 30.
        const int number = hotKeys[choice.index].number ? hotKeys[choice.index].number : choice.index + 1;
        actions.RunCommand(number);
        return;
    }
    default: return;
    }
}

}  // namespace smartkb

// ---- the main window's keyboard ----

namespace {

constexpr int kMaxPendingText = 8;  // the keyboard's edit field takes 8 characters

}  // namespace

TFrameSmartKb::TFrameSmartKb(TMFrame& frame, TSmartKB& form, hotkeys::IHotkeyHost& commands)
    : m_frame(frame), m_form(form), m_commands(commands)
{
}

TFrameSmartKb::~TFrameSmartKb() = default;

bool TFrameSmartKb::TakesTextFrom(const QWidget* widget) const
{
    // While the form runs, its keys must pass through to it, so the filter takes nothing then.
    if (!widget || TFrameHotkeyHost::IsEditField(widget) || m_running)
        return false;
    const QWidget* window = widget->window();
    if (window == &m_frame)
        return !QApplication::activeModalWidget();  // another dialog is in front of the main window
    // While the instrument picker is open the keyboard still works.
    return qobject_cast<const TSelStockDlg*>(window) && window == QApplication::activeModalWidget();
}

bool TFrameSmartKb::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::InputMethod)
        return false;
    // A filter on the application also sees objects that are not widgets. The cast gives null for
    // them, and TakesTextFrom refuses null.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!TakesTextFrom(widget))
        return false;
    QString text;
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        text = smartkb::TypedText(*key);
        if (text.isEmpty())
            return false;
        // A key of its own hot key runs its command instead (the command hook).
        uint32_t modifiers = (key->modifiers() & Qt::ShiftModifier) ? kHotKeyShift : 0;
        if (TFrameHotkeyHost::CommandOfKey(controls::VirtualKeyFromQt(key->key()), modifiers) != 0)
            return false;
    } else {
        // The commit string is empty while the input method is still composing; such events pass
        // on so that the composition can continue.
        text = static_cast<QInputMethodEvent*>(event)->commitString();
        if (text.isEmpty())
            return false;
    }
    // Null when the text was typed into the main window. The QPointer also turns null if the
    // dialog is destroyed before the choice is carried out.
    m_picker = qobject_cast<TSelStockDlg*>(widget->window());
    Open(text);
    // Consumes the event, so the view does not handle the same text as well.
    return true;
}

void TFrameSmartKb::Open(const QString& firstText)
{
    // With 6 characters pending, a further "abcd" adds only "ab"; the rest is dropped.
    if (m_pending.size() < kMaxPendingText)
        m_pending += firstText.left(kMaxPendingText - m_pending.size());
    // One queued call is enough: text added before it runs is picked up from m_pending.
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &TFrameSmartKb::RunNow, Qt::QueuedConnection);
}

void TFrameSmartKb::RunNow()
{
    // Reset ahead of the early return and the modal loop, so a later Open can queue a new run.
    m_queued = false;
    // RunNow can also be called directly, so a queued call may find the text already taken; no
    // form is shown then.
    if (m_running || m_pending.isEmpty())
        return;
    const QString text = m_pending;
    m_pending.clear();
    m_running = true;
    // The view record starts from the active view's kind, as the keyboard's callers expect.
    m_form.viewAttr = VIEW_ATTR_12();
    m_form.viewAttr.kind = int16_t(ActivePaneKind());
    // The same form object serves every run, so the result kind of the previous one is cleared
    // before it is shown.
    m_form.resultKind = TSmartKB::None;
    m_form.Prepare(m_frame.frameGeometry(), text);
    m_form.exec();
    m_running = false;
    const smartkb::Choice choice = smartkb::ChoiceOf(m_form);
    // Without the utility data the table is null, and CarryOut then ignores a command choice while
    // the other kinds still work.
    const HOTKEY* hotKeys = UtilData() ? UtilData()->GetHotKey(1) : nullptr;
    // Must come before m_picker is cleared, because CarryOut asks OpenPicker where an instrument
    // should go.
    smartkb::CarryOut(choice, hotKeys, *this);
    m_picker = nullptr;
}

int TFrameSmartKb::ActivePaneKind() const
{
    const TMultiViewChild* pane = m_frame.PageHost() ? m_frame.PageHost()->ActivePane() : nullptr;
    return pane ? pane->Kind() : 0;
}

// The pointer is borrowed from the pane; the record builders copy what they need at once and do
// not keep it.
const VIEW_ATTR_12* TFrameSmartKb::ActiveRecord() const
{
    TMultiViewChild* pane = m_frame.PageHost() ? m_frame.PageHost()->ActivePane() : nullptr;
    return pane ? &pane->Attr() : nullptr;
}

bool TFrameSmartKb::TrendFirst() const { return m_frame.TrendFirst(); }

TSelStockDlg* TFrameSmartKb::OpenPicker() const
{
    // Only the picker the text was typed into, and only while it is still the modal dialog.
    return m_picker && QApplication::activeModalWidget() == m_picker.data() ? m_picker.data() : nullptr;
}

void TFrameSmartKb::ShowRecord(const VIEW_ATTR_12& record)
{
    // By value: the record travels inside the event, never as a pointer to this object's data.
    std::vector<uint8_t> payload(sizeof record);
    std::memcpy(payload.data(), &record, sizeof record);
    PostMessage(m_frame.Handle(), frame::kMsgShowOrQuote, 0, 0, std::move(payload));
}

void TFrameSmartKb::OpenPage(int page)
{
    TMultiViewMain* host = m_frame.PageHost();
    if (!host)
        return;
    if (page == 0) {
        host->OpenPage(std::string(), TMultiViewMain::kPageKindDefault);
        return;
    }
    // Checked against the list as it stands now, before page - 1 is used as an index.
    if (page < 1 || page > PageCount())
        return;
    const CPageData& entry = PageList()[page - 1];
    // The length is bounded by the field size, so a path that fills the whole array without a NUL
    // is still read correctly.
    const std::string path(entry.path, strnlen(entry.path, sizeof entry.path));
    if (!path.empty())
        host->OpenPage(path, TMultiViewMain::kPageKindFile);
}

void TFrameSmartKb::RunCommand(int number) { hotkeys::ExecuteHotkeyCommand(m_commands, number); }
