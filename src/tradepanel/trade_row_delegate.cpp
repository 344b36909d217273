/*
 * Paints each cell entirely by itself, without calling the base class, so only the background, one
 * line of text and its colours appear, taken from the model's roles with the palette as fallback.
 */
#include "tradepanel/trade_row_delegate.h"

#include <QPainter>
#include <QWidget>

void TTradeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    // Without a widget the row counts as unfocused, so a selected row then gets the button face.
    const bool focused = option.widget && option.widget->hasFocus();
    QColor back;
    if (selected)
        back = focused ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Button);
    else
        back = index.data(Qt::BackgroundRole).value<QColor>();
    // A model that returns nothing for the background role gives an invalid colour, which would
    // otherwise reach fillRect.
    if (!back.isValid())
        back = pal.color(QPalette::Base);
    painter->fillRect(option.rect, back);

    QColor text;
    if (selected && focused) {
        text = pal.color(QPalette::Active, QPalette::HighlightedText);
    } else {
        text = index.data(Qt::ForegroundRole).value<QColor>();
        if (!text.isValid())
            text = pal.color(QPalette::WindowText);
    }
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment a = align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft | Qt::AlignVCenter;
    const QRect r = option.rect.adjusted(3, 0, -3, 0);
    // Cut before measuring, so a very long text does not slow down the eliding below.
    const QString cell = index.data(Qt::DisplayRole).toString().left(255);
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(r, int(a | Qt::AlignVCenter) | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(cell, Qt::ElideRight, r.width()));
}
