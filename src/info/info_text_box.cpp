/*
 * Holds the decoded text in m_full and feeds it to the editor piece by piece, with m_loaded
 * marking how far it has got. SetGbkText shows the first piece and queues a zero timer;
 * AppendPiece adds the next and queues again until both ends meet. m_generation ties each timer to
 * the text it was started for. Link clicks and the Esc and Enter keys are taken out before the
 * base class sees them.
 */
#include "info/info_text_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTimer>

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

namespace {
constexpr qsizetype kPieceChars = 8 * 1024;

// The end of a piece from `from`: after the line end nearest to kPieceChars, or the text's end.
qsizetype PieceEnd(const QString& text, qsizetype from)
{
    if (text.size() - from <= kPieceChars)
        return text.size();
    // Searches backwards from the limit, so a piece normally ends on a whole line. With line ends
    // at 8000 and 8500 the first piece stops at 8001; a single line longer than 8192 characters is
    // cut at the limit.
    const qsizetype eol = text.lastIndexOf(QLatin1Char('\n'), from + kPieceChars);
    return eol > from ? eol + 1 : from + kPieceChars;
}
}  // namespace

QString TInfoTextBox::Decode(std::string_view textGbk)
{
    QString text = GbkToQString(textGbk);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void TInfoTextBox::SetGbkText(std::string_view textGbk)
{
    // Makes timers still queued for the previous text do nothing; without it their pieces would be
    // appended to the new text as well.
    ++m_generation;
    m_full = Decode(textGbk);
    m_loaded = PieceEnd(m_full, 0);
    setPlainText(m_loaded == m_full.size() ? m_full : m_full.left(m_loaded));
    if (IsLoading()) {
        const unsigned generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                AppendPiece();
        });
    }
}

void TInfoTextBox::AppendPiece()
{
    if (!IsLoading())
        return;
    const qsizetype end = PieceEnd(m_full, m_loaded);
    // A cursor of its own leaves the user's cursor and selection where they are while text is
    // added at the end.
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(m_full.mid(m_loaded, end - m_loaded));
    m_loaded = end;
    if (IsLoading()) {
        const unsigned generation = m_generation;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_generation)
                AppendPiece();
        });
    }
}

// A timer may still be queued afterwards; it finds nothing left in AppendPiece and returns.
void TInfoTextBox::FinishLoading()
{
    if (!IsLoading())
        return;
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(m_full.mid(m_loaded));
    m_loaded = m_full.size();
}

void TInfoTextBox::ApplyTheme(int fontStep)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, views::ToQColor(views::ThemeColor(views::kColorBackground)));
    pal.setColor(QPalette::Text, QColor(255, 255, 0));
    setPalette(pal);
    QFont f(QStringLiteral("宋体"));
    // Step 0 gives 10 points, step 3 gives 13, and low steps stop at 6.
    f.setPointSize(std::max(6, 11 + fontStep - 1));
    setFont(f);
}

QString TInfoTextBox::LinkAt(const QString& line, int column)
{
    static const QRegularExpression link(QStringLiteral("https?://[^\\s\"<>]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = link.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The end is exclusive: a match starting at 5 with 20 characters covers columns 5 to 24.
        if (column >= m.capturedStart() && column < m.capturedEnd())
            return m.captured();
    }
    return {};
}

std::string TInfoTextBox::LinesGbk(size_t maxBytes) const
{
    std::string out;
    // Works on m_full, so saving is complete even while pieces are waiting. The limit applies to a
    // line before its CR LF is added.
    for (const QStringView line : QStringView(m_full).split(QLatin1Char('\n'))) {
        out += GbkCut(QStringToGbk(line.toString()), maxBytes);
        out += "\r\n";
    }
    return out;
}

void TInfoTextBox::keyPressEvent(QKeyEvent* event)
{
    // Returning without the base class leaves the event accepted, so Esc in a dialog goes back to
    // the list and does not also close the dialog.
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
    // Sent before the link test, so the owner hears of the press even when it opens a link and
    // returns early.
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
