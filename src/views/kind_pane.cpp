/*
 * Shows a pane that just names its view kind, and handles Esc, focus and the tick flag. The
 * constructor's record lives in m_attr, and paintEvent derives the caption from it each time, so a
 * changed flag needs no more than a repaint. The menu and the registration with the host come from
 * TMultiViewChild.
 */
#include "views/kind_pane.h"

#include <QKeyEvent>
#include <QPainter>

#include "platform/messages.h"
#include "views/multi_view_main.h"

#include "views/view_colors.h"

TKindPane::TKindPane(TMultiViewMain* host, const VIEW_ATTR_12& record, std::shared_ptr<MVCDATA_12> layout,
                     std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TMultiViewChild(host, std::move(layout), std::move(history), node)
{
    // Has to follow the base constructor, which sets the kind to kViewEmpty.
    m_attr = record;
    setFocusPolicy(Qt::StrongFocus);
}

void TKindPane::keyPressEvent(QKeyEvent* event)
{
    // Without a host Esc takes the ordinary path through the base class.
    if (event->key() == Qt::Key_Escape && Host()) {
        PostToHost(kMsgGoBack);
        return;
    }
    TMultiViewChild::keyPressEvent(event);
}

void TKindPane::showEvent(QShowEvent* event)
{
    TMultiViewChild::showEvent(event);
    // A pane opened from the keyboard (Enter on a table row) keeps the keyboard, so Esc reaches it.
    if (Host() && Host()->ActivePane() == this)
        setFocus();
}

void TKindPane::ToggleTickMode()
{
    m_attr.viewFlags ^= kViewFlagTickMode;
    update();
}

QString TKindPane::KindName(const VIEW_ATTR_12& record)
{
    switch (record.kind) {
    case kViewTrend:
        // The one kind whose caption also depends on a flag, the one ToggleTickMode flips.
        return record.viewFlags & kViewFlagTickMode ? QStringLiteral("闪电图") : QStringLiteral("分时图");
    case kViewKLine:
        return QStringLiteral("K线图");
    case kViewRanking:
        return QStringLiteral("综合排名");
    case kViewReport:
        return QStringLiteral("报价画面");
    case kViewNews:
        return QStringLiteral("新闻画面");
    case kViewF10:
        return QStringLiteral("背景资料");
    case kViewNotes:
        return QStringLiteral("笔记");
    default:
        return QStringLiteral("窗口类型 %1").arg(int(record.kind));
    }
}

void TKindPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const COLORREF bg = views::ThemeColor(views::kColorBackground);
    p.fillRect(rect(), views::ToQColor(bg));
    // The XOR inverts each colour channel, so a black background 0x000000 gets white text
    // 0xFFFFFF.
    p.setPen(views::ToQColor(bg ^ 0xFFFFFF));
    p.drawText(rect().adjusted(15, 15, -15, -15), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               KindName(m_attr) + QStringLiteral("\n此类窗口将在后续版本中提供。"));
}
