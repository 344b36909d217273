/*
 * Reads ex-rights events, finds an instrument's event file and rewrites bar prices for those
 * events. ReadFile keeps the events in ascending date order, and both Apply methods rely on that
 * order to stop early. They hand Forward or Backward to AdjustBar, which changes a bar's four
 * prices in place.
 */
#include "chart/ex_rights.h"

#include <cmath>
#include <cstring>

#include "core/packed_time.h"
#include "platform/files.h"
#include "views/report_fields.h"
#include "market/market_data.h"

namespace exrights {

namespace {

// The upper bound is tested before the cast, because converting a double outside the uint32_t
// range is undefined.
uint32_t ToPrice(double v)
{
    if (!(v > 0))
        return 0;  // negative (or not a number): clamped at 0, never wrapped
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return uint32_t(v);
}

struct Factors {
    double s;
    double q;
    double t;
};
Factors FactorsOf(const ExRightsRecord& r)
{
    return {r.bonus * 0.0001, r.rights * 0.0001, r.transfer * 0.0001};
}

void AdjustBar(BarRecord& b, const ExRightsRecord& r, uint32_t (*adjust)(uint32_t, const ExRightsRecord&))
{
    b.close = adjust(b.close, r);
    b.open = adjust(b.open, r);
    b.high = adjust(b.high, r);
    b.low = adjust(b.low, r);
}

}  // namespace

std::vector<ExRightsRecord> ReadFile(const std::string& path)
{
    std::vector<ExRightsRecord> out;
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, kMaxRecords * sizeof(ExRightsRecord), bytes))
        return out;
    const size_t n = bytes.size() / sizeof(ExRightsRecord);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        ExRightsRecord r;
        std::memcpy(&r, bytes.data() + i * sizeof r, sizeof r);
        // Compared with the last record kept, not the last one read; equal dates stay.
        if (!out.empty() && CompareDateTimeMinute(r.date, out.back().date) < 0)
            continue;
        out.push_back(r);
    }
    return out;
}

std::string FileOf(STKPTR key)
{
    const TMarketData* store = report::StoreOf(key.market);
    if (!store || int(key.index) >= store->Count())
        return std::string();
    return store->InstrumentFile("weight", report::CodeOf(key), ".wgt");
}

// With transfer 100000 (10 per 10) and dividend 100, a price of 1000 gives (10000 - 100) / 20 =
// 495. The 10.0 keeps the product out of 32-bit arithmetic.
uint32_t Forward(uint32_t price, const ExRightsRecord& r)
{
    const Factors f = FactorsOf(r);
    const double denominator = 10 + f.s + f.q + f.t;
    return ToPrice(std::trunc((f.q * r.rightsPrice + 10.0 * price - r.dividend) / denominator));
}

// Inverts Forward up to truncation: the same event turns 495 into (20 * 495 + 100) * 0.1 = 1000.
uint32_t Backward(uint32_t price, const ExRightsRecord& r)
{
    const Factors f = FactorsOf(r);
    return ToPrice(std::trunc(((10 + f.s + f.q + f.t) * price - f.q * r.rightsPrice + r.dividend) * 0.1));
}

void ApplyForward(BarRecord* bars, uint32_t count, const ExRightsRecord* events, uint32_t eventCount)
{
    if (!bars || !events || count == 0 || eventCount == 0)
        return;
    // The walk ends at the first event not after the bar, since the ones before it cannot be after
    // the bar either.
    for (uint32_t b = 0; b < count; ++b)
        for (uint32_t i = eventCount; i-- > 0 && CompareDateTimeMinute(bars[b].time, events[i].date) < 0;)
            AdjustBar(bars[b], events[i], Forward);
}

void ApplyBackward(BarRecord* bars, uint32_t count, const ExRightsRecord* events, uint32_t eventCount)
{
    if (!bars || !events || count == 0 || eventCount == 0)
        return;
    // Number of events dated on or before the current bar. It only grows, so bars must come in
    // ascending time order.
    uint32_t cursor = 0;
    for (uint32_t b = 0; b < count; ++b) {
        while (cursor < eventCount && CompareDateTimeMinute(bars[b].time, events[cursor].date) >= 0)
            ++cursor;
        for (uint32_t i = cursor; i-- > 0 && CompareDateTimeMinute(bars[b].time, events[i].date) >= 0;)
            AdjustBar(bars[b], events[i], Backward);
    }
}

}  // namespace exrights
