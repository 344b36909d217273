/*
 * Lays out the strip, paints its two-coloured buttons and keeps its fields in step with the order
 * entry. The handlers share one pattern: copy the strip's fields into the entry, let the entry act
 * on them, then copy back what it may have changed. Both copying methods share the m_copying flag,
 * which stops a copy in one direction from setting off one in the other. Buttons are known by tag,
 * from which the side, the open or close kind and the caption all follow.
 */
#include "tradepanel/quick_order_strip.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>

#include "tradepanel/classic_order_buttons.h"
#include "tradepanel/order_entry.h"

namespace {

// The text must be exactly three characters of equal width, because paintEvent centres it as three
// times the width of the first.
struct StripCaption {
    const char* text;
    QRgb side;
    QRgb offset;
};
// By Tag: the first character in the side colour, the other two in the open/close colour.
constexpr QRgb kRed = 0xFF0000, kGreen = 0x008000, kBlue = 0x0000FF;
// The order must agree with Buy() and OffsetKind(). Tag 3, for example, is odd, so it sells, and 3
// / 2 = 1 means close today, which matches its caption 卖平今.
constexpr StripCaption kCaptions[6] = {
    {"买开仓", kRed, kRed},    {"卖开仓", kGreen, kRed},   {"买平今", kRed, kBlue},
    {"卖平今", kGreen, kBlue}, {"买平仓", kRed, kGreen}, {"卖平仓", kGreen, kGreen},
};
// Left to right: 买开仓 卖平今 卖平仓, then 卖开仓 买平今 买平仓.
constexpr int kButtonOrder[6] = {0, 3, 5, 1, 2, 4};

}  // namespace

TQuickOrderButton::TQuickOrderButton(int tag, QWidget* parent) : QPushButton(parent), m_tag(tag)
{
    // The button's own text stays empty because the caption is painted by hand, so the name is
    // given to accessibility tools here. The tag indexes the table directly and must be 0 to 5.
    setAccessibleName(QString::fromUtf8(kCaptions[tag].text));
    setFixedSize(65, 22);
}

void TQuickOrderButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws only the button's frame and state; it could not draw one caption in two
    // colours.
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    QFont f(QStringLiteral("宋体"));
    f.setBold(true);
    f.setPixelSize(14);
    p.setFont(f);
    const QString text = QString::fromUtf8(kCaptions[m_tag].text);
    const QFontMetrics m(f);
    const int w = m.horizontalAdvance(text.left(1));
    // With a character width of 14 in the 65 pixel button, x is (65 - 42 - 1) / 2 = 11.
    const int x = (width() - 3 * w - 1) / 2;
    // drawText expects the baseline, so the ascent is added to the top of the centred line.
    const int y = (height() - m.height()) / 2 + m.ascent();
    p.setPen(QColor::fromRgb(kCaptions[m_tag].side));
    p.drawText(x, y, text.left(1));
    p.setPen(QColor::fromRgb(kCaptions[m_tag].offset));
    p.drawText(x + w, y, text.mid(1));
}

TQuickOrderStrip::TQuickOrderStrip(QWidget* parent, TOrderEntry* entry) : QWidget(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("PanelQuickDeal"));
    setFixedHeight(22);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    QFont bold = font();
    bold.setBold(true);
    XPComboBox8 = new QComboBox(this);
    XPComboBox8->setEditable(true);
    XPComboBox8->setMaxVisibleItems(12);
    XPComboBox8->setFixedWidth(80);
    XPComboBox8->setFont(bold);
    row->addWidget(XPComboBox8);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("数量:"), this));
    XPEdit12 = new QLineEdit(QStringLiteral("1"), this);
    XPEdit12->setFixedWidth(40);
    XPEdit12->setFont(bold);
    // Accepts at most five digits, and also an empty edit, so that the old number can be deleted
    // while typing.
    XPEdit12->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this));
    row->addWidget(XPEdit12);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("价格:"), this));
    XPPriceEdit2 = new QLineEdit(this);
    XPPriceEdit2->setFixedWidth(64);
    XPPriceEdit2->setFont(bold);
    row->addWidget(XPPriceEdit2);
    XPUpDown2Up = new QToolButton(this);
    XPUpDown2Up->setArrowType(Qt::UpArrow);
    XPUpDown2Up->setFixedSize(16, 11);
    XPUpDown2Down = new QToolButton(this);
    XPUpDown2Down->setArrowType(Qt::DownArrow);
    XPUpDown2Down->setFixedSize(16, 11);
    auto* stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    stepper->addWidget(XPUpDown2Up);
    stepper->addWidget(XPUpDown2Down);
    row->addLayout(stepper);
    row->addSpacing(12);
    for (int i = 0; i < 6; ++i) {
        const int tag = kButtonOrder[i];
        // Stored by tag but laid out in display order; the gap before the fourth button separates
        // the two groups of three.
        Buttons[tag] = new TQuickOrderButton(tag, this);
        if (i == 3)
            row->addSpacing(12);
        row->addWidget(Buttons[tag]);
        connect(Buttons[tag], &QPushButton::clicked, this, [this, tag] { XPButton42Click(tag); });
    }
    row->addSpacing(12);
    XPCheckBox2 = new QCheckBox(QStringLiteral("一键下单"), this);
    row->addWidget(XPCheckBox2);
    row->addStretch(1);

    connect(XPComboBox8->lineEdit(), &QLineEdit::editingFinished, this, [this] { XPComboBox8Exit(); });
    // textEdited fires for typing but not for setText, so values copied in from the entry do not
    // start this handler.
    connect(XPComboBox8->lineEdit(), &QLineEdit::textEdited, this, [this] { XPComboBox8Change(); });
    connect(XPComboBox8, &QComboBox::activated, this, [this](int) { XPComboBox8Exit(); });
    connect(XPEdit12, &QLineEdit::textEdited, this, [this] { SyncPanelFromQuickBar(false, true, false); });
    connect(XPPriceEdit2, &QLineEdit::textEdited, this, [this] { SyncPanelFromQuickBar(false, false, true); });
    connect(XPPriceEdit2, &QLineEdit::editingFinished, this, [this] { XPPriceEdit2Exit(); });
    connect(XPUpDown2Up, &QToolButton::clicked, this, [this] { XPUpDown2ChangingEx(true); });
    connect(XPUpDown2Down, &QToolButton::clicked, this, [this] { XPUpDown2ChangingEx(false); });
    // The entry's handler has the last word: the strip's box is set again from whatever state the
    // entry's box is left in.
    connect(XPCheckBox2, &QCheckBox::clicked, this, [this](bool on) {
        m_entry->CheckBox1001->setChecked(on);
        m_entry->CheckBox1001Click(true);
        XPCheckBox2->setChecked(m_entry->CheckBox1001->isChecked());
    });
    // The entry's edits follow into the strip.
    connect(m_entry->ComboBox1001, &QComboBox::editTextChanged, this, [this] { SyncQuickBarFromPanel(true, false, false); });
    connect(m_entry->XPEdit1001, &QLineEdit::textChanged, this, [this] { SyncQuickBarFromPanel(false, true, false); });
    connect(m_entry->XPEdit1002, &QLineEdit::textChanged, this, [this] { SyncQuickBarFromPanel(false, false, true); });
    connect(m_entry->CheckBox1001, &QCheckBox::toggled, XPCheckBox2, &QCheckBox::setChecked);
}

void TQuickOrderStrip::SyncQuickBarFromPanel(bool contract, bool volume, bool price)
{
    if (m_copying)
        return;
    m_copying = true;
    if (contract) {
        if (XPComboBox8->count() != m_entry->ComboBox1001->count()) {
            XPComboBox8->clear();
            for (int i = 0; i < m_entry->ComboBox1001->count(); ++i)
                XPComboBox8->addItem(m_entry->ComboBox1001->itemText(i));
        }
        // Set after the refill, because clear() and the first addItem change the edit text
        // themselves.
        XPComboBox8->setEditText(m_entry->ComboBox1001->currentText());
    }
    if (volume)
        XPEdit12->setText(m_entry->XPEdit1001->text());
    if (price) {
        XPPriceEdit2->setText(m_entry->XPEdit1002->text());
        // The price box is also locked or unlocked together with the entry's.
        XPPriceEdit2->setEnabled(m_entry->XPEdit1002->isEnabled());
    }
    m_copying = false;
}

void TQuickOrderStrip::SyncPanelFromQuickBar(bool contract, bool volume, bool price)
{
    if (m_copying)
        return;
    // While this is set, the entry's change signals cannot copy anything back. Callers that need
    // the entry's reaction must call SyncQuickBarFromPanel afterwards.
    m_copying = true;
    if (contract)
        m_entry->ComboBox1001->setEditText(XPComboBox8->currentText());
    if (volume)
        m_entry->XPEdit1001->setText(XPEdit12->text());
    if (price)
        m_entry->XPEdit1002->setText(XPPriceEdit2->text());
    m_copying = false;
}

// A known code chooses the contract (the focus goes on to the volume unless keys order); anything else
// leaves no contract chosen and the volume at 1.
void TQuickOrderStrip::XPComboBox8Change()
{
    SyncPanelFromQuickBar(true, false, false);
    m_entry->ComboBox1001Exit(false);
    if (!m_entry->Instrument().IsNone()) {
        // The contract is left out while it is still being typed; XPComboBox8Exit copies it back
        // when editing ends.
        SyncQuickBarFromPanel(false, true, true);
        if (!m_entry->OwnerDrawPanel1->KeyboardOrders())
            XPEdit12->setFocus();
        return;
    }
    XPEdit12->setText(QStringLiteral("1"));
    // setText does not emit textEdited, so the reset volume has to be passed on by hand.
    SyncPanelFromQuickBar(false, true, false);
    m_entry->RefreshOrderPrice();
    m_entry->Label1005->clear();
}

void TQuickOrderStrip::XPComboBox8Exit()
{
    SyncPanelFromQuickBar(true, false, false);
    m_entry->ComboBox1001Exit(false);
    SyncQuickBarFromPanel(true, true, true);
}

void TQuickOrderStrip::XPPriceEdit2Exit()
{
    // The entry checks the price against its own fields, so all three are brought up to date
    // first.
    SyncPanelFromQuickBar(true, true, true);
    m_entry->XPEdit1002Exit();
    SyncQuickBarFromPanel(false, false, true);
}

bool TQuickOrderStrip::XPButton42Click(int tag)
{
    // Keeps the index inside Buttons: a tag of 7 acts as 5, which sells with offset kind 2.
    const TQuickOrderButton* b = Buttons[std::clamp(tag, 0, 5)];
    SyncPanelFromQuickBar(true, true, true);
    // When no order is placed, OrderSent is not emitted and the caller gets false.
    if (!m_entry->PlaceAndReset(b->Buy(), b->OffsetKind()))
        return false;
    SyncQuickBarFromPanel(false, false, true);
    emit OrderSent();
    return true;
}

void TQuickOrderStrip::XPUpDown2ChangingEx(bool up)
{
    // The step must start from the price shown in the strip; the entry works out the new one,
    // which is then copied back.
    SyncPanelFromQuickBar(true, true, true);
    m_entry->XPUpDown1003ChangingEx(up);
    SyncQuickBarFromPanel(false, false, true);
}
