#include "info/info_text_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>

#include "core/util_data.h"
#include "info/info_services.h"
#include "platform/gbk.h"
#include "platform/text.h"
#include "views/view_colors.h"

TInfoTextBox::TInfoTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TInfoTextBox::SetGbkText(std::string_view textGbk) { setPlainText(GbkToQString(textGbk)); }

void TInfoTextBox::ApplyTheme(int fontStep)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, views::ToQColor(views::ThemeColor(views::kColorBackground)));
    pal.setColor(QPalette::Text, QColor(255, 255, 0));
    setPalette(pal);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(std::max(6, 11 + fontStep - 1));
    setFont(f);
}

QString TInfoTextBox::LinkAt(const QString& line, int column)
{
    static const QRegularExpression link(QStringLiteral("https?://[^\\s\"<>]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = link.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (column >= m.capturedStart() && column < m.capturedEnd())
            return m.captured();
    }
    return {};
}

std::string TInfoTextBox::LinesGbk(size_t maxBytes) const
{
    std::string out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        out += GbkCut(QStringToGbk(b.text()), maxBytes);
        out += "\r\n";
    }
    return out;
}

void TInfoTextBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TInfoTextBox::mousePressEvent(QMouseEvent* event)
{
    emit clicked();
    if (event->button() == Qt::LeftButton) {
        const QTextCursor c = cursorForPosition(event->position().toPoint());
        const QString address = LinkAt(c.block().text(), c.positionInBlock());
        if (!address.isEmpty()) {
            info::OpenInfoLink(QStringToGbk(address));
            return;
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}
