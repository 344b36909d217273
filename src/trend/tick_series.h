#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>

// One trade of the day as the tick agent delivers it (20 bytes).
struct TickTrade {
    uint32_t time;  // packed
    uint32_t price;
    float volume;
    uint32_t bid;
    uint32_t ask;
};
static_assert(sizeof(TickTrade) == 20);

// The tick chart's series: every trade of the day one step of TickWidth pixels, the window of
// visible trades (following the newest or scrolled), the price range of the window and the points
// of the price, average and volume lines.
class TTickSeries {
public:
    static constexpr int kMinWidth = 1;
    static constexpr int kMaxWidth = 16;

    // The agent's records (not owned; valid until the agent changes them). The running averages
    // are extended over the new trades only.
    void Bind(const uint8_t* records, int count);
    int Count() const { return m_count; }
    const TickTrade& Trade(int i) const { return m_trades[i]; }

    // Layout of the plot rectangle (price pane on top, volume pane below when shown).
    struct Rect {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    void Layout(const Rect& price, const Rect& volume, bool volumePane, uint32_t reference);

    // The visible window.
    int First() const { return m_first; }
    int Visible() const { return m_visible; }
    bool Following() const { return m_follow; }
    void FollowNewest() { m_follow = true; }
    // Scrolls by delta trades (stops following unless the newest trade is shown again).
    void Scroll(int delta);
    int TickWidth() const { return m_width; }
    void SetTickWidth(int w);

    uint32_t PriceMax() const { return m_priceMax; }
    uint32_t PriceMin() const { return m_priceMin; }
    float VolumeMax() const { return m_volumeMax; }
    int32_t PriceToY(double price) const;
    double YToPrice(int32_t y) const;
    int32_t XOf(int i) const { return m_price.left + (i - m_first) * m_width; }
    // The trade under x, -1 when none.
    int TradeAt(int32_t x) const;
    double Average(int i) const { return i >= 0 && i < m_count ? m_average[size_t(i)] : 0; }
    bool showAverage = true;
    float priceShare = 0.7f;

    const QPoint* PricePoints() const { return m_pricePoints.data(); }
    const QPoint* AveragePoints() const { return m_averagePoints.data(); }
    const QPoint* VolumeTops() const { return m_volumeTops.data(); }
    int PointCount() const { return m_visible; }

private:
    const TickTrade* m_trades = nullptr;
    int m_count = 0;
    std::vector<double> m_average;  // running average price of trades 0..i
    double m_sumVolume = 0, m_sumAmount = 0;
    int m_averaged = 0;
    const TickTrade* m_averagedFrom = nullptr;
    int m_first = 0, m_visible = 0, m_width = 3;
    bool m_follow = true;
    Rect m_price, m_volume;
    uint32_t m_priceMax = 0, m_priceMin = 0;
    float m_volumeMax = 0;
    std::vector<QPoint> m_pricePoints, m_averagePoints, m_volumeTops;
};

// The day's volume at each traded price, highest price first.
class CDistributePrice {
public:
    struct Row {
        uint32_t price;
        double volume;
    };
    void Build(const TickTrade* trades, int count);
    void Clear() { m_rows.clear(); m_total = 0; m_maxVolume = 0; }
    const std::vector<Row>& Rows() const { return m_rows; }
    double TotalVolume() const { return m_total; }
    double MaxVolume() const { return m_maxVolume; }

private:
    std::vector<Row> m_rows;
    double m_total = 0;
    double m_maxVolume = 0;
};
