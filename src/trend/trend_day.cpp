/*
 * Holds one day's minute records and computes the screen geometry of its price and volume panes.
 * The setters store inputs, and Layout splits the rectangle, builds the value lines and then the
 * points, which are placed by interpolating between those lines. LayoutIfChanged compares the
 * inputs with those of the last layout and, when they match, recomputes points from the first
 * dirty record on. That shortcut relies on the running sums and margins left by the previous
 * layout. YToPrice and YToVolume go the other way, from a pixel row to a value.
 */
#include "trend/trend_day.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/packed_time.h"

using trend::TrendMinute;

namespace {
constexpr int kPointCapacity = 1450;
}

// All point buffers get their full size here; the Build methods index into them without growing
// them, so counts must stay within kPointCapacity.
TTrendDay::TTrendDay()
    : m_minutes(trend::kMaxMinutes)
{
    m_pricePoints.resize(kPointCapacity);
    m_averagePoints.resize(kPointCapacity);
    m_averageValues.resize(kPointCapacity);
    m_sumVolume.resize(kPointCapacity);
    m_sumAmount.resize(kPointCapacity);
    m_volumeBars.resize(kPointCapacity);
    m_interestPoints.resize(kPointCapacity);
}

// The divisor is raised to at least 1. No change mark is needed here, because these values are
// part of Inputs and a difference triggers a full layout.
void TTrendDay::SetInstrument(uint32_t divisor, int decimals, const TrendSessions& sessions, bool futures)
{
    m_divisor = std::max(divisor, 1u);
    m_decimals = std::clamp(decimals, 0, 6);
    m_step = trend::DisplayStep(m_divisor, m_decimals);
    m_sessions = sessions;
    m_futures = futures;
}

// Slots past the copied count keep their old contents; readers must stop at Count(). A negative
// count leaves the records and minuteCount alone but still forces a new layout.
bool TTrendDay::LoadRecords(const TrendMinute* records, int count)
{
    MarkChanged();
    if (count < 0)
        return false;
    // A day holds at most kMaxMinutes slotCount: longer input is cut, never copied past the array.
    const int n = records ? std::min(count, trend::kMaxMinutes) : 0;
    if (n > 0)
        std::memcpy(m_minutes.data(), records, size_t(n) * sizeof(TrendMinute));
    minuteCount = n;
    return true;
}

void TTrendDay::LoadTrendRecords(const market::TRENDREC* records, int count)
{
    MarkChanged();
    const int n = records ? std::clamp(count, 0, trend::kMaxMinutes) : 0;
    // Clearing the whole array also leaves amount at 0, which makes BuildPoints derive turnover
    // from price times volume for these records.
    std::memset(m_minutes.data(), 0, m_minutes.size() * sizeof(TrendMinute));
    for (int i = 0; i < n; ++i) {
        m_minutes[size_t(i)].price = records[i].price;
        m_minutes[size_t(i)].volume = records[i].volume;
        m_minutes[size_t(i)].interest = records[i].amountOrInterest;
    }
    minuteCount = n;
}

// The count may be -1, which Count() reports as 0. Going from 100 to 90 records, or from 90 to
// 100, marks everything from 90 on as dirty.
void TTrendDay::SetMinuteCount(int n)
{
    n = std::clamp(n, -1, trend::kMaxMinutes);
    if (n == minuteCount)
        return;
    // Records beyond the shorter count are drawn anew (or no longer).
    RecordsChangedFrom(std::min(Count(), std::max(n, 0)));
    minuteCount = n;
}

// The dirty mark only moves down here, so several changes before one layout merge into the
// earliest; a finished layout sets it back to kMaxMinutes.
void TTrendDay::RecordsChangedFrom(int first)
{
    m_dirtyFrom = std::min(m_dirtyFrom, std::max(first, 0));
    m_extremesValid = false;
}

const TTrendDay::Extremes& TTrendDay::ScanExtremes()
{
    if (m_extremesValid)
        return m_extremes;
    const int n = Count();
    // Walking backwards lets one value fill a whole run: interests 0, 0, 500 become 500, 500, 500.
    // Zeros after the last known value stay. Because this rewrites records, the dirty mark moves
    // too, so call it before the layout that should show the filled values.
    for (int i = n - 2; i >= 0; --i)
        if (!(m_minutes[size_t(i)].interest > 0) && m_minutes[size_t(i) + 1].interest > 0) {
            m_minutes[size_t(i)].interest = m_minutes[size_t(i) + 1].interest;
            m_dirtyFrom = std::min(m_dirtyFrom, i);
        }
    Extremes e;
    for (int i = 0; i < n; ++i) {
        const TrendMinute& m = m_minutes[size_t(i)];
        e.maxPrice = std::max(e.maxPrice, m.price);
        // Zero means no price yet, so it must not become the minimum; the open-interest minimum
        // below follows the same rule.
        if (m.price != 0 && (e.minPrice == 0 || m.price < e.minPrice))
            e.minPrice = m.price;
        e.maxVolume = std::max(e.maxVolume, m.volume);
        e.maxInterest = std::max(e.maxInterest, m.interest);
        if (m.interest > 0 && (e.minInterest == 0 || m.interest < e.minInterest))
            e.minInterest = m.interest;
    }
    m_extremes = e;
    m_extremesValid = true;
    return m_extremes;
}

// Top and bottom go into the asked-for margins, not m_top and m_bottom, since Layout may reduce
// those two for a small pane and must start from the full request each time.
void TTrendDay::SetMargins(int32_t left, int32_t right, int32_t top, int32_t labelWidth, int32_t bottom)
{
    m_left = left;
    m_right = right;
    m_askTop = top;
    m_labelWidth = labelWidth;
    m_askBottom = bottom;
}

void TTrendDay::SetRanges(uint32_t priceMax, uint32_t priceMin, uint32_t ref, float volumeMax, float interestMax,
                          float interestMin, int32_t fixedStep)
{
    m_priceMax = priceMax;
    m_priceMin = priceMin;
    m_ref = ref;
    m_volumeMax = volumeMax;
    m_interestMax = interestMax;
    m_interestMin = interestMin;
    m_fixedStep = fixedStep;
}

std::pair<int32_t, int32_t> TTrendDay::VolumeSpan() const
{
    if (!HasVolumePane())
        return {-1, -1};
    return {m_volumeRect.top + m_top, m_volumeRect.bottom - m_bottom};
}

// The order must match the fields of LayoutInputs. A new setting that affects the layout has to be
// added to both, or changing it would leave the old picture. The asked-for margins are used
// because the effective ones are results of the layout.
TTrendDay::LayoutInputs TTrendDay::Inputs(float share, int halfLines) const
{
    return {m_client, {m_left, m_right, m_askTop, m_labelWidth, m_askBottom}, m_priceMax, m_priceMin, m_ref, m_volumeMax,
            m_interestMax, m_interestMin, m_fixedStep, share, halfLines, m_dayStyle, date,
            m_divisor, m_step, m_decimals, m_futures, m_sessions};
}

void TTrendDay::LayoutIfChanged(float priceShare, int halfLines)
{
    const LayoutInputs now = Inputs(priceShare, halfLines);
    if (!m_laidOut || !(now == m_lastInputs)) {
        Layout(priceShare, halfLines);
        return;
    }
    const int n = std::min(Count(), kPointCapacity);
    // Newly appended records count as dirty even when nobody marked them: with 100 points built
    // and 102 records, building starts at 100. A shorter count also enters the branch, so that
    // m_pointCount shrinks.
    const int first = std::min(m_dirtyFrom, m_pointCount);
    if (first < n || n != m_pointCount) {
        // The price plot as the last layout placed it; the volume plot with its rows' margins.
        const int32_t top = m_top;
        // After a tight layout m_top belongs to the volume pane and may differ from the margin
        // used for the prices. It is swapped in for BuildPoints and restored before the volume
        // points are built.
        m_top = m_pointTop;
        BuildPoints(first);
        m_top = top;
        if (HasVolumePane())
            BuildVolumePoints(first);
    }
    m_dirtyFrom = trend::kMaxMinutes;
}

// Rebuilds everything from the current settings. Panes too small for their title rows give up
// margins step by step, and m_top and m_bottom end with the values the volume pane was laid out
// with.
void TTrendDay::Layout(float priceShare, int halfLines)
{
    m_lastInputs = Inputs(priceShare, halfLines);
    m_laidOut = true;
    // HasVolumePane reads this member, so it must be set before the first use below.
    m_priceShare = priceShare;
    std::snprintf(m_dateLabel, sizeof m_dateLabel, "%02u/%02u", PackedMonth(date), PackedDay(date));
    // The counts go to zero first because the builders return early when there is no room, and
    // stale lines would otherwise remain visible to readers.
    m_priceLineCount = m_volumeLineCount = m_timeLineCount = m_timeLabelCount = m_pointCount = m_averageCount = 0;
    // The margins asked for; a pane too small for them gives them up below.
    const int32_t m = m_top = m_askTop;
    const int32_t b = m_bottom = m_askBottom;
    m_priceCaptionShown = m_volumeCaptionShown = true;
    m_pointTop = m;
    if (m_client.bottom - m_client.top < 1 || m_client.right - m_client.left < 1) {
        // No room: nothing is laid out.
        m_priceRect = m_volumeRect = m_client;
        m_separatorY = -10;
        m_priceCaptionShown = m_volumeCaptionShown = false;
        return;
    }
    const int32_t h = std::max(m_client.bottom - m_client.top - 2 * m - b, 0);
    m_priceRect = {m_client.left, m_client.top, m_client.right, m_client.top};
    // Title rows are taken off before the split and the price pane's two are added back. With a
    // height of 400, margins of 20 and 20 and a share of 0.5, h is 340 and the price pane gets 170
    // + 40 = 210.
    if (HasVolumePane())
        m_priceRect.bottom = std::min(int32_t(m_client.top + h * double(priceShare) + 2 * m), m_client.bottom);
    else
        m_priceRect.bottom = m_client.bottom - b;
    m_volumeRect = {m_client.left, m_priceRect.bottom, m_client.right, m_client.bottom};
    auto priceHeight = [this] { return m_priceRect.bottom - m_priceRect.top; };
    auto volumeHeight = [this] { return m_volumeRect.bottom - m_volumeRect.top; };
    if (!HasVolumePane() || (priceHeight() > 2 * m + 1 && volumeHeight() > m + b + 1)) {
        PlacePrices(halfLines);
        if (HasVolumePane()) {
            BuildVolumeScale();
            BuildVolumePoints(0);
        }
    } else {
        if (priceHeight() > 2 * m + 1) {
            // Only the volume pane is too small: it takes the room of its rows from the price pane.
            if (priceHeight() > 4 * m + 1) {
                // With m and b both 20, the roomy case gives the volume pane 61 pixels, enough to
                // keep its title row. The tight case gives it 41 and drops the bottom margin, and
                // the title row goes after the prices are placed.
                m_volumeRect.top = m_client.bottom - 2 * m - b - 1;
            } else {
                m_volumeRect.top = m_client.bottom - m - b - 1;
                m_bottom = 0;
            }
            m_priceRect.bottom = m_volumeRect.top;
            if (priceHeight() <= 2 * m + 1)
                m_top = 0;
            PlacePrices(halfLines);
        // The margin used for the price points is recorded before m_top is changed for the volume
        // pane; LayoutIfChanged needs it later.
        m_pointTop = m_top;
            if (volumeHeight() <= m + b + 1)
                m_top = 0;
        } else {
            // The price pane is too small: three title rows when the volume pane can spare them.
            if (3 * m + b + 1 < volumeHeight()) {
                m_priceRect.bottom = m_client.top + 3 * m + 1;
                m_volumeRect.top = m_priceRect.bottom;
            }
            if (priceHeight() <= 2 * m + 1)
                m_top = 0;
            if (volumeHeight() <= m + b + 1)
                m_bottom = 0;
            PlacePrices(halfLines);
        m_pointTop = m_top;
            // The price pane may have dropped its title rows; the volume pane takes its own back
            // when it is tall enough.
            if (volumeHeight() > m + b + 1)
                m_top = m;
        }
        BuildVolumeScale();
        BuildVolumePoints(0);
        m_priceCaptionShown = priceHeight() > 2 * m + 1;
        m_volumeCaptionShown = volumeHeight() > m + b + 1;
    }
    m_dirtyFrom = trend::kMaxMinutes;
}

// The scale must be built before the points, since PriceToY interpolates between its rows. A
// separator at -10 stands for no volume pane.
void TTrendDay::PlacePrices(int halfLines)
{
    m_separatorY = HasVolumePane() ? m_priceRect.bottom : -10;
    BuildPriceScale(halfLines);
    BuildPoints(0);
    m_pointTop = m_top;
}

int32_t TTrendDay::PointX(int j, int32_t plotLeft, int32_t plotWidth, int32_t limit) const
{
    // Slots() - 1 is at least 1: a market with one trading minute still divides by one.
    const int span = std::max(m_sessions.Slots() - 1, 1);
    // The product is formed in 64 bits so it cannot overflow. With 241 slots and a width of 480,
    // slot 120 lies 240 pixels from the left edge. The limit keeps the last point inside the plot.
    return std::min(int32_t(int64_t(j) * plotWidth / span) + plotLeft, limit);
}

void TTrendDay::BuildPriceScale(int halfLines)
{
    const int32_t plotTop = m_priceRect.top + 2 * m_top;
    const int32_t p = m_priceRect.bottom - plotTop;
    const int32_t plotLeft = m_priceRect.left + m_left;
    const int32_t w = m_priceRect.right - m_priceRect.left - m_left - m_right;
    if (p < 1 || w < 1)
        return;
    // The row count is always odd, so that the reference price has the middle row. A plot of 250
    // pixels gives 2 * 4 + 1 = 9 rows.
    int g = halfLines > 0 ? 2 * halfLines + 1 : std::max(2 * (p / 60) + 1, 3);
    if (!m_fixedStep && halfLines <= 0) {
        // Rows spread over a side of only a few price steps would repeat one price (and read
        // "+0.00%" above the reference): no more rows a side than the narrower side has steps.
        const int64_t step = std::max<int64_t>(m_step, 1);
        const int64_t up = (int64_t(m_priceMax) - int64_t(m_ref)) / step;
        const int64_t down = (int64_t(m_ref) - int64_t(m_priceMin)) / step;
        // With reference 1000, maximum 1050, minimum 970 and step 10, the sides have 5 and 3
        // steps, so at most 7 rows are used. If one side has no step, the other decides.
        const int64_t narrow = up > 0 && down > 0 ? std::min(up, down) : std::max(up, down);
        if (narrow > 0)
            g = int(std::min<int64_t>(g, 2 * narrow + 1));
    }
    // The cap is 59, which is odd as well, so the middle row survives and the array is not
    // overrun.
    g = std::min(g, kMaxLines - 1);
    const int half = g / 2;
    const double s = double(m_step);
    const double r = double(m_ref / m_step);
    for (int i = 0; i < g; ++i) {
        ValueLine& l = m_priceLines[size_t(i)];
        l = ValueLine {};
        l.x0 = plotLeft;
        l.x1 = m_priceRect.right - m_right;
        l.y = plotTop + (g > 1 ? p * i / (g - 1) : 0);
        if (i == half) {
            l.kind = 2;
            l.value = r;
        } else if (i < half) {
            l.kind = 1;
            // A fixed step ignores the price range: with r = 100, a step of 5 and three rows a
            // side, the top row is 115. Without it the top row lands on the maximum price.
            l.value = m_fixedStep ? r + double(m_fixedStep) * (half - i)
                                  : (double(m_ref) + std::trunc((double(m_priceMax) - m_ref) * (half - i) / half)) / s;
        } else {
            l.kind = 3;
            l.value = m_fixedStep ? r - double(i - half) * m_fixedStep
                                  : r - std::trunc((double(m_ref) - m_priceMin) * (i - half) / half / s);
        }
        l.percent = r != 0 ? (l.value - r) * 100.0 / r : 0;
        l.shown = true;
    }
    m_priceLineCount = g;
    // Rows too close for their labels are only flagged as not shown; they stay in the array
    // because PriceToY still needs them.
    if (g > 1 && m_priceLines[1].y - m_priceLines[0].y < kLabelMinGap)
        for (int i = 0; i < g; ++i)
            m_priceLines[size_t(i)].shown = false;

    BuildTimeLines(plotLeft, w);
}

// Recomputes points from `first` to the end, picking up the sums stored at the point before it.
// Earlier points must therefore be valid, and the price rows must already exist.
void TTrendDay::BuildPoints(int first)
{
    const int32_t plotTop = m_priceRect.top + 2 * m_top;
    const int32_t plotLeft = m_priceRect.left + m_left;
    const int32_t w = m_priceRect.right - m_priceRect.left - m_left - m_right;
    if (m_priceRect.bottom - plotTop < 1 || w < 1) {
        m_pointCount = m_averageCount = 0;
        return;
    }
    const double s = double(m_step);
    const int n = std::min(Count(), kPointCapacity);
    first = std::clamp(first, 0, n);
    const int32_t limit = m_priceRect.right - m_right - 1;
    double v = first > 0 ? m_sumVolume[size_t(first) - 1] : 0;
    double a = first > 0 ? m_sumAmount[size_t(first) - 1] : 0;
    // A first average inside the range being rebuilt is found again below; one before it remains
    // valid.
    if (m_firstAverage >= first)
        m_firstAverage = -1;
    for (int j = first; j < n; ++j) {
        const TrendMinute& m = m_minutes[size_t(j)];
        const int32_t x = PointX(j, plotLeft, w, limit);
        // Integer arithmetic rounds the price to the nearest step: with step 10, 1234 gives 123
        // and 1235 gives 124.
        m_pricePoints[size_t(j)] = QPoint(x, PriceToY(double((m_step * 5 / 10 + m.price) / m_step)));
        v += m.volume;
        // A nonzero amount is already the day's running total and replaces the sum; otherwise the
        // minute's turnover is added. Two units at 1000 and three at 1010 give 5030 / 5, an
        // average of 1006.
        if (m.amount != 0)
            a = m.amount;
        else
            a += double(m.price) * m.volume;
        m_sumVolume[size_t(j)] = v;
        m_sumAmount[size_t(j)] = a;
        // A minute without volume repeats the previous average, and the very first minute uses its
        // own price. This also avoids dividing by a zero volume sum.
        if (v == 0 || std::fabs(m.volume) <= 0.00001f) {
            if (j == 0) {
                m_averageValues[0] = m.price;
                m_averagePoints[0] = QPoint(x, PriceToY(double(m.price) / s));
            } else {
                m_averageValues[size_t(j)] = m_averageValues[size_t(j) - 1];
                m_averagePoints[size_t(j)] = QPoint(x, m_averagePoints[size_t(j) - 1].y());
            }
        } else {
            if (m_firstAverage < 0)
                m_firstAverage = j;
            m_averageValues[size_t(j)] = a / v;
            m_averagePoints[size_t(j)] = QPoint(x, PriceToY(a / v / s));
        }
    }
    m_pointCount = n;
    // Once any minute has a real average, the count covers all points, so the average and price
    // arrays share their indexes.
    m_averageCount = m_firstAverage >= 0 && m_firstAverage < n ? n : 0;
}

void TTrendDay::BuildTimeLines(int32_t plotLeft, int32_t w)
{
    const int slotCount = m_sessions.Slots();
    const int span = std::max(slotCount - 1, 1);
    const int32_t top = m_priceRect.top + 2 * m_top;
    const int32_t labelY = m_client.bottom - m_bottom + 2;
    int lastX = -100000;
    for (int l = 0; l < slotCount && m_timeLineCount < kMaxLines; ++l) {
        const int t = m_sessions.ClockOfSlot(l);
        const bool last = l == slotCount - 1;
        // Lines stand at the first and last slot and at clock times on the half hour.
        if (l != 0 && !last && t % 30 != 0)
            continue;
        const int32_t x = int32_t(int64_t(l) * w / span) + plotLeft;
        // On a narrow plot several slots fall on one pixel column; duplicates are dropped, except
        // that the closing line is kept.
        if (x == lastX && !last)
            continue;
        lastX = x;
        TimeLine& line = m_timeLines[size_t(m_timeLineCount++)];
        // The clock is stored in hundredths of an hour: 9:30 becomes 950.
        line = {x, top, m_priceRect.bottom, (t / 60) * 100 + (t % 60) * 100 / 60, true};
        if (m_timeLabelCount < kMaxLabels) {
            TimeLabel& label = m_timeLabels[size_t(m_timeLabelCount++)];
            label.x = x - m_labelWidth / 2;
            label.y = labelY;
            // The double modulo keeps the hour within 0 to 23 for negative offsets too: hour 9
            // with offset -10 gives 23.
            const int hour = ((t / 60 + m_sessions.hourOffset) % 24 + 24) % 24;
            std::snprintf(label.text, sizeof label.text, "%02d:%02d", hour, t % 60);
            label.shown = true;
        }
    }
    if (m_timeLineCount > 0) {
        m_timeLines[0].x -= 1;
        m_timeLabels[0].x -= 1;
        // The day style decides which outer lines reach one margin higher into the title rows: 1
        // both, 2 the first, 3 the last.
        if (m_dayStyle == 1 || m_dayStyle == 2)
            m_timeLines[0].top = m_priceRect.top + m_top;
        if (m_dayStyle == 1 || m_dayStyle == 3)
            m_timeLines[size_t(m_timeLineCount) - 1].top = m_priceRect.top + m_top;
    }
    // Thin the labels: every k-th shown so that neighbours keep a label's width apart.
    int k = 1;
    // With labels 30 pixels apart and 40 wide, k = 1 is too tight (45 needed) and k = 2 gives 60,
    // so every second label stays. If no k fits, only the first label is left.
    while (k < m_timeLabelCount) {
        bool tight = false;
        for (int j = 0; j + k < m_timeLabelCount; j += k)
            if (m_timeLabels[size_t(j + k)].x - m_timeLabels[size_t(j)].x < m_labelWidth + 5) {
                tight = true;
                break;
            }
        if (!tight)
            break;
        ++k;
    }
    for (int j = 0; j < m_timeLabelCount; ++j)
        m_timeLabels[size_t(j)].shown = j % k == 0;
}

void TTrendDay::BuildVolumeScale()
{
    const int32_t v = m_volumeRect.bottom - m_bottom - m_volumeRect.top - m_top;
    if (v < 1)
        return;
    // An even number of bands puts a line exactly at half height, where the open-interest scale
    // ends. A height of 130 gives 4 bands and 5 lines.
    int n = std::max(2 * (v / 60), 2);
    n = std::min(n, kMaxLines - 2);
    for (int i = 0; i <= n; ++i) {
        ValueLine& l = m_volumeLines[size_t(i)];
        l = ValueLine {};
        l.x0 = m_volumeRect.left + m_left;
        l.x1 = m_priceRect.right - m_right;
        l.y = m_volumeRect.top + m_top + i * v / n;
        // Without any volume the lines count down n, n - 1 and so on to 0, which keeps their
        // values distinct.
        l.value = m_volumeMax > 0 ? m_volumeMax - double(i) * m_volumeMax / n : double(n - i);
        l.percent = 100 - i * (100 / n);
        // Open interest uses the upper half only: with 4 bands, maximum 900 and minimum 500, the
        // first three lines carry 900, 700 and 500.
        if (m_futures && i <= n / 2)
            l.second = double(n / 2 - i) * (double(m_interestMax) - m_interestMin) / (n / 2) + m_interestMin;
        l.shown = true;
    }
    m_volumeLineCount = n + 1;
    if (m_volumeLines[1].y - m_volumeLines[0].y < kLabelMinGap)
        for (int i = 0; i <= n; ++i)
            m_volumeLines[size_t(i)].shown = false;
}

// Needs the price points for x and m_pointCount, and the volume lines for InterestToY, so it runs
// after both are built.
void TTrendDay::BuildVolumePoints(int first)
{
    const int32_t v = m_volumeRect.bottom - m_bottom - m_volumeRect.top - m_top;
    if (v < 1)
        return;
    const int32_t base = m_volumeRect.bottom - m_bottom;
    // The tallest bar stops two pixels below the top of the plot; without a volume maximum all
    // bars collapse onto the base line.
    const double factor = m_volumeMax > 0 && v >= 3 ? double(v - 2) / m_volumeMax : 0;
    const int32_t limit = m_volumeRect.right - m_right - 1;
    for (int j = std::max(first, 0); j < m_pointCount; ++j) {
        const int32_t x = m_pricePoints[size_t(j)].x();
        m_volumeBars[size_t(j)] = QPoint(x, int32_t(base - m_minutes[size_t(j)].volume * factor));
        if (m_futures)
            m_interestPoints[size_t(j)] = QPoint(std::min(x, limit), InterestToY(m_minutes[size_t(j)].interest));
    }
}

int32_t TTrendDay::PriceToY(double v) const
{
    const int g = m_priceLineCount;
    if (g < 2)
        return g == 1 ? m_priceLines[0].y : m_priceRect.top;
    // Rows run from the highest value down: the band is found by halving, the first band that
    // holds v as a linear walk would find it.
    if (v > m_priceLines[0].value || v < m_priceLines[size_t(g) - 1].value)
        return v > m_priceLines[0].value ? m_priceLines[0].y + 1 : m_priceLines[size_t(g) - 1].y - 2;
    int lo = 0, hi = g - 2;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (m_priceLines[size_t(mid) + 1].value <= v)
            hi = mid;
        else
            lo = mid + 1;
    }
    for (int i = lo; i < g - 1; ++i) {
        const ValueLine& a = m_priceLines[size_t(i)];
        const ValueLine& b = m_priceLines[size_t(i) + 1];
        if (a.value >= v && v >= b.value) {
            const int32_t dy = b.y - a.y;
            const double dv = a.value - b.value;
            // A flat range (all lines at one value) has no slope: the line itself.
            int32_t c = dv != 0 ? int32_t(dy * (v - b.value) / dv) : 0;
            if (i == 0 && c == dy)
                --c;
            if (i == g - 2 && c == 0)
                c = 2;
            return b.y - c;
        }
    }
    return v > m_priceLines[0].value ? m_priceLines[0].y + 1 : m_priceLines[size_t(g) - 1].y - 2;
}

int32_t TTrendDay::InterestToY(double v) const
{
    // Of 5 volume lines, the first 3 carry open interest. A value outside their scale, such as a
    // record still at 0 under a positive minimum, falls to the bottom line.
    const int g = m_volumeLineCount / 2 + 1;
    if (m_volumeLineCount < 2)
        return m_volumeRect.bottom;
    for (int i = 0; i < g - 1; ++i) {
        const ValueLine& a = m_volumeLines[size_t(i)];
        const ValueLine& b = m_volumeLines[size_t(i) + 1];
        if (a.second >= v && v >= b.second) {
            const int32_t dy = b.y - a.y;
            const double dv = a.second - b.second;
            int32_t c = dv != 0 ? int32_t(dy * (v - b.second) / dv) : 0;
            if (i == 0 && c == dy)
                --c;
            return b.y - c;
        }
    }
    return m_volumeLines[size_t(m_volumeLineCount) - 1].y;
}

namespace {
// Inverts the interpolation band by band and returns -1 when y lies outside the lines. On a band's
// lower line, or in a band of no height, it returns that line's value, which also avoids a
// division by zero.
double YToValue(const TTrendDay::ValueLine* lines, int count, int32_t y)
{
    for (int i = 0; i + 1 < count; ++i) {
        const int32_t y0 = lines[i].y, y1 = lines[i + 1].y;
        if (y0 <= y && y <= y1) {
            if (y == y1 || y1 == y0)
                return lines[i + 1].value;
            return lines[i + 1].value + std::trunc(lines[i].value - lines[i + 1].value) * (y1 - y) / (y1 - y0);
        }
    }
    return -1;
}
}  // namespace

double TTrendDay::YToPrice(int32_t y) const { return YToValue(m_priceLines.data(), m_priceLineCount, y); }
double TTrendDay::YToVolume(int32_t y) const { return YToValue(m_volumeLines.data(), m_volumeLineCount, y); }

// Call this after a full layout, since BuildTimeLines marks the lines as shown again. The time
// labels are not affected.
void TTrendDay::ShowOnlyEndTimeLines()
{
    for (int i = 1; i + 1 < m_timeLineCount; ++i)
        m_timeLines[size_t(i)].shown = false;
}
