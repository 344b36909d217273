#pragma once

#include <functional>
#include <string>

#include <QWidget>

#include "platform/win_types.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSecretStore;
struct TTraderDll;

namespace tradepanel {
// The login label's text for an Initialize result other than 0.
const char* LoginResultText(int result);
}  // namespace tradepanel

// The log-in page (Panel11): trading site, customer number, trading password with its shuffled
// on-screen key pad, "保存" and "登录". The password is copied into a buffer only for the call and
// wiped after it; the edit is emptied once the log-in is under way.
class TLoginPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLoginPage)

public:
    // Initialize through the engine: site, customer number, password (GBK); its result.
    using LoginCall = std::function<int(int server, const char* account, const char* password)>;

    TLoginPage(QWidget* parent, TSecretStore* store);

    // Fills the page from the library and the user folder's Consign.ini (the logged-out state).
    void Fill(const TTraderDll& dll, const std::string& userIni);
    void SetLoginCall(LoginCall call) { m_login = std::move(call); }
    // The main window, which gets message 2567.
    void SetWindow(HWND window) { m_window = window; }
    void XPButton5Click();
    void ShowText(const std::string& utf8);
    void EnableInputs(bool on);
    // Message 2567: the password box or a key-pad button lost the focus; the pad hides unless the
    // focus stays on one of them.
    void PasswordFocusLeft();
    void XPButton7Click(int digitOrBack);  // 0-9, or -1 for "←退格"
    bool KeypadShown() const;
    // The digit each key-pad button carries (buttons XPButton7 to XPButton16 in order).
    const int* KeypadDigits() const { return m_digits; }

    QComboBox* XPComboBox1;
    QLineEdit* XPEdit4;
    QLineEdit* XPEdit5;
    QCheckBox* XPCheckBox1;
    QPushButton* XPButton5;
    QPushButton* XPButton6;
    QLabel* Label10;
    QPushButton* XPButton7[10];
    QPushButton* XPButton17;
    QLabel* Label27;  // the disclaimer link

    // The disclaimer link's caption ("免责条款" or the broker's text).
    void SetDisclaimerCaption(const QString& caption);

signals:
    void CloseClicked();
    void DisclaimerClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShuffleKeypad();
    void ShowKeypad(bool on);
    void ReadSavedPassword();

    TSecretStore* m_store;
    HWND m_window = 0;
    LoginCall m_login;
    std::string m_userIni;
    std::string m_section;
    int m_digits[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};
