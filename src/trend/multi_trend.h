#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "trend/trend_day.h"

// The facts of the instrument that set a layout's price range and reference.
struct TrendRangeFacts {
    uint32_t previousClose = 0;  // from the real-time record
    uint32_t high = 0, low = 0;  // today's, from the real-time record
    bool centreOnMiddle = false; // option bit 8: not centred on the previous close
    bool volumeInHands = false;  // market kinds 1 and 4 and index classes: volume counted by 100
};

// The days of the intraday chart side by side, oldest first: one common price, volume and
// open-interest range, the division of the chart area, and the cursor across days.
class CMultiTrend {
public:
    static constexpr int kMaxDays = 10;
    using Rect = TTrendDay::Rect;

    CMultiTrend();

    int DayCount() const { return int(m_days.size()); }
    TTrendDay* Day(int i) { return i >= 0 && i < DayCount() ? m_days[size_t(i)].get() : nullptr; }
    const TTrendDay* Day(int i) const { return i >= 0 && i < DayCount() ? m_days[size_t(i)].get() : nullptr; }
    TTrendDay* Newest() { return Day(DayCount() - 1); }
    const Rect& DayRect(int i) const { return m_dayRects[size_t(i)]; }

    // Today's series: the newest day when it is today (a new one when there is none).
    TTrendDay* Today();
    // A new oldest past day; null when kMaxDays are shown.
    TTrendDay* AddPastDay();
    void DropOldest();
    void KeepNewest();
    void Clear() { m_days.clear(); }

    void SetClientRect(const Rect& r) { m_client = r; }
    const Rect& ClientRect() const { return m_client; }
    void SetPriceShare(float share) { m_priceShare = share; }
    float PriceShare() const { return m_priceShare; }
    int32_t SeparatorY() const { return m_days.empty() ? 0 : m_days.front()->SeparatorY(); }
    void SetDividerDrag(bool on) { m_dividerDrag = on; }
    bool DividerDrag() const { return m_dividerDrag; }

    void Layout(const TrendRangeFacts& facts, int32_t left, int32_t right, int32_t top, int32_t labelWidth,
                int32_t bottom);
    // The reference price of the range (may widen an empty range).
    uint32_t ReferencePrice(const TrendRangeFacts& facts);

    uint32_t MinPrice() const { return m_minPrice; }
    uint32_t MaxPrice() const { return m_maxPrice; }
    uint32_t RefPrice() const { return m_refPrice; }
    float MaxVolume() const { return m_maxVolume; }
    int HalfLines() const { return m_halfLines; }

    // The cursor.
    struct Hit {
        int day = -1;
        int index = -1;
        int32_t x = 0;
    };
    Hit PointAt(int32_t x) const;
    bool FindPoint(int32_t x);
    bool CursorNext();
    bool CursorPrev();
    // The cursor on the newest minute of the newest day.
    bool CursorLast();
    const Hit& Cursor() const { return m_cursor; }
    const trend::TrendMinute* CursorMinute() const;
    double CursorAverage() const;
    double YToPrice(int32_t y) const { return m_days.empty() ? -1 : m_days.front()->YToPrice(y); }
    double YToVolume(int32_t y) const { return m_days.empty() ? -1 : m_days.front()->YToVolume(y); }
    int32_t LeftMargin() const { return m_left; }
    int32_t RightMargin() const { return m_right; }

private:
    std::vector<std::unique_ptr<TTrendDay>> m_days;
    std::vector<Rect> m_dayRects;
    Rect m_client;
    float m_priceShare = 0.7f;
    bool m_dividerDrag = false;
    int32_t m_left = 0, m_right = 0, m_top = 0, m_labelWidth = 0, m_bottom = 0;
    uint32_t m_minPrice = 0, m_maxPrice = 0, m_refPrice = 0;
    float m_maxVolume = 0, m_maxInterest = 0, m_minInterest = 0;
    int m_halfLines = 0;
    Hit m_cursor;
};
