/*
 * Builds a fixed-size dialog with placeholder texts and fills it later from two settings files.
 * The caller sets loggedIn, endDate and userName before calling Fill, which writes the title and
 * contact labels in either case and the three account values only after a login.
 */
#include "shell/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "platform/gbk.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {

// No layout manages these labels, so the minimum width reserves room for text that is set later.
QLabel* Label(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->setMinimumWidth(180);
    return label;
}

// The GBK value of a key; the UTF-8 default when it is missing or empty.
QString Setting(const char* section, const char* key, const char* defUtf8, const std::string& file, size_t size)
{
    // The limit passed on is one less than size: 511 for 512, 15 for 16.
    const std::string buf = ReadProfileString(section, key, "", file, size - 1);
    return buf.empty() ? QString::fromUtf8(defUtf8) : GbkToQString(buf);
}

}  // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("用户信息"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    setFixedSize(300, 210);

    TitleLabel = Label(this, QString(), 16, 12);
    QFont title(QStringLiteral("楷体_GB2312"));
    title.setPixelSize(17);
    title.setBold(true);
    TitleLabel->setFont(title);
    TitleLabel->setStyleSheet(QStringLiteral("color: blue"));
    TitleLabel->hide();

    Label(this, QStringLiteral("登录至:"), 16, 44);
    Label(this, QStringLiteral("用户名:"), 16, 68);
    Label(this, QStringLiteral("到期日:"), 16, 92);
    ServerValue = Label(this, QStringLiteral("未登录"), 80, 44);
    UserValue = Label(this, QStringLiteral("－"), 80, 68);
    DateValue = Label(this, QStringLiteral("－"), 80, 92);
    // The placeholders stay greyed until Fill has real account values for them.
    for (QLabel* l : {ServerValue, UserValue, DateValue})
        l->setEnabled(false);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(2);
    line->setGeometry(16, 120, 268, 2);
    CompanyLabel = Label(this, QString(), 16, 130);
    PhoneLabel = Label(this, QString(), 16, 150);

    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setGeometry(110, 176, 80, 26);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAboutBox::FormatEndDate(int yymmdd)
{
    // 251231 splits into 25, 12 and 31 and gives 2025年12月31日. The padding restores zeros that an
    // integer cannot hold: 50307 gives 2005年03月07日.
    return QString::asprintf("20%02d年%02d月%02d日", yymmdd / 10000, yymmdd / 100 % 100, yymmdd % 100);
}

void TAboutBox::Fill(const std::string& userSettingFile, const std::string& serverFile)
{
    TitleLabel->setText(Setting("UserInfo", "name", "Vemo 行情分析与交易终端", userSettingFile, 512));
    CompanyLabel->setText(Setting("UserInfo", "company", "行情与交易服务商", userSettingFile, 512));
    PhoneLabel->setText(Setting("UserInfo", "telephone", "客服电话：请咨询您的服务商", userSettingFile, 512));
    // Without a login the account labels keep the placeholder texts from the constructor.
    if (!loggedIn)
        return;
    for (QLabel* l : {ServerValue, UserValue, DateValue})
        l->setEnabled(true);
    UserValue->setText(GbkToQString(userName));
    ServerValue->setText(Setting("Server", "dsAddr", "", serverFile, 16));
    DateValue->setText(FormatEndDate(endDate));
}
