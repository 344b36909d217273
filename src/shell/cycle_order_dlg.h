#pragma once

#include <QDialog>

#include "core/cycle_order.h"

class QLabel;
class QListWidget;
class QPushButton;
class TUtilData;

// The period cycle dialog ("周期循环次序"): the order in which F8 cycles the chart periods and
// which of them take part. It edits a copy; OK with at least two periods checked copies it into
// the settings and saves them, Cancel leaves memory and file as they were.
class TCycleOrder : public QDialog {
    Q_OBJECT

public:
    explicit TCycleOrder(TUtilData& settings, QWidget* owner = nullptr);

    QLabel* Label1;
    QListWidget* XPCheckListBox1;  // item data: the period code
    QPushButton *XPButton1, *XPButton2, *XPButton3, *XPButton4;

    void XPButton1Click();
    void XPButton2Click();
    // False (the dialog stays open) with fewer than two periods checked.
    bool XPButton3Click();

    // "闪电图", "1分钟", ... of period codes 0-14; null outside.
    static const char* PeriodText(int code);

private:
    TUtilData& m_settings;
};
