#pragma once

#include <deque>
#include <string>

#include <QWidget>

class TInfoTextBox;

// The pop-up message window (reply 204) at the bottom right of the main window: the message text, a
// close cross, a "查看" spot for the link of a first line "URL:<address>", and for the slow-network
// notice (state 3) a box that stops such notices for the rest of the day ([PARAMETER] Networkblocked
// of SETTING.INI). Messages that arrive while one is shown wait and follow one by one.
class TQQMsgDlg final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSlowNetworkNotice = 3;

    TQQMsgDlg(QWidget* owner, std::string textGbk);
    ~TQQMsgDlg() override;

    void SetState(int state);
    void Show();
    // Another message: shown when the current one is closed.
    void Enqueue(std::string textGbk);
    // Closes the current message: the next waiting one takes its place; false when none was waiting.
    bool Next();

    const std::string& Text() const { return m_text; }
    const std::string& LinkAddress() const { return m_link; }
    size_t Waiting() const { return m_queue.size(); }
    bool SuppressToday() const { return m_suppressToday; }
    int BlockedDate() const { return m_blockedDate; }
    // The hot spots in client pixels.
    void ClickAt(int x, int y);
    TInfoTextBox* TextBox() const { return m_box; }
    // yyyymmdd of the local date.
    static int Today();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void TakeText(const std::string& textGbk);
    void StoreChoice();

    std::string m_text;
    std::string m_link;
    std::deque<std::string> m_queue;
    TInfoTextBox* m_box = nullptr;
    int m_state = 0;
    int m_blockedDate = 0;
    bool m_suppressToday = false;
};
