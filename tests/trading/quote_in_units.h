#pragma once
// A quote for the trigger tests written in price units: last, bid 1 and ask 1 (0: none), each
// stored as the record keeps it, times the instrument's divisor and rounded.
#include <cstdint>

#include "market/cache_records.h"

struct QuoteInUnits {
    double last, bid = 0, ask = 0;
};

inline REALREC QuoteRecord(const QuoteInUnits& q, double divisor)
{
    REALREC r {};
    r.last = uint32_t(q.last * divisor + 0.5);
    r.bidPrice[0] = uint32_t(q.bid * divisor + 0.5);
    r.askPrice[0] = uint32_t(q.ask * divisor + 0.5);
    return r;
}
