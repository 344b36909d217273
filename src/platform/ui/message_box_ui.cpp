#include "platform/ui/message_box_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QString>
#include <QThread>

#include "platform/message_box.h"

namespace {

int ShowOnGuiThread(const std::string& text, const std::string& caption, UINT flags)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }

    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    Choice choices[3] = {{QMessageBox::Ok, IDOK}, {QMessageBox::NoButton, 0}, {QMessageBox::NoButton, 0}};
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices[1] = {QMessageBox::Cancel, IDCANCEL};
        break;
    case MB_YESNO:
        choices[0] = {QMessageBox::Yes, IDYES};
        choices[1] = {QMessageBox::No, IDNO};
        break;
    case MB_YESNOCANCEL:
        choices[0] = {QMessageBox::Yes, IDYES};
        choices[1] = {QMessageBox::No, IDNO};
        choices[2] = {QMessageBox::Cancel, IDCANCEL};
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    const int defaultId = DefaultMessageBoxButton(flags);
    for (const Choice& c : choices) {
        if (c.id == defaultId && c.button != QMessageBox::NoButton)
            box.setDefaultButton(c.button);
    }
    // Escape (and the close button) answer Cancel when there is one, else the single OK / No.
    if (buttons & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    if (flags & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const Choice& c : choices) {
        if (c.button == pressed && c.button != QMessageBox::NoButton)
            return c.id;
    }
    return (buttons & QMessageBox::Cancel) ? IDCANCEL : defaultId;
}

int ShowMessageBox(HWND /*owner*/, const std::string& text, const std::string& caption, UINT flags)
{
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return DefaultMessageBoxButton(flags);
    if (QThread::currentThread() == app->thread())
        return ShowOnGuiThread(text, caption, flags);
    // Widgets live on the GUI thread only: a caller on another thread waits there for the answer.
    int answer = DefaultMessageBoxButton(flags);
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowOnGuiThread(text, caption, flags); }, Qt::BlockingQueuedConnection);
    return answer;
}

}  // namespace

void InstallMessageBoxUi() { SetMessageBoxHandler(&ShowMessageBox); }
