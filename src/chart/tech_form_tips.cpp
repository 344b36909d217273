// The chart's hover tips: the ex-rights events of the bars under the mouse (over the lowest six
// pixels of the main pane) and the drawn line under the mouse with the price at its height.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <QHelpEvent>
#include <QToolTip>

#include "chart/chart_style.h"
#include "chart/tech_form.h"
#include "core/packed_time.h"
#include "formula/chart_numbers.h"
#include "views/report_fields.h"

namespace {

// Answers Qt's tooltip events with text made from the chart's current state. event passes the
// mouse position to HoverTipAt, which tries the ex-rights band first and turns to the drawn lines
// if that gave no text. For the band it converts the pixel to a bar and the bar to a range of
// packed times, and ExRightsTip lists the records in that range. Pane rectangles, bar window and
// m_paneRanges must match the picture on screen, or the tip describes another place.
constexpr size_t kTipCapacity = 1024;
constexpr int kMaxTipEvents = 3;
constexpr int kStockMarketKind = 1;

const char* LineTipName(int kind)
{
    // Indexed by the line's kind; 0, 18 and 19 have no name and give null, like kinds outside the
    // table.
    static const char* const kNames[28] = {
        nullptr,      "两点直线", "两点线段", "平行线",     "正弦线",       "黄金分割线", "百分比线",
        "圆弧",       "股票箱",   "甘氏线",   "费波拉契周期线", "周期线",   "速阻线",     "线性回归带",
        "线性回归通道", "文字",   "上箭头",   "下箭头",     nullptr,        nullptr,      "右下箭头",
        "左下箭头",   "右上箭头", "左上箭头", "横线",       "竖线",         "上45度",     "下45度"};
    return kind >= 1 && kind <= 27 ? kNames[kind] : nullptr;
}

// One step after a bar's time: the next day for day bars, the next minute otherwise (a time with
// a field out of range is not moved).
uint32_t StepAfter(uint32_t t, bool dayBased)
{
    if (dayBased) {
        // The low 11 bits hold hour << 6 | minute, so clearing them leaves midnight of the date.
        uint32_t d = t & ~0x7FFu;
        StepPackedDateTime(d);
        return d & ~0x7FFu;
    }
    const uint32_t month = PackedMonth(t);
    if (month == 0 || month > 12 || PackedDay(t) == 0 || PackedHour(t) > 23 || PackedMinute(t) > 59)
        return t;
    // Up to minute 58, adding 1 stays inside the minute's six bits. 10:59 becomes 11:00 through
    // the hour, and 23:59 needs the date step below.
    if (PackedMinute(t) < 59)
        return t + 1;
    if (PackedHour(t) < 23)
        return (t & ~0x7FFu) | (PackedHour(t) + 1) << 6;
    uint32_t d = t & ~0x7FFu;
    StepPackedDateTime(d);
    return d & ~0x7FFu;
}

// Appends a piece while the text stays below the capacity; false once one does not fit.
bool AppendPiece(std::string& text, const char* piece)
{
    // Tested before appending, so a refused piece leaves the text unchanged and at most 1023 bytes
    // are ever held.
    if (text.size() + std::strlen(piece) >= kTipCapacity)
        return false;
    text += piece;
    return true;
}

}  // namespace

bool TTechForm::ExRightsTip(std::string& text, uint32_t from, uint32_t to) const
{
    text.clear();
    if (to < from || m_exRights.empty())
        return false;
    // The binary search needs m_exRights in ascending date order; the loop then stops at the first
    // record past to.
    const auto first = std::lower_bound(m_exRights.begin(), m_exRights.end(), from,
                                        [](const ExRightsRecord& r, uint32_t t) { return r.date < t; });
    const int decimals = ClampPriceDecimals(m_instrument.decimals);
    const double divisor = m_instrument.priceDivisor > 0 ? double(m_instrument.priceDivisor) : 1.0;
    char piece[128];
    int shown = 0;
    for (auto r = first; r != m_exRights.end() && r->date <= to && shown < kMaxTipEvents; ++r, ++shown) {
        // Each event's lines already end in a break, so this second one puts an empty line between
        // events.
        if (shown > 0 && !AppendPiece(text, "\r\n"))
            break;
        std::snprintf(piece, sizeof piece, "除权日 %04u-%02u-%02u\r\n", PackedYear(r->date), PackedMonth(r->date),
                      PackedDay(r->date));
        bool fits = AppendPiece(text, piece);
        if (fits && r->bonus) {
            // The factor makes a stored 30000 print as 3.000.
            std::snprintf(piece, sizeof piece, "每10股送%.3f股\r\n", r->bonus * 0.0001);
            fits = AppendPiece(text, piece);
        }
        if (fits && r->rights) {
            std::snprintf(piece, sizeof piece, "每10股配%.3f股\r\n", r->rights * 0.0001);
            fits = AppendPiece(text, piece);
        }
        if (fits && r->rightsPrice) {
            std::snprintf(piece, sizeof piece, "配股价%-.*f元\r\n", decimals, r->rightsPrice / divisor);
            fits = AppendPiece(text, piece);
        }
        if (fits && r->dividend) {
            std::snprintf(piece, sizeof piece, "每10股送红利%-.*f元\r\n", decimals, r->dividend / divisor);
            fits = AppendPiece(text, piece);
        }
        if (fits && r->transfer) {
            std::snprintf(piece, sizeof piece, "每10股转增%.3f股\r\n", r->transfer * 0.0001);
            fits = AppendPiece(text, piece);
        }
        // A pure change of the share capital.
        if (fits && !r->bonus && !r->rights && !r->rightsPrice && !r->dividend && !r->transfer) {
            if (r->tradableCapital) {
                std::snprintf(piece, sizeof piece, "上市后流通股本%u万股\r\n", r->tradableCapital);
                fits = AppendPiece(text, piece);
            }
            if (fits && r->totalCapital) {
                std::snprintf(piece, sizeof piece, "上市后总股本%u万股\r\n", r->totalCapital);
                fits = AppendPiece(text, piece);
            }
        }
        if (!fits)
            break;
    }
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return !text.empty();
}

QString TTechForm::HoverTipAt(int x, int y) const
{
    std::string text;
    if (m_barTimeCount > 0 && m_barCount > 0) {
        const IndexPane main = PaneArgs(0);
        const double pitch = main.barWidth + main.barGap;
        const int32_t left = m_chartRect[0] + LeftInset();
        // Left of the plot the first visible bar is taken. Otherwise, with a pitch of 8, an x 30
        // pixels into the plot lies 3 bars further on.
        const uint64_t p = uint64_t(FirstVisibleBar()) + (x < left || pitch <= 0 ? 0 : uint64_t((x - left) / pitch));
        const int32_t bottom = m_paneRects[0][3];
        if (p < m_barTimeCount && bottom - 9 < y && y <= bottom - 3 &&
            report::FactsOf(m_attr.Key()).marketKind == kStockMarketKind) {
            // Narrow bars get a tolerance of about 3 pixels on each side: a pitch of 1 gives k =
            // 3, a pitch above 3 gives 0.
            const int64_t k = pitch > 0 ? int64_t(3 / pitch) : 0;
            const int64_t lo = std::max<int64_t>(int64_t(p) - k, 0);
            const int64_t hi = std::min<int64_t>({int64_t(p) + k, int64_t(m_barCount) - 1, int64_t(m_barTimeCount) - 1});
            const bool dayBased = chartstyle::IsDayBased(m_attr.periodCode);
            // The range opens just after the bar before lo, so an event dated between two bars is
            // shown at the later one.
            const uint32_t from = lo == 0 ? (dayBased ? m_barTimes[0] & ~0x7FFu : m_barTimes[0])
                                          : StepAfter(m_barTimes[size_t(lo - 1)], dayBased);
            // For day bars the range runs to 23:59 of the last day, whatever time bits its bar
            // carries.
            const uint32_t to = dayBased ? (m_barTimes[size_t(hi)] & ~0x7FFu) | 23u << 6 | 59u : m_barTimes[size_t(hi)];
            ExRightsTip(text, from, to);
        }
    }
    if (text.empty() && m_lineMode == 0) {
        for (const auto& line : m_lines) {
            if (line->HitTest(x, y) == -1)
                continue;
            const char* name = LineTipName(line->kind);
            // The first line hit decides: if it has no name, the search ends without a tip.
            if (!name)
                break;
            const auto [low, high] = m_paneRanges[0];
            const double plot = double(m_paneRects[0][3] - 3 - m_paneRects[0][1] - kIndexTitleHeight);
            if (plot <= 0 || high <= low)
                break;
            // The inner quotient is pixels per unit of value. With 200 plot rows for 10 to 20, a
            // point 50 rows above the plot's bottom gives 50 / 20 + 10 = 12.5. The test above
            // keeps both divisors from being zero.
            const double value = (m_paneRects[0][3] - 3 - y) / (plot / (high - low)) + low;
            char piece[160];
            std::snprintf(piece, sizeof piece, "%s（点击右键修改属性）\r\n%.*f", name,
                          std::clamp(int(CountDecimals(high)), 0, 4), value);
            text = piece;
            break;
        }
    }
    return QString::fromUtf8(text.data(), int(text.size())).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool TTechForm::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return TDrawView::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = HoverTipAt(help->pos().x(), help->pos().y());
    // An empty text takes down a tip that is still showing from an earlier position.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos() + QPoint(0, 21), tip, this);
    return true;
}
