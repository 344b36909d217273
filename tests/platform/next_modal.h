#pragma once

#include <functional>

#include <QApplication>
#include <QTimer>

// Runs fn on the next modal dialog of that class once it is open; a dialog fn leaves open is
// cancelled.
template <class Dialog>
void OnNextModal(std::function<void(Dialog&)> fn)
{
    QTimer::singleShot(0, [fn] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            OnNextModal<Dialog>(fn);
            return;
        }
        fn(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}
