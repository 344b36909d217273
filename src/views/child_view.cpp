/*
 * Supplies what the panes share: view fonts, the value of a column for an instrument, row sorting,
 * stepping through a block, cell drawing and adding an instrument to a block. Field values start
 * at the market's store, pass through the instrument's quote record and end in StockFieldValueOf,
 * whose result 0 means there is nothing to show. The fonts and the notify hook are process-wide,
 * so all panes see a change of either. Sorters that take a values array move it in step with the
 * rows or keys.
 */
#include "views/child_view.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <QFontMetrics>
#include <QPainter>

#include "market/block_group.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/reply_handler_quotes.h"
#include "market/ui/edit_blk.h"
#include "platform/text.h"
#include "views/multi_view_main.h"
#include "views/recent_trades.h"
#include "views/report_cell.h"
#include "views/report_fields.h"
#include "views/report_host.h"
#include "views/view_colors.h"

namespace views {
namespace {
// Empty until SetNotifyAllViews is called; AddStockToBlock then tells the panes of its host
// instead.
NotifyAllViewsFn g_notifyAll;

// The three view fonts: bold flag, pixel height, face.
struct ViewFontSpec {
    uint8_t bold;
    int height;
    const char* face;
};
constexpr ViewFontSpec kViewFontSpecs[3] = {{0, 12, "Tahoma"}, {1, 14, "Tahoma"}, {0, 16, "Tahoma"}};

// Owned here: built at the first ViewFont call and replaced only by RebuildViewFonts.
QFont* g_viewFonts[3] = {};

// The caller makes sure that reference is not 0. Both prices are in the same units, so no divisor
// is needed: last 10500 against reference 10000 gives 5.
double ChangePercent(const REALREC* r)
{
    return (double(r->last) - double(r->reference)) * 100.0 / double(r->reference);
}

// The code of a row's instrument (only the key's market and index are read).
std::string_view CodeOf(const TStockRow& row)
{
    STKPTR key;
    key.market = row.market;
    key.index = row.index;
    return report::CodeOf(key);
}

// Markets compare as numbers but codes as text, so within a market "10" comes before "9".
bool StockBefore(const TStockRow& a, const TStockRow& b)
{
    if (a.market != b.market)
        return a.market < b.market;
    return CodeOf(a) < CodeOf(b);
}

const TBlock* BlockOf(int blockId)
{
    const TBlockGroup* g = BlockGroup();
    return g ? g->FindBlockById(blockId) : nullptr;
}

// Matches market and index and ignores the class; b must not be null, and -1 means not found.
int FindInBlock(const TBlock* b, STKPTR key)
{
    for (size_t i = 0; i < b->items.size(); ++i)
        if (b->items[i].market == key.market && b->items[i].index == key.index)
            return int(i);
    return -1;
}

STKPTR KeyOf(const TBlockItem& it) { return STKPTR(it.market, int(it.index)); }

// The vertical argument reuses the horizontal constants: kAlignLeft means top, kAlignRight bottom
// and other values the middle.
int AlignFlags(int h, int v)
{
    int f = h == TChildView::kAlignLeft ? Qt::AlignLeft : h == TChildView::kAlignRight ? Qt::AlignRight : Qt::AlignHCenter;
    f |= v == TChildView::kAlignLeft ? Qt::AlignTop : v == TChildView::kAlignRight ? Qt::AlignBottom : Qt::AlignVCenter;
    return f;
}

// Stars stand in for a text that does not fit, so a number is not shown cut short and misread.
void DrawStars(QPainter& p, const QRect& r)
{
    const QFontMetrics fm = p.fontMetrics();
    p.drawText(QPoint(r.left() + 2, r.top() + 2 + fm.ascent()), QStringLiteral("***"));
}
}  // namespace

void SetNotifyAllViews(NotifyAllViewsFn fn) { g_notifyAll = std::move(fn); }

}  // namespace views

TChildView::TChildView(TMultiViewMain* host, const VIEW_ATTR_12* record, std::shared_ptr<MVCDATA_12> layout,
                       std::shared_ptr<TViewHistory> history, SplitNode* node)
    : TMultiViewChild(host, std::move(layout), std::move(history), node)
{
    // The record is copied, so the caller's own need not outlive the constructor; a null record
    // leaves m_attr at its defaults.
    if (record)
        m_attr = *record;
    m_viewFlag = true;
    SetPaneMenu(nullptr);
}

TChildView::~TChildView() = default;

int TChildView::Notify(int, STKPTR, int, const void*) { return 0; }

void TChildView::UpdateMenuHotkeys() { TMultiViewChild::UpdateMenuHotkeys(); }

// The reference holds only until the next RebuildViewFonts, which deletes the fonts, so callers
// should fetch it anew rather than keep it. An index outside 0 to 2 gets font 0.
const QFont& TChildView::ViewFont(int i)
{
    if (!views::g_viewFonts[0])
        RebuildViewFonts();
    return *views::g_viewFonts[i < 0 || i > 2 ? 0 : i];
}

void TChildView::RebuildViewFonts()
{
    for (int i = 0; i < 3; ++i) {
        delete views::g_viewFonts[i];
        const views::ViewFontSpec& s = views::kViewFontSpecs[i];
        auto* f = new QFont(QString::fromLatin1(s.face));
        f->setPixelSize(s.height);
        f->setStyleHint(QFont::SansSerif);
        f->setWeight(s.bold == 1 ? QFont::Bold : QFont::Normal);
        views::g_viewFonts[i] = f;
    }
}

int TChildView::GetStockFieldValue(STKPTR key, int code, double& value)
{
    const TMarketData* store = report::StoreOf(key.market);
    const REALREC* r = report::RealOf(store, key.index);
    if (!r)
        return 0;
    // The names table may be absent; prices then stay in raw units, as if the divisor were 1.
    return StockFieldValueOf(store, r, store->Names() ? store->Names() + key.index : nullptr, key, code, value);
}

// Returns 1 with value set, or 0 when the code is unknown or its inputs are missing. Prices are
// divided by the instrument's divisor: 12345 with divisor 100 gives 123.45.
int TChildView::StockFieldValueOf(const TMarketData* store, const REALREC* r, const NAMETBL* name, STKPTR key,
                                  int code, double& value)
{
    const double unit = name && name->divisor ? double(name->divisor) : 1.0;
    auto price = [&](uint32_t p) {
        value = double(p) / unit;
        return 1;
    };
    switch (code) {
    case 2:
        return price(r->reference);
    case 3:
        return price(r->open);
    case 4:
        return price(r->high);
    case 5:
        return price(r->low);
    case 6:
        // While last is 0 the reference price stands in for it; the change columns below give no
        // value in that case.
        return price(r->last ? r->last : r->reference);
    case 7:
        value = r->volume;
        return 1;
    case 8:
        value = r->amountOrInterest;
        return 1;
    case 10:
        if (!r->last)
            return 0;
        value = (double(r->last) - double(r->reference)) / unit;
        return 1;
    case 11:
        if (!r->last || !r->reference)
            return 0;
        value = views::ChangePercent(r);
        return 1;
    case 12:
        if (!r->reference)
            return 0;
        // The day's range in percent of the reference: high 105, low 98 and reference 100 give 7.
        value = (double(r->high) - double(r->low)) * 100.0 / double(r->reference);
        return 1;
    case 14: {
        // Against the market's index: its first instrument.
        const REALREC* index = report::RealOf(store, 0);
        if (!r->last || !r->reference || !index || !index->reference)
            return 0;
        // An instrument up 3 % while the index is up 1 % gives 2; an index with no last price
        // counts as unchanged.
        value = views::ChangePercent(r) - (index->last ? views::ChangePercent(index) : 0.0);
        return 1;
    }
    case 13: {
        // The day's volume per minute so far against the five-day average per trading minute.
        const market::DAYVALUES* day = reply::DayValuesOf(store, key.index);
        // Written as a negated range test so that a NaN average is turned away too, as is one
        // close enough to 0 to blow up the quotient.
        if (!day || !(day->averageVolume > 0.01f && day->averageVolume < 1e8f))
            return 0;
        const int cls = store->ClassOf(key.index);
        if (store->TradingMinutes(cls) == 0)
            return 0;
        // With 240 trading minutes, slot 119, volume 6000 and average 10000 this is 240 * 6000 /
        // 10000 / 120 = 1.2. The + 1 turns the slot into a count of minutes and keeps slot 0 from
        // dividing by zero.
        value = double(store->TradingMinutes(cls)) * r->volume / day->averageVolume / (store->CurrentSlot(cls) + 1.0);
        return 1;
    }
    case 15:
    case 16:
    case 17:
    case 18:
    case 19: {
        // The day's pivots from the previous day's high, low and close (the reference).
        const market::DAYVALUES* day = reply::DayValuesOf(store, key.index);
        double pivots[5];
        if (!day || !reply::DayPivots(day->previousHigh, day->previousLow, r->reference, pivots))
            return 0;
        // Codes 15 to 19 pick pivots 0 to 4, which are in price units like the inputs.
        value = pivots[code - 15] / unit;
        return 1;
    }
    case 20: {
        double bids = 0, asks = 0;
        for (int i = 0; i < market::kBookLevels; ++i) {
            bids += r->bidVolume[i];
            asks += r->askVolume[i];
        }
        if (bids + asks <= 0)
            return 0;
        // The balance of the order book in percent: bids of 300 against asks of 100 give 50, and
        // asks alone give -100. An empty book has left above.
        value = (bids - asks) * 100.0 / (bids + asks);
        return 1;
    }
    case 24:
        value = r->value32;
        return 1;
    case 25:
        return price(r->bidPrice[0]);
    case 26:
        return price(r->askPrice[0]);
    case 27:
        // Turnover over volume where the record's field 24 is a turnover.
        if (!market::IsTurnoverKind(store->Kind()) || r->volume <= 0)
            return 0;
        value = double(r->amountOrInterest) / double(r->volume);
        return 1;
    case 28:
        value = r->bidVolume[0];
        return 1;
    case 29:
        value = r->askVolume[0];
        return 1;
    case 30: {
        // Open interest against the previous day's close (futures markets).
        const market::DAYVALUES* day = reply::DayValuesOf(store, key.index);
        // Where the field holds a turnover there is no open interest to compare.
        if (market::IsTurnoverKind(store->Kind()) || !day)
            return 0;
        value = double(r->amountOrInterest) - day->previousInterest;
        return 1;
    }
    case 31: {
        const uint32_t t = r->quoteTime;
        value = 0;
        // The time's bits are stored in the double's first four bytes, not converted, so a reader
        // has to copy them out the same way. The zeroing before it clears the other four; on a
        // little-endian machine the doubles then also sort in the order of the raw times.
        std::memcpy(&value, &t, 4);
        return 1;
    }
    case 21:
        // The quick change of the server's sort data.
        return report::QuickChangeValue(key, value) ? 1 : 0;
    case 34:
    case 35:
    case 36:
    case 37:
    case 38: {
        uint32_t p = 0;
        // Codes 34 to 38 ask for recent trades 0 to 4.
        if (!report::RecentTradePrice(key, code - 34, p))
            return 0;
        return price(p);
    }
    default:
        return 0;
    }
}

void TChildView::SortRowsByWord(TStockRow* rows, int count, bool descending)
{
    if (!rows || count < 2)
        return;
    // Both directions use a strict comparison, so rows with equal words keep their order when
    // descending too; reversing an ascending result would not do that.
    std::stable_sort(rows, rows + count, [descending](const TStockRow& a, const TStockRow& b) {
        return descending ? a.word > b.word : a.word < b.word;
    });
}

void TChildView::SortRowsByStock(TStockRow* rows, int count)
{
    if (!rows || count < 2)
        return;
    std::stable_sort(rows, rows + count, views::StockBefore);
}

void TChildView::SortRowsByValue(TStockRow* rows, double* values, int count, bool descending)
{
    if (!rows || !values || count < 2)
        return;
    auto before = [descending](double a, double b) { return descending ? a > b : a < b; };
    // A Shell sort, since each swap has to move a value and its row together; 10 rows are sorted
    // with gaps 5, 2 and 1. Rows with equal values may change their order.
    for (int gap = count / 2; gap > 0; gap /= 2)
        for (int i = gap; i < count; ++i)
            for (int j = i - gap; j >= 0 && before(values[j + gap], values[j]); j -= gap) {
                std::swap(values[j], values[j + gap]);
                std::swap(rows[j], rows[j + gap]);
            }
    // One shaker pass over the result.
    for (int i = 0; i + 1 < count; ++i)
        if (before(values[i + 1], values[i])) {
            std::swap(values[i], values[i + 1]);
            std::swap(rows[i], rows[i + 1]);
        }
    for (int i = count - 1; i > 0; --i)
        if (before(values[i], values[i - 1])) {
            std::swap(values[i], values[i - 1]);
            std::swap(rows[i], rows[i - 1]);
        }
}

void TChildView::SortStocksByValue(STKPTR* keys, double* values, int count, int passes, bool descending)
{
    if (!keys || !values || count < 2)
        return;
    // Each pass carries the best remaining entry from the end up to index pass, so only the first
    // passes entries are sure to be in order. Descending {3, 9, 5} with one pass becomes {9, 3,
    // 5}.
    for (int pass = 0; pass < passes && pass < count; ++pass)
        for (int i = count - 1; i > pass; --i) {
            const bool up = descending ? values[i] > values[i - 1] : values[i] < values[i - 1];
            if (up) {
                std::swap(values[i], values[i - 1]);
                std::swap(keys[i], keys[i - 1]);
            }
        }
}

STKPTR TChildView::NextStockInBlock(int blockId, STKPTR key)
{
    const TBlock* b = views::BlockOf(blockId);
    if (!b || b->items.empty())
        return key;
    const int i = views::FindInBlock(b, key);
    // A key that is not in the block comes back unchanged, so the caller stays on its instrument.
    if (i < 0)
        return key;
    // The remainder wraps from the last item to the first: in a block of 3, index 2 leads to 0.
    return views::KeyOf(b->items[(size_t(i) + 1) % b->items.size()]);
}

STKPTR TChildView::PrevStockInBlock(int blockId, STKPTR key)
{
    const TBlock* b = views::BlockOf(blockId);
    if (!b || b->items.empty())
        return key;
    const int i = views::FindInBlock(b, key);
    if (i < 0)
        return key;
    // The first item is handled apart because subtracting 1 from an unsigned 0 would give a huge
    // index.
    return views::KeyOf(b->items[i == 0 ? b->items.size() - 1 : size_t(i) - 1]);
}

COLORREF TChildView::GetRiseFallColor(double reference, double value)
{
    return views::ThemeColor(report::RiseFallColor(reference, value));
}

void TChildView::PostOpenChart(STKPTR key)
{
    if (!Host() || !Host()->MainWindow())
        return;
    // The chart's view record travels by value in the event.
    VIEW_ATTR_12 attr;
    InitViewAttr(report::ReportHost()->TrendDefault() ? kViewTrend : kViewKLine, &attr);
    attr.SetKey(key);
    attr.blockId = m_attr.blockId;
    // The record is copied as raw bytes because attr is gone by the time the event is handled;
    // VIEW_ATTR_12 therefore has to stay trivially copyable.
    std::vector<uint8_t> payload(sizeof attr);
    std::memcpy(payload.data(), &attr, sizeof attr);
    PostMessage(Host()->MainWindow(), kMsgOpenChart, 0, 0, std::move(payload));
}

void TChildView::DrawCellText(QPainter& p, const QRect& r, const QString& text, int hAlign, int vAlign)
{
    const QFontMetrics fm = p.fontMetrics();
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    // The 6 is the 3 px margin on both sides: a text 50 px wide is drawn in a cell of 56 px and
    // becomes stars at 55.
    if (w + 6 > r.width() || h + 6 > r.height()) {
        views::DrawStars(p, r);
        return;
    }
    p.drawText(r.adjusted(3, 3, -3, -3), views::AlignFlags(hAlign, vAlign), text);
}

void TChildView::DrawPairText(QPainter& p, const QRect& r, COLORREF c1, COLORREF c2, const QString& text1,
                              const QString& text2, int hAlign, int vAlign)
{
    const QFontMetrics fm = p.fontMetrics();
    const QString sep = QStringLiteral(" / ");
    const int w1 = fm.horizontalAdvance(text1), ws = fm.horizontalAdvance(sep), w2 = fm.horizontalAdvance(text2);
    const int total = w1 + ws + w2;
    if (total + 6 > r.width() || fm.height() + 6 > r.height()) {
        views::DrawStars(p, r);
        return;
    }
    const QRect inner = r.adjusted(3, 3, -3, -3);
    int x = inner.left();
    // QRect::right() is the last pixel inside, hence the + 1: a cell from 0 with width 100 has
    // inner.right() 96, so a total of 40 starts at 57 and ends at 96.
    if (hAlign == kAlignRight)
        x = inner.right() + 1 - total;
    else if (hAlign != kAlignLeft)
        x = inner.left() + (inner.width() - total) / 2;
    // Only the vertical bits are kept, as x already settles the horizontal place and each part is
    // drawn from the left of its own rectangle.
    const int vFlags = views::AlignFlags(kAlignLeft, vAlign) & Qt::AlignVertical_Mask;
    const QPen old = p.pen();
    p.setPen(views::ToQColor(c1));
    p.drawText(QRect(x, inner.top(), w1, inner.height()), Qt::AlignLeft | vFlags, text1);
    p.setPen(views::ToQColor(views::ThemeColor(views::kColorSeparator)));
    p.drawText(QRect(x + w1, inner.top(), ws, inner.height()), Qt::AlignLeft | vFlags, sep);
    p.setPen(views::ToQColor(c2));
    p.drawText(QRect(x + w1 + ws, inner.top(), w2, inner.height()), Qt::AlignLeft | vFlags, text2);
    // The caller's pen comes back, since three colours were set on its painter.
    p.setPen(old);
}

bool TChildView::AddStockToBlock(TBlockGroup* blocks, int blockId, STKPTR key, TMultiViewMain* host)
{
    TBlock* b = blocks ? blocks->FindBlockById(blockId) : nullptr;
    // Refuses an unknown block, an empty key, an instrument the block already holds and a full
    // block; nothing is saved or announced then.
    if (!b || key.IsNone() || b->Contains(key.market, key.index) || b->items.size() >= size_t(TBlockGroup::kMaxItems))
        return false;
    blocks::StockKey resolved;
    // The class from the market directory is preferred; the key's own serves only when the lookup
    // fails.
    const uint8_t cls =
        blocks::ResolveKey(blocks::MarketDirectory(), key.market, key.index, resolved) ? resolved.cls : key.Class();
    // The last member is the item's position, taken before the insertion: the third item gets 2.
    b->items.push_back({key.market, cls, key.index, uint16_t(b->items.size())});
    // Added and saved before the announcement, so a pane that reacts at once already finds the new
    // item.
    blocks->Save();
    // The hook replaces the loop over the host's panes, so no pane is told twice from here; with
    // neither hook nor host the item is added silently.
    if (views::g_notifyAll)
        views::g_notifyAll(10, key, blockId);
    else if (host)
        for (TMultiViewChild* pane : host->Panes())
            pane->Notify(10, key, blockId, nullptr);
    return true;
}

void TChildView::ChooseBlockDialog(QWidget* owner, STKPTR key)
{
    TBlockGroup* blocks = BlockGroup();
    if (!blocks)
        return;
    const int id = TEdtBlk::Run(*blocks, TEdtBlk::Purpose::Choose, owner);
    // A negative id means that no block was chosen.
    if (id < 0)
        return;
    // The cast gives null when the owner is no pane or is null itself; the announcement then
    // depends on the hook alone.
    auto* pane = qobject_cast<TMultiViewChild*>(owner);
    AddStockToBlock(blocks, id, key, pane ? pane->Host() : nullptr);
}
