/*
 * Keeps a line edit within a byte limit by trimming its text each time it changes.
 */
#include "platform/ui/gbk_edit_limit.h"

#include <algorithm>

#include <QLineEdit>

#include "platform/text.h"

void LimitGbkLength(QLineEdit* edit, int maxBytes)
{
    edit->setMaxLength(maxBytes);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, maxBytes](const QString& text) {
        if (QStringToGbk(text).size() <= size_t(maxBytes))
            return;
        QString cut = text;
        while (!cut.isEmpty() && QStringToGbk(cut).size() > size_t(maxBytes))
            cut.chop(1);
        const int cursor = std::min(edit->cursorPosition(), int(cut.size()));
        // setText emits textChanged again; the nested call finds a fitting text and returns, so
        // this ends.
        edit->setText(cut);
        edit->setCursorPosition(cursor);
    });
}
