#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "market/stkptr.h"
#include "tradepanel/order_check.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TClassicOrderButtons;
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
    // What a sent order resets: a close back to "1.开仓" and the default volume; the price to "当前价".
    void SetResetOptions(bool toOpen, bool toNow)
    {
        m_resetToOpen = toOpen;
        m_resetToNow = toNow;
    }
    // The simple layout (Panel1012) or the classic six-button one (Panel12); the contract stays.
    void SetSimpleLayout(bool simple);
    bool SimpleLayout() const { return m_simple; }
    void SetKeyboardOrders(bool on);

    // Empties the entry (after log-in and log-out) and fills the contract list.
    void Reset();
    void FillContracts();
    // The contract box lost the focus or took a code: selects the order instrument.
    void ComboBox1001Exit(bool byUser = true);
    // A quote table, chart or the position list chose the order instrument: its code into the box,
    // the simple layout reset, price and volume refreshed.
    void SelectContract(const CContractInfo& contract);
    // Loads an order's contract, side, open/close, hedge and volume (modify, close of a fill).
    void LoadOrder(const std::string& codeGbk, bool buy, int offsetKind, bool hedge, int volume);
    // "买入" / "卖出": checks and sends; true when the library took the order.
    bool XPButton1032Click(bool buy);
    // A classic order button by its key (1 to 6); true when the library took the order.
    bool XPButton32Click(int tag);
    // Checks and sends an order of the boxes with that side and open/close kind.
    bool PlaceManualOrder(bool buy, int offsetKind);
    // The same, then the price back to "当前价" when so set; the order buttons of the classic layout
    // and of the quick-order strip.
    bool PlaceAndReset(bool buy, int offsetKind);
    // The price box was left: a price not above 0.0001 becomes "当前价" (empty without a contract).
    void XPEdit1002Exit();
    // "查可开" of the classic layout: refusals in a box, the answer in XPEdit7.
    void XPButton39Click();
    // A click on the bid or ask read-out puts its price into the price box.
    void Label20Click(const QLabel* label);
    void XPButton1002Click();
    void XPButton1026Click();
    void XPUpDown1003ChangingEx(bool up);
    void RefreshOrderPrice();
    void ShowClosableVolume();
    void ShowMaxVolume(int open, int closeToday, int close);
    // What the boxes hold now.
    tradepanel::OrderInput Input(bool buy, int offsetKind) const;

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
    // The classic layout's read-outs and buttons.
    QLineEdit* XPEdit6;  // funds
    QLineEdit* XPEdit7;  // openable volume
    QLabel* Label20;     // bid
    QLabel* Label36;     // ask
    TClassicOrderButtons* OwnerDrawPanel1;

    // The available funds of the last funds reply (classic layout).
    void ShowFunds(double available);

signals:
    // An order went out (the panel returns to the order page).
    void OrderSent();
    // "全部撤单" of the classic layout.
    void CancelAllClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // "一键下单" was clicked (by the user: asks before turning it on and saves [Config] ExpressOrder).
    void CheckBox1001Click(bool byUser);

private:
    void ComboBox1002Change();
    void ComboBox1005Change();
    void QueryOpenable(bool classic);
    void LayOutSimple();
    QLabel* Caption(const char* text);
    class QGridLayout* NewGrid();
    void LayOutClassic();
    class QHBoxLayout* PriceRow();
    void SetLabel(const QString& text, const char* colour);
    // A line of the account's common trade log.
    void Log(const std::string& utf8) const;
    const CContractInfo* CurrentContract() const;

    TTradeEngine* m_engine = nullptr;
    BookOf m_book;
    STKPTR m_instrument;
    int m_manualOffset = 0;
    bool m_resetToOpen = true;
    bool m_resetToNow = false;
    bool m_simple = true;
    std::vector<QLabel*> m_captions;  // the captions of the current layout
};
