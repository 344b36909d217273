// Painting of the intraday chart into its back buffer: the minute chart of one or several days,
// the tick chart, the tick-detail list, the distribution, the title's quote summary, the progress
// bar and the crosshair; the window gets one copy of the buffer.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QPaintEvent>
#include <QPainter>

#include "core/packed_time.h"
#include "market/data_agent.h"
#include "market/market_data.h"
#include "trend/rend_form.h"
#include "views/report_fields.h"

namespace {

QColor C(COLORREF c) { return TChartSurface::ToColor(c); }

// The comparison colour of v against r: 20 equal or without value, 21 above, 19 below.
int CompareColour(uint32_t v, uint32_t r) { return v == 0 || v == r ? 20 : v > r ? 21 : 19; }

void PaintPolyline(QPainter& p, const QPoint* pts, int n)
{
    if (n == 1)
        p.drawPoint(pts[0]);
    else if (n > 1)
        p.drawPolyline(pts, n);
}

}  // namespace

void TRendForm::FormResize()
{
    const int32_t w = std::max(width(), 1);
    const int32_t h = std::max(height(), 1);
    if (m_chart[2] != w || m_chart[3] != h || m_surface.IsNull()) {
        m_chart[0] = 0;
        m_chart[1] = 0;
        m_chart[2] = w;
        m_chart[3] = h;
        m_surface.Resize(w, h);
    }
    if (m_ticks.Following())
        m_ticks.FollowNewest();
    Refresh(false);
}

void TRendForm::resizeEvent(QResizeEvent* event)
{
    TDrawView::resizeEvent(event);
    if (m_created)
        FormResize();
}

void TRendForm::LayoutTrend()
{
    const QFontMetrics axis(m_axisFont);
    const QFontMetrics time(m_timeFont);
    int32_t left = axis.horizontalAdvance(QStringLiteral("88888.88"));
    int32_t right = axis.horizontalAdvance(QStringLiteral("-100.00%"));
    const int32_t w = m_chart[2] - m_chart[0];
    if (left + right >= w - 10)
        right = 2;
    m_trend.SetClientRect({m_chart[0], m_chart[1], m_chart[2], m_chart[3]});
    if (m_trend.DayCount() == 0)
        PrepareDay(*m_trend.Today());
    m_trend.Layout(RangeFacts(), left, right, kTitleHeight, time.horizontalAdvance(QStringLiteral("88:88")),
                   kTimeAxisHeight);
}

void TRendForm::PaintTrend()
{
    if (m_surface.IsNull())
        return;
    QPainter& p = m_surface.Begin();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], m_chart[3] - m_chart[1], C(Colour(1)));
    const QPen grid1(C(Colour(12)), 0);
    QPen grid2(C(Colour(12)), 2);
    grid2.setCapStyle(Qt::FlatCap);
    QPen dotted(C(Colour(12)), 0, Qt::DotLine);
    const QPen pricePen(C(Colour(44)), 0);
    const QPen averagePen(C(Colour(45)), 0);
    const QPen volumePen(C(Colour(33)), 0);
    const QPen interestPen(C(Colour(51)), 0);
    const QFontMetrics axisMetrics(m_axisFont);
    const int axisAscent = axisMetrics.ascent();
    const int n = m_trend.DayCount();
    char text[48];
    for (int d = 0; d < n; ++d) {
        const TTrendDay& day = *m_trend.Day(d);
        const bool first = d == 0, last = d == n - 1;
        const TTrendDay::Rect& pr = day.PriceRect();
        const TTrendDay::Rect& vr = day.VolumeRect();
        const int32_t plotLeft = pr.left + day.LeftMargin();
        const int32_t plotRight = pr.right - day.RightMargin();
        const int32_t plotTop = pr.top + 2 * day.TopMargin();
        if (day.history) {
            p.fillRect(plotLeft, plotTop, plotRight - plotLeft, pr.bottom - plotTop, C(Colour(61)));
            if (day.HasVolumePane()) {
                const auto span = day.VolumeSpan();
                p.fillRect(plotLeft, span.first, plotRight - plotLeft, span.second - span.first, C(Colour(61)));
            }
        }
        // Price rows and their labels.
        p.setFont(m_axisFont);
        const TTrendDay::ValueLine* rows = day.PriceLines();
        const int rowCount = day.PriceLineCount();
        QColor textColour = C(Colour(21));
        char format[16];
        std::snprintf(format, sizeof format, "%%6.%df", day.Decimals());
        const double unit = double(day.Step()) / day.Divisor();
        for (int i = 0; i < rowCount; ++i) {
            const TTrendDay::ValueLine& r = rows[i];
            p.setPen(grid1);
            p.drawLine(r.x0, r.y, r.x1 + 1, r.y);
            if (r.kind == 1)
                textColour = C(Colour(21));
            else if (r.kind == 2) {
                textColour = C(Colour(20));
                p.drawLine(r.x0, r.y - 1, r.x1 + 1, r.y - 1);
            } else if (r.kind == 3)
                textColour = C(Colour(19));
            if (!r.shown)
                continue;
            p.setPen(textColour);
            if (first) {
                std::snprintf(text, sizeof text, format, r.value * unit);
                const QString s = QString::fromLatin1(text).trimmed();
                p.drawText(r.x0 - 2 - axisMetrics.horizontalAdvance(s), r.y - 5 + axisAscent / 2, s);
            }
            if (last) {
                std::snprintf(text, sizeof text, "%+-.2f%%", r.percent);
                p.drawText(r.x1 + 3, r.y - 5 + axisAscent / 2, QString::fromLatin1(text));
            }
        }
        // Frame: under the title and the pane divider.
        p.setPen(grid1);
        p.drawLine(pr.left - 1, pr.top + day.TopMargin(), pr.right + 1, pr.top + day.TopMargin());
        p.setPen(grid2);
        p.drawLine(pr.left - 1, pr.bottom, pr.right + 1, pr.bottom);
        // Time lines, alternately solid and dotted.
        const auto span = day.VolumeSpan();
        const TTrendDay::TimeLine* tl = day.TimeLines();
        const int tlc = day.TimeLineCount();
        bool solid = true;
        for (int i = 0; i < tlc; ++i) {
            if (!tl[i].shown)
                continue;
            const bool edge = i == 0 || i == tlc - 1;
            p.setPen(solid || edge ? grid1 : dotted);
            solid = !solid;
            p.drawLine(tl[i].x, tl[i].top, tl[i].x, tl[i].bottom);
            if (span.first >= 0)
                p.drawLine(tl[i].x, span.first, tl[i].x, span.second);
        }
        p.setPen(grid1);
        const int32_t edgeBottom = span.first >= 0 ? span.second : (tlc ? tl[0].bottom : pr.bottom);
        if (tlc && (day.DayStyle() == 1 || day.DayStyle() == 2))
            p.drawLine(tl[0].x, tl[0].top, tl[0].x, edgeBottom);
        if (tlc && (day.DayStyle() == 1 || day.DayStyle() == 3))
            p.drawLine(tl[tlc - 1].x, tl[tlc - 1].top, tl[tlc - 1].x, edgeBottom);
        // Average and price lines.
        if (day.AverageCount() >= 2) {
            p.setPen(averagePen);
            p.drawPolyline(day.AveragePoints(), day.AverageCount());
        }
        p.setPen(pricePen);
        PaintPolyline(p, day.PricePoints(), day.PointCount());
        if (day.HasVolumePane()) {
            // Volume rows.
            const TTrendDay::ValueLine* vl = day.VolumeLines();
            const int vc = day.VolumeLineCount();
            for (int i = 0; i < vc; ++i) {
                const TTrendDay::ValueLine& r = vl[i];
                p.setPen(i == vc - 1 ? grid2 : grid1);
                if (i == vc - 1)
                    p.drawLine(r.x0 - 1, r.y, r.x1 + 1, r.y);
                else
                    p.drawLine(r.x0, r.y, r.x1, r.y);
                if (!r.shown || i == vc - 1)
                    continue;
                p.setPen(C(Colour(13)));
                if (first) {
                    const double v = r.value / (m_marketKind == 1 || m_marketKind == 4 ? 100.0 : 1.0);
                    std::snprintf(text, sizeof text, "%-.0f", v);
                    const QString s = QString::fromLatin1(text);
                    p.drawText(r.x0 - 2 - axisMetrics.horizontalAdvance(s), r.y - 5 + axisAscent / 2, s);
                }
                if (last) {
                    if (day.Futures()) {
                        if (i <= vc / 2) {
                            std::snprintf(text, sizeof text, "%-.0f", r.second);
                            p.drawText(r.x1 + 2, r.y - 5 + axisAscent / 2, QString::fromLatin1(text));
                        }
                    } else {
                        std::snprintf(text, sizeof text, "%+-d%%", int(r.percent));
                        p.drawText(r.x1 + 3, r.y - 5 + axisAscent / 2, QString::fromLatin1(text));
                    }
                }
            }
            // Volume bars.
            p.setPen(volumePen);
            const int32_t base = vr.bottom - day.BottomMargin() - 2;
            const QPoint* bars = day.VolumeBars();
            for (int j = 0; j < day.PointCount(); ++j)
                if (bars[j].y() < base)
                    p.drawLine(bars[j].x(), base, bars[j].x(), bars[j].y());
        }
        // Time labels (one day) or the day's date (several).
        p.setFont(m_timeFont);
        p.setPen(C(Colour(30)));
        const QFontMetrics timeMetrics(m_timeFont);
        const TTrendDay::TimeLabel* labels = day.TimeLabels();
        if (n == 1) {
            for (int i = 0; i < day.TimeLabelCount(); ++i)
                if (labels[i].shown)
                    p.drawText(labels[i].x, labels[i].y + timeMetrics.ascent(), QString::fromLatin1(labels[i].text));
        } else if (day.TimeLabelCount() > 0) {
            p.drawText(labels[0].x + timeMetrics.horizontalAdvance(QStringLiteral("88:88")) / 2,
                       labels[0].y + timeMetrics.ascent(), QString::fromLatin1(day.DateLabel()));
        }
        if (day.HasVolumePane() && day.InterestCount() > 0) {
            p.setPen(interestPen);
            PaintPolyline(p, day.InterestPoints(), day.InterestCount());
        }
    }
    // Title, captions and the quote summary.
    if (n > 0) {
        const TTrendDay& day = *m_trend.Day(0);
        const STKPTR key = m_attr.Key();
        QString title;
        int32_t summaryX = 106;
        if (n == 1 && day.history) {
            title = QStringLiteral("%1(%2) %3年%4月%5日")
                        .arg(report::NameText(key), report::CodeText(key))
                        .arg(PackedYear(day.date))
                        .arg(PackedMonth(day.date))
                        .arg(PackedDay(day.date));
            summaryX = 195;
        } else if (n == 1) {
            title = QStringLiteral("%1(%2)").arg(report::NameText(key), report::CodeText(key));
        } else {
            title = QStringLiteral("%1(%2) 最近%3日").arg(report::NameText(key), report::CodeText(key)).arg(n);
            summaryX = 160;
        }
        p.setFont(m_titleFont);
        const QFontMetrics tm(m_titleFont);
        p.setPen(C(Colour(30)));
        p.drawText(day.ClientRect().left + 2, day.ClientRect().top + 3 + tm.ascent(), title);
        summaryX = std::max(summaryX, day.ClientRect().left + 2 + tm.horizontalAdvance(title) + 8);
        QFont caption = m_titleFont;
        caption.setBold(false);
        p.setFont(caption);
        p.setPen(C(Colour(13)));
        const TTrendDay::Rect& pr = day.PriceRect();
        if (day.PriceRect().bottom - day.PriceRect().top > 2 * day.TopMargin() + 1)
            p.drawText(pr.left + day.LeftMargin() + 2, pr.top + day.TopMargin() + 4 + tm.ascent(),
                       QStringLiteral("分时走势图"));
        if (day.HasVolumePane())
            p.drawText(day.VolumeRect().left + day.LeftMargin() + 2, day.VolumeRect().top + 4 + tm.ascent(),
                       QStringLiteral("成交/持仓量"));
        PaintQuoteLine(summaryX);
    }
    if (m_loadPercent != 100)
        PaintProgress();
    m_surface.End();
}

void TRendForm::PaintQuoteLine(int32_t x)
{
    if (m_loadPercent != 100)
        return;
    QPainter& p = m_surface.Painter();
    const report::InstrumentFacts f = report::FactsOf(m_attr.Key());
    p.fillRect(x, 3, m_chart[2] - 1 - x, 15, C(Colour(1)));
    p.setFont(m_titleFont);
    const QFontMetrics tm(m_titleFont);
    const int y = 3 + tm.ascent();
    const uint32_t ref = uint32_t(std::max(f.reference, 0.0));
    char text[64];
    char format[24];
    auto draw = [&](const char* s, int colour) {
        const QString q = QString::fromUtf8(s);
        p.setPen(C(Colour(colour)));
        p.drawText(x, y, q);
        x += tm.horizontalAdvance(q);
    };
    uint32_t time = 0;
    if (const TMarketData* store = m_attr.keyMarket != 255 ? report::StoreOf(m_attr.keyMarket) : nullptr)
        time = store->MarketTime();
    std::snprintf(text, sizeof text, "[%02u:%02u] 最新:", PackedHour(time), PackedMinute(time));
    draw(text, 30);
    const uint32_t last = uint32_t(std::max(f.last, 0.0));
    if (last == 0 || ref == 0) {
        draw("---", 20);
    } else {
        std::snprintf(format, sizeof format, "%%.%df %%+.2f%%%%", m_decimals);
        std::snprintf(text, sizeof text, format, last / double(m_divisor), (double(last) - ref) * 100.0 / ref);
        draw(text, CompareColour(last, ref));
    }
    std::snprintf(format, sizeof format, "%%.%df", m_decimals);
    const std::pair<const char*, double> items[] = {{"  今开:", f.open}, {" 最高:", f.high}, {" 最低:", f.low}};
    for (const auto& [caption, value] : items) {
        draw(caption, 30);
        const uint32_t v = uint32_t(std::max(value, 0.0));
        if (v == 0)
            std::snprintf(text, sizeof text, "---");
        else
            std::snprintf(text, sizeof text, format, v / double(m_divisor));
        draw(text, CompareColour(v, ref));
    }
    draw(" 昨收:", 30);
    if (ref == 0)
        std::snprintf(text, sizeof text, "---");
    else
        std::snprintf(text, sizeof text, format, ref / double(m_divisor));
    draw(text, 20);
}

void TRendForm::PaintProgress()
{
    const int32_t w = m_chart[2] - m_chart[0];
    if (w < 4)
        return;
    QPainter& p = m_surface.Painter();
    p.fillRect(m_chart[0], m_chart[1], w * int32_t(m_loadPercent) / 100, kTitleHeight, C(Colour(33)));
    p.setFont(m_titleFont);
    p.setPen(C(Colour(1)));
    p.drawText(m_chart[0] + 2, m_chart[1] + 3 + QFontMetrics(m_titleFont).ascent(), QStringLiteral("%1%").arg(m_loadPercent));
}

void TRendForm::PaintTick()
{
    if (m_surface.IsNull())
        return;
    QPainter& p = m_surface.Begin();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], m_chart[3] - m_chart[1], C(Colour(1)));
    const QFontMetrics axis(m_axisFont);
    int32_t left = axis.horizontalAdvance(QStringLiteral("88888.88"));
    const int32_t right = axis.horizontalAdvance(QStringLiteral("-100.00%"));
    const bool volumePane = m_ticks.priceShare <= 0.9f;
    const int32_t top = m_chart[1] + 2 * kTitleHeight;
    const int32_t bottom = m_chart[3] - kTimeAxisHeight;
    const int32_t h = std::max(bottom - top, 0);
    const int32_t priceBottom = volumePane ? top + int32_t(h * double(m_ticks.priceShare)) : bottom;
    const TTickSeries::Rect price {m_chart[0] + left, top, m_chart[2] - right, priceBottom};
    const TTickSeries::Rect volume {price.left, priceBottom + kTitleHeight, price.right, bottom};
    const report::InstrumentFacts f = report::FactsOf(m_attr.Key());
    const uint32_t ref = uint32_t(std::max(f.reference, 0.0));
    m_ticks.Layout(price, volume, volumePane, ref);

    const QPen grid1(C(Colour(12)), 0);
    QPen grid2(C(Colour(12)), 2);
    // Frame and value rows: 8 bands, the middle one the reference.
    p.setPen(grid1);
    p.drawLine(m_chart[0], m_chart[1] + kTitleHeight, m_chart[2], m_chart[1] + kTitleHeight);
    p.drawRect(price.left, price.top, price.right - price.left, price.bottom - price.top);
    p.setFont(m_axisFont);
    char text[48], format[16];
    std::snprintf(format, sizeof format, "%%.%df", m_decimals);
    const int bands = 8;
    for (int i = 0; i <= bands; ++i) {
        const int32_t y = price.top + (price.bottom - price.top) * i / bands;
        p.setPen(grid1);
        p.drawLine(price.left, y, price.right, y);
        const double v = m_ticks.PriceMax() - (double(m_ticks.PriceMax()) - m_ticks.PriceMin()) * i / bands;
        const int colour = std::fabs(v - ref) < 0.5 ? 20 : v > ref ? 21 : 19;
        p.setPen(C(Colour(colour)));
        std::snprintf(text, sizeof text, format, v / m_divisor);
        const QString s = QString::fromLatin1(text);
        p.drawText(price.left - 2 - axis.horizontalAdvance(s), y + axis.ascent() / 2 - 1, s);
        if (ref) {
            std::snprintf(text, sizeof text, "%+.2f%%", (v - ref) * 100.0 / ref);
            p.drawText(price.right + 3, y + axis.ascent() / 2 - 1, QString::fromLatin1(text));
        }
    }
    if (volumePane) {
        p.setPen(grid2);
        p.drawLine(m_chart[0], priceBottom, m_chart[2], priceBottom);
        p.setPen(grid1);
        p.drawRect(volume.left, volume.top, volume.right - volume.left, volume.bottom - volume.top);
        p.setPen(C(Colour(13)));
        std::snprintf(text, sizeof text, "%-.0f", m_ticks.VolumeMax());
        const QString s = QString::fromLatin1(text);
        p.drawText(volume.left - 2 - axis.horizontalAdvance(s), volume.top + axis.ascent(), s);
        p.setPen(QPen(C(Colour(33)), 0));
        const QPoint* tops = m_ticks.VolumeTops();
        for (int k = 0; k < m_ticks.PointCount(); ++k)
            if (tops[k].y() < volume.bottom)
                p.drawLine(tops[k].x(), volume.bottom, tops[k].x(), tops[k].y());
    }
    // Time marks under the plot: the first visible trade's time and every ~100 px.
    p.setFont(m_timeFont);
    const QFontMetrics tm(m_timeFont);
    p.setPen(C(Colour(30)));
    const int every = std::max(100 / std::max(m_ticks.TickWidth(), 1), 1);
    for (int k = 0; k < m_ticks.PointCount(); k += every) {
        const uint32_t t = m_ticks.Trade(m_ticks.First() + k).time;
        const int hour = ((int(PackedHour(t)) + m_sessions.hourOffset) % 24 + 24) % 24;
        std::snprintf(text, sizeof text, "%02d:%02u", hour, PackedMinute(t));
        p.drawText(price.left + k * m_ticks.TickWidth(), bottom + 2 + tm.ascent(), QString::fromLatin1(text));
    }
    if (m_ticks.showAverage && m_ticks.PointCount() >= 2) {
        p.setPen(QPen(C(Colour(45)), 0));
        p.drawPolyline(m_ticks.AveragePoints(), m_ticks.PointCount());
    }
    p.setPen(QPen(C(Colour(44)), 0));
    PaintPolyline(p, m_ticks.PricePoints(), m_ticks.PointCount());
    // Title.
    const STKPTR key = m_attr.Key();
    p.setFont(m_titleFont);
    p.setPen(C(Colour(30)));
    const QFontMetrics title(m_titleFont);
    const QString t = QStringLiteral("%1(%2)").arg(report::NameText(key), report::CodeText(key));
    p.drawText(m_chart[0] + 2, m_chart[1] + 3 + title.ascent(), t);
    QFont caption = m_titleFont;
    caption.setBold(false);
    p.setFont(caption);
    p.setPen(C(Colour(13)));
    p.drawText(price.left + 2, m_chart[1] + kTitleHeight + 4 + title.ascent(), QStringLiteral("闪电走势图"));
    PaintQuoteLine(std::max(160, m_chart[0] + 2 + title.horizontalAdvance(t) + 8));
    if (m_loadPercent != 100)
        PaintProgress();
    m_surface.End();
}

void TRendForm::PaintDetailList()
{
    QPainter& p = m_surface.Painter();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], m_chart[3] - m_chart[1], C(Colour(1)));
    const STKPTR key = m_attr.Key();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], 24, C(Colour(34)));
    p.setFont(m_titleFont);
    const QFontMetrics tm(m_titleFont);
    p.setPen(C(Colour(22)));
    p.drawText(m_chart[0] + 4, m_chart[1] + 4 + tm.ascent(),
               QStringLiteral(" 成交明细－%1(%2)").arg(report::NameText(key), report::CodeText(key)));
    p.setFont(m_axisFont);
    const QFontMetrics am(m_axisFont);
    const int rowH = am.height() + 4;
    const int top = m_chart[1] + 24 + rowH;
    const int rows = std::max((m_chart[3] - top) / rowH, 0);
    const int colW = 90;
    const int columns = std::max((m_chart[2] - m_chart[0]) / (colW * 3), 1);
    const int perPage = rows * columns;
    // The trades the list shows: those of at least the big-order threshold.
    m_detailRows.clear();
    for (int i = 0; i < m_ticks.Count(); ++i)
        if (m_ticks.Trade(i).volume >= float(m_bigOrder))
            m_detailRows.push_back(i);
    const int n = int(m_detailRows.size());
    const int first = m_detailFirst < 0 ? std::max(n - perPage, 0) : std::clamp(m_detailFirst, 0, std::max(n - 1, 0));
    const report::InstrumentFacts f = report::FactsOf(key);
    const uint32_t ref = uint32_t(std::max(f.reference, 0.0));
    char text[32], format[16];
    std::snprintf(format, sizeof format, "%%.%df", m_decimals);
    for (int c = 0; c < columns; ++c) {
        const int x = m_chart[0] + c * colW * 3 + 4;
        p.setPen(C(Colour(30)));
        p.drawText(x, m_chart[1] + 24 + 2 + am.ascent(), QStringLiteral("时间"));
        p.drawText(x + colW, m_chart[1] + 24 + 2 + am.ascent(), QStringLiteral("价格"));
        p.drawText(x + 2 * colW, m_chart[1] + 24 + 2 + am.ascent(), QStringLiteral("现手"));
    }
    for (int k = 0; k < perPage && first + k < n; ++k) {
        const TickTrade& t = m_ticks.Trade(m_detailRows[size_t(first + k)]);
        const int c = k / std::max(rows, 1), r = k % std::max(rows, 1);
        const int x = m_chart[0] + c * colW * 3 + 4;
        const int y = top + r * rowH + am.ascent();
        const int hour = ((int(PackedHour(t.time)) + m_sessions.hourOffset) % 24 + 24) % 24;
        std::snprintf(text, sizeof text, "%02d:%02u", hour, PackedMinute(t.time));
        p.setPen(C(Colour(30)));
        p.drawText(x, y, QString::fromLatin1(text));
        std::snprintf(text, sizeof text, format, t.price / double(m_divisor));
        p.setPen(C(Colour(CompareColour(t.price, ref))));
        p.drawText(x + colW, y, QString::fromLatin1(text));
        std::snprintf(text, sizeof text, "%.0f", double(t.volume));
        p.setPen(C(Colour(22)));
        p.drawText(x + 2 * colW, y, QString::fromLatin1(text));
    }
}

void TRendForm::PaintDistribution()
{
    QPainter& p = m_surface.Painter();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], m_chart[3] - m_chart[1], C(Colour(1)));
    const STKPTR key = m_attr.Key();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], kTitleHeight, C(Colour(34)));
    p.setFont(m_titleFont);
    const QFontMetrics tm(m_titleFont);
    p.setPen(C(Colour(22)));
    p.drawText(m_chart[0] + 4, m_chart[1] + 2 + tm.ascent(),
               QStringLiteral(" 价量分布－%1(%2)").arg(report::NameText(key), report::CodeText(key)));
    p.setFont(m_axisFont);
    const QFontMetrics am(m_axisFont);
    const auto& rows = m_distribution.Rows();
    const int rowH = am.height() + 2;
    const int top = m_chart[1] + kTitleHeight + 4;
    const int visible = std::max((m_chart[3] - top) / rowH, 0);
    const int x0 = m_chart[0] + 80, x1 = m_chart[0] + 160;
    const int barW = std::max(m_chart[2] - x1 - 10, 0);
    const uint32_t ref = uint32_t(std::max(report::FactsOf(key).reference, 0.0));
    char text[32], format[16];
    std::snprintf(format, sizeof format, "%%.%df", m_decimals);
    for (int i = 0; i < int(rows.size()) && i < visible; ++i) {
        const int y = top + i * rowH;
        std::snprintf(text, sizeof text, format, rows[size_t(i)].price / double(m_divisor));
        p.setPen(C(Colour(CompareColour(rows[size_t(i)].price, ref))));
        p.drawText(m_chart[0] + 4, y + am.ascent(), QString::fromLatin1(text));
        std::snprintf(text, sizeof text, "%.0f", rows[size_t(i)].volume);
        p.setPen(C(Colour(22)));
        p.drawText(x0, y + am.ascent(), QString::fromLatin1(text));
        const int w = m_distribution.MaxVolume() > 0 ? int(barW * rows[size_t(i)].volume / m_distribution.MaxVolume()) : 0;
        p.fillRect(x1, y + 2, w, rowH - 3, C(Colour(33)));
    }
}

// Drawn over the back buffer's copy: moving the crosshair repaints no chart.
void TRendForm::PaintCrosshair(QPainter& p)
{
    if (!m_crosshair || (m_labelX <= 0 && m_labelY <= 0))
        return;
    p.setPen(QPen(C(Colour(31)), 0, Qt::DashLine));
    if (m_labelX > 0)
        p.drawLine(m_labelX, m_chart[1] + 2 * kTitleHeight, m_labelX, m_chart[3] - kTimeAxisHeight);
    if (m_labelY > 0)
        p.drawLine(m_chart[0], m_labelY, m_chart[2], m_labelY);
    if (!m_readOut.isEmpty()) {
        p.setFont(m_timeFont);
        const QFontMetrics tm(m_timeFont);
        const QStringList lines = m_readOut.split(QLatin1Char('\n'));
        int w = 0;
        for (const QString& l : lines)
            w = std::max(w, tm.horizontalAdvance(l));
        const QRect box(m_chart[0] + 2, m_chart[1] + 2 * kTitleHeight + 2, w + 8, int(lines.size()) * tm.height() + 6);
        p.fillRect(box, C(Colour(1)));
        p.setPen(C(Colour(12)));
        p.drawRect(box);
        p.setPen(C(Colour(31)));
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(box.left() + 4, box.top() + 3 + i * tm.height() + tm.ascent(), lines[i]);
    }
}

void TRendForm::Present() { update(); }

void TRendForm::RepaintChartArea() { Refresh(false); }

void TRendForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_surface.IsNull()) {
        p.fillRect(rect(), C(Colour(1)));
        return;
    }
    p.drawImage(0, 0, m_surface.Image());
    PaintCrosshair(p);
}
