/*
 * Switches a window between full screen and its earlier state, saving that state on entry for the
 * next call to put back.
 */
#include "shell/full_screen.h"

#include <QWidget>

bool TFullScreen::Toggle(QWidget& window)
{
    if (!m_on) {
        m_wasMaximized = window.isMaximized();
        m_frame = window.normalGeometry();
        window.setWindowState(Qt::WindowNoState);
        window.setWindowState(Qt::WindowFullScreen);
        window.show();
        window.raise();
        window.activateWindow();
        m_on = true;
        return true;
    }
    window.setWindowState(Qt::WindowNoState);
    if (m_frame.isValid())
        window.setGeometry(m_frame);
    // Maximising comes after the frame is set, so that a later restore returns to m_frame.
    if (m_wasMaximized)
        window.setWindowState(Qt::WindowMaximized);
    window.show();
    window.raise();
    window.activateWindow();
    m_on = false;
    return false;
}
