/*
 * Reads instrument data from the market stores for the quote table and keeps two per-market caches
 * beside them: decoded names and codes, and quick-change values. Lookups start at StoreOf, whose
 * null result also covers market numbers out of range, so the caches may be indexed by market once
 * a store is found. Each cache remembers the store it was filled from and is not used for another
 * one. FactsOf combines the real-time record with values from the view base's field getter,
 * brought back to raw price units.
 */
#include "views/report_fields.h"

#include <array>
#include <cmath>
#include <vector>

#include "market/block_group.h"
#include "market/cache_records.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "market/reply_handler_quotes.h"
#include "platform/gbk.h"
#include "platform/text.h"
#include "views/child_view.h"

namespace report {

namespace {

// One market's decoded texts; rebuilt when the store or its size changes.
struct MarketTexts {
    // Compared by address only, to notice a replaced store.
    const TMarketData* store = nullptr;
    int count = 0;
    std::vector<QString> names;
    std::vector<QString> codes;
    // One flag per instrument: texts are decoded at first use, not for the whole market at once.
    std::vector<uint8_t> decoded;
};

std::array<MarketTexts, market::kMaxMarkets>& Texts()
{
    static std::array<MarketTexts, market::kMaxMarkets> texts;
    return texts;
}

const QString& Empty()
{
    static const QString empty;
    return empty;
}

// Returns null when the store, its name table or the index is missing; otherwise the entry at
// key.index is decoded on return.
MarketTexts* TextsOf(STKPTR key)
{
    TMarketData* store = StoreOf(key.market);
    if (!store || !store->Names() || key.index >= store->Count())
        return nullptr;
    MarketTexts& t = Texts()[key.market];
    if (t.store != store || t.count != store->Count()) {
        t.store = store;
        t.count = store->Count();
        t.names.assign(size_t(t.count), QString());
        t.codes.assign(size_t(t.count), QString());
        t.decoded.assign(size_t(t.count), 0);
    }
    if (!t.decoded[key.index]) {
        const NAMETBL& n = store->Names()[key.index];
        t.names[key.index] = GbkToQString(market::FieldText(n.name, sizeof n.name));
        t.codes[key.index] = GbkToQString(market::FieldText(n.code, sizeof n.code));
        t.decoded[key.index] = 1;
    }
    return &t;
}

// Code 21 values of the server's quick-change sort data, per market.
struct QuickChanges {
    const TMarketData* store = nullptr;
    std::vector<float> values;
    // Tells a value of 0 that has arrived from one that has not.
    std::vector<uint8_t> known;
};

std::array<QuickChanges, market::kMaxMarkets>& QuickChangeTable()
{
    static std::array<QuickChanges, market::kMaxMarkets> table;
    return table;
}

// marketNumber must be below kMaxMarkets, since it is used as an index before any test;
// QuickChangeValue ensures this by finding the store first.
bool QuickChangeOf(const TMarketData* store, uint8_t marketNumber, uint16_t index, double& value)
{
    const QuickChanges& q = QuickChangeTable()[marketNumber];
    if (q.store != store || index >= q.known.size() || !q.known[index])
        return false;
    value = q.values[index];
    return true;
}

// RealOf for a const or a writable store.
template <class Store>
auto RealIn(Store* store, uint16_t index) -> decltype(store->Real())
{
    // 0xFFFF is refused whatever the count, as it stands for no instrument.
    if (!store || index == 0xFFFF || int(index) >= store->Count())
        return nullptr;
    return store->Real() ? store->Real() + index : nullptr;
}

// A zero divisor counts as 1, so multiplying by it keeps a price instead of turning it into 0.
double DivisorOf(const NAMETBL& n) { return n.divisor ? double(n.divisor) : 1.0; }

}  // namespace

TMarketData* StoreOf(uint8_t marketNumber)
{
    return marketNumber < market::kMaxMarkets ? market::StoreAt(marketNumber) : nullptr;
}

const REALREC* RealOf(const TMarketData* store, uint16_t index) { return RealIn(store, index); }

REALREC* RealOf(TMarketData* store, uint16_t index) { return RealIn(store, index); }

// A non-null result also proves that the store and its name table exist; DivisorOf and FactsOf
// rely on that when they read Names() untested.
const REALREC* NamedRealOf(const TMarketData* store, uint16_t index)
{
    if (!store || !store->Names() || index >= store->Count())
        return nullptr;
    const REALREC* real = store->Real();
    return real ? &real[index] : nullptr;
}

// Searches the blocks listed in the groups, so a market block that no group lists is not found and
// the market number is returned.
int MarketBlockId(uint8_t marketNumber)
{
    if (TBlockGroup* blocks = BlockGroup()) {
        for (const TBlockGroupRecord& g : blocks->Groups()) {
            for (int16_t id : g.blockIds) {
                const TBlock* b = blocks->FindBlockById(id);
                if (b && b->kind == TBlockGroup::kKindMarket && b->number1 == marketNumber)
                    return id;
            }
        }
    }
    return marketNumber;
}

// Counts divisions by ten: 500 goes to 50, then 5, giving 2. A divisor of 0 gives 0.
int DecimalsOfDivisor(uint32_t divisor)
{
    int d = 0;
    while (divisor >= 10 && d < 6) {
        divisor /= 10;
        ++d;
    }
    return d;
}

double DivisorOf(STKPTR key)
{
    const TMarketData* store = StoreOf(key.market);
    if (!NamedRealOf(store, key.index))
        return 1.0;
    return DivisorOf(store->Names()[key.index]);
}

// A missing instrument returns the defaults with exists false. The volume unit keeps its default
// of 1 in either case, and a field the getter can't supply stays 0.
InstrumentFacts FactsOf(STKPTR key)
{
    InstrumentFacts f;
    const TMarketData* store = StoreOf(key.market);
    const REALREC* real = NamedRealOf(store, key.index);
    if (!real)
        return f;
    const NAMETBL& n = store->Names()[key.index];
    f.exists = true;
    f.divisor = DivisorOf(n);
    f.decimals = DecimalsOfDivisor(n.divisor);
    f.marketKind = store->Kind();
    f.reference = real->reference;
    f.open = real->open;
    f.high = real->high;
    f.low = real->low;
    f.last = real->last;
    // Bid, ask and settlement as the field getter reads them. Bid and ask are whole raw prices:
    // rounding undoes the division (0.07 * 100 is not 7), so a bid at the reference is flat.
    if (const REALREC* fields = RealOf(store, key.index)) {
        double v = 0;
        if (TChildView::StockFieldValueOf(store, fields, &n, key, 25, v))
            f.bid = std::nearbyint(v * f.divisor);
        if (TChildView::StockFieldValueOf(store, fields, &n, key, 26, v))
            f.ask = std::nearbyint(v * f.divisor);
        if (TChildView::StockFieldValueOf(store, fields, &n, key, 27, v))
            f.settle = v * f.divisor;
    }
    return f;
}

bool StockFieldValue(STKPTR key, int code, double& value)
{
    return TChildView::GetStockFieldValue(key, code, value) != 0;
}

bool QuickChangeValue(STKPTR key, double& value)
{
    const TMarketData* store = StoreOf(key.market);
    return store && QuickChangeOf(store, key.market, key.index, value);
}

// The view points into the store's name table, so it must not be kept across a change of that
// table.
std::string_view CodeOf(STKPTR key)
{
    const TMarketData* store = StoreOf(key.market);
    if (!store || !store->Names() || key.index >= store->Count())
        return {};
    const NAMETBL& n = store->Names()[key.index];
    return market::FieldText(n.code, sizeof n.code);
}

// Values are held as float, so 0.1 reads back as about 0.1000000015.
bool SetQuickChange(uint8_t marketNumber, uint16_t index, double value)
{
    const TMarketData* store = StoreOf(marketNumber);
    if (!store || index >= store->Count())
        return false;
    QuickChanges& q = QuickChangeTable()[marketNumber];
    // A new store or a different count drops the market's earlier values, as their indexes may now
    // mean other instruments.
    if (q.store != store || int(q.values.size()) != store->Count()) {
        q.store = store;
        q.values.assign(size_t(store->Count()), 0.0f);
        q.known.assign(size_t(store->Count()), 0);
    }
    q.values[index] = float(value);
    q.known[index] = 1;
    return true;
}

// The reference points into the cache; use it before the market's texts are rebuilt or cleared.
const QString& NameText(STKPTR key)
{
    MarketTexts* t = TextsOf(key);
    return t ? t->names[key.index] : Empty();
}

const QString& CodeText(STKPTR key)
{
    MarketTexts* t = TextsOf(key);
    return t ? t->codes[key.index] : Empty();
}

// Needed when names change inside the same store with the same count, which TextsOf can't notice.
void ClearNameCache()
{
    for (MarketTexts& t : Texts())
        t = MarketTexts();
}

}  // namespace report

namespace report {

bool HasSnapshot(uint8_t marketNumber, uint16_t index)
{
    TMarketData* store = StoreOf(marketNumber);
    if (!store || index >= store->Count())
        return false;
    // A store without a quote table is no failure: the answer then rests on the quotes received
    // alone.
    if (store->Quotes() && store->Quotes()[index].bytes[0] != 0)
        return true;
    return reply::IsQuoteFresh(marketNumber, index);
}

}  // namespace report

namespace report {

QString TabTitle(const TBlock* block)
{
    if (!block)
        return QString();
    // A market's block is named by its folder (drag texts and hidden codes key on it); the tab
    // shows the market's own name, bytes 2-16 of its mkinfo.cfg record.
    constexpr size_t kMarketName = 2;
    constexpr size_t kMarketNameSize = 15;
    std::string_view shown = market::FieldText(block->name, sizeof block->name);
    const bool marketBlock =
        block->kind == TBlockGroup::kKindMarket && block->number1 >= 0 && block->number1 < market::kMaxMarkets;
    // The range was tested on the full number before this cast; 256 would otherwise wrap to market
    // 0.
    if (const TMarketData* store = marketBlock ? StoreOf(uint8_t(block->number1)) : nullptr) {
        std::string_view own =
            market::FieldText(reinterpret_cast<const char*>(store->Info().raw.data()) + kMarketName, kMarketNameSize);
        own = own.substr(0, GbkCutLength(own, own.size()));
        // Trailing spaces would hide the "市场" ending from the test below. An empty own name leaves
        // the block's name in use.
        while (!own.empty() && own.back() == ' ')
            own.remove_suffix(1);
        if (!own.empty())
            shown = own;
    }
    QString name = GbkToQString(shown);
    // The ending is two UTF-16 units, so "上海市场" becomes "上海".
    if (name.endsWith(QStringLiteral("市场")))
        name.chop(2);
    return name;
}

}  // namespace report
