#pragma once

#include <QRect>

class QWidget;

// Full screen of the main window ("全屏显示"): entering remembers the window's state and frame and
// covers the whole screen; leaving restores both. The window manager keeps the panels under a
// full-screen window, so no task bar is hidden or shown here.
class TFullScreen {
public:
    bool IsOn() const { return m_on; }
    // Enters or leaves full screen; the new state (the callers check their menu items by it).
    bool Toggle(QWidget& window);

private:
    bool m_on = false;
    bool m_wasMaximized = false;
    QRect m_frame;
};
