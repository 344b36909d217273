#pragma once

#include <QPushButton>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TOrderEntry;

// A button of the quick-order strip: its caption comes from the strip's table by Tag, the side
// character in the side colour and the open/close characters in their own colour.
class TQuickOrderButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQuickOrderButton)

public:
    TQuickOrderButton(int tag, QWidget* parent);
    int Tag() const { return m_tag; }
    bool Buy() const { return m_tag % 2 == 0; }
    int OffsetKind() const { return m_tag / 2; }  // 0 open, 1 close today, 2 close

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag;
};

// The quick-order strip (PanelQuickDeal) under the main tool bar while the panel floats: contract,
// volume, price and six order buttons. It keeps no order state: every edit is copied into the order
// entry at once, every order is placed from there, and the entry's handlers do all checking.
class TQuickOrderStrip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQuickOrderStrip)

public:
    TQuickOrderStrip(QWidget* parent, TOrderEntry* entry);

    // Copies the entry's contract, volume and price (and the price box's state) into the strip.
    void SyncQuickBarFromPanel(bool contract, bool volume, bool price);
    void SyncPanelFromQuickBar(bool contract, bool volume, bool price);
    // An order button: copies the strip into the entry and places the order there.
    bool XPButton42Click(int tag);
    void XPUpDown2ChangingEx(bool up);
    // The contract typed into the strip.
    void XPComboBox8Change();

    QComboBox* XPComboBox8;
    QLineEdit* XPEdit12;
    QLineEdit* XPPriceEdit2;
    QToolButton* XPUpDown2Up;
    QToolButton* XPUpDown2Down;
    TQuickOrderButton* Buttons[6];  // by Tag
    QCheckBox* XPCheckBox2;

signals:
    // An order went out from the strip (the panel shows itself and resets its page).
    void OrderSent();

private:
    void XPComboBox8Exit();
    void XPPriceEdit2Exit();

    TOrderEntry* m_entry;
    bool m_copying = false;
};
