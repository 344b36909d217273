#pragma once
// What the two info views that switch between a list and the text of one of its items share.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace info {

// Shows `shown` with the focus in place of `hidden`.
inline void SwapShown(QWidget* hidden, QWidget* shown)
{
    hidden->hide();
    shown->show();
    shown->setFocus();
}

// One step of the font size up (param > 0) or down (param < 0) within 0..10; true when it moved.
inline bool StepFontSize(int& fontStep, int param)
{
    if ((param > 0 && fontStep < 10) || (param < 0 && fontStep > 0)) {
        fontStep += param > 0 ? 1 : -1;
        return true;
    }
    return false;
}

// The list's colours (yellow on black) and font at the font step.
inline void StyleItemList(QWidget* list, int fontStep)
{
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, QColor(255, 255, 0));
    list->setPalette(pal);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(15 + fontStep);
    list->setFont(f);
}

}  // namespace info
