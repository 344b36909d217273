/*
 * Draws and runs a panel of eight buttons that only emits signals: a click or, with keyboard
 * orders on, a key ends in OrderClicked with tag 1 to 6, CancelAllClicked or QueryClicked, and
 * acting on it is left to whoever connects. Captions and colours of the six order buttons come
 * from one table indexed by tag - 1. The panel follows the application's focus changes to colour
 * its background. Key presses reach it from a focused button because push buttons pass on keys
 * they do not use.
 */
#include "tradepanel/classic_order_buttons.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

// The row order fixes the tags, the number keys and the grid places, so moving a row changes all
// three.
constexpr tradepanel::ClassicOrderKey kKeys[6] = {
    {"买开仓", true, 0}, {"卖平今", false, 1}, {"卖平仓", false, 2},
    {"卖开仓", false, 0}, {"买平今", true, 1}, {"买平仓", true, 2},
};
const QColor kFocusColour(252, 222, 139);

}  // namespace

// A tag out of range is clamped and not refused: 0 gives the first entry, 9 the sixth.
const tradepanel::ClassicOrderKey& tradepanel::ClassicOrderKeyOf(int tag) { return kKeys[std::clamp(tag, 1, 6) - 1]; }

// The caption is kept here and not passed to QPushButton, so the accessible name has to be set for
// screen readers to have a text.
TClassicOrderButton::TClassicOrderButton(const QString& caption, QString keyText, QWidget* parent)
    : QPushButton(parent), m_caption(caption), m_key(std::move(keyText))
{
    setAccessibleName(caption);
    setToolTip(caption);
}

void TClassicOrderButton::SetKeyShown(bool on)
{
    m_keyShown = on;
    update();
}

void TClassicOrderButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Drops any text set on the button itself, so the style draws the frame alone and no second
    // caption appears under the one painted below.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    const QRect r = rect().adjusted(4, 4, -4, -4);
    int shift = 0;
    if (m_keyShown) {
        QFont keyFont = font();
        keyFont.setBold(false);
        keyFont.setUnderline(true);
        keyFont.setPixelSize(16);
        p.setFont(keyFont);
        p.setPen(Qt::black);
        p.drawText(QRect(r.left() + 3, r.top(), 12, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_key);
        // The caption is centred in what remains, so it moves 6 pixels right, half of this shift.
        shift = 12;
    }
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(r.adjusted(shift, 0, 0, 0), Qt::AlignCenter, m_caption);
}

TClassicOrderButtons::TClassicOrderButtons(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OwnerDrawPanel1"));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(3, 3, 3, 3);
    m_grid->setSpacing(3);
    QFont big = font();
    big.setBold(true);
    big.setPixelSize(19);
    for (int i = 0; i < 6; ++i) {
        auto* b = new TClassicOrderButton(QString::fromUtf8(kKeys[i].caption), QString::number(i + 1), this);
        b->setFont(big);
        b->setFixedSize(84, 34);
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, kKeys[i].buy ? QColor(255, 0, 0) : QColor(0, 128, 0));
        b->setPalette(pal);
        Buttons[i] = b;
        // Columns: buy open / sell close today / sell close over sell open / buy close today / buy close.
        m_grid->addWidget(b, i / 3, i % 3);
        connect(b, &QPushButton::clicked, this, [this, i] { emit OrderClicked(i + 1); });
    }
    XPButton38 = new TClassicOrderButton(QStringLiteral("全部撤单"), QStringLiteral("0"), this);
    XPButton39 = new TClassicOrderButton(QStringLiteral("查可开"), QStringLiteral("."), this);
    m_grid->addWidget(XPButton38, 2, 0);
    m_grid->addWidget(XPButton39, 2, 1);
    connect(XPButton38, &QPushButton::clicked, this, [this] { emit CancelAllClicked(); });
    connect(XPButton39, &QPushButton::clicked, this, [this] { emit QueryClicked(); });
    // focusChanged covers the whole application; with the panel as context, Qt drops the
    // connection when the panel is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusMoved(now); });
    Colour();
}

void TClassicOrderButtons::TakeBoxes(QCheckBox* hedge, QCheckBox* oneClick)
{
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(0);
    boxes->addWidget(hedge);
    boxes->addWidget(oneClick);
    // Adding the layout makes both boxes children of the panel, so focus on them counts as inside
    // in FocusMoved.
    m_grid->addLayout(boxes, 2, 2);
}

void TClassicOrderButtons::SetKeyboardOrders(bool on)
{
    m_keyboard = on;
    for (TClassicOrderButton* b : Buttons)
        b->SetKeyShown(on);
    XPButton38->SetKeyShown(on);
    XPButton39->SetKeyShown(on);
}

void TClassicOrderButtons::FocusMoved(QWidget* now)
{
    // Moving between the buttons keeps the colour; leaving the panel turns it white.
    const bool inside = now && (now == this || isAncestorOf(now));
    if (inside == m_highlighted)
        return;
    m_highlighted = inside;
    Colour();
}

void TClassicOrderButtons::Colour()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_highlighted ? kFocusColour : QColor(Qt::white));
    setPalette(pal);
}

void TClassicOrderButtons::keyPressEvent(QKeyEvent* event)
{
    // Shift and the keypad flag do not stop an order; with Ctrl or Alt the key goes to the base
    // class, which ignores it so that the parent can take it.
    if (!m_keyboard || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    // The tag is the distance from Key_0: Key_4 gives 4, the button 卖开仓.
    if (key >= Qt::Key_1 && key <= Qt::Key_6)
        emit OrderClicked(key - Qt::Key_0);
    else if (key == Qt::Key_0)
        emit CancelAllClicked();
    else if (key == Qt::Key_Period)
        emit QueryClicked();
    else
        QWidget::keyPressEvent(event);
}

void TClassicOrderButtons::mousePressEvent(QMouseEvent* event)
{
    // A click on the bare panel moves the focus on to this button; that is still inside, so the
    // panel stays coloured and the order keys keep working.
    XPButton39->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}
