#pragma once

#include <cstdint>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/hot_keys.h"
#include "market/stkptr.h"
#include "views/view_attr.h"

class QKeyEvent;
class QWidget;
class TMFrame;
class TSelStockDlg;
class TSmartKB;
namespace hotkeys {
class IHotkeyHost;
}

namespace smartkb {

// The text a key press hands to the smart keyboard: the key's own typed text when it is printable
// and no Ctrl or Alt is held (so '.' stays '.', whatever its virtual-key code); empty otherwise.
QString TypedText(const QKeyEvent& event);

// What the smart keyboard left after its modal loop.
struct Choice {
    bool accepted = false;
    int16_t resultKind = 0;  // 1 instrument or indicator, 2 page, 3 command
    int16_t rowKind = 0;     // 0 command, 1 instrument, 2 indicator, 3 page
    int32_t index = 0;       // hot-key record index or page number
    VIEW_ATTR_12 record;     // the instrument key or the indicator name (slot 0)
};
Choice ChoiceOf(const TSmartKB& form);

// The main window's side of a choice.
class IActions {
public:
    virtual ~IActions() = default;
    virtual int ActivePaneKind() const = 0;          // 0: no pane
    virtual const VIEW_ATTR_12* ActiveRecord() const = 0;  // the active pane's record, or null
    virtual bool TrendFirst() const = 0;             // "走势图优先(&M)"
    virtual TSelStockDlg* OpenPicker() const = 0;    // the instrument picker being shown, or null
    virtual void ShowRecord(const VIEW_ATTR_12& record) = 0;  // message 2026 (0, 0)
    virtual void OpenPage(int page) = 0;             // 0 the default page, n entry n-1 of the list
    virtual void RunCommand(int number) = 0;         // hot-key command 1..82
};

// The record an instrument choice opens: the active chart's own record (kind, period, indicators)
// with the new instrument; from any other pane the preferred chart ("走势图优先") with its defaults.
VIEW_ATTR_12 InstrumentRecord(const IActions& actions, STKPTR stock);
// The record an indicator choice opens: the active K-line chart's record (else a new K-line of the
// active pane's instrument) with the indicator as its main graph (kind bits 2) or first sub-graph.
VIEW_ATTR_12 IndicatorRecord(const IActions& actions, const char (&name)[16]);

// Carries out the choice: an instrument goes to an open picker (which takes it as chosen) or opens
// a chart; an indicator is applied; a page opened; a command run by its hot-key number.
void CarryOut(const Choice& choice, const HOTKEY* hotKeys, IActions& actions);

}  // namespace smartkb

// The main window's smart keyboard: an event filter on the application that opens the keyboard when
// text is typed into the main window (or an open instrument picker) outside an edit field, hands
// the typed text on (an input method's committed text too), and carries out the choice.
class TFrameSmartKb final : public QObject, public smartkb::IActions {
    Q_DISABLE_COPY_MOVE(TFrameSmartKb)

public:
    TFrameSmartKb(TMFrame& frame, TSmartKB& form, hotkeys::IHotkeyHost& commands);
    ~TFrameSmartKb() override;

    // Shows the keyboard with the text typed so far and carries out the choice (queued: the key
    // press that started it has returned; keys typed meanwhile are added to the text).
    void Open(const QString& firstText);
    // Runs the keyboard now (the queued part of Open).
    void RunNow();

    int ActivePaneKind() const override;
    const VIEW_ATTR_12* ActiveRecord() const override;
    bool TrendFirst() const override;
    TSelStockDlg* OpenPicker() const override;
    void ShowRecord(const VIEW_ATTR_12& record) override;
    void OpenPage(int page) override;
    void RunCommand(int number) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TakesTextFrom(const QWidget* widget) const;

    TMFrame& m_frame;
    TSmartKB& m_form;
    hotkeys::IHotkeyHost& m_commands;
    QString m_pending;
    bool m_queued = false;
    bool m_running = false;
    QPointer<TSelStockDlg> m_picker;  // the picker the text was typed into, while the keyboard runs
};
