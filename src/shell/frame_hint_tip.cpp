/*
 * Answers tool-tip events for widgets inside one window itself and consumes them, so Qt's default
 * tip is not shown there; events of other windows pass on unchanged.
 */
#include "shell/frame_hint_tip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "platform/gbk.h"
#include "platform/text.h"
#include "shell/frame_close.h"

namespace {

constexpr size_t kMaxHintBytes = 64;

}  // namespace

QString TFrameHintTip::ShownText(const QString& hint)
{
    // The limit counts GBK bytes, so the text is converted before the cut and back after it: 64
    // bytes hold 64 ASCII characters or 32 two-byte ones.
    const std::string gbk = QStringToGbk(hint);
    if (!frame_close::ShowsHint(gbk))
        return QString();
    return GbkToQString(GbkCut(gbk, kMaxHintBytes));
}

bool TFrameHintTip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &m_window)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = ShownText(widget->toolTip());
    if (text.isEmpty()) {
        QToolTip::hideText();
        return true;  // '^' hints and widgets without a hint show nothing
    }
    const QFontMetrics metrics(QToolTip::font());
    const QSize tip = metrics.size(Qt::TextSingleLine, text) + QSize(8, 6);
    // HintPosition works in window coordinates, so the cursor is mapped into the window here and
    // the result is mapped back to the screen for showText.
    const QPoint cursor = m_window.mapFromGlobal(help->globalPos());
    const QPoint at = frame_close::HintPosition(cursor, tip, m_window.rect());
    // The tip label adds its own offset of (2, 16) to the point it is given.
    QToolTip::showText(m_window.mapToGlobal(at) - QPoint(2, 16), text, widget);
    return true;
}
