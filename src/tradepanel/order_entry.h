#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "market/stkptr.h"
#include "tradepanel/order_check.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TTradeEngine;

namespace tradepanel {
// The price decimals of a contract's instrument (2 when its market is not loaded).
int DecimalsOf(const CContractInfo* contract);
}  // namespace tradepanel

// The simple order entry (Panel1012): contract, "保值", open/close, volume, price type, price with
// its tick stepper, "查可开数量", "复位", "买入" / "卖出" and "一键下单". Every typed number is
// checked before anything is sent; a refusal is a box that says why.
class TOrderEntry final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOrderEntry)

public:
    // The book of an instrument (prices divided by its divisor, with its decimals).
    using BookOf = std::function<tradepanel::BookPrices(STKPTR)>;

    explicit TOrderEntry(QWidget* parent);
    void SetEngine(TTradeEngine* engine) { m_engine = engine; }
    void SetBook(BookOf book) { m_book = std::move(book); }
    void SetManualOffset(int ticks) { m_manualOffset = ticks; }

    // Empties the entry (after log-in and log-out) and fills the contract list.
    void Reset();
    void FillContracts();
    // The contract box lost the focus or took a code: selects the order instrument.
    void ComboBox1001Exit(bool byUser = true);
    // Loads an order's contract, side, open/close, hedge and volume (modify, close of a fill).
    void LoadOrder(const std::string& codeGbk, bool buy, int offsetKind, bool hedge, int volume);
    // "买入" / "卖出": checks and sends; true when the library took the order.
    bool XPButton1032Click(bool buy);
    void XPButton1002Click();
    void XPButton1026Click();
    void XPUpDown1003ChangingEx(bool up);
    void RefreshOrderPrice();
    void ShowClosableVolume();
    void ShowMaxVolume(int open, int closeToday, int close);
    // What the boxes hold now.
    tradepanel::OrderInput Input(bool buy) const;

    STKPTR Instrument() const { return m_instrument; }
    bool FollowsCurrentPrice() const;
    std::string PriceText() const;

    QComboBox* ComboBox1001;
    QCheckBox* CheckBox1004;
    QComboBox* ComboBox1002;
    QLineEdit* XPEdit1001;
    QComboBox* ComboBox1005;
    QLineEdit* XPEdit1002;
    QToolButton* XPUpDown1003Up;
    QToolButton* XPUpDown1003Down;
    QPushButton* XPButton1026;
    QLabel* Label1005;
    QPushButton* XPButton1002;
    QPushButton* XPButton1032;
    QPushButton* XPButton1033;
    QCheckBox* CheckBox1001;

signals:
    // An order went out (the panel returns to the order page).
    void OrderSent();

private:
    void ComboBox1002Change();
    void ComboBox1005Change();
    void CheckBox1001Click(bool byUser);
    void SetLabel(const QString& text, const char* colour);
    const CContractInfo* CurrentContract() const;

    TTradeEngine* m_engine = nullptr;
    BookOf m_book;
    STKPTR m_instrument;
    int m_manualOffset = 0;
};
