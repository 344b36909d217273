/*
 * Shows a palette of drawing tools and remembers which one is armed. A table places one button per
 * tool, and each click goes through BClick, which keeps at most one button down and stores its
 * number in m_tool. Toggle creates a single palette and later shows or closes that same object.
 * The show and hide events maintain g_shown, so Shown reports only a visible palette. Closing
 * disarms the tool but does not destroy the window.
 */
#include "chart/line_tool_box.h"

#include <QCloseEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "chart/lines/tline.h"
#include "chart/tech_form.h"

namespace {

TLineToolBox* g_shown = nullptr;
// The main window owns the palette as its parent. When the palette is destroyed this pointer turns
// null, and the next Toggle makes a new one.
QPointer<TLineToolBox> g_palette;

struct ButtonPlace {
    int tool;
    int left;
    int top;
    const char* hint;
};
// Buttons of 25 pixels sit on a 26 pixel grid, which leaves a gap of one. Each tool from 1 to
// kButtons must appear exactly once: m_buttons is filled from this table, and BClick uses its
// entries without a null test.
constexpr ButtonPlace kPlaces[TLineToolBox::kButtons] = {
    {1, 0, 0, "两点直线"},     {2, 26, 0, "两点线段"},       {3, 52, 0, "平行线"},     {24, 0, 26, "水平线"},
    {25, 26, 26, "垂直线"},    {8, 52, 26, "矩形"},          {26, 0, 52, "上45度"},    {27, 26, 52, "下45度"},
    {4, 52, 52, "正弦线"},     {7, 0, 78, "圆弧"},           {12, 26, 78, "速阻线"},   {9, 52, 78, "甘氏线"},
    {5, 0, 104, "黄金分割线"}, {6, 26, 104, "百分比线"},     {29, 52, 104, "复杂百分比"}, {11, 0, 130, "周期线"},
    {10, 26, 130, "费波拉契周期"}, {13, 52, 130, "线形回归带"}, {14, 0, 156, "回归通道"}, {15, 26, 156, "文字"},
    {28, 52, 156, "螺历"},     {16, 0, 182, "上箭头"},       {22, 26, 182, "右上箭头"}, {23, 52, 182, "左上箭头"},
    {17, 0, 208, "下箭头"},    {20, 26, 208, "右下箭头"},    {21, 52, 208, "左下箭头"}, {18, 0, 234, "删除画线"},
    {19, 26, 234, "全部删除"},
};

// Glyphs: up to four strokes in a 20 x 20 box (x0, y0, x1, y1), 0 ends a list.
struct Glyph {
    int tool;
    // Rows not listed are zero-filled, and GlyphOf skips an all-zero stroke.
    int strokes[4][4];
};
constexpr Glyph kGlyphs[] = {
    {1, {{1, 18, 19, 2}}},
    {2, {{4, 16, 16, 4}, {3, 15, 5, 17}, {15, 3, 17, 5}}},
    {3, {{1, 14, 14, 1}, {6, 19, 19, 6}}},
    {24, {{1, 10, 19, 10}}},
    {25, {{10, 1, 10, 19}}},
    {8, {{3, 5, 17, 5}, {17, 5, 17, 15}, {17, 15, 3, 15}, {3, 15, 3, 5}}},
    {26, {{1, 19, 19, 1}, {1, 19, 19, 19}}},
    {27, {{1, 1, 19, 19}, {1, 19, 19, 19}}},
    {4, {{1, 10, 5, 3}, {5, 3, 10, 10}, {10, 10, 15, 17}, {15, 17, 19, 10}}},
    {7, {{2, 16, 6, 6}, {6, 6, 14, 6}, {14, 6, 18, 16}}},
    {12, {{1, 19, 19, 1}, {1, 19, 19, 8}, {1, 19, 19, 14}}},
    {9, {{1, 19, 10, 1}, {1, 19, 19, 1}, {1, 19, 19, 10}}},
    {5, {{1, 4, 19, 4}, {1, 9, 19, 9}, {1, 13, 19, 13}, {1, 18, 19, 18}}},
    {6, {{1, 3, 19, 3}, {1, 8, 19, 8}, {1, 13, 19, 13}, {1, 18, 19, 18}}},
    {29, {{1, 3, 19, 3}, {1, 7, 19, 7}, {1, 15, 19, 15}, {1, 19, 12, 1}}},
    {11, {{3, 1, 3, 19}, {8, 1, 8, 19}, {13, 1, 13, 19}, {18, 1, 18, 19}}},
    {10, {{1, 1, 1, 19}, {3, 1, 3, 19}, {7, 1, 7, 19}, {14, 1, 14, 19}}},
    {13, {{1, 12, 19, 2}, {1, 15, 19, 5}, {1, 18, 19, 8}}},
    {14, {{1, 12, 12, 6}, {1, 17, 12, 11}, {12, 6, 19, 2}, {12, 11, 19, 7}}},
    {28, {{10, 10, 14, 10}, {14, 10, 14, 4}, {14, 4, 4, 4}, {4, 4, 4, 16}}},
    {16, {{10, 2, 10, 18}, {10, 2, 5, 8}, {10, 2, 15, 8}}},
    {22, {{3, 17, 17, 3}, {17, 3, 9, 3}, {17, 3, 17, 11}}},
    {23, {{17, 17, 3, 3}, {3, 3, 11, 3}, {3, 3, 3, 11}}},
    {17, {{10, 2, 10, 18}, {10, 18, 5, 12}, {10, 18, 15, 12}}},
    {20, {{3, 3, 17, 17}, {17, 17, 9, 17}, {17, 17, 17, 9}}},
    {21, {{17, 3, 3, 17}, {3, 17, 11, 17}, {3, 17, 3, 9}}},
    {18, {{4, 4, 16, 16}, {16, 4, 4, 16}}},
};

// Tools 15 and 19 have no strokes in the table and fall back to text from the hint.
QIcon GlyphOf(int tool, const char* hint)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    bool drawn = false;
    for (const Glyph& g : kGlyphs) {
        if (g.tool != tool)
            continue;
        for (const auto& s : g.strokes)
            if (s[0] || s[1] || s[2] || s[3])
                p.drawLine(s[0], s[1], s[2], s[3]);
        drawn = true;
    }
    if (!drawn) {
        // The caption's first character ("文" for text lines).
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(13);
        p.setFont(f);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QString::fromUtf8(hint).left(tool == 19 ? 2 : 1));
    }
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

}  // namespace

TLineToolBox::TLineToolBox(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("LineToolBox"));
    setWindowTitle(QStringLiteral("画线"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(115, 259);
    for (const ButtonPlace& place : kPlaces) {
        auto* b = new QToolButton(this);
        const int tool = place.tool;
        b->setObjectName(QStringLiteral("B%1").arg(tool));
        // 51 is two buttons of 25 plus the gap between them, so the wide button ends flush with
        // the third column.
        b->setGeometry(place.left, place.top, tool == kDeleteAll ? 51 : 25, 25);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QString::fromUtf8(place.hint));
        b->setIcon(GlyphOf(tool, place.hint));
        b->setIconSize(QSize(20, 20));
        // Delete-all acts at once and has no armed state, so it cannot stay down.
        b->setCheckable(tool != kDeleteAll);
        if (tool == kDeleteAll) {
            b->setText(QString::fromUtf8(place.hint));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        // A kind the line factory does not make stays disabled; so does the spiral overlay, which
        // the chart does not draw.
        const bool lineKind = tool != kDeleteOne && tool != kDeleteAll && tool != kSpiral;
        // Tool numbers double as line kinds, so the factory itself decides which are available. 18
        // and 19 are commands, not kinds, and are enabled without asking it.
        b->setEnabled(lineKind ? CreateLine(tool) != nullptr : tool != kSpiral);
        connect(b, &QToolButton::clicked, this, [this, tool] { BClick(tool); });
        m_buttons[size_t(tool - 1)] = b;
    }
}

TLineToolBox::~TLineToolBox()
{
    // A palette destroyed while visible does not get its own hideEvent from the base destructor,
    // so the pointer is cleared here as well.
    if (g_shown == this)
        g_shown = nullptr;
}

TLineToolBox* TLineToolBox::Shown() { return g_shown; }

// The window argument matters only when the palette is created. Closing goes through closeEvent,
// so it also disarms the tool.
TLineToolBox* TLineToolBox::Toggle(QWidget* mainWindow)
{
    if (!g_palette)
        g_palette = new TLineToolBox(mainWindow);
    if (g_palette->isVisible())
        g_palette->close();
    else
        g_palette->show();
    return g_palette;
}

int TLineToolBox::DrawingKind() const
{
    return m_tool == kDeleteOne || m_tool == kDeleteAll || m_tool == kSpiral ? -1 : m_tool;
}

QToolButton* TLineToolBox::Button(int tool) const
{
    // The range test makes -1, the value for no tool, give null; ResetButtons relies on this.
    return tool >= 1 && tool <= kButtons ? m_buttons[size_t(tool - 1)] : nullptr;
}

void TLineToolBox::ResetButtons()
{
    if (QToolButton* b = Button(m_tool))
        b->setChecked(false);
    m_tool = -1;
}

void TLineToolBox::BClick(int tool)
{
    QToolButton* b = Button(tool);
    if (!b)
        return;
    // Qt flips the checked state before it emits clicked, so this is the state after the click.
    // With tool 1 armed, a click on 3 releases 1 and arms 3; a second click on 3 leaves -1.
    const bool down = b->isCheckable() && b->isChecked();
    // One group: pressing a button releases the others.
    for (int other = 1; other <= kButtons; ++other)
        if (other != tool && other != kSpiral)
            Button(other)->setChecked(false);
    // Set before the question appears, so no tool is armed while it is open. Delete-all always
    // ends up as -1 because its button is not checkable.
    m_tool = down ? tool : -1;
    if (tool == kDeleteAll && m_chart &&
        chart::AskQuestion(QStringLiteral("确认"), QStringLiteral("删除所有的自画线吗？  ")))
        m_chart->ClearLines();
}

void TLineToolBox::closeEvent(QCloseEvent* event)
{
    // Disarming and hiding come before the signal, so receivers of Closed find no tool selected
    // and Shown() null.
    ResetButtons();
    hide();
    emit Closed();
    event->accept();
}

void TLineToolBox::hideEvent(QHideEvent* event)
{
    if (g_shown == this)
        g_shown = nullptr;
    QWidget::hideEvent(event);
}

void TLineToolBox::showEvent(QShowEvent* event)
{
    g_shown = this;
    QWidget::showEvent(event);
}
