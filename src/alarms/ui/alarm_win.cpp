#include "alarms/ui/alarm_win.h"

TAlarmWin::TAlarmWin(QWidget* owner, TAlarm* alarms) : m_owner(owner), m_alarms(alarms) {}

void TAlarmWin::RefreshGrid() {}

void TAlarmWin::Show() {}

void TAlartfm::RefreshGrid() {}

TAlartfm* AlarmListWindow() { return nullptr; }
