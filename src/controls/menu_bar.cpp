#include "controls/menu_bar.h"

#include <QString>

EMenuBar::EMenuBar(QMenuBar* mainMenu) : m_mainMenu(mainMenu) {}

void EMenuBar::CreateWindow(QWidget*) {}

void EMenuBar::SetTitle(const std::string& title)
{
    // 64 characters, not bytes: cut on a character boundary.
    const QString text = QString::fromStdString(title).left(int(kMaxTitle));
    m_title = text.toStdString();
}

void EMenuBar::Layout() {}

void EMenuBar::Resize(int) {}
