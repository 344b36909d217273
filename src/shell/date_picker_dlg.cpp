/*
 * Places a calendar and two buttons by hand and derives the dialog's size from the calendar. The
 * chosen day is read through Date once the dialog is accepted.
 */
#include "shell/date_picker_dlg.h"

#include <QCalendarWidget>
#include <QPushButton>

TDatePickerDlg::TDatePickerDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("选择日期"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    constexpr int kBorder = 1;
    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setSelectedDate(QDate::currentDate());
    // The calendar must have its final size here, since all positions below depend on it.
    MonthCalendar1->adjustSize();
    MonthCalendar1->move(2, 2);
    const QSize calendar = MonthCalendar1->size();

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    const QSize button(75, 25);
    const int width = calendar.width() + 2 * kBorder + 4;
    // QRect's bottom is the last row inside, hence the + 1: a calendar 200 high at y 2 puts the
    // buttons at 209.
    const int buttonTop = MonthCalendar1->geometry().bottom() + 1 + 7;
    Button2->setGeometry(width - 12 - button.width(), buttonTop, button.width(), button.height());
    Button1->setGeometry(Button2->x() - 5 - button.width(), buttonTop, button.width(), button.height());
    setFixedSize(width, buttonTop + button.height() + kBorder + 12);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter or a double-click on a day also accepts.
    connect(MonthCalendar1, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate TDatePickerDlg::Date() const { return MonthCalendar1->selectedDate(); }
