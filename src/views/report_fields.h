#pragma once

#include <cstdint>
#include <string_view>

#include <QString>

#include "market/stkptr.h"

class TMarketData;
namespace market {
struct REALREC;
}
struct TBlock;

// What the quote table reads of an instrument: its numbers for a column code, its price facts
// and its name and code as screen text. Names and codes are decoded from GBK once per
// instrument and kept until the market's table changes.
namespace report {

struct InstrumentFacts {
    bool exists = false;
    double divisor = 1;     // prices are in units of 1 / divisor
    int decimals = 2;       // digits of the price format
    double volumeUnit = 1;
    int marketKind = 0;
    double reference = 0;   // raw price units
    double open = 0, high = 0, low = 0, last = 0, bid = 0, ask = 0, settle = 0;
};

// The field getter (the view base's). Prices are divided by the instrument's divisor.
using FieldGetter = bool (*)(STKPTR key, int code, double& value);
bool StockFieldValue(STKPTR key, int code, double& value);

// The id of a market's own block (the class group's market block), else the market number.
int MarketBlockId(uint8_t market);

// The store of the key's market (null when none) and the instrument's facts.
TMarketData* StoreOf(uint8_t market);
InstrumentFacts FactsOf(STKPTR key);
// The facts' price divisor alone: 1 when the instrument or its record is missing.
double DivisorOf(STKPTR key);
// The instrument's real-time record: null without the store or its records, for index 0xFFFF
// and for an index not below the store's count.
const market::REALREC* RealOf(const TMarketData* store, uint16_t index);
market::REALREC* RealOf(TMarketData* store, uint16_t index);
// The record of an instrument of a market with a name table: null without the store, its names
// or its records, and for an index not below the store's count.
const market::REALREC* NamedRealOf(const TMarketData* store, uint16_t index);
// Decimals of a price divisor: 1 -> 0, 10 -> 1, 100 -> 2, ... (at most 6).
int DecimalsOfDivisor(uint32_t divisor);

// GBK code of an instrument (empty when it does not exist).
std::string_view CodeOf(STKPTR key);
// The quick-change value (column code 21) that the server's sort data brings; false when the
// instrument does not exist. Read back through StockFieldValue.
bool SetQuickChange(uint8_t market, uint16_t index, double value);
// The quick-change value of an instrument; false when none has come yet.
bool QuickChangeValue(STKPTR key, double& value);
// Screen texts, decoded once.
const QString& NameText(STKPTR key);
const QString& CodeText(STKPTR key);
// A block's tab title: its name with a trailing "市场" dropped; empty for no block.
QString TabTitle(const TBlock* block);
// Forgets every decoded text (a market reload).
void ClearNameCache();

}  // namespace report

namespace report {
// The instrument's quote snapshot is present: its quote record's first byte is set, or a quote
// arrived during this connection.
bool HasSnapshot(uint8_t market, uint16_t index);
}  // namespace report
