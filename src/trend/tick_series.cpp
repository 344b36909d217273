/*
 * Turns a block of trade records into what a tick chart draws, and separately sums volume per
 * price. Bind takes the records and extends the running average; Layout then picks the visible
 * window, fixes its price range and fills the three point arrays. PriceToY, YToPrice and TradeAt
 * read the state Layout leaves, so they answer for the last layout. Scroll and SetTickWidth move
 * no points until Layout runs again. CDistributePrice shares nothing with the series but the
 * record type.
 */
#include "trend/tick_series.h"

#include <algorithm>
#include <cmath>

void TTickSeries::Bind(const uint8_t* records, int count)
{
    const auto* trades = reinterpret_cast<const TickTrade*>(records);
    const int n = trades ? std::max(count, 0) : 0;
    // A new block or fewer records: the agent rebuilt its series, the averages start again.
    if (trades != m_averagedFrom || n < m_averaged) {
        m_averaged = 0;
        m_sumVolume = m_sumAmount = 0;
        m_averagedFrom = trades;
    }
    m_trades = trades;
    m_count = n;
    if (size_t(n) > m_average.size()) {
        // Grows by a third, at least to 1024, so a growing day seldom reallocates: 3000 trades
        // make room for 4000. The vector is therefore longer than m_count.
        const size_t room = std::max(size_t(n) + size_t(n) / 3, size_t(1024));
        m_average.resize(room);
    }
    for (int i = m_averaged; i < n; ++i) {
        m_sumVolume += trades[i].volume;
        m_sumAmount += double(trades[i].price) * trades[i].volume;
        // Volume-weighted: 2 at 100, then 1 at 103, gives 303 / 3 = 101. Until some volume has
        // traded, the trade's own price stands in.
        m_average[size_t(i)] = m_sumVolume > 0 ? m_sumAmount / m_sumVolume : trades[i].price;
    }
    m_averaged = n;
}

void TTickSeries::SetTickWidth(int w) { m_width = std::clamp(w, kMinWidth, kMaxWidth); }

void TTickSeries::Scroll(int delta)
{
    m_follow = false;
    // Uses the window size of the last Layout: 100 trades with 20 visible stop at 80, where
    // following resumes.
    const int maxFirst = std::max(m_count - std::max(m_visible, 1), 0);
    m_first = std::clamp(m_first + delta, 0, maxFirst);
    if (m_first >= maxFirst)
        m_follow = true;
}

void TTickSeries::Layout(const Rect& price, const Rect& volume, bool volumePane, uint32_t reference)
{
    m_price = price;
    m_volume = volume;
    const int32_t width = std::max(price.right - price.left, 0);
    const int capacity = std::max(width / std::max(m_width, 1), 1);
    if (m_follow)
        m_first = std::max(m_count - capacity, 0);
    // A scrolled window may start past the end once the series has shrunk.
    m_first = std::clamp(m_first, 0, std::max(m_count - 1, 0));
    m_visible = std::min(capacity, m_count - m_first);
    if (m_visible < 0)
        m_visible = 0;
    if (size_t(capacity) > m_pricePoints.size()) {
        m_pricePoints.resize(size_t(capacity));
        m_averagePoints.resize(size_t(capacity));
        m_volumeTops.resize(size_t(capacity));
    }
    // The window's range, kept symmetric around the reference when there is one.
    uint32_t hi = 0, lo = 0;
    float vmax = 0;
    for (int i = m_first; i < m_first + m_visible; ++i) {
        const TickTrade& t = m_trades[i];
        // Zero prices stay out of the range, where 0 would otherwise pass for the low.
        if (t.price) {
            hi = std::max(hi, t.price);
            lo = lo == 0 ? t.price : std::min(lo, t.price);
        }
        vmax = std::max(vmax, t.volume);
    }
    if (reference && hi) {
        // The prices are unsigned, so each difference is tested first. Reference 1000 with
        // 990..1030 gives spread 30 and range 970..1030.
        const uint32_t spread = std::max(hi > reference ? hi - reference : 0, reference > lo ? reference - lo : 0);
        hi = reference + spread;
        lo = reference > spread ? reference - spread : 0;
    }
    // A flat window (or no trade) keeps a range around its one price.
    if (hi == lo) {
        const uint32_t c = hi ? hi : reference;
        // Half a percent, at least 1, so the span never ends up zero: 2000 becomes 1990..2010.
        const uint32_t pad = std::max(c / 200, 1u);
        hi = c + pad;
        lo = c > pad ? c - pad : 0;
    }
    m_priceMax = hi;
    m_priceMin = lo;
    m_volumeMax = vmax;
    const double volumeScale = volumePane && vmax > 0 ? double(volume.bottom - volume.top - 2) / vmax : 0;
    for (int k = 0; k < m_visible; ++k) {
        const int i = m_first + k;
        const int32_t x = price.left + k * m_width;
        // PriceToY needs m_price and the range set above.
        m_pricePoints[size_t(k)] = QPoint(x, PriceToY(m_trades[i].price));
        m_averagePoints[size_t(k)] = QPoint(x, PriceToY(m_average[size_t(i)]));
        m_volumeTops[size_t(k)] = QPoint(x, int32_t(volume.bottom - m_trades[i].volume * volumeScale));
    }
}

int32_t TTickSeries::PriceToY(double p) const
{
    const double span = double(m_priceMax) - double(m_priceMin);
    if (span <= 0)
        return (m_price.top + m_price.bottom) / 2;
    // Pixels grow downwards, so the lowest price sits at the bottom: in 970..1030 over pixels
    // 0..300, 1000 lands on 150.
    const double y = m_price.bottom - (p - m_priceMin) * (m_price.bottom - m_price.top) / span;
    return int32_t(std::clamp(y, double(m_price.top), double(m_price.bottom)));
}

double TTickSeries::YToPrice(int32_t y) const
{
    const int32_t h = m_price.bottom - m_price.top;
    if (h <= 0 || y < m_price.top || y > m_price.bottom)
        return -1;
    return m_priceMin + (double(m_priceMax) - m_priceMin) * (m_price.bottom - y) / h;
}

int TTickSeries::TradeAt(int32_t x) const
{
    if (m_visible <= 0 || x < m_price.left)
        return -1;
    // Right of the last point, the last visible trade answers.
    const int k = std::min((x - m_price.left) / std::max(m_width, 1), m_visible - 1);
    return m_first + k;
}

void CDistributePrice::Build(const TickTrade* trades, int count)
{
    Clear();
    if (!trades || count <= 0)
        return;
    m_rows.reserve(256);
    for (int i = 0; i < count; ++i) {
        const TickTrade& t = trades[i];
        if (t.price == 0)
            continue;
        // Rows stay sorted from high to low, so this finds the first price not above the trade's.
        // With rows 105, 103, 100, a trade at 104 is inserted before 103.
        auto it = std::lower_bound(m_rows.begin(), m_rows.end(), t.price,
                                   [](const Row& r, uint32_t p) { return r.price > p; });
        if (it == m_rows.end() || it->price != t.price)
            it = m_rows.insert(it, Row {t.price, 0});
        it->volume += t.volume;
        m_total += t.volume;
    }
    for (const Row& r : m_rows)
        m_maxVolume = std::max(m_maxVolume, r.volume);
}
