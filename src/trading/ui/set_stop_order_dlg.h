#pragma once

#include <string>

#include <QDialog>

#include "market/stkptr.h"
#include "trading/stop_order_desk.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// The position whose stops the dialog edits.
struct StopPosition {
    std::string code;
    char direction = '2';  // '2' long, '3' short
    char hedge = '1';
    STKPTR stock;
};

// "止损止盈设置": adds, takes back for editing and deletes the stop-loss / take-profit entries of one
// position through the stop desk (which saves the position's .sto file and arms the stops). An entry
// taken back with "修改" stays armed until the edited one is added, so closing the dialog loses nothing.
class TSetStopOrderDlg final : public QDialog {
public:
    explicit TSetStopOrderDlg(TStopOrderDesk& desk, QWidget* parent = nullptr);
    ~TSetStopOrderDlg() override;
    Q_DISABLE_COPY_MOVE(TSetStopOrderDlg)

    void SetPosition(const StopPosition& position);
    void SetPriceTick(double tick) { m_tick = tick; }
    // The desk changed the stops of a position: refreshed when it is the dialog's.
    void RefreshIfShown(const std::string& code, char direction, char hedge);
    void Refresh();

    // "添加", "修改", "删除".
    void XPButton3Click();
    void XPButton4Click();
    void XPButton5Click();
    // An up/down of a price edit: delta -1 one tick down, +1 one tick up, snapped to the tick grid.
    void StepPrice(QLineEdit* edit, int delta);

    QLabel* Label1 = nullptr;
    QLineEdit* XPPriceEdit1 = nullptr;  // stop-loss price
    QLineEdit* XPPriceEdit2 = nullptr;  // trailing distance
    QLineEdit* XPPriceEdit3 = nullptr;  // take-profit price
    QSpinBox* XPEdit1 = nullptr;        // volume with its up/down (1 to 32767)
    QComboBox* XPComboBox1 = nullptr;   // "永久有效", "当日有效"
    QTreeWidget* XPListView1 = nullptr;
    QLabel* Label11 = nullptr;
    QPushButton* XPButton3 = nullptr;
    QPushButton* XPButton4 = nullptr;
    QPushButton* XPButton5 = nullptr;
    QPushButton* XPButton2 = nullptr;

private:
    struct Volumes {
        int stop = 0;
        int profit = 0;
        int position = 0;
    };
    // Stop and profit volumes of the position's entries (without the one taken back for editing).
    Volumes CountVolumes() const;
    double LastPrice() const;
    int Decimals() const;
    QString PriceText(double price) const;
    void ResetInputs();

    TStopOrderDesk& m_desk;
    StopPosition m_position;
    bool m_hasPosition = false;
    double m_tick = 0;
    int m_editing = 0;  // the stop taken back by "修改" (0: none); ended when its edit is added
};
