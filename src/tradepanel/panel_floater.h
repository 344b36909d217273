#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QRect>

class QBoxLayout;
class QWidget;

namespace tradepanel {
// The place of a floating panel: the stored "left,top,width,height" when it is big enough and enough
// of it lies on the main window, else 800 wide, dockMin + 51 high, centred in the main window.
QRect FloatPlace(const std::string& stored, const QRect& mainWindow, int dockMin);
// The hit code of a point of the floating panel (3-pixel border, 24-pixel caption): the edges to
// resize from, or 0 for the caption and -1 for the client area.
int FloatHit(const QRect& panel, const QPoint& at);
}  // namespace tradepanel

// Floats the trading panel over the main window and docks it back at the bottom. While floating
// the panel draws its own frame and caption (the link state or the window title) and moves and
// sizes from them through the window system.
class TPanelFloater final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPanelFloater)

public:
    static constexpr int kCaption = 24, kBorder = 3, kMinWidth = 320, kMinHeight = 265;

    // `caption` gives the caption text and whether it is a link warning (drawn in red).
    TPanelFloater(QWidget* panel, std::function<std::pair<QString, bool>()> caption);

    bool Floating() const { return m_floating; }
    // Undocks the panel to `place` (main-window coordinates).
    void Float(const QRect& place);
    // Back into the layout it came from, with that height.
    void Dock(int height);
    // The floating panel's place in main-window coordinates.
    QRect Place() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint();

    QWidget* m_panel;
    std::function<std::pair<QString, bool>()> m_caption;
    QWidget* m_dockParent = nullptr;
    QBoxLayout* m_dockLayout = nullptr;
    int m_dockIndex = -1;
    bool m_floating = false;
};
