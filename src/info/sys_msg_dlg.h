#pragma once

#include <string>

#include <QDialog>

class QPushButton;
class TInfoTextBox;

// The system-message window: one of the server's message files (".\sysmsg.txt", ".\update.txt",
// ".\tradead.txt", ".\notice.txt") or a server text, with a "查看" button for the link of a first line
// "URL:<address>". Closing the update notes turns the window into the system messages once; the
// disclaimer (notice.txt) has no close box and its button reads "确定".
class TSysMsgDlg final : public QDialog {
    Q_OBJECT

public:
    TSysMsgDlg(QWidget* owner, std::string textFile, std::string titleUtf8);
    // A text in place of a file (GBK).
    static TSysMsgDlg* FromText(QWidget* owner, const std::string& textGbk, std::string titleUtf8);

    // Shows the window modelessly and brings it to the front.
    void Show();
    // Replaces the text (GBK) and its link line.
    void SetText(const std::string& textGbk);

    const std::string& TextFile() const { return m_file; }
    const std::string& Title() const { return m_title; }
    const std::string& LinkAddress() const { return m_link; }
    TInfoTextBox* TextBox() const { return m_text; }
    QPushButton* ViewButton() const { return m_view; }
    QPushButton* CloseButton() const { return m_close; }
    bool IsNotice() const { return m_kind == 'c'; }

    // Esc closes as the close box does (the update notes turn into the system messages first).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool LoadFile(const std::string& file);

    std::string m_file;
    std::string m_title;
    std::string m_link;
    char m_kind = 'a';
    TInfoTextBox* m_text = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_view = nullptr;
};
