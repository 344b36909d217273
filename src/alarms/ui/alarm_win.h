#pragma once

#include <vector>

#include <QWidget>

#include "market/stkptr.h"

class QLabel;
class QPushButton;
class QTableWidget;
class TAlarm;
class TAlarmHost;

// "预警系统": the alarms that have fired, newest in list order first, with time, current price and
// reason; opens a row's intraday chart, the alarm settings, or silences the waiting sounds. Created
// without owner on first use, hidden instead of closed.
class TAlarmWin final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAlarmWin)

public:
    TAlarmWin(TAlarm* engine, TAlarmHost* host);

    QTableWidget* AlarmGrid;
    QLabel* HintLabel;
    QPushButton* XPButton4;  // "中止声音"
    QPushButton* XPButton1;  // "查看走势"
    QPushButton* XPButton2;  // "设置"
    QPushButton* XPButton3;  // "关闭"

    void RefreshGrid();
    // The instrument of each data row.
    const std::vector<STKPTR>& Instruments() const { return m_instruments; }

    void XPButton1Click();
    void XPButton2Click();
    void XPButton4Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TAlarm* m_engine;
    TAlarmHost* m_host;
    std::vector<STKPTR> m_instruments;
};

namespace alarms {
// The reason shown for a fired alarm: the first of its trigger bits.
const char* TriggerReason(uint32_t flags);
}
