#pragma once

#include "market/stkptr.h"

class QWidget;

// What the alarm windows ask of the main window.
class TAlarmHost {
public:
    virtual ~TAlarmHost() = default;
    // The instrument picker in its alarm mode; false on Cancel.
    virtual bool PickInstrument(QWidget* owner, STKPTR& chosen) = 0;
    // The main window ignores key presses while a modal alarm dialog runs.
    virtual void SetModalDialog(bool on) = 0;
    // Message 2626: the push list takes in the armed alarms again.
    virtual void PushListChanged() = 0;
    // The intraday chart of an instrument, in its tick or minute form as the main window prefers.
    virtual void ShowIntraday(STKPTR stock) = 0;
    // "预警设置(&S)".
    virtual void OpenAlarmSettings() = 0;
};
