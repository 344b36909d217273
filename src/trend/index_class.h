#pragma once

#include "market/market_info.h"

namespace trend {

// Whether class `cls` of a market holds indices (no order book, no tick data). The class table
// carries no flag for it: a class is an index class when its name (the GBK text at the start of
// its class record) holds "指数".
bool IsIndexClass(const TMarketInfo& info, int cls);

}  // namespace trend
