/*
 * Shows one message text in a fixed-size window whose behaviour follows a kind letter taken from
 * the file name. Text reaches the box from a file or from a string; except for the notice, its
 * link line is split off and decides whether the view button is visible. Every way of closing ends
 * in closeEvent, which hides the window and keeps the object, so Show can bring it back.
 */
#include "info/sys_msg_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "info/info_services.h"
#include "info/info_text_box.h"
#include "info/message_file.h"
#include "platform/text.h"

namespace {

// Compares the end of the path, case-sensitively, so the directory does not matter. An empty path
// counts as system messages, and any other name as the notice.
char KindOfFile(const std::string& file)
{
    const auto ends = [&](const char* name) {
        const std::string n(name);
        return file.size() >= n.size() && file.compare(file.size() - n.size(), n.size(), n) == 0;
    };
    if (ends("sysmsg.txt"))
        return 'a';
    if (ends("rtmsg.txt"))
        return 'b';
    if (ends("update.txt"))
        return 'u';
    if (ends("tradead.txt"))
        return 'd';
    return file.empty() ? 'a' : 'c';
}

}  // namespace

TSysMsgDlg::TSysMsgDlg(QWidget* owner, std::string textFile, std::string titleUtf8)
    : QDialog(owner), m_file(std::move(textFile)), m_title(std::move(titleUtf8)), m_kind(KindOfFile(m_file))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(512, 356);
    m_text = new TInfoTextBox(this);
    m_text->setGeometry(8, 9, 496, 312);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    m_text->setFont(f);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setGeometry(432, 326, 72, 24);
    m_close->setDefault(true);
    m_view = new QPushButton(QStringLiteral("查看"), this);
    m_view->setGeometry(352, 326, 72, 24);
    m_view->hide();
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_view, &QPushButton::clicked, this, [this] {
        if (!m_link.empty())
            info::OpenInfoLink(m_link);
    });
    setWindowTitle(QString::fromStdString(m_title));
    if (m_kind == 'c') {
        info::MessageText m;
        if (info::ReadMessageFile(m_file, m))
            m_text->SetGbkText(m.bodyGbk);  // the disclaimer has no link line: the text as it stands
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        setWindowFlag(Qt::WindowSystemMenuHint, false);
        m_close->setText(QStringLiteral("确定"));
    } else if (!m_file.empty()) {
        LoadFile(m_file);
    }
}

TSysMsgDlg* TSysMsgDlg::FromText(QWidget* owner, const std::string& textGbk, std::string titleUtf8)
{
    // The empty file name gives kind 'a' and makes the constructor load nothing, so SetText
    // supplies the first content.
    auto* dialog = new TSysMsgDlg(owner, std::string(), std::move(titleUtf8));
    dialog->SetText(textGbk);
    return dialog;
}

void TSysMsgDlg::SetText(const std::string& textGbk)
{
    const info::MessageText m = info::SplitLinkLine(textGbk);
    m_link = m.link;
    m_text->SetGbkText(m.bodyGbk);
    m_view->setVisible(!m_link.empty());
}

bool TSysMsgDlg::LoadFile(const std::string& file)
{
    info::MessageText m;
    // On failure the link and the view button keep their earlier state; closeEvent therefore
    // resets both before it loads.
    if (!info::ReadMessageFile(file, m))
        return false;
    m_link = m.link;
    m_text->SetGbkText(m.bodyGbk);
    m_view->setVisible(!m_link.empty());
    return true;
}

void TSysMsgDlg::Show()
{
    show();
    raise();
    activateWindow();
}

// QDialog would hide the window here without a close event; going through close() lets Esc reach
// the switch from update notes to system messages.
void TSysMsgDlg::reject() { close(); }

void TSysMsgDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_kind == 'c')
        return;  // the disclaimer is confirmed with its button only
    QDialog::keyPressEvent(event);
}

void TSysMsgDlg::closeEvent(QCloseEvent* event)
{
    if (m_kind == 'u') {
        // Changing the kind first makes the switch happen once: the next close finds 'a' and hides
        // the window.
        m_kind = 'a';
        m_link.clear();
        m_view->hide();
        m_title = "系统消息";
        setWindowTitle(QStringLiteral("系统消息"));
        m_file = ".\\sysmsg.txt";
        LoadFile(m_file);
        event->ignore();
        return;
    }
    hide();
    // The event is ignored because hide() has already done the work and the dialog has to stay
    // alive.
    event->ignore();
}
