#pragma once

#include <QStyledItemDelegate>

// Draws the rows of the order, trade and position lists as the panel shows them: alternate rows on
// white and light grey, a selected row in the highlight colours while its list has the focus and on
// the button face with its cell colours (direction, open/close) kept while it has not.
class TTradeRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTradeRowDelegate)

public:
    explicit TTradeRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
