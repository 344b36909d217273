#pragma once

#include <QString>

#include "market/stkptr.h"

// The texts the alarm windows show of an instrument and its thresholds.
namespace alarms {

QString InstrumentName(STKPTR stock);  // empty when the instrument does not exist
QString InstrumentCode(STKPTR stock);
int InstrumentDecimals(STKPTR stock);
// A set threshold with that many decimals; empty when unset.
QString ThresholdText(float threshold, int decimals);
// The alarm's caption in the condition dialog: "name(code)".
QString InstrumentCaption(STKPTR stock);

}  // namespace alarms
