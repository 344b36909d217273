#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

// The about box ("关于"): banner, identity lines, the version as a link to the update log and the
// web site's address.
class Trighrbox : public QDialog {
    Q_OBJECT

public:
    // Opens an address in the desktop's browser; false when it could not be started.
    using UrlOpener = std::function<bool(const QString& url)>;

    // webSite: the maker's site (http or https), from [Parameter] WebSite of ..\CFG\SETTING.INI.
    Trighrbox(uint32_t version, QString webSite, QWidget* owner = nullptr);

    QLabel* Image1;
    QLabel *Label3, *Label10, *Label11, *Label5, *Label8;
    QPushButton* Button1;

    void SetUrlOpener(UrlOpener opener) { m_open = std::move(opener); }
    void Label8Click();
    void Label10Click();

    // "%u.%u.%u" of a version number.
    static QString FormatVersion(uint32_t version);
    // The web site of the settings file, or the built-in one.
    static QString WebSiteSetting(const std::string& settingFile);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open(const QString& url);

    uint32_t m_version;
    QString m_webSite;
    UrlOpener m_open;
};
