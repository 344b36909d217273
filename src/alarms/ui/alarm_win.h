#pragma once

class QWidget;
class TAlarm;

// The window of triggered alarms (message 2530). Not built yet: it shows nothing.
class TAlarmWin {
public:
    TAlarmWin(QWidget* owner, TAlarm* alarms);
    TAlarmWin(const TAlarmWin&) = delete;
    TAlarmWin& operator=(const TAlarmWin&) = delete;

    void RefreshGrid();
    void Show();

private:
    QWidget* m_owner;
    TAlarm* m_alarms;
};

// The alarm list window; null while it is closed.
class TAlartfm {
public:
    void RefreshGrid();
};
TAlartfm* AlarmListWindow();
