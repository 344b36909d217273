#pragma once

#include <string>

class QWidget;

// The pop-up message window (reply 204), owned by the main window. Not built yet: it shows nothing.
class TQQMsgDlg {
public:
    TQQMsgDlg(QWidget* owner, std::string textGbk);
    void SetState(int state);
    void Show();

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    int m_state = 0;
};
