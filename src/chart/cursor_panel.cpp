/*
 * Turns one price bar into nine short texts with colour numbers and letters them into the column
 * beside the chart. Of does the arithmetic and formatting without touching a widget. Show compares
 * the result with what was last lettered, and on a difference stores it, has Letter redraw the
 * buffer and asks for a repaint; paintEvent just copies from that buffer. SetFutures only marks
 * the lettering stale, so the new caption appears with the next Show.
 */
#include "chart/cursor_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QPaintEvent>
#include <QPainter>

#include "chart/chart_style.h"
#include "core/packed_time.h"
#include "formula/chart_numbers.h"

namespace {

constexpr const char* kCaptions[CursorPanelValues::kCount - 1] = {
    "涨    跌", "幅    度", "收    盘", "开    盘", "最    高", "最    低", "成 交 量", "成交金额",
};
constexpr int kFalling = 18;
constexpr int kUnchanged = 19;
constexpr int kRising = 20;
constexpr int kVolume = 32;

// A price of 0 counts as unchanged, so a missing value is not coloured as a fall: v 0 against ref
// 1000 gives 19, not 18.
int RiseFall(uint32_t v, uint32_t ref) { return v == 0 || v == ref ? kUnchanged : (v > ref ? kRising : kFalling); }

// The unit is chosen before rounding: 12345 becomes 1.23万, while 99999999 is still below 1e8 and
// prints as 10000.00万. Amounts under 10000 are padded to eight characters.
void Amount(char* text, size_t size, double a)
{
    if (a >= 1e12)
        std::snprintf(text, size, "%.2f万亿", a * 1e-12);
    else if (a >= 1e8)
        std::snprintf(text, size, "%.2f亿", a * 1e-8);
    else if (a >= 10000)
        std::snprintf(text, size, "%.2f万", a * 0.0001);
    else
        std::snprintf(text, size, "%8.2f", a);
}

}  // namespace

uint32_t CursorLiveDay::LastTradingDay() const
{
    uint32_t t = PackedDate(marketTime);
    // Two steps are enough to leave a weekend: Sunday goes to Saturday, then to Friday. Public
    // holidays are not considered.
    for (int i = 0; i < 2 && t != 0 && (DayOfWeek(t) == 0 || DayOfWeek(t) == 6); ++i)
        StepPackedDateTimeBack(t);
    return t;
}

CursorPanelValues CursorPanelValues::Of(const BarRecord* bars, int count, int index, uint8_t periodCode, int decimals,
                                        double divisor, bool futures, const CursorLiveDay& live)
{
    CursorPanelValues v;
    v.colours.fill(kUnchanged);
    if (!bars || index < 0 || index >= count) {
        // The seven bytes are six dashes and the terminating NUL; the colours stay unchanged from
        // the fill above.
        for (auto& t : v.texts)
            std::memcpy(t.data(), "------", 7);
        return v;
    }
    const BarRecord& b = bars[index];
    const int d = ClampPriceDecimals(decimals);
    const double q = divisor > 0 ? divisor : 1.0;
    // The first bar has no predecessor and is measured against its own close: change and percent
    // are 0, but its open, high and low can still be coloured.
    uint32_t ref = b.close;
    if (index > 0) {
        const BarRecord& before = bars[index - 1];
        ref = periodCode == 8 && before.settle != 0 ? before.settle : before.close;
    }
    // Converted to double before subtracting, because a fall would wrap around in unsigned
    // arithmetic. With divisor 100, close 1050 and ref 1000 the change is +0.50 and the percentage
    // +5.00%; the divisor cancels out of the latter.
    double change = index > 0 ? (double(b.close) - double(ref)) / q : 0;
    double percent = index > 0 && ref != 0 ? (double(b.close) - double(ref)) * 100 / ref : 0;
    // The bar of the last trading day is read against the live quote.
    if (periodCode == 8 && live.marketTime != 0 && PackedDate(b.time) == live.LastTradingDay()) {
        // The new ref also decides the price colours below. Without a trade both figures are set
        // to 0, where the formula would give -100%.
        ref = live.reference;
        change = live.last != 0 ? (double(live.last) - double(ref)) / q : 0;
        percent = live.last != 0 && ref != 0 ? (double(live.last) - double(ref)) * 100 / ref : 0;
    }
    const auto out = [&v](int i) { return v.texts[size_t(i)].data(); };
    constexpr size_t n = kMaxText + 1;
    const uint32_t t = b.time;
    if (chartstyle::IsDayBased(periodCode))
        std::snprintf(out(0), n, "%04u%02u%02u", PackedYear(t), PackedMonth(t), PackedDay(t));
    else
        std::snprintf(out(0), n, "%02u%02u%02u%02u", PackedMonth(t), PackedDay(t), PackedHour(t), PackedMinute(t));
    std::snprintf(out(1), n, "%+.*f", d, change);
    std::snprintf(out(2), n, "%+.2f%%", percent);
    const uint32_t prices[4] = {b.close, b.open, b.high, b.low};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(out(3 + i), n, "%.*f", d, prices[i] / q);
        v.colours[size_t(3 + i)] = RiseFall(prices[i], ref);
    }
    // Change and percentage have no comparison of their own and take the colour of the close, so
    // this must follow the loop.
    v.colours[1] = v.colours[2] = v.colours[3];
    std::snprintf(out(7), n, "%.0f", double(b.volume));
    if (futures)
        std::snprintf(out(8), n, "%.0f", double(b.amount));
    else
        Amount(out(8), n, double(b.amount));
    v.colours[7] = v.colours[8] = kVolume;
    return v;
}

TCursorPanel::TCursorPanel(QWidget* chart) : QWidget(chart)
{
    setObjectName(QStringLiteral("Panel2"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_colours.fill(0xFFFFFFFF);  // none yet
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    // The date has no caption, so nine values and eight captions make 17 rows: 2 + 17 * 14 + 2 =
    // 242 pixels.
    const int height = 2 + (2 * CursorPanelValues::kCount - 1) * kRow + 2;
    setFixedSize(kWidth, height);
    m_surface.Resize(kWidth, height);
    m_surface.SetFont(font);
    hide();
}

void TCursorPanel::SetFutures(bool futures)
{
    if (futures == m_futures)
        return;
    m_futures = futures;
    m_lettered = false;
}

void TCursorPanel::Show(const CursorPanelValues& values, const COLORREF* scheme)
{
    bool same = m_lettered && scheme[0] == m_background && scheme[30] == m_ink;
    for (size_t i = 0; same && i < m_colours.size(); ++i) {
        // Resolved colours are compared, not scheme numbers, so an edited scheme redraws even when
        // the texts are equal. Row 0 ignores its colour number and takes the inverse of the
        // background, as in Letter; the two expressions must stay alike.
        const COLORREF c = i == 0 ? (scheme[0] ^ 0xFFFFFF) : scheme[values.colours[i]];
        same = c == m_colours[i] && std::strcmp(values.texts[i].data(), m_shown.texts[i].data()) == 0;
    }
    if (same)
        return;
    // Stored first, because Letter reads its texts and colour numbers from m_shown.
    m_shown = values;
    Letter(scheme);
    update();
}

void TCursorPanel::Letter(const COLORREF* scheme)
{
    m_background = scheme[0];
    m_ink = scheme[30];
    m_lettered = true;
    const int w = width();
    const int h = height();
    m_surface.Begin();
    m_surface.FillRect(0, 0, w, h, m_background);
    m_surface.FrameRect(0, 0, w, h, m_ink);
    const int32_t lift = (kRow - m_surface.FontHeight()) / 2;
    int y = 2;
    for (int i = 0; i < CursorPanelValues::kCount; ++i) {
        if (i > 0) {
            const char* caption = i == 8 && m_futures ? "持    仓" : kCaptions[i - 1];
            m_surface.TextPieces(2, y + lift, caption, int32_t(std::strlen(caption)), m_ink);
            y += kRow;
        }
        const COLORREF c = i == 0 ? (scheme[0] ^ 0xFFFFFF) : scheme[m_shown.colours[size_t(i)]];
        m_colours[size_t(i)] = c;
        const char* text = m_shown.texts[size_t(i)].data();
        const int32_t length = int32_t(::strnlen(text, CursorPanelValues::kMaxText));
        // Measured first so that the value ends 2 pixels from the right edge: a text 40 wide
        // starts at x 18 in the 60-pixel column.
        const int32_t tw = m_surface.TextPiecesWidth(text, length);
        m_surface.TextPieces(w - 2 - tw, y + lift, text, length, c);
        y += kRow;
    }
    m_surface.End();
}

void TCursorPanel::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(r.topLeft(), m_surface.Image(), r);
}
