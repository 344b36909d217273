#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

// The user-information box ("用户信息"): the server logged in to, the user and the account's end date.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* owner = nullptr);

    QLabel *ServerValue, *UserValue, *DateValue;
    QLabel *TitleLabel, *CompanyLabel, *PhoneLabel;
    QPushButton* OKButton;

    // Set by the caller before Fill.
    bool loggedIn = false;
    int endDate = 0;        // YYMMDD
    std::string userName;   // GBK

    // userSettingFile: ..\CFG\USERSETTING.INI; serverFile: .\server.ini.
    void Fill(const std::string& userSettingFile, const std::string& serverFile);
    // "20%02d年%02d月%02d日" of a YYMMDD date.
    static QString FormatEndDate(int yymmdd);
};
