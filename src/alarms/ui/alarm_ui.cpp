/*
 * Creates the alarm windows on first use, keeps them for later calls and links them to the engine.
 * The engine calls back through the pointer set in the constructor, and the destructor clears it
 * there, so the engine must outlive this object. The list window reaches the triggered window
 * through a callback into ShowTriggered.
 */
#include "alarms/ui/alarm_ui.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "alarms/ui/alarm_host.h"
#include "alarms/ui/alarm_win.h"
#include "alarms/ui/alartfm.h"
#include "alarms/ui/instrument_text.h"
#include "alarms/ui/modify_alert.h"

namespace {

// The alarm windows open centred on the desktop.
void CentreOnDesktop(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // An 800 by 600 window on a free area of 1920 by 1040 at the origin lands at (560, 220).
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

}  // namespace

TAlarmUi::TAlarmUi(TAlarm* engine, TAlarmHost* host) : m_engine(engine), m_host(host)
{
    if (m_engine)
        m_engine->SetWindows(this);
}

TAlarmUi::~TAlarmUi()
{
    if (m_engine)
        m_engine->SetWindows(nullptr);
}

// The result tells TAlarm::Notify whether it still has to ask for the pop-up.
bool TAlarmUi::RefreshTriggeredIfVisible()
{
    if (!m_triggered || !m_triggered->isVisible())
        return false;
    m_triggered->RefreshGrid();
    return true;
}

void TAlarmUi::RefreshListIfVisible()
{
    if (m_list && m_list->isVisible())
        m_list->RefreshGrid();
}

void TAlarmUi::ShowTriggered()
{
    if (!m_triggered) {
        m_triggered = std::make_unique<TAlarmWin>(m_engine, m_host);
        // Centred on creation only, so a window the user has moved is not pulled back on later
        // calls.
        CentreOnDesktop(*m_triggered);
    } else
        m_triggered->RefreshGrid();
    m_triggered->show();
    m_triggered->raise();
    if (m_list)
        m_list->RefreshGrid();
}

void TAlarmUi::ShowList()
{
    if (!m_list) {
        m_list = std::make_unique<TAlartfm>(m_engine, m_host, m_engine ? m_engine->Player() : nullptr,
                                            [this] { ShowTriggered(); });
        CentreOnDesktop(*m_list);
    } else
        m_list->RefreshGrid();
    m_list->show();
    m_list->raise();
    m_list->activateWindow();
}

bool TAlarmUi::AddAlarmFor(QWidget* owner, STKPTR stock)
{
    if (!m_engine || stock.IsNone())
        return false;
    TModifyAlert dlg(owner, alarms::NewAlarm(stock), m_engine->Player());
    dlg.Label5->setText(alarms::InstrumentCaption(stock));
    if (m_host)
        m_host->SetModalDialog(true);
    const int result = dlg.exec();
    if (m_host)
        m_host->SetModalDialog(false);
    // Add runs only after an accepted dialog; a full list returns -1, and then neither the list
    // window nor the push list is refreshed.
    if (result != QDialog::Accepted || m_engine->Add(dlg.Alarm()) < 0)
        return false;
    RefreshListIfVisible();
    if (m_host)
        m_host->PushListChanged();
    return true;
}
