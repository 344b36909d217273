#pragma once

#include <QPushButton>
#include <QWidget>

class QCheckBox;

namespace tradepanel {
// The six order buttons of the classic layout by their key (Tag 1 to 6).
struct ClassicOrderKey {
    const char* caption;
    bool buy;
    int offsetKind;  // 0 open, 1 close today, 2 close
};
const ClassicOrderKey& ClassicOrderKeyOf(int tag);
}  // namespace tradepanel

// A classic order button: its caption, and with keyboard orders on its key digit underlined at the left.
class TClassicOrderButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClassicOrderButton)

public:
    TClassicOrderButton(const QString& caption, QString keyText, QWidget* parent);
    void SetKeyShown(bool on);
    bool KeyShown() const { return m_keyShown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QString m_key;
    bool m_keyShown = false;
};

// The button panel of the classic layout (OwnerDrawPanel1): the six order buttons, "全部撤单", "查可开"
// and the places of the hedge and one-click boxes. White, or light orange while the focus is inside.
// With keyboard orders on, keys 1 to 6 order with the button of that key, 0 cancels all and the full
// stop asks the openable volume.
class TClassicOrderButtons final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClassicOrderButtons)

public:
    explicit TClassicOrderButtons(QWidget* parent);
    // Puts the hedge and one-click boxes of the entry into the panel.
    void TakeBoxes(QCheckBox* hedge, QCheckBox* oneClick);
    void SetKeyboardOrders(bool on);
    bool KeyboardOrders() const { return m_keyboard; }
    bool Highlighted() const { return m_highlighted; }

    TClassicOrderButton* Buttons[6] = {};  // by Tag - 1: 买开仓 卖平今 卖平仓 卖开仓 买平今 买平仓
    TClassicOrderButton* XPButton38 = nullptr;  // 全部撤单
    TClassicOrderButton* XPButton39 = nullptr;  // 查可开

signals:
    void OrderClicked(int tag);
    void CancelAllClicked();
    void QueryClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FocusMoved(QWidget* now);
    void Colour();

    bool m_keyboard = false;
    bool m_highlighted = false;
    class QGridLayout* m_grid = nullptr;
};
