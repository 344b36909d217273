#pragma once

#include <string>

#include <QDialog>

class QLineEdit;
class QPushButton;

// The password change ("更改登录密码"): current password, new password and its confirmation.
// OK checks them in order; the caller sends the new password to the quote server.
class TChangeDiag : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinLength = 6;
    static constexpr int kMaxLength = 11;

    // storedPassword: the saved quote-service password, checked against the current one when
    // the account library is not present (always on this platform).
    TChangeDiag(const std::string& userGbk, std::string storedPassword, bool accountLibraryLoaded,
                QWidget* owner = nullptr);
    ~TChangeDiag() override;

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QPushButton *Button1, *Button2;

    // False (the dialog stays open) when a check fails.
    bool Button1Click();
    // The typed passwords in GBK.
    std::string CurrentPassword() const;
    std::string NewPassword() const;

private:
    void Refuse(const char* text, QLineEdit* focus, bool clearNew);

    std::string m_stored;
    bool m_accountLibrary;
};
