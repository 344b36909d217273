#pragma once

#include <functional>

#include <QWidget>

#include "alarms/alarm_data.h"

class QAction;
class QCheckBox;
class QMenuBar;
class QTableWidget;
class QToolBar;
class TAlarm;
class TAlarmHost;
class TAlarmPlayer;

// "预警设置": the alarm list of the engine, with add, modify, delete, empty the list, the sound
// option and the way to the triggered alarms. Created once, hidden instead of closed.
class TAlartfm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAlartfm)

public:
    // showTriggered: "报警记录" (the triggered-alarm window refreshed or created, and shown).
    TAlartfm(TAlarm* engine, TAlarmHost* host, TAlarmPlayer* player, std::function<void()> showTriggered);

    QTableWidget* BaseGrid;
    QToolBar* ToolBar1;
    QAction *BAdd, *BModify, *BEraise, *BRemoveAll, *tbToolBar1;
    QCheckBox* CBSound;
    QCheckBox* CBPopWin;
    QMenuBar* MainMenu;
    QAction* N8;  // "工具栏(&T)"

    void RefreshGrid();
    void BAddClick();
    void BModifyClick();
    void BEraiseClick();
    void BRemoveAllClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    // The condition dialog over an alarm; true on OK with the edited alarm in `alarm`.
    bool EditAlarm(AlarmData& alarm);

    TAlarm* m_engine;
    TAlarmHost* m_host;
    TAlarmPlayer* m_player;
    std::function<void()> m_showTriggered;
};
