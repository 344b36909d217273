#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

// The date picker ("选择日期") of the intraday chart's history recall.
class TDatePickerDlg : public QDialog {
    Q_OBJECT

public:
    explicit TDatePickerDlg(QWidget* owner = nullptr);

    QCalendarWidget* MonthCalendar1;
    QPushButton* Button1;
    QPushButton* Button2;

    QDate Date() const;
};
