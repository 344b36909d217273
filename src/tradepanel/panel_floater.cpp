/*
 * Turns a docked panel into a frameless tool window and back, keeping the same widget throughout.
 * Float records the parent, layout and index that Dock later restores. While floating, an event
 * filter paints the frame and uses FloatHit for both the cursor and the press that starts a system
 * move or resize, so the two agree. FloatPlace and Place work relative to the main window's
 * origin.
 */
#include "tradepanel/panel_floater.h"

#include <cstdio>

#include <QBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace tradepanel {

QRect FloatPlace(const std::string& stored, const QRect& main, int dockMin)
{
    int left = 0, top = 0, width = 0, height = 0;
    // Fewer than four numbers zeroes all of them, so the size test below rejects the place. %i
    // also reads prefixes: "010" gives 8.
    if (std::sscanf(stored.c_str(), "%i,%i,%i,%i", &left, &top, &width, &height) != 4)
        left = top = width = height = 0;
    const QRect r(left, top, width, height);
    // QRect::right() is left + width - 1: left -171 with width 200 ends at 28 and is refused.
    // Width or height 160 is refused too, 161 passes.
    const bool bad = width <= 160 || height <= 160 || r.right() < 30 || r.bottom() < 100 ||
                     left > main.width() - 30 || top > main.height() - 50;
    if (!bad)
        return r;
    // With a 1000 x 700 main window and dockMin 200 this gives 800 x 251 at (100, 224). A main
    // window narrower than 800 gives a negative left.
    const int w = 800, h = dockMin + 51;
    return QRect((main.width() - w) / 2, (main.height() - h) / 2, w, h);
}

int FloatHit(const QRect& panel, const QPoint& at)
{
    // In a panel 400 wide, x 0 to 2 is the left edge and 397 upward the right. A corner combines
    // two flags, and since edge flags are non-zero, 0 stays free for the caption.
    const int b = TPanelFloater::kBorder;
    int edges = 0;
    if (at.x() < b)
        edges |= Qt::LeftEdge;
    else if (at.x() >= panel.width() - b)
        edges |= Qt::RightEdge;
    if (at.y() < b)
        edges |= Qt::TopEdge;
    else if (at.y() >= panel.height() - b)
        edges |= Qt::BottomEdge;
    if (edges)
        return edges;
    return at.y() < TPanelFloater::kCaption ? 0 : -1;
}

}  // namespace tradepanel

namespace {

Qt::CursorShape CursorOf(int hit)
{
    switch (hit) {
    case Qt::LeftEdge | Qt::TopEdge:
    case Qt::RightEdge | Qt::BottomEdge: return Qt::SizeFDiagCursor;
    case Qt::RightEdge | Qt::TopEdge:
    case Qt::LeftEdge | Qt::BottomEdge: return Qt::SizeBDiagCursor;
    case Qt::LeftEdge:
    case Qt::RightEdge: return Qt::SizeHorCursor;
    case Qt::TopEdge:
    case Qt::BottomEdge: return Qt::SizeVerCursor;
    case 0: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// Windows colour values 0x00BBGGRR of the frame and caption.
QColor Bgr(unsigned v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

}  // namespace

TPanelFloater::TPanelFloater(QWidget* panel, std::function<std::pair<QString, bool>()> caption)
    : QObject(panel), m_panel(panel), m_caption(std::move(caption))
{
    m_panel->installEventFilter(this);
}

void TPanelFloater::Float(const QRect& place)
{
    if (m_floating || !m_panel->parentWidget())
        return;
    // Parent, layout and index must be read before setParent, which takes the panel out of its
    // layout.
    m_dockParent = m_panel->parentWidget();
    m_dockLayout = qobject_cast<QBoxLayout*>(m_dockParent->layout());
    m_dockIndex = m_dockLayout ? m_dockLayout->indexOf(m_panel) : -1;
    QWidget* main = m_panel->window();
    const QPoint origin = main->mapToGlobal(QPoint(0, 0));
    // setParent hides the widget, so its visibility is saved here and restored last.
    const bool shown = m_panel->isVisible();
    m_floating = true;
    m_panel->setParent(main, Qt::Tool | Qt::FramelessWindowHint);
    m_panel->setMinimumSize(kMinWidth, kMinHeight);
    // Lifts the fixed height an earlier Dock set, which would otherwise block vertical resizing.
    m_panel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without tracking, moves arrive only while a button is held and the cursor would not change
    // on hover.
    m_panel->setMouseTracking(true);
    if (QLayout* l = m_panel->layout())
        l->setContentsMargins(kBorder, kCaption, kBorder, kBorder);
    // A top-level window is placed in screen coordinates, hence the shift by the main window's
    // origin.
    m_panel->setGeometry(place.translated(origin));
    m_panel->setVisible(shown);
}

void TPanelFloater::Dock(int height)
{
    if (!m_floating)
        return;
    const bool shown = m_panel->isVisible();
    m_floating = false;
    m_panel->setParent(m_dockParent, Qt::Widget);
    // Drops the floating minimum first, as setFixedHeight alone would leave the minimum width of
    // 320.
    m_panel->setMinimumSize(0, 0);
    m_panel->setFixedHeight(height);
    if (QLayout* l = m_panel->layout())
        l->setContentsMargins(0, 0, 0, 0);
    // A negative index, for a panel that was not a direct item of the layout, appends it at the
    // end.
    if (m_dockLayout)
        m_dockLayout->insertWidget(m_dockIndex < 0 ? m_dockLayout->count() : m_dockIndex, m_panel);
    m_panel->setVisible(shown);
}

QRect TPanelFloater::Place() const
{
    const QWidget* main = m_panel->parentWidget();
    const QPoint origin = main ? main->mapToGlobal(QPoint(0, 0)) : QPoint();
    // Subtracts the origin that Float added, so the result can be passed to Float again. This
    // holds only while floating, when geometry() is in screen coordinates.
    return m_panel->geometry().translated(-origin);
}

bool TPanelFloater::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_panel || !m_floating)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    // Returning true keeps the panel's own paintEvent from running; child widgets still paint
    // themselves.
    case QEvent::Paint: Paint(); return true;
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        m_panel->setCursor(CursorOf(tradepanel::FloatHit(m_panel->rect(), e->position().toPoint())));
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        const int hit = tradepanel::FloatHit(m_panel->rect(), e->position().toPoint());
        QWindow* w = m_panel->windowHandle();
        // Client-area presses and other buttons go on to the panel's normal handling.
        if (e->button() != Qt::LeftButton || hit < 0 || !w)
            break;
        if (hit == 0)
            w->startSystemMove();
        else
            w->startSystemResize(Qt::Edges(hit));
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void TPanelFloater::Paint()
{
    QPainter p(m_panel);
    const QRect r = m_panel->rect();
    p.fillRect(r, m_panel->palette().color(QPalette::Window));
    const unsigned frames[3] = {0x8C1300, 0xA01E00, 0xF14800};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Bgr(frames[i]));
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's size, so the
        // extra -1 keeps the right and bottom lines inside. The three rings fill the border of 3.
        p.drawRect(r.adjusted(i, i, -1 - i, -1 - i));
    }
    // Starts at 3 and is 21 high, so it ends where the 24-pixel caption does.
    const QRect bar(3, 3, r.width() - 6, 21);
    p.fillRect(bar, Bgr(0xF14800));
    const auto [text, warning] = m_caption ? m_caption() : std::pair<QString, bool>();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(warning ? QColor(Qt::red) : QColor(Qt::white));
    p.drawText(bar.adjusted(4, 0, -60, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}
