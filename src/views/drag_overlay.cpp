/*
 * Shows a splitter's drag position as a line on a layer above the page. ShowLine stores the
 * geometry and requests a repaint, paintEvent draws from those fields, and HideLine ends it.
 */
#include "views/drag_overlay.h"

#include <QPainter>

#include "views/view_colors.h"

TDragOverlay::TDragOverlay(QWidget* page) : QWidget(page)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void TDragOverlay::ShowLine(bool vertical, int at, int from, int length)
{
    m_visible = true;
    m_vertical = vertical;
    m_at = at;
    m_from = from;
    m_length = length;
    // The layer is refitted to the page on each call, so the coordinates are the page's own even
    // after it was resized.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    raise();
    show();
    update();
}

void TDragOverlay::HideLine()
{
    m_visible = false;
    hide();
}

void TDragOverlay::paintEvent(QPaintEvent*)
{
    if (!m_visible)
        return;
    QPainter p(this);
    // The inverse of the page colour stands out on the page as the XOR line did.
    const QColor c = views::ToQColor(views::ThemeColor(views::kColorBackground) ^ 0xFFFFFF);
    // The line is centred: position 100 covers pixels 99 to 101.
    if (m_vertical)
        p.fillRect(m_at - 1, m_from, 3, m_length, c);
    else
        p.fillRect(m_from, m_at - 1, m_length, 3, c);
}
