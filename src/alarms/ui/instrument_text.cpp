/*
 * Looks an instrument up in its market's store and turns its GBK name fields, its divisor or an
 * alarm threshold into what the windows display; a missing market or entry gives empty text and
 * two decimals.
 */
#include "alarms/ui/instrument_text.h"

#include "alarms/alarm_data.h"
#include "market/market_data.h"
#include "market/market_slots.h"
#include "platform/text.h"
#include "views/report_fields.h"

namespace alarms {

namespace {

const NAMETBL* NameOf(STKPTR stock)
{
    const TMarketData* store = market::StoreAt(stock.market);
    return store ? store->Name(stock.index) : nullptr;
}

}  // namespace

QString InstrumentName(STKPTR stock)
{
    const NAMETBL* n = NameOf(stock);
    return n ? GbkToQString(market::FieldText(n->name, sizeof n->name)) : QString();
}

QString InstrumentCode(STKPTR stock)
{
    const NAMETBL* n = NameOf(stock);
    return n ? GbkToQString(market::FieldText(n->code, sizeof n->code)) : QString();
}

int InstrumentDecimals(STKPTR stock)
{
    const NAMETBL* n = NameOf(stock);
    return n ? report::DecimalsOfDivisor(n->divisor) : 2;
}

QString ThresholdText(float threshold, int decimals)
{
    return IsSet(threshold) ? QString::number(double(threshold), 'f', decimals) : QString();
}

QString InstrumentCaption(STKPTR stock)
{
    // An instrument that is not found gives "()", as both parts are then empty.
    return QStringLiteral("%1(%2)").arg(InstrumentName(stock), InstrumentCode(stock));
}

}  // namespace alarms
