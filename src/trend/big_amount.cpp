/*
 * Lets the user enter a whole number within a fixed range in a small modal dialog. Ask is the
 * whole round trip: it fills the box with the current value, runs the dialog and reads the box
 * back, with the range applied on the way in and out.
 */
#include "trend/big_amount.h"

#include <algorithm>

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TBigAmount::TBigAmount(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("BigAmount"));
    setWindowTitle(QStringLiteral("大单提取"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(198, 89);
    auto* label = new QLabel(QStringLiteral("大单标准:"), this);
    label->setGeometry(29, 24, 58, 14);
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("Edit1"));
    UpDown1->setGeometry(88, 20, 81, 20);
    UpDown1->setRange(0, kMaxThreshold);
    UpDown1->setWrapping(false);
    UpDown1->setGroupSeparatorShown(false);
    UpDown1->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(67, 58, 65, 21);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // The typed number limited to the range (the box alone would refuse 40000 and keep the old).
        bool ok = false;
        // Read as 64 bits, so a number too large for int is limited before the cast. Text that is
        // no whole number leaves the box's value alone and still confirms.
        const qlonglong typed = UpDown1->text().trimmed().toLongLong(&ok);
        if (ok)
            UpDown1->setValue(int(std::clamp<qlonglong>(typed, 0, kMaxThreshold)));
        accept();
    });
}

void TBigAmount::SetThreshold(int value) { UpDown1->setValue(std::clamp(value, 0, kMaxThreshold)); }

int TBigAmount::Threshold() const { return std::clamp(UpDown1->value(), 0, kMaxThreshold); }

int TBigAmount::Ask(QWidget* owner, int current)
{
    TBigAmount dialog(owner);
    dialog.SetThreshold(current);
    // Without confirmation, current goes back exactly as given, even if it lies outside the range.
    if (dialog.exec() != QDialog::Accepted)
        return current;
    return dialog.Threshold();
}
