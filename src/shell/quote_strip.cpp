#include "shell/quote_strip.h"

#include <algorithm>
#include <cstdio>

#include <QPaintEvent>
#include <QPainter>

#include "market/block_group.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/text.h"
#include "views/view_colors.h"

TQuoteStrip::TQuoteStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DrawGrid1"));
    setFixedHeight(kRowHeight * kRows);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TQuoteStrip::~TQuoteStrip() = default;

void TQuoteStrip::SetColumns(int columns) { m_columns = std::max(1, std::min(columns, 16)); }

void TQuoteStrip::SetBackground(COLORREF colour)
{
    m_background = colour;
    update();
}

void TQuoteStrip::Fill(const TBlock* block)
{
    m_items.clear();
    if (block)
        for (const TBlockItem& item : block->items) {
            if (int(m_items.size()) >= CellCount())
                break;
            m_items.push_back(STKPTR(item.market, int(item.index)));
        }
    update();
}

std::vector<STKMS> TQuoteStrip::VisibleItems() const
{
    std::vector<STKMS> keys;
    if (!isVisible())
        return keys;
    for (const STKPTR& key : m_items)
        keys.push_back(ToStkms(key));
    return keys;
}

void TQuoteStrip::UpdateCell(STKPTR stock)
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == stock) {
            update(CellRect(int(i)));
            return;
        }
}

void TQuoteStrip::Layout() { update(); }

QRect TQuoteStrip::CellRect(int cell) const
{
    const int w = std::max(1, width() / m_columns);
    return QRect((cell % m_columns) * w, (cell / m_columns) * kRowHeight, w, kRowHeight);
}

void TQuoteStrip::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), views::ToQColor(m_background));
    // The skin's colour frames the cells; the cells take the theme's quote-table colours.
    const QColor cellBackground = views::ToQColor(views::ThemeColor(views::kColorBackground));
    for (int c = 0; c < CellCount(); ++c)
        p.fillRect(CellRect(c).adjusted(1, 1, -1, -1), cellBackground);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const QRect r = CellRect(int(i)).adjusted(4, 0, -4, 0);
        if (!r.intersects(event->rect()))
            continue;
        TMarketData* store = market::StoreAt(m_items[i].market);
        if (!store || m_items[i].index >= uint16_t(store->Count()))
            continue;
        const NAMETBL* name = store->Name(m_items[i].index);
        const REALREC* real = store->Real() ? store->Real() + m_items[i].index : nullptr;
        p.setPen(views::ToQColor(views::ThemeColor(views::kColorText)));
        if (name)
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                       GbkToQString(market::FieldText(name->name, sizeof name->name)));
        if (real && name && real->last != 0) {
            const double divisor = name->divisor ? double(name->divisor) : 1.0;
            const double last = real->last / divisor;
            const double change = real->reference ? (double(real->last) - double(real->reference)) / divisor : 0.0;
            char text[64];
            std::snprintf(text, sizeof text, "%.2f  %+.2f", last, change);
            p.setPen(views::ToQColor(views::ThemeColor(change > 0 ? views::kColorUp : change < 0 ? views::kColorDown : views::kColorFlat)));
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(text));
        }
    }
}
