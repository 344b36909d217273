#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QPoint>

#include "market/cache_records.h"
#include "trend/trend_units.h"

// One trading day of minute records and its picture in a rectangle: price pane and volume pane,
// their value lines, the time lines and labels, and the points of the price, average, volume and
// open-interest lines. It draws nothing itself.
class TTrendDay {
public:
    static constexpr int kMaxLines = 60;
    static constexpr int kMaxLabels = 50;
    static constexpr int kLabelMinGap = 18;

    struct ValueLine {
        int32_t x0 = 0, y = 0, x1 = 0;
        double value = 0;    // display units (price pane) or volume
        double percent = 0;  // against the reference price
        double second = 0;   // open-interest scale of the volume pane
        uint8_t kind = 0;    // 1 above the reference line, 2 the reference line, 3 below; 0 volume pane
        bool shown = false;
    };
    struct TimeLine {
        int32_t x = 0, top = 0, bottom = 0;
        int32_t clock = 0;  // hour x 100 + minute x 100 / 60
        bool shown = false;
    };
    struct TimeLabel {
        int32_t x = 0, y = 0;
        char text[8] = {};
        bool shown = false;
    };
    struct Rect {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Rect&) const = default;
    };

    TTrendDay();

    // The instrument facts the layout uses.
    void SetInstrument(uint32_t divisor, int decimals, const TrendSessions& sessions, bool futures);
    // Copies count records (at most the day's 1441 slots); false for a negative count.
    bool LoadRecords(const trend::TrendMinute* records, int count);
    // A stored day of 12-byte trend records (price, volume, open interest or turnover).
    void LoadTrendRecords(const market::TRENDREC* records, int count);
    // The records to write in place (the next layout draws the day anew).
    trend::TrendMinute* MutableMinutes()
    {
        m_laidOut = false;
        m_extremesValid = false;
        return m_minutes.data();
    }
    // The records to write in place without marking them: the writer tells which records it
    // changed (RecordsChangedFrom), so that a quote recomputes only the points from there on.
    trend::TrendMinute* MinutesForWriting() { return m_minutes.data(); }
    void RecordsChangedFrom(int first);
    void SetMinuteCount(int n);

    // Extremes over the records (0 without any).
    struct Extremes {
        uint32_t maxPrice = 0, minPrice = 0;
        float maxVolume = 0, maxInterest = 0, minInterest = 0;
    };
    // Records without open interest take the value of the record after them first. Computed once
    // after each change of the records.
    const Extremes& ScanExtremes();

    void SetMargins(int32_t left, int32_t right, int32_t top, int32_t labelWidth, int32_t bottom);
    void SetClientRect(const Rect& r) { m_client = r; }
    // The ranges shared by all days of the chart (set before Layout).
    void SetRanges(uint32_t priceMax, uint32_t priceMin, uint32_t ref, float volumeMax, float interestMax,
                   float interestMin, int32_t fixedStep);
    void Layout(float priceShare, int halfLines);
    // A full layout when the rectangle, margins, ranges, share, style or instrument changed since
    // the last one; else only the points of the records changed since (a quote moves the newest
    // minutes of today, not the past days beside it).
    void LayoutIfChanged(float priceShare, int halfLines);
    void MarkChanged()
    {
        m_laidOut = false;
        m_extremesValid = false;
    }
    void SetDayStyle(int style) { m_dayStyle = style; }
    void ShowOnlyEndTimeLines();

    int32_t PriceToY(double v) const;
    int32_t InterestToY(double v) const;
    double YToPrice(int32_t y) const;
    double YToVolume(int32_t y) const;

    // State.
    uint32_t date = 0;
    bool history = false;
    int minuteCount = 0;  // -1 not loaded yet
    uint32_t requestedAt = 0;  // tick count of the server request of a past day, 0 none
    uint32_t dayHigh = 0, dayLow = 0;  // from the day file for a single past day
    uint32_t previousClose = 0;        // of a past day, from the day file; 0 unknown

    const trend::TrendMinute* Minutes() const { return m_minutes.data(); }
    int Count() const { return std::max(minuteCount, 0); }
    uint32_t Divisor() const { return m_divisor; }
    int Decimals() const { return m_decimals; }
    uint32_t Step() const { return m_step; }
    bool Futures() const { return m_futures; }
    const TrendSessions& Sessions() const { return m_sessions; }
    uint32_t RefPrice() const { return m_ref; }
    int DayStyle() const { return m_dayStyle; }
    int32_t SeparatorY() const { return m_separatorY; }
    float PriceShare() const { return m_priceShare; }
    bool HasVolumePane() const { return m_priceShare <= 0.9f; }
    const Rect& PriceRect() const { return m_priceRect; }
    const Rect& VolumeRect() const { return m_volumeRect; }
    const Rect& ClientRect() const { return m_client; }
    int32_t TopMargin() const { return m_top; }
    // The title and "分时走势图" (price pane) and "成交/持仓量" (volume pane) fit their panes.
    bool PriceCaptionShown() const { return m_priceCaptionShown; }
    bool VolumeCaptionShown() const { return m_volumeCaptionShown; }
    int32_t BottomMargin() const { return m_bottom; }
    int32_t LeftMargin() const { return m_left; }
    int32_t RightMargin() const { return m_right; }
    // (top, bottom) of the volume plot, (-1, -1) without volume pane.
    std::pair<int32_t, int32_t> VolumeSpan() const;
    const char* DateLabel() const { return m_dateLabel; }

    const ValueLine* PriceLines() const { return m_priceLines.data(); }
    int PriceLineCount() const { return m_priceLineCount; }
    const ValueLine* VolumeLines() const { return m_volumeLines.data(); }
    int VolumeLineCount() const { return m_volumeLineCount; }
    const TimeLine* TimeLines() const { return m_timeLines.data(); }
    int TimeLineCount() const { return m_timeLineCount; }
    const TimeLabel* TimeLabels() const { return m_timeLabels.data(); }
    int TimeLabelCount() const { return m_timeLabelCount; }
    // Points, PointCount() of each (average: AverageCount(), 0 when no minute had one).
    const QPoint* PricePoints() const { return m_pricePoints.data(); }
    const QPoint* AveragePoints() const { return m_averagePoints.data(); }
    const double* AverageValues() const { return m_averageValues.data(); }
    const QPoint* VolumeBars() const { return m_volumeBars.data(); }
    const QPoint* InterestPoints() const { return m_interestPoints.data(); }
    int PointCount() const { return m_pointCount; }
    int AverageCount() const { return m_averageCount; }
    int InterestCount() const { return m_futures ? m_pointCount : 0; }
    // Clock minute of the point j (slot clock).
    int ClockOfPoint(int j) const { return m_sessions.ClockOfSlot(j); }

private:
    void BuildPriceScale(int halfLines);
    void BuildVolumeScale();
    void BuildTimeLines(int32_t plotLeft, int32_t plotWidth);
    // The price pane's rows and points in the pane as it stands.
    void PlacePrices(int halfLines);
    // Price, average, volume and open-interest points of the records from `first` on.
    void BuildPoints(int first);
    void BuildVolumePoints(int first);
    int32_t PointX(int j, int32_t plotLeft, int32_t plotWidth, int32_t limit) const;

    std::vector<trend::TrendMinute> m_minutes;  // kMaxMinutes, allocated once
    uint32_t m_divisor = 1;
    int m_decimals = 2;
    uint32_t m_step = 1;
    bool m_futures = false;
    TrendSessions m_sessions;
    uint32_t m_priceMax = 0, m_priceMin = 0, m_ref = 0;
    float m_volumeMax = 0, m_interestMax = 0, m_interestMin = 0;
    int32_t m_fixedStep = 0;
    float m_priceShare = 0.7f;
    int32_t m_left = 0, m_right = 0, m_top = 0, m_labelWidth = 0, m_bottom = 0;
    int32_t m_askTop = 0, m_askBottom = 0;      // as set; a small pane lays out with less
    int32_t m_pointTop = 0;  // the top margin the price points were placed with
    bool m_priceCaptionShown = true, m_volumeCaptionShown = true;
    Rect m_client, m_priceRect, m_volumeRect;
    int32_t m_separatorY = -10;
    int m_dayStyle = 1;
    char m_dateLabel[12] = {};

    std::array<ValueLine, kMaxLines> m_priceLines {};
    std::array<ValueLine, kMaxLines> m_volumeLines {};
    std::array<TimeLine, kMaxLines> m_timeLines {};
    std::array<TimeLabel, kMaxLabels> m_timeLabels {};
    int m_priceLineCount = 0, m_volumeLineCount = 0, m_timeLineCount = 0, m_timeLabelCount = 0;
    std::vector<QPoint> m_pricePoints, m_averagePoints, m_volumeBars, m_interestPoints;
    std::vector<double> m_averageValues;
    std::vector<double> m_sumVolume, m_sumAmount;  // running sums up to each point
    int m_pointCount = 0;
    int m_averageCount = 0;
    int m_firstAverage = -1;  // the first point with an average of its own, -1 none
    int m_dirtyFrom = 0;      // the first record changed since the last layout
    Extremes m_extremes;
    bool m_extremesValid = false;

    // What the last layout was made of.
    struct LayoutInputs {
        Rect client;
        int32_t margins[5];
        uint32_t priceMax, priceMin, ref;
        float volumeMax, interestMax, interestMin;
        int32_t fixedStep;
        float share;
        int halfLines, dayStyle;
        uint32_t date;
        uint32_t divisor, step;
        int decimals;
        bool futures;
        TrendSessions sessions;
        bool operator==(const LayoutInputs&) const = default;
    };
    LayoutInputs Inputs(float share, int halfLines) const;
    LayoutInputs m_lastInputs {};
    bool m_laidOut = false;
};
