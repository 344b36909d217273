#pragma once

#include <QDialog>

#include "tradepanel/order_check.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "改单": the new price and volume of a working order. The order stays in the list and at the
// broker until OK: then it is cancelled and the new one sent; Cancel changes nothing.
class TModifyOrderDlg final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TModifyOrderDlg)

public:
    TModifyOrderDlg(QWidget* parent, const CVemoOrderField& order, int decimals);
    // The input for the order check (side, open/close and hedge of the old order).
    tradepanel::OrderInput Input() const;

    QLabel* Label1;
    QLineEdit* Edit1;  // price
    QLineEdit* Edit2;  // volume
    QComboBox* ComboBox1;  // "1.限价", "3.市价"
    QDialogButtonBox* Buttons;

private:
    tradepanel::OrderInput m_base;
};
