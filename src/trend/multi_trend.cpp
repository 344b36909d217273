/*
 * Puts the days of a chart on one shared scale and moves a cursor over their points. Layout passes
 * over the days twice: first it gives each day a rectangle and gathers the extremes, then it hands
 * the settled ranges back so that the day can place its points. Between the passes, ReferencePrice
 * and the row search turn the raw extremes into bounds on the price grid. The cursor methods work
 * on the rectangles and points that a layout left behind, so a layout has to follow a change of
 * days before PointAt is called.
 */
#include "trend/multi_trend.h"

#include <algorithm>
#include <cmath>

CMultiTrend::CMultiTrend()
{
    m_days.reserve(16);
    m_dayRects.reserve(16);
}

// Creates the day on first use. A newest day marked as history gives null, which callers must
// check: a lone past day is then on show.
TTrendDay* CMultiTrend::Today()
{
    if (m_days.empty())
        m_days.push_back(std::make_unique<TTrendDay>());
    TTrendDay* d = m_days.back().get();
    return d->history ? nullptr : d;
}

TTrendDay* CMultiTrend::AddPastDay()
{
    if (DayCount() >= kMaxDays)
        return nullptr;
    auto day = std::make_unique<TTrendDay>();
    day->history = true;
    // A count of -1 marks a day whose records have not been loaded yet, as opposed to 0, an empty
    // day.
    day->minuteCount = -1;
    m_days.insert(m_days.begin(), std::move(day));
    return m_days.front().get();
}

void CMultiTrend::DropOldest()
{
    if (!m_days.empty())
        m_days.erase(m_days.begin());
}

void CMultiTrend::KeepNewest()
{
    if (m_days.size() >= 2)
        m_days.erase(m_days.begin(), m_days.end() - 1);
}

// Starts from the previous close, or for a lone past day from its own, then its first minute's
// price, then the middle of the range. It reads the extremes Layout gathered and may replace them,
// so it must run after the first pass.
uint32_t CMultiTrend::ReferencePrice(const TrendRangeFacts& facts)
{
    const TTrendDay* first = m_days.empty() ? nullptr : m_days.front().get();
    const uint32_t divisor = first ? first->Divisor() : 1;
    const uint32_t s = first ? first->Step() : 1;
    uint32_t r = facts.previousClose;
    if (m_days.size() == 1 && first->history) {
        r = first->previousClose;
        if (r == 0)
            r = first->Count() > 0 ? first->Minutes()[0].price : (m_maxPrice / 2 + m_minPrice / 2);
    }
    if (r == 0 && m_minPrice == 0 && m_maxPrice == 0)
        r = divisor * 100;
    else if (r == 0 || facts.centreOnMiddle)
        r = m_maxPrice / 2 + m_minPrice / 2;
    // Rounds to the nearest price step, halves upward: with a step of 10, 1234 stays and 1235
    // becomes 1240.
    if (s > 1 && r % s >= s * 5 / 10)
        r += s - r % s;
    // With no prices at all the range opens 10% to both sides: a reference of 1000 gives 900 to
    // 1100.
    if (m_minPrice == 0 && m_maxPrice == 0) {
        m_maxPrice = uint32_t(r + r * 0.1);
        m_minPrice = uint32_t(r - r * 0.1);
    }
    if (r < 1) {
        if (m_minPrice == 0 || m_maxPrice == 0) {
            m_maxPrice = divisor * 2;
            m_minPrice = 0;
            r = divisor;
        } else {
            r = m_maxPrice / 2 + m_minPrice / 2;
        }
    }
    return r;
}

void CMultiTrend::Layout(const TrendRangeFacts& facts, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)
{
    // Zero means "not set yet" in the minimum tests below and in ReferencePrice, so values of an
    // earlier layout must not survive.
    m_minPrice = m_maxPrice = m_refPrice = 0;
    m_maxVolume = m_maxInterest = m_minInterest = 0;
    m_left = a;
    m_right = b;
    m_top = c;
    m_labelWidth = d;
    m_bottom = e;
    m_dayRects.clear();
    const int n = DayCount();
    if (n == 0)
        return;
    const int32_t w = std::max(m_client.right - m_client.left - a - b, 1);
    for (int i = 0; i < n; ++i) {
        TTrendDay& day = *m_days[size_t(i)];
        // The style tells a day its place in the row: 1 alone, 2 oldest, 3 newest, 4 in between.
        day.SetDayStyle(n == 1 ? 1 : i == 0 ? 2 : i == n - 1 ? 3 : 4);
        Rect r {m_client.left, m_client.top, m_client.right, m_client.bottom};
        if (n == 1) {
            day.SetMargins(a, b, c, d, e);
            r.left += 1;
        } else if (i == 0) {
            day.SetMargins(a, 0, c, d, e);
            r.left = m_client.left + 1;
            r.right = w / n + m_client.left + a;
        } else if (i == n - 1) {
            day.SetMargins(0, b, c, d, e);
            // Multiplying before dividing keeps neighbours joined without gaps. For a client area
            // 0 to 1000, margins of 50 and three days, w is 900 and the days cover 1-350, 351-650
            // and 651-1000.
            r.left = i * w / n + m_client.left + a + 1;
            r.right = (i + 1) * w / n + m_client.left + a + b;
        } else {
            day.SetMargins(0, 0, c, d, e);
            r.left = i * w / n + m_client.left + a + 1;
            r.right = (i + 1) * w / n + m_client.left + a;
        }
        m_dayRects.push_back(r);
        day.SetClientRect(r);
        day.FillInterestGaps();
        const uint32_t lo = day.MinPrice(), hi = day.MaxPrice();
        if (lo != 0 && (m_minPrice == 0 || lo < m_minPrice))
            m_minPrice = lo;
        m_maxPrice = std::max(m_maxPrice, hi);
        m_maxVolume = std::max(m_maxVolume, day.MaxVolume());
        const float ilo = day.MinInterest();
        if (ilo > 0 && (m_minInterest == 0 || ilo < m_minInterest))
            m_minInterest = ilo;
        m_maxInterest = std::max(m_maxInterest, day.MaxInterest());
    }
    const TTrendDay& first = *m_days.front();
    const bool pastAlone = n == 1 && first.history;
    const uint32_t high = pastAlone ? first.dayHigh : facts.high;
    const uint32_t low = pastAlone ? first.dayLow : facts.low;
    // Today alone takes the quote's high and low in place of the extremes of its minutes. With
    // several days, or one past day, they can merely widen the range.
    if (n == 1 && !pastAlone) {
        if (high && m_maxPrice)
            m_maxPrice = high;
        if (low && m_minPrice)
            m_minPrice = low;
    } else {
        if (high && m_maxPrice)
            m_maxPrice = std::max(m_maxPrice, high);
        if (low && m_minPrice)
            m_minPrice = std::min(m_minPrice, low);
    }

    const uint32_t s = std::max(first.Step(), 1u);
    const int32_t h = m_client.bottom - m_client.top - 2 * c - e;
    const int32_t pane = int32_t(h * double(m_priceShare));
    const double half = pane * 0.5;
    int32_t fixedStep = 0;
    m_halfLines = 0;
    m_refPrice = ReferencePrice(facts);
    {
        // The top rounds to the nearest step and the bottom rounds down. With step 10, a high of
        // 1237, a low of 1192 and a reference of 1210 give 124, 119 and 121, so l is 3.
        const uint32_t top = (s * 5 / 10 + m_maxPrice) / s;
        const uint32_t bottom = m_minPrice / s;
        // The wider side of the reference sets the rows: with the lower side alone a day that
        // rose further than it fell would run off the top of the pane.
        const int64_t l = std::max(int64_t(m_refPrice / s) - bottom, int64_t(top) - int64_t(m_refPrice / s));
        const int j = std::max(1, int(half / 45 + 0.5));
        const int i = std::max(1, int(half / 35 + 0.5));
        const int jj = std::max(j, std::min(i, 7));
        // Looks for a row count that divides the span evenly. A half pane of 140 pixels allows 3
        // to 4 rows; a span of 20 steps skips 3 and takes 4 rows of 5 steps. If none divides it,
        // both values stay 0.
        if (l > 0 && jj < l) {
            for (int k = j; k <= i; ++k)
                if (l % k == 0) {
                    m_halfLines = k;
                    fixedStep = int32_t(l / k);
                    break;
                }
        } else {
            m_halfLines = jj;
            fixedStep = 1;
        }
        // Both halves span the wider side, so a day that stayed above (or below) the reference still
        // has the other half of the scale falling away from it.
        const int64_t ref = m_refPrice / s;
        const int64_t span = std::max<int64_t>(l, 0);
        // In the example above this gives 1240 and 1180, equally far from 1210. The lower bound
        // stops at 0.
        m_maxPrice = uint32_t(std::max<int64_t>(int64_t(top), ref + span) * s);
        m_minPrice = uint32_t(std::min<int64_t>(int64_t(bottom), std::max<int64_t>(ref - span, 0)) * s);
    }
    // Volume range: a multiple of the line count.
    const int32_t f = m_client.bottom - pane - e - 3 * c;
    // Two lines per full 60 pixels and at least 2, so g is even and never zero as a divisor: 200
    // pixels give 6.
    const int g = f / 60 > 0 ? 2 * (f / 60) : 2;
    if (float(g) > m_maxVolume)
        m_maxVolume = facts.volumeInHands ? float(g * 100) : float(g);
    // Rounds up to a multiple of g: with 6 lines, 1000 becomes 1002.
    m_maxVolume = float(std::ceil(m_maxVolume / g) * g);
    const float hh = float(g / 2);
    if (m_maxInterest == m_minInterest)
        m_maxInterest += hh;
    if (m_maxInterest - m_minInterest < hh)
        m_maxInterest += std::fabs(m_maxInterest - hh);
    // Makes the interest span a whole multiple of hh: from 100 to 110 with hh 3, the top moves to
    // 112.
    m_maxInterest = m_minInterest + hh * std::ceil((m_maxInterest - m_minInterest) / hh);

    for (int i = 0; i < n; ++i) {
        TTrendDay& day = *m_days[size_t(i)];
        day.SetRanges(m_maxPrice, m_minPrice, m_refPrice, m_maxVolume, m_maxInterest, m_minInterest, fixedStep);
        // Today's records change with every quote; a past day is laid out again only when what it is
        // drawn from changed.
        if (i == n - 1 && !day.history)
            day.Layout(m_priceShare, m_halfLines);
        else
            day.LayoutIfChanged(m_priceShare, m_halfLines);
        if (n > 1)
            day.ShowOnlyEndTimeLines();
    }
}

// Expects point positions to rise from left to right. Between two points the right one wins: with
// points at 10 and 14, x = 11 gives the second. Left of a day's first point there is no hit.
CMultiTrend::Hit CMultiTrend::PointAt(int32_t x) const
{
    Hit hit;
    for (int i = 0; i < DayCount(); ++i) {
        const Rect& r = m_dayRects[size_t(i)];
        if (x < r.left || x > r.right)
            continue;
        const TTrendDay& day = *m_days[size_t(i)];
        const QPoint* p = day.PricePoints();
        const int n = day.PointCount();
        for (int j = 0; j < n; ++j) {
            if (x == p[j].x() || (j + 1 < n && p[j].x() < x && x <= p[j + 1].x())) {
                hit.day = i;
                hit.index = x == p[j].x() ? j : j + 1;
                hit.x = x;
                return hit;
            }
        }
        // Right of the newest minute: the newest minute.
        if (n > 0 && x > p[n - 1].x())
            hit = {i, n - 1, x};
        return hit;
    }
    return hit;
}

// A miss leaves the cursor where it was.
bool CMultiTrend::FindPoint(int32_t x)
{
    const Hit hit = PointAt(x);
    if (hit.day < 0)
        return false;
    m_cursor = hit;
    return true;
}

// At the last point it moves on just to the adjoining day, and only if that has points. Otherwise
// the cursor stays and the result is still true.
bool CMultiTrend::CursorNext()
{
    const TTrendDay* day = Day(m_cursor.day);
    if (!day)
        return false;
    if (m_cursor.index < day->PointCount() - 1)
        ++m_cursor.index;
    else if (m_cursor.day + 1 < DayCount() && Day(m_cursor.day + 1)->PointCount() > 0)
        m_cursor = {m_cursor.day + 1, 0, 0};
    day = Day(m_cursor.day);
    if (m_cursor.index < 0 || m_cursor.index >= day->PointCount())
        return false;
    m_cursor.x = day->PricePoints()[m_cursor.index].x();
    return true;
}

// Unlike CursorNext, this skips days without points when it crosses to an older one.
bool CMultiTrend::CursorPrev()
{
    const TTrendDay* day = Day(m_cursor.day);
    if (!day)
        return false;
    if (m_cursor.index > 0)
        --m_cursor.index;
    else
        for (int d = m_cursor.day - 1; d >= 0; --d)
            if (Day(d)->PointCount() > 0) {
                m_cursor = {d, Day(d)->PointCount() - 1, 0};
                break;
            }
    day = Day(m_cursor.day);
    if (m_cursor.index < 0 || m_cursor.index >= day->PointCount())
        return false;
    m_cursor.x = day->PricePoints()[m_cursor.index].x();
    return true;
}

bool CMultiTrend::CursorLast()
{
    for (int d = DayCount() - 1; d >= 0; --d)
        if (Day(d)->PointCount() > 0) {
            m_cursor = {d, Day(d)->PointCount() - 1, Day(d)->PricePoints()[Day(d)->PointCount() - 1].x()};
            return true;
        }
    return false;
}

// The pointer leads into the day's own records, so it must not be kept once the day is dropped.
const trend::TrendMinute* CMultiTrend::CursorMinute() const
{
    const TTrendDay* day = Day(m_cursor.day);
    if (!day || m_cursor.index < 0 || m_cursor.index >= day->Count())
        return nullptr;
    return day->Minutes() + m_cursor.index;
}

double CMultiTrend::CursorAverage() const
{
    const TTrendDay* day = Day(m_cursor.day);
    if (!day || m_cursor.index < 0 || m_cursor.index >= day->AverageCount())
        return 0;
    return day->AverageValues()[m_cursor.index];
}
