/*
 * Paints one block's instruments as a two-row grid and repaints only the cell a quote touches.
 * Fill copies the instrument keys into m_items, where entry i belongs to cell i; painting,
 * UpdateCell and VisibleItems read that list. Names and prices are not kept here: paintEvent
 * fetches them from the market stores at each repaint, so UpdateCell only has to invalidate a
 * rectangle. SetColumns belongs before Fill, which stops at the cell count.
 */
#include "shell/quote_strip.h"

#include <algorithm>
#include <cstdio>

#include <QPaintEvent>
#include <QPainter>

#include "market/block_group.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "views/report_fields.h"
#include "views/view_colors.h"

TQuoteStrip::TQuoteStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DrawGrid1"));
    setFixedHeight(kRowHeight * kRows);
    // Qt then skips erasing, so paintEvent has to cover the whole event rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TQuoteStrip::~TQuoteStrip() = default;

// Sixteen columns at most gives 32 cells, and at least one keeps CellRect from dividing by zero.
// Neither m_items nor the screen changes here.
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
    // A hidden strip reports nothing, whatever m_items holds.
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

QString TQuoteStrip::PriceText(uint32_t last, uint32_t reference, uint32_t divisor)
{
    const double scale = divisor ? double(divisor) : 1.0;
    const int decimals = report::DecimalsOfDivisor(divisor);
    // Widening to double before subtracting keeps a fall negative, where uint32_t would wrap. With
    // two decimals, last 1234, reference 1200 and divisor 100 give "12.34  +0.34"; a zero
    // reference gives a change of zero.
    const double change = reference ? (double(last) - double(reference)) / scale : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f  %+.*f", decimals, last / scale, decimals, change);
    return QString::fromLatin1(text);
}

QRect TQuoteStrip::CellRect(int cell) const
{
    // Width 401 with 2 columns gives 200-pixel cells, with cell 3 at (200, 20); the leftover pixel
    // on the right shows the background.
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
        if (!name)
            continue;
        // Stays 0 without a last price, which leaves the name the full cell width.
        int priceWidth = 0;
        if (real && real->last != 0) {
            const QString price = PriceText(real->last, real->reference, name->divisor);
            // A missing reference counts as flat, in line with the zero change PriceText prints
            // for it.
            const int colour = !real->reference || real->last == real->reference ? views::kColorFlat
                               : real->last > real->reference                    ? views::kColorUp
                                                                                 : views::kColorDown;
            p.setPen(views::ToQColor(views::ThemeColor(colour)));
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, price);
            priceWidth = p.fontMetrics().horizontalAdvance(price) + p.fontMetrics().averageCharWidth();
        }
        // The name gives way to the price: cut with an ellipsis rather than drawn under it.
        const QString& nameText = report::NameText(m_items[i]);
        p.setPen(views::ToQColor(views::ThemeColor(views::kColorText)));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(nameText, Qt::ElideRight, std::max(0, r.width() - priceWidth)));
    }
}
