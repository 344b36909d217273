/*
 * Builds the about dialog and turns clicks on its two link labels into browser launches. The
 * constructor places everything at fixed coordinates and installs the dialog as event filter on
 * Label8 and Label10; a mouse release there reaches Label8Click or Label10Click, and both end in
 * Open. Open admits only http and https and hands the address to m_open, which SetUrlOpener can
 * replace.
 */
#include "shell/righrbox.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shell/version_notice.h"

namespace {

const char kDefaultWebSite[] = "https://www.vemo.example";

// Sizes the label at once, without a layout, so its geometry can place a neighbour, as Label10's
// right edge does for Label11. The parent owns the label.
QLabel* Text(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLabel* Link(QWidget* parent, const QString& text, int x, int y)
{
    QLabel* label = Text(parent, text, x, y);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
    return label;
}

QPixmap BuiltInBanner()
{
    QPixmap banner(418, 80);
    QPainter p(&banner);
    QLinearGradient g(0, 0, 418, 0);
    g.setColorAt(0, QColor(0, 40, 110));
    g.setColorAt(1, QColor(40, 120, 200));
    p.fillRect(banner.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(20, 0, 398, 80), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Vemo"));
    return banner;
}

// Only web addresses go to the browser.
bool IsWebUrl(const QUrl& url) { return url.isValid() && (url.scheme() == "http" || url.scheme() == "https"); }

}  // namespace

QString Trighrbox::FormatVersion(uint32_t v)
{
    return QString::fromStdString(version::Format(v));
}

QString Trighrbox::WebSiteSetting(const std::string& settingFile)
{
    return QString::fromStdString(ReadProfileString("Parameter", "WebSite", kDefaultWebSite, settingFile, 255));
}

Trighrbox::Trighrbox(uint32_t version, QString webSite, QWidget* owner)
    : QDialog(owner), m_version(version), m_webSite(std::move(webSite))
{
    setWindowTitle(QStringLiteral("关于"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    // Set before the labels are created, since Text measures each one with the font it inherits.
    setFont(font);
    setFixedSize(418, 267);

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 418, 80);
    const std::string logo = SystemPath(".\\logo.bmp");
    QPixmap picture;
    // A missing or unreadable logo falls back to the drawn banner. The scaling below ignores the
    // aspect ratio, so a picture of other proportions is stretched to 418 by 80.
    if (!QFile::exists(QString::fromStdString(logo)) || !picture.load(QString::fromStdString(logo)))
        picture = BuiltInBanner();
    Image1->setPixmap(picture.scaled(418, 80));

    Text(this, QStringLiteral("Vemo 行情分析与交易终端"), 20, 92);
    Text(this, QStringLiteral("期货与证券行情、技术分析、下单交易"), 20, 116);
    Label3 = Text(this, QStringLiteral("版本: "), 20, 148);
    Label10 = Link(this, FormatVersion(version), 80, 148);
    Label11 = Text(this, QStringLiteral("（交易）"), Label10->geometry().right() + 6, 148);
    Label5 = Text(this, QStringLiteral("网址:"), 20, 174);
    // Reads the member because the webSite parameter was already moved from in the initializer
    // list.
    Label8 = Link(this, m_webSite, 80, 174);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::HLine);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(10, 206, 398, 2);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(318, 224, 80, 28);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    Label8->installEventFilter(this);
    Label10->installEventFilter(this);
    m_open = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
}

bool Trighrbox::eventFilter(QObject* watched, QEvent* event)
{
    // QLabel has no clicked signal, hence the filter. The event is not consumed: it still goes on
    // to the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label8)
            Label8Click();
        else if (watched == Label10)
            Label10Click();
    }
    return QDialog::eventFilter(watched, event);
}

void Trighrbox::Open(const QString& url)
{
    // The tests run in order, so a refused address never reaches the opener. A refusal, an empty
    // opener and a failed launch all show the same message.
    if (!IsWebUrl(QUrl(url)) || !m_open || !m_open(url))
        MessageBox(0, "无法启动浏览器。  ", "错误", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

void Trighrbox::Label8Click() { Open(Label8->text()); }

void Trighrbox::Label10Click()
{
    QString site = m_webSite;
    // Dropping all trailing slashes leaves exactly one between the site and the path added below.
    while (site.endsWith('/'))
        site.chop(1);
    // The fragment takes the raw number, not the dotted text Label10 shows: version 65536 ends in
    // "#v65536".
    Open(site + QStringLiteral("/helponline/updatelog.htm#v%1").arg(m_version));
}
