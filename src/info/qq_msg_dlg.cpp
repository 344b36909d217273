/*
 * Runs a frameless pop-up that shows one message at a time and works through a queue. Closing the
 * window calls Next, which stores the choice for the day and loads the next text; the window
 * really closes once the queue is empty. Painting and clicking use the same fixed pixel positions,
 * so a change to the layout has to be made in both paintEvent and ClickAt.
 */
#include "info/qq_msg_dlg.h"

#include <QCloseEvent>
#include <QDate>
#include <QMouseEvent>
#include <QPainter>

#include "info/info_services.h"
#include "info/info_text_box.h"
#include "info/message_file.h"
#include "market/market_env.h"
#include "platform/profile.h"

namespace {

const QColor kCover(231, 243, 248);
const QColor kCheck(33, 161, 33);

std::string SettingFile() { return market::UserFolder() + "SETTING.INI"; }

}  // namespace

TQQMsgDlg::TQQMsgDlg(QWidget* owner, std::string textGbk)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The pop-up appears without taking the keyboard focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(391, 282);
    m_blockedDate = int(GetPrivateProfileInt("PARAMETER", "Networkblocked", 0, SettingFile()));
    // Both numbers have the form yyyymmdd, so comparing them as integers compares the dates. The
    // default 0 lies before any current date and leaves the box unticked.
    m_suppressToday = m_blockedDate >= Today();
    m_box = new TInfoTextBox(this);
    m_box->setGeometry(7, 30, 377, 226);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    m_box->setFont(f);
    TakeText(textGbk);
}

TQQMsgDlg::~TQQMsgDlg() = default;

int TQQMsgDlg::Today()
{
    const QDate d = QDate::currentDate();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

void TQQMsgDlg::TakeText(const std::string& textGbk)
{
    const info::MessageText m = info::SplitLinkLine(textGbk);
    // m_text keeps the whole message, while the text box gets the body that was split from the
    // link.
    m_text = textGbk;
    m_link = m.link;
    m_box->SetGbkText(m.bodyGbk);
    update();
}

void TQQMsgDlg::SetState(int state)
{
    m_state = state;
    update();
}

void TQQMsgDlg::Show()
{
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        // The window ends 1 pixel from the right and 16 above the bottom of the owner's frame: for
        // a frame of 1200 by 800 at 0,0 it goes to 808,502.
        move(frame.left() + frame.width() - width() - 1, frame.top() + frame.height() - height() - 16);
    }
    show();
}

void TQQMsgDlg::Enqueue(std::string textGbk) { m_queue.push_back(std::move(textGbk)); }

bool TQQMsgDlg::Next()
{
    // This must run before m_state is reset below, as the choice is stored just for the
    // slow-network state. It also comes before the empty-queue return, so the last message's
    // choice is kept.
    StoreChoice();
    if (m_queue.empty())
        return false;
    TakeText(m_queue.front());
    m_queue.pop_front();
    m_state = 0;
    return true;
}

void TQQMsgDlg::StoreChoice()
{
    if (m_state != kSlowNetworkNotice || !m_suppressToday)
        return;
    const int today = Today();
    // Once today is stored, later notices on the same day write nothing more.
    if (m_blockedDate < today) {
        WritePrivateProfileString("PARAMETER", "Networkblocked", std::to_string(today).c_str(), SettingFile());
        m_blockedDate = today;
    }
}

void TQQMsgDlg::ClickAt(int x, int y)
{
    if (x >= 369 && x <= 390 && y >= 0 && y <= 19) {
        // close() arrives in closeEvent, so the cross moves on to the next waiting message.
        close();
        return;
    }
    if (x >= 312 && x <= 382 && y >= 258 && y <= 277 && !m_link.empty()) {
        info::OpenInfoLink(m_link);
        return;
    }
    if (m_state == kSlowNetworkNotice && x >= 7 && x <= 94 && y >= 261 && y <= 273) {
        // The tick changes in memory here; StoreChoice writes it when the message is closed.
        m_suppressToday = !m_suppressToday;
        update(QRect(8, 262, 12, 12));
    }
}

void TQQMsgDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ClickAt(int(event->position().x()), int(event->position().y()));
}

void TQQMsgDlg::closeEvent(QCloseEvent* event)
{
    if (Next()) {
        event->ignore();  // the next waiting message takes the window
        return;
    }
    QWidget::closeEvent(event);
}

void TQQMsgDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kCover);
    p.fillRect(QRect(0, 0, width(), 24), QColor(70, 130, 180));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(8, 0, 300, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("消息提示"));
    p.drawLine(374, 5, 385, 16);
    p.drawLine(385, 5, 374, 16);
    p.setPen(QColor(90, 90, 90));
    // Qt draws an outline one pixel larger than the rectangle's size, so 1 is taken off to keep
    // the right and bottom edges inside the window.
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
    if (!m_link.empty()) {
        p.setPen(QColor(0, 0, 200));
        p.drawText(QRect(312, 258, 71, 20), Qt::AlignCenter, QStringLiteral("查看详情"));
    }
    if (m_state == kSlowNetworkNotice) {
        p.fillRect(QRect(8, 262, 12, 12), Qt::white);
        p.setPen(QColor(90, 90, 90));
        p.drawRect(QRect(7, 261, 13, 13));
        if (m_suppressToday) {
            p.setPen(QPen(kCheck, 2));
            p.drawLine(10, 267, 13, 270);
            p.drawLine(13, 270, 17, 264);
        }
        p.setPen(Qt::black);
        p.drawText(QRect(22, 259, 72, 18), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("今日不再提示"));
    }
}
