/*
 * Forwards painting, mouse, cursor and size queries to callbacks the owner may leave empty, each
 * with a fallback of its own. A left press taken by OnLButtonDown leaves m_pressed clear, so its
 * release raises no OnClick; otherwise m_pressed carries the press over to the release. Moves pass
 * through HitTest, and its code goes to OnSetCursor.
 */
#include "controls/owner_draw_panel.h"

#include <QMouseEvent>
#include <QPainter>

TOwnerDrawPanel::TOwnerDrawPanel(QWidget* owner)
    : QWidget(owner)
{
    // Qt skips clearing the background, so an OnDraw handler has to cover the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held and OnSetCursor would miss plain
    // hovering.
    setMouseTracking(true);
}

TOwnerDrawPanel::~TOwnerDrawPanel() = default;

void TOwnerDrawPanel::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void TOwnerDrawPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const RECT rect{0, 0, width(), height()};
    if (OnDraw)
        OnDraw(this, painter, &rect);
    else
        painter.fillRect(QRect(0, 0, width(), height()), m_color);
}

int TOwnerDrawPanel::HitTest(int x, int y)
{
    int result = HTCLIENT;
    if (OnNcHittest)
        OnNcHittest(this, x, y, &result);
    return result;
}

void TOwnerDrawPanel::ApplyMinMaxInfo()
{
    if (!OnGetMinMaxInfo)
        return;
    // Starts from the current limits, so a handler that changes one size leaves the other as it
    // was.
    TPanelMinMaxInfo info{minimumSize(), maximumSize()};
    OnGetMinMaxInfo(this, &info);
    setMinimumSize(info.minTrackSize);
    setMaximumSize(info.maxTrackSize);
}

void TOwnerDrawPanel::showEvent(QShowEvent* event)
{
    ApplyMinMaxInfo();
    QWidget::showEvent(event);
}

void TOwnerDrawPanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && OnLButtonDown) {
        OnLButtonDown(this, p.x(), p.y());
        m_pressed = false;
        event->accept();
        return;
    }
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TOwnerDrawPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && OnLButtonUp) {
        OnLButtonUp(this, p.x(), p.y());
        m_pressed = false;
        event->accept();
        return;
    }
    // Qt keeps sending the mouse here after a press, so a release outside the panel also arrives
    // and must not count as a click.
    if (event->button() == Qt::LeftButton && m_pressed && rect().contains(p) && OnClick)
        OnClick(this);
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void TOwnerDrawPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (OnSetCursor) {
        const QPoint p = event->position().toPoint();
        bool handled = false;
        OnSetCursor(this, HitTest(p.x(), p.y()), &handled);
        if (!handled)
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}
