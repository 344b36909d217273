#include "chart/cursor_panel.h"

#include <cstdio>

#include <QLabel>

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

int RiseFall(uint32_t v, uint32_t ref) { return v == 0 || v == ref ? kUnchanged : (v > ref ? kRising : kFalling); }

QString Amount(double a)
{
    char text[32];
    if (a >= 1e12)
        std::snprintf(text, sizeof text, "%.2f万亿", a * 1e-12);
    else if (a >= 1e8)
        std::snprintf(text, sizeof text, "%.2f亿", a * 1e-8);
    else if (a >= 10000)
        std::snprintf(text, sizeof text, "%.2f万", a * 0.0001);
    else
        std::snprintf(text, sizeof text, "%8.2f", a);
    return QString::fromUtf8(text);
}

}  // namespace

uint32_t CursorLiveDay::LastTradingDay() const
{
    uint32_t t = PackedDate(marketTime);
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
        v.texts.fill(QStringLiteral("------"));
        return v;
    }
    const BarRecord& b = bars[index];
    const int d = ClampPriceDecimals(decimals);
    const double q = divisor > 0 ? divisor : 1.0;
    uint32_t ref = b.close;
    if (index > 0) {
        const BarRecord& before = bars[index - 1];
        ref = periodCode == 8 && before.settle != 0 ? before.settle : before.close;
    }
    double change = index > 0 ? (double(b.close) - double(ref)) / q : 0;
    double percent = index > 0 && ref != 0 ? (double(b.close) - double(ref)) * 100 / ref : 0;
    // The bar of the last trading day is read against the live quote.
    if (periodCode == 8 && live.marketTime != 0 && PackedDate(b.time) == live.LastTradingDay()) {
        ref = live.reference;
        change = live.last != 0 ? (double(live.last) - double(ref)) / q : 0;
        percent = live.last != 0 && ref != 0 ? (double(live.last) - double(ref)) * 100 / ref : 0;
    }
    char text[48];
    const uint32_t t = b.time;
    if (chartstyle::IsDayBased(periodCode))
        std::snprintf(text, sizeof text, "%04u%02u%02u", PackedYear(t), PackedMonth(t), PackedDay(t));
    else
        std::snprintf(text, sizeof text, "%02u%02u%02u%02u", PackedMonth(t), PackedDay(t), PackedHour(t), PackedMinute(t));
    v.texts[0] = QString::fromLatin1(text);
    std::snprintf(text, sizeof text, "%+.*f", d, change);
    v.texts[1] = QString::fromLatin1(text);
    std::snprintf(text, sizeof text, "%+.2f%%", percent);
    v.texts[2] = QString::fromLatin1(text);
    const uint32_t prices[4] = {b.close, b.open, b.high, b.low};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(text, sizeof text, "%.*f", d, prices[i] / q);
        v.texts[size_t(3 + i)] = QString::fromLatin1(text);
        v.colours[size_t(3 + i)] = RiseFall(prices[i], ref);
    }
    v.colours[1] = v.colours[2] = v.colours[3];
    std::snprintf(text, sizeof text, "%.0f", double(b.volume));
    v.texts[7] = QString::fromLatin1(text);
    if (futures) {
        std::snprintf(text, sizeof text, "%.0f", double(b.amount));
        v.texts[8] = QString::fromLatin1(text);
    } else {
        v.texts[8] = Amount(double(b.amount));
    }
    v.colours[7] = v.colours[8] = kVolume;
    return v;
}

TCursorPanel::TCursorPanel(QWidget* chart) : QFrame(chart)
{
    setObjectName(QStringLiteral("Panel2"));
    m_colours.fill(0xFFFFFFFF);  // none yet
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    int y = 2;
    auto label = [this, &y](bool caption) {
        auto* l = new QLabel(this);
        l->setGeometry(1, y, kWidth - 2, 14);
        l->setAlignment(caption ? Qt::AlignLeft : Qt::AlignRight);
        y += 14;
        return l;
    };
    m_values[0] = label(false);
    for (size_t i = 0; i < m_captions.size(); ++i) {
        m_captions[i] = label(true);
        m_captions[i]->setText(QString::fromUtf8(kCaptions[i]));
        m_values[i + 1] = label(false);
    }
    setFixedSize(kWidth, y + 2);
    hide();
}

void TCursorPanel::SetFutures(bool futures)
{
    m_captions[7]->setText(futures ? QStringLiteral("持    仓") : QString::fromUtf8(kCaptions[7]));
}

void TCursorPanel::Show(const CursorPanelValues& values, const COLORREF* scheme)
{
    // Palettes only change with the colours: a move of the crosshair mostly sets texts.
    if (scheme[0] != m_background || scheme[30] != m_ink) {
        m_background = scheme[0];
        m_ink = scheme[30];
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(GetRValue(scheme[0]), GetGValue(scheme[0]), GetBValue(scheme[0])));
        pal.setColor(QPalette::WindowText, QColor(GetRValue(scheme[30]), GetGValue(scheme[30]), GetBValue(scheme[30])));
        setPalette(pal);
    }
    for (size_t i = 0; i < m_values.size(); ++i) {
        const COLORREF c = i == 0 ? (scheme[0] ^ 0xFFFFFF) : scheme[values.colours[i]];
        if (c != m_colours[i]) {
            m_colours[i] = c;
            QPalette lp = m_values[i]->palette();
            lp.setColor(QPalette::WindowText, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
            m_values[i]->setPalette(lp);
        }
        m_values[i]->setText(values.texts[i]);
    }
}
