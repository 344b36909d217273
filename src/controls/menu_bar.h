#pragma once

#include <string>

class QMenuBar;
class QWidget;

// The skinned menu bar over the main window's main menu, a child window of Panel9. Not built yet: the
// main menu shows as the window's own menu bar; this object keeps the caption and lays out nothing.
class EMenuBar {
public:
    static constexpr size_t kMaxTitle = 64;

    explicit EMenuBar(QMenuBar* mainMenu);
    EMenuBar(const EMenuBar&) = delete;
    EMenuBar& operator=(const EMenuBar&) = delete;

    // Creates the bar's window as a visible child of the panel, filling it.
    void CreateWindow(QWidget* panel);
    // The caption text, at most 64 characters (UTF-8 here).
    void SetTitle(const std::string& title);
    void Layout();
    void Resize(int width);

    const std::string& Title() const { return m_title; }
    QMenuBar* MainMenu() const { return m_mainMenu; }

private:
    QMenuBar* m_mainMenu;
    std::string m_title;
};
