/*
 * Draws a small strip of command buttons over a pane and turns clicks into messages for the pane's
 * host. The picture is kept in m_bitmap: Render redraws it from the button kinds, the colours and
 * the hovered button, and paintEvent just copies it to the screen. A change of kind or background
 * therefore shows only after Refresh. Mouse moves set m_hot and refresh when it changes, while a
 * press activates the pane and posts the message that belongs to the button's kind.
 */
#include "views/mv_cmd_box.h"

#include <initializer_list>

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/gdi_objects.h"
#include "views/multi_view_child.h"
#include "views/multi_view_main.h"
#include "views/view_colors.h"

namespace {

struct Pt {
    int x, y;
};

// A polyline whose end point is not painted (as a pen's LineTo).
void Polyline(QImage& img, int ox, QRgb c, std::initializer_list<Pt> pts)
{
    // Each segment paints its start but not its end, so in a chain the inner corners are painted
    // by the following segment and just the last point is left out. {4, 3} to {11, 10} paints
    // seven pixels, (4, 3) to (10, 9).
    const Pt* prev = nullptr;
    for (const Pt& p : pts) {
        if (prev) {
            int x = prev->x, y = prev->y;
            const int sx = p.x > x ? 1 : p.x < x ? -1 : 0;
            const int sy = p.y > y ? 1 : p.y < y ? -1 : 0;
            // Both coordinates move one pixel per step until each reaches its target, so an uneven
            // slope runs diagonally first and then straight.
            while (x != p.x || y != p.y) {
                // Pixels outside the image are skipped, not drawn elsewhere.
                if (ox + x >= 0 && ox + x < img.width() && y >= 0 && y < img.height())
                    img.setPixel(ox + x, y, c);
                if (x != p.x)
                    x += sx;
                if (y != p.y)
                    y += sy;
            }
        }
        prev = &p;
    }
}

// Coordinates are relative to the button's left edge, and ox shifts them to the button's place in
// the strip. An unknown kind, such as the -1 of an unset button, draws nothing and leaves an empty
// frame.
void Glyph(QImage& img, int ox, QRgb c, int32_t kind)
{
    switch (kind) {
    case 0:
        // Each stroke is drawn twice, one pixel apart, to make it two pixels wide.
        Polyline(img, ox, c, {{4, 3}, {11, 10}});
        Polyline(img, ox, c, {{5, 3}, {12, 10}});
        Polyline(img, ox, c, {{4, 9}, {11, 2}});
        Polyline(img, ox, c, {{5, 9}, {12, 2}});
        break;
    case 1:
        Polyline(img, ox, c, {{3, 2}, {13, 2}});
        Polyline(img, ox, c, {{3, 3}, {13, 3}});
        // The outline ends at (12, 3), which is not painted here but is already covered by the
        // line above it.
        Polyline(img, ox, c, {{3, 4}, {3, 10}, {12, 10}, {12, 3}});
        break;
    case 2:
        Polyline(img, ox, c, {{6, 2}, {13, 2}});
        Polyline(img, ox, c, {{6, 3}, {13, 3}});
        Polyline(img, ox, c, {{6, 4}, {6, 6}});
        Polyline(img, ox, c, {{12, 4}, {12, 8}});
        Polyline(img, ox, c, {{12, 7}, {8, 7}});
        Polyline(img, ox, c, {{3, 6}, {10, 6}});
        Polyline(img, ox, c, {{3, 7}, {10, 7}});
        Polyline(img, ox, c, {{3, 8}, {3, 11}, {9, 11}, {9, 7}});
        break;
    case 3:
        Polyline(img, ox, c, {{4, 6}, {14, 6}});
        Polyline(img, ox, c, {{4, 7}, {14, 7}});
        break;
    case 4:
        Polyline(img, ox, c, {{8, 2}, {8, 12}});
        Polyline(img, ox, c, {{9, 2}, {9, 12}});
        break;
    case 5:
        // The arrow returns to its starting point; the unpainted end is the pixel the first
        // segment began with, so the outline is closed.
        Polyline(img, ox, c, {{2, 6}, {6, 2}, {6, 4}, {13, 4}, {13, 8}, {6, 8}, {6, 10}, {2, 6}});
        break;
    case 6:
        Polyline(img, ox, c, {{13, 6}, {9, 2}, {9, 4}, {2, 4}, {2, 8}, {9, 8}, {9, 10}, {13, 6}});
        break;
    default:
        break;
    }
}

}  // namespace

TMVCmdBox::TMVCmdBox(TMultiViewChild* pane, const int32_t* kinds, int count) : QWidget(pane), m_pane(pane)
{
    // The count is held to 1..4 because m_kinds has four entries. It does not change afterwards,
    // and the bitmap size depends on that.
    m_count = count < 1 ? 1 : count > 4 ? 4 : count;
    for (int i = 0; i < m_count; ++i)
        m_kinds[i] = kinds ? kinds[i] : -1;
    // Without tracking, Qt reports moves only while a button is held, and hovering would not
    // highlight anything.
    setMouseTracking(true);
    // The bitmap covers the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_bitmap = QImage(17 * m_count - 1, 14, QImage::Format_RGB32);
    Render();
    const int paneWidth = pane ? pane->width() : 0;
    // Buttons are 16 wide with a one-pixel gap. Three of them take 17 * 3 - 1 = 50 pixels, and in
    // a pane 400 wide the strip starts at 400 - 51 - 3 = 346.
    setGeometry(paneWidth - 17 * m_count - 3, 3, 17 * m_count - 1, 14);
    show();
}

TMVCmdBox::~TMVCmdBox() = default;

UINT TMVCmdBox::MessageOfKind(int32_t kind)
{
    static constexpr UINT kMessages[] = {kMsgClosePane,       kMsgZoomPane,      kMsgRestorePane, kMsgSplitHorizontal,
                                         kMsgSplitVertical,   kMsgStepLeft,      kMsgStepRight};
    // 0 stands for no message; Press then posts nothing.
    return kind >= 0 && kind < 7 ? kMessages[kind] : 0;
}

void TMVCmdBox::Move(int x, int y) { setGeometry(x, y, 17 * m_count - 1, 14); show(); }

void TMVCmdBox::Refresh()
{
    Render();
    update();
}

void TMVCmdBox::SetKind(int button, int32_t kind)
{
    if (button >= 0 && button < m_count)
        m_kinds[button] = kind;
}

void TMVCmdBox::Render()
{
    m_bitmap.fill(ToQRgb(m_background));
    for (int i = 0; i < m_count; ++i) {
        const QRgb c = ToQRgb(i == m_hot ? m_hotColor : m_frame);
        // The frame is drawn after the glyph in the same colour, and the gap column between two
        // buttons keeps the background.
        Glyph(m_bitmap, 17 * i, c, m_kinds[i]);
        for (int x = 17 * i; x <= 17 * i + 15; ++x) {
            m_bitmap.setPixel(x, 0, c);
            m_bitmap.setPixel(x, 13, c);
        }
        for (int y = 0; y <= 13; ++y) {
            m_bitmap.setPixel(17 * i, y, c);
            m_bitmap.setPixel(17 * i + 15, y, c);
        }
    }
}

void TMVCmdBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
}

void TMVCmdBox::mouseMoveEvent(QMouseEvent* event)
{
    m_tracked = true;
    // The gap counts as part of the button to its left: x = 16 gives 0, x = 17 gives 1.
    const int hot = int16_t(event->position().toPoint().x()) / 17;
    if (hot != m_hot) {
        m_hot = hot;
        Refresh();
    }
}

void TMVCmdBox::Press(int x)
{
    if (!m_pane)
        return;
    // The pane becomes active even when the press hits no valid button.
    m_pane->Activate();
    const int button = x / 17;
    if (button < 0 || button >= m_count)
        return;
    const UINT msg = MessageOfKind(m_kinds[button]);
    // The command is queued, not run here, so this handler has returned before the host acts on
    // it. That matters for closing, which concerns the very pane this widget is a child of.
    if (msg && m_pane->Host())
        PostMessage(m_pane->Host()->Handle(), msg, 0, reinterpret_cast<LPARAM>(m_pane));
}

void TMVCmdBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint().x());
}

void TMVCmdBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a quick pair as a double click, so it is handled as a press
    // too; otherwise fast repeated clicks would lose every other one.
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint().x());
}

void TMVCmdBox::leaveEvent(QEvent*)
{
    m_tracked = false;
    // -1 matches no button, so the redraw shows none highlighted.
    m_hot = -1;
    Refresh();
}
