/*
 * Paints the cells of the quote table, the title row as well as the instrument rows.
 * DrawGrid1DrawCell fills the background, gathers an instrument's facts and field values into a
 * CellInput, lets report::FormatCell choose texts and colours, and passes the result to
 * DrawCellText or DrawPairText; row 0 goes to DrawTitleCell instead. Two things carry over from
 * cell to cell: the facts of the row being drawn and the address of the font last set on the
 * painter. Both are renewed at a row start, which is recognised by cells arriving left to right.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPainter>

#include "controls/msg_draw_grid.h"
#include "market/block_group.h"
#include "market/market_data.h"
#include "market/market_time.h"
#include "views/recent_trades.h"
#include "views/report.h"
#include "views/report_fields.h"

namespace {

// UTF-8 into a fixed UTF-16 buffer, so that a cell's text costs no allocation.
struct CellText {
    QChar chars[64];
    int size = 0;

    // Joins two- and three-byte sequences into one unit: "↓" is E2 86 93, so 0x2000 | 0x180 | 0x13
    // gives 0x2193. Text past 63 units is dropped.
    explicit CellText(const char* utf8)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
        while (*p && size < 63) {
            char32_t c = *p++;
            // Testing the next bytes first keeps a sequence cut short by the end of the string
            // from carrying p past the terminating zero.
            if (c >= 0xE0 && p[0] && p[1]) {
                c = (c & 0x0F) << 12 | (p[0] & 0x3Fu) << 6 | (p[1] & 0x3Fu);
                p += 2;
            } else if (c >= 0xC0 && p[0]) {
                c = (c & 0x1F) << 6 | (p[0] & 0x3Fu);
                p += 1;
            }
            chars[size++] = QChar(char16_t(c));
        }
    }
    // The QString borrows chars without copying them, so the CellText must outlive it; callers
    // hold it in a named local for that reason.
    QString View() const { return QString::fromRawData(chars, size); }
};

}  // namespace

namespace report {

// The context must point to a STKPTR, as DrawGrid1DrawCell passes for code 31. Without a key, a
// store or a valid index the hour comes back unchanged.
int ShiftQuoteHour(const void* stockKey, int hour)
{
    if (!stockKey)
        return hour;
    const STKPTR& key = *static_cast<const STKPTR*>(stockKey);
    const TMarketData* store = StoreOf(key.market);
    if (!store || int(key.index) >= store->Count())
        return hour;
    int h = hour;
    ::ShiftHour(::TimeZones(), key.market, store->ClassOf(key.index), h);
    return h;
}

}  // namespace report

// The metrics are recognised by address, so only the table's own three objects reach the advance
// table; others are measured by Qt. One character of 128 or above discards the partial sum and has
// the whole text measured.
int TReport::TextWidth(const QString& text, const QFontMetrics& fm) const
{
    const int f = &fm == m_nameMetrics.get() ? 0 : &fm == m_dataMetrics.get() ? 1 : &fm == m_titleMetrics.get() ? 2 : -1;
    if (f < 0)
        return fm.horizontalAdvance(text);
    int width = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 128)
            return fm.horizontalAdvance(text);  // CJK text: shaped
        width += m_asciiAdvance[f][c.unicode()];
    }
    return width;
}

// The font is compared by address with the one last set, which saves a setFont per cell. Pass a
// member font, not a temporary, since the address is kept after the call. Text that doesn't fit
// becomes "***" at the top left.
void TReport::DrawCellText(QPainter& p, const QRect& r, const QString& text, const QFont& font,
                           const QFontMetrics& fm, const QColor& color)
{
    if (&font != m_painterFont) {
        p.setFont(font);
        m_painterFont = &font;
    }
    p.setPen(color);
    const int width = TextWidth(text, fm);
    if (!report::TextFits(width, fm.height(), r.width(), r.height())) {
        p.drawText(r.left() + 2, r.top() + 2 + fm.ascent(), QStringLiteral("***"));
        return;
    }
    // Right-aligned with a margin of 3 pixels: for left 100 and width 60, right() is 159, so a
    // text 40 wide starts at 117 and ends at 157 of 160.
    p.drawText(r.right() + 1 - 3 - width, r.top() + (r.height() - fm.height()) / 2 + fm.ascent(), text);
}

void TReport::DrawPairText(QPainter& p, const QRect& r, const char* t1, const char* t2, const QColor& c1,
                           const QColor& c2)
{
    const CellText a(t1);
    const CellText b(t2);
    const QString sa = a.View();
    const QString sb = b.View();
    const QString sep = QStringLiteral(" / ");
    const QFontMetrics& fm = *m_dataMetrics;
    const int wa = TextWidth(sa, fm);
    const int ws = TextWidth(sep, fm);
    const int wb = TextWidth(sb, fm);
    p.setFont(m_dataFont);
    // Recorded because the font was set directly here; otherwise a following DrawCellText would
    // compare against an outdated address.
    m_painterFont = &m_dataFont;
    // The pair is fitted as a whole: if both values and the separator don't fit together, a single
    // "***" replaces them.
    if (!report::TextFits(wa + ws + wb, fm.height(), r.width(), r.height())) {
        p.setPen(c1);
        p.drawText(r.left() + 2, r.top() + 2 + fm.ascent(), QStringLiteral("***"));
        return;
    }
    const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    int x = r.right() - 3 - (wa + ws + wb);
    p.setPen(c1);
    p.drawText(x, baseline, sa);
    x += wa;
    p.setPen(m_colors[18]);
    p.drawText(x, baseline, sep);
    x += ws;
    p.setPen(c2);
    p.drawText(x, baseline, sb);
}

void TReport::DrawTitleCell(int col, const QRect& rect, QPainter& p)
{
    const int code = col >= 0 && col < int(m_attr.columnCount) && col < 64 ? m_attr.columns[col] : -1;
    const int kind = CurBlock() ? int(CurBlock()->kind) : -1;
    const bool userBlock = kind == 2 || kind == 3;
    const int marketKind = userBlock ? -1 : MarketKindOfBlock();
    const char* title = report::ColumnTitleFor(code, marketKind, CurBlock() ? userBlock : false);
    char text[48];
    // A column without a code has -1; the second test keeps it from being marked as sorted.
    const bool sorted = code == int(m_attr.displayMode) && code >= 0;
    std::snprintf(text, sizeof text, "%s%s", title ? title : "---", sorted ? (m_descending ? "↓" : "↑") : "");
    const CellText t(text);
    DrawCellText(p, rect, t.View(), m_titleFont, *m_titleMetrics, m_colors[sorted ? 23 : 22]);
}

void TReport::DrawGrid1DrawCell(int col, int row, const QRect& rect, QPainter& p)
{
    // A row's cells come left to right; a lower column starts a row (or a new painter), whose
    // font is not known yet.
    const bool rowStart = row != m_factsRow || col <= m_factsCol;
    if (rowStart)
        m_painterFont = nullptr;
    m_factsRow = row;
    m_factsCol = col;
    // 1. Background.
    int back = 17;
    // The first match wins, so the selected row keeps its colour on even rows too, while its fixed
    // columns fall through to the ordinary row colours.
    if (row == m_grid->Row() && row > 0 && col >= m_grid->FixedCols())
        back = 64;
    else if (row == 0)
        back = 34;
    else if (row % 2 == 0)
        back = 63;
    const QRect wide = rect.adjusted(0, 0, 1, 0);
    p.fillRect(wide, m_colors[back]);
    // Run last on each path, because the background fills, including the flash fill, would cover
    // the lines.
    auto gridLines = [&] {
        if (!m_gridLines)
            return;
        p.setPen(m_colors[26]);
        p.drawLine(rect.left(), rect.bottom(), rect.right() - 1, rect.bottom());
        p.drawLine(rect.right(), rect.bottom(), rect.right(), rect.top() - 1);
    };
    // 2.
    if (row == 0) {
        DrawTitleCell(col, rect, p);
        gridLines();
        return;
    }
    // 3.
    if (m_rows.Count() == 0 || row - 1 >= m_rows.Count()) {
        // Row 0 holds the titles, so row n shows entry n - 1. With 5 entries, row 6 gets only its
        // background and lines.
        gridLines();
        return;
    }
    // 4-5.
    const REPORT_ROW& entry = m_rows.Row(row - 1);
    const STKPTR key = entry.Key();
    const int code = col >= 0 && col < int(m_attr.columnCount) && col < 64 ? m_attr.columns[col] : -1;
    // The row's facts are read once while its cells are drawn left to right.
    if (rowStart || !(key == m_factsKey)) {
        // A row is drawn after each of its quotes: its trade history follows the record.
        report::RecordTrade(key);
        m_facts = report::FactsOf(key);
        // Kept so that a list reordered between two cells of one row causes a fresh read instead
        // of showing another instrument's facts.
        m_factsKey = key;
    }
    const report::InstrumentFacts& facts = m_facts;
    report::CellInput in;
    in.code = code;
    in.gridRow = row;
    in.decimals = facts.decimals;
    in.priceDivisor = facts.divisor;
    in.volumeUnit = facts.volumeUnit;
    in.marketKind = facts.marketKind;
    in.quote.reference = facts.reference;
    in.quote.open = facts.open;
    in.quote.high = facts.high;
    in.quote.low = facts.low;
    in.quote.last = facts.last;
    in.quote.bid = facts.bid;
    in.quote.ask = facts.ask;
    in.quote.settle = facts.settle;
    in.changeBits = entry.changeBits;
    in.flashOn = !m_printing && entry.changeBits != 0 && report::FlashOn(m_flashClock, entry.flashStamp);
    in.invertDisplay = m_invertDisplay != 0;
    if (code == 31) {
        in.shiftHour = report::ShiftQuoteHour;
        // Points at the local key, so it may be used only until this function returns; FormatCell
        // below runs within that time.
        in.shiftContext = &key;
    }
    // Pair columns need two fields each: 32 reads codes 25 and 26 (bid and ask), 33 reads 28 and
    // 29.
    if (code == 32 || code == 33) {
        in.hasValue = report::StockFieldValue(key, code == 32 ? 25 : 28, in.value);
        in.hasValue2 = report::StockFieldValue(key, code == 32 ? 26 : 29, in.value2);
    } else if (code >= 2) {
        in.hasValue = report::StockFieldValue(key, code, in.value);
        if (code >= 34 && code <= 38)
            in.recentTrade = std::nearbyint(in.value * facts.divisor);  // a whole raw price
    }
    report::CellOutput out;
    report::FormatCell(in, out);
    if (out.background) {
        // Painted over the row background before any text. With the inverted background, text
        // colours 1 to 64 are exchanged through m_flashText; colour 0 stays as it is.
        p.fillRect(wide, m_colors[out.background]);
        if (out.background == report::kColorInvertBack && out.color > 0 && out.color <= 64)
            out.color = m_flashText[out.color];
    }
    // 6.
    if (out.pair) {
        DrawPairText(p, rect, out.text, out.text2, m_colors[out.color], m_colors[out.color2]);
    } else if (out.instrumentText) {
        const QString& text = code == 1 ? report::NameText(key) : report::CodeText(key);
        DrawCellText(p, rect, text, out.nameFont ? m_nameFont : m_dataFont,
                     out.nameFont ? *m_nameMetrics : *m_dataMetrics, m_colors[out.color]);
    } else {
        const CellText t(out.text);
        DrawCellText(p, rect, t.View(), m_dataFont, *m_dataMetrics, m_colors[out.color]);
    }
    // 7.
    gridLines();
}
