#pragma once

#include <QDialog>

#include "alarms/alarm_data.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAlarmPlayer;

// "修改预警条件": the conditions and the sound of one alarm. Edits its own copy; the caller reads
// Alarm() after OK. player: plays the chosen sound for the test button (may be null).
class TModifyAlert final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TModifyAlert)

public:
    TModifyAlert(QWidget* owner, const AlarmData& alarm, TAlarmPlayer* player = nullptr);

    const AlarmData& Alarm() const { return m_alarm; }

    QLabel* Label5;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5;
    QLineEdit *Edit_Up, *Edit_Low, *Edit_CurVol, *Edit_Vol, *Edit_Amount;
    QLabel* Label1;
    QLineEdit* XPEdit1;
    QPushButton* XPButton1;
    QPushButton* XPButton2;
    QPushButton* Button1;
    QPushButton* Button2;

    void FormCreate();
    void Button1Click();
    void XPButton1Click();
    void XPButton2Click();

private:
    void CheckBoxClick(QCheckBox* box, QLineEdit* edit);

    AlarmData m_alarm;
    TAlarmPlayer* m_player;
};
