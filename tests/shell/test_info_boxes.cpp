/*
 * Creates the user-information, about and date dialogs and reads their public labels, buttons and
 * calendar directly. Settings come from INI files written to a temporary folder, apart from the
 * last test, which also reads the shipped settings file. The browser and the message boxes are
 * replaced by callbacks that record what they are given, so a click can be followed to the address
 * opened or the error shown.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>

#include "platform/message_box.h"
#include "platform/temp_folder.h"
#include "platform/test_app.h"
#include "shell/about_box.h"
#include "shell/date_picker_dlg.h"
#include "shell/righrbox.h"

TEST(InfoBoxes, UserInformationShowsTheAccountOnlyWhenLoggedIn)
{
    TestAppEnvironment::Get();
    TempFolder folder;
    folder.Write("USERSETTING.INI", "[UserInfo]\r\nname=T\r\ncompany=C\r\n");
    // The address proper is exactly 15 characters, so the tail after it shows whether the value is
    // cut.
    folder.Write("server.ini", "[Server]\r\ndsAddr=192.168.100.200.extra\r\n");

    // loggedIn keeps its default here, so the account fields show placeholders although server.ini
    // names a server.
    TAboutBox out;
    out.Fill(folder.Path("USERSETTING.INI"), folder.Path("server.ini"));
    EXPECT_EQ(out.TitleLabel->text(), "T");
    EXPECT_EQ(out.CompanyLabel->text(), "C");
    EXPECT_FALSE(out.PhoneLabel->text().isEmpty());  // the built-in line
    EXPECT_FALSE(out.UserValue->isEnabled());
    EXPECT_EQ(out.ServerValue->text(), QStringLiteral("未登录"));
    EXPECT_EQ(out.DateValue->text(), QStringLiteral("－"));

    TAboutBox in;
    in.loggedIn = true;
    // Year, month and day packed as yymmdd with the leading zero lost: 81231 is 08-12-31, shown as
    // 2008.
    in.endDate = 81231;
    in.userName = "trader";
    // The login fields are set before Fill, which turns them into label text.
    in.Fill(folder.Path("USERSETTING.INI"), folder.Path("server.ini"));
    EXPECT_TRUE(in.UserValue->isEnabled());
    EXPECT_EQ(in.UserValue->text(), "trader");
    EXPECT_EQ(in.ServerValue->text(), "192.168.100.200");  // at most 15 characters
    EXPECT_EQ(in.DateValue->text(), QStringLiteral("2008年12月31日"));
}

TEST(InfoBoxes, AboutBoxOpensOnlyWebAddressesAndReportsAFailedBrowser)
{
    TestAppEnvironment::Get();
    std::vector<std::string> boxes;
    SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    std::vector<QString> opened;
    bool browserWorks = true;

    Trighrbox box(20080512, QStringLiteral("https://site.example/"));
    // The opener's return value tells the box whether the browser started; false leads to the
    // message box checked below.
    box.SetUrlOpener([&](const QString& url) {
        opened.push_back(url);
        return browserWorks;
    });
    EXPECT_EQ(box.Label10->text(), "2.8.512");
    // The last four digits are the build, the three before them the minor number, the rest the
    // major: 12, 345, 6789. Leading zeros drop out, so 20080512 gives 2, 008, 0512 and reads
    // 2.8.512.
    EXPECT_EQ(Trighrbox::FormatVersion(123456789), "12.345.6789");
    box.Label10Click();
    box.Label8Click();
    EXPECT_EQ(opened, (std::vector<QString>{"https://site.example/helponline/updatelog.htm#v20080512",
                                             "https://site.example/"}));
    EXPECT_TRUE(boxes.empty());

    browserWorks = false;
    box.Label8Click();
    EXPECT_EQ(boxes, (std::vector<std::string>{"无法启动浏览器。  "}));

    // An address from the settings that is no web address never reaches the opener.
    Trighrbox local(1, QStringLiteral("file:///etc/passwd"));
    // Still holds the addresses from the first box, which would make the empty check below fail.
    opened.clear();
    local.SetUrlOpener([&](const QString& url) {
        opened.push_back(url);
        return true;
    });
    local.Label8Click();
    EXPECT_TRUE(opened.empty());
    // The handler refers to the local boxes vector, so it must be removed before the test returns.
    SetMessageBoxHandler({});
}

TEST(InfoBoxes, DatePickerStartsTodayWithItsButtonsUnderTheCalendar)
{
    TestAppEnvironment::Get();
    TDatePickerDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("选择日期"));
    EXPECT_EQ(dlg.Date(), QDate::currentDate());
    // QRect's bottom() and right() name the last pixel inside, hence the + 1: the button starts 7
    // pixels below the calendar.
    EXPECT_EQ(dlg.Button1->y(), dlg.MonthCalendar1->geometry().bottom() + 1 + 7);
    EXPECT_EQ(dlg.Button2->geometry().right() + 1, dlg.width() - 12);
    EXPECT_EQ(dlg.Button1->geometry().right() + 1, dlg.Button2->x() - 5);
    dlg.MonthCalendar1->setSelectedDate(QDate(2008, 2, 29));
    EXPECT_EQ(dlg.Date(), QDate(2008, 2, 29));
}

// The product is called Vemo wherever the user reads its name: the about boxes and the shipped
// settings (the web menu's home page).
TEST(InfoBoxes, TheProductIsCalledVemo)
{
    TestAppEnvironment::Get();
    TempFolder folder;
    // With an empty settings file the title has to come from the built-in text.
    folder.Write("USERSETTING.INI", "");
    TAboutBox about;
    about.Fill(folder.Path("USERSETTING.INI"), folder.Path("server.ini"));
    EXPECT_TRUE(about.TitleLabel->text().startsWith(QStringLiteral("Vemo "))) << about.TitleLabel->text().toStdString();
    Trighrbox box(1, Trighrbox::WebSiteSetting(folder.Path("USERSETTING.INI")));
    // Searches the box's children recursively, so labels added later are covered too.
    for (const QLabel* label : box.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("quorix"), Qt::CaseInsensitive)) << label->text().toStdString();
    std::ifstream in("CFG/SETTING.INI", std::ios::binary);  // the build root's program folder
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string, and the search for the absent name
    // would then pass without checking anything.
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(QString::fromStdString(shipped).indexOf(QStringLiteral("quorix"), 0, Qt::CaseInsensitive), -1);
    EXPECT_NE(shipped.find("Web1=Vemo "), std::string::npos);
}
