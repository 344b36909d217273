#pragma once

#include <string>

class QWidget;

// The system-message window; the constructor chooses the text file it shows. Not built yet: Show does
// nothing.
class TSysMsgDlg {
public:
    TSysMsgDlg(QWidget* owner, std::string textFile, std::string titleUtf8);
    void Show();

    const std::string& TextFile() const { return m_file; }
    const std::string& Title() const { return m_title; }

private:
    std::string m_file;
    std::string m_title;
};
