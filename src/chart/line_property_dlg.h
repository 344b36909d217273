#pragma once

#include <cstdint>

#include <QDialog>

#include "chart/lines/line_point.h"
#include "platform/win_types.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TLine;

// "自画线属性": the colour of a drawn line and the date, time and price of its anchors. The line
// itself is not touched; after OK the caller reads the fields below.
class TLinePropertyDlg final : public QDialog {
    Q_OBJECT

public:
    TLinePropertyDlg(const TLine& line, QWidget* parent = nullptr);

    // "颜色": a colour dialog; a confirmed colour is taken with its top byte cleared.
    void XPButton1Click();
    // "确定": the edited prices (text to float32, "abc" is 0) and times (date and hour : minute).
    void XPButton2Click();
    // The colour the colour dialog confirms (for the caller's tests: none shows a dialog).
    void ChooseColour(COLORREF colour) { colour_ = colour & 0xFFFFFF; }

    uint16_t kind = 0;
    int anchorCount = 1;
    LinePoint points[2] {};
    COLORREF colour_ = 0;

    QDateEdit* DateEdit(int anchor) const { return m_date[anchor & 1]; }
    QTimeEdit* TimeEdit(int anchor) const { return m_time[anchor & 1]; }
    QLineEdit* PriceEdit(int anchor) const { return m_price[anchor & 1]; }

private:
    QDateEdit* m_date[2] {};
    QTimeEdit* m_time[2] {};
    QLineEdit* m_price[2] {};
};
