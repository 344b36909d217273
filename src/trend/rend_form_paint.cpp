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


// The comparison colour of v against r: 20 equal or without value, 21 above, 19 below.
int CompareColour(uint32_t v, uint32_t r) { return v == 0 || v == r ? 20 : v > r ? 21 : 19; }

// A polyline needs two points, so a single one, such as the first minute of a day, is drawn as a
// dot; with none nothing is drawn.
void PaintPolyline(QPainter& p, const QPoint* pts, int n)
{
    if (n == 1)
        p.drawPoint(pts[0]);
    else if (n > 1)
        p.drawPolyline(pts, n);
}

}  // namespace

// The buffer is reallocated only when the size has changed or there is none yet, but the display
// is laid out and painted each time. Width and height are at least 1, so the buffer never gets an
// empty size.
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
    // A tick chart that follows the newest trade must do so again, since another width shows
    // another number of trades.
    if (m_ticks.Following())
        m_ticks.FollowNewest();
    Refresh(false);
}

void TRendForm::resizeEvent(QResizeEvent* event)
{
    TDrawView::resizeEvent(event);
    // Sizes that arrive before the view is created are left alone.
    if (m_created)
        FormResize();
}

void TRendForm::LayoutTrend()
{
    int32_t right = m_rightMargin;
    const int32_t w = m_chart[2] - m_chart[0];
    // In a narrow window the right margin shrinks to 2 so that some plot remains. With a width of
    // 120 and margins of 60 and 55, 115 >= 110 holds and the percent labels lose their room. Only
    // the local copy changes, so a wider window gets the full margin back.
    if (m_leftMargin + right >= w - 10)
        right = 2;
    m_trend.SetClientRect({m_chart[0], m_chart[1], m_chart[2], m_chart[3]});
    if (m_trend.DayCount() == 0)
        PrepareDay(*m_trend.Today());
    m_trend.Layout(RangeFacts(), m_leftMargin, right, kTitleHeight, m_timeLabelWidth, kTimeAxisHeight);
}

void TRendForm::UseFont(QPainter& p, int font)
{
    // Setting a painter's font copies it: only a change of font is set.
    if (font == m_painterFont)
        return;
    // m_painterFont mirrors the font of the back buffer's painter. A paint pass resets it to -1
    // when it begins; otherwise the first UseFont could be skipped on a painter that does not have
    // that font.
    m_painterFont = font;
    p.setFont(m_texts.Font(font));
}

// Sets the pen but not the painter's font: callers select the same font with UseFont first. y is
// the baseline, which is why callers add the ascent to a top edge.
void TRendForm::DrawText(QPainter& p, int font, int x, int y, const char* text, int colour)
{
    p.setPen(m_pens.Colour(colour));
    m_texts.Draw(p, font, x, y, text);
}

// Rebuilds the text, its prepared layout and its width together, so m_titleText and m_titleWidth
// are valid for the instrument in force only after this call. A pastDate of 0 means no single past
// day; any other value takes precedence over the day count.
const QString& TRendForm::TitleText(int days, uint32_t pastDate)
{
    const STKPTR key = m_attr.Key();
    if (key.Packed() == m_titleKey && days == m_titleDays && pastDate == m_titleDate)
        return m_title;
    m_titleKey = key.Packed();
    m_titleDays = days;
    m_titleDate = pastDate;
    if (pastDate != 0)
        m_title = QStringLiteral("%1(%2) %3年%4月%5日")
                      .arg(report::NameText(key), report::CodeText(key))
                      .arg(PackedYear(pastDate))
                      .arg(PackedMonth(pastDate))
                      .arg(PackedDay(pastDate));
    else if (days <= 1)
        m_title = QStringLiteral("%1(%2)").arg(report::NameText(key), report::CodeText(key));
    else
        m_title = QStringLiteral("%1(%2) 最近%3日").arg(report::NameText(key), report::CodeText(key)).arg(days);
    m_titleText = QStaticText(m_title);
    m_titleText.setTextFormat(Qt::PlainText);
    m_titleText.prepare(QTransform(), m_titleFont);
    m_titleWidth = QFontMetrics(m_titleFont).horizontalAdvance(m_title);
    return m_title;
}

// Paints the days from left to right into the back buffer, each from background to foreground:
// shading, value rows, frame, time lines, then the curves. Later strokes cover earlier ones, so
// the order matters. The value labels are shared: prices stand left of the first day and
// percentages right of the last.
void TRendForm::PaintTrend()
{
    if (m_surface.IsNull())
        return;
    QPainter& p = m_surface.Begin();
    m_painterFont = -1;
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], m_chart[3] - m_chart[1], m_pens.Fill(1));
    const QPen& grid1 = m_pens.Colour(12);
    const QPen& grid2 = m_pens.GridWide();
    const int axisAscent = m_texts.Ascent(kAxisText);
    const int n = m_trend.DayCount();
    char text[48];
    for (int d = 0; d < n; ++d) {
        const TTrendDay& day = *m_trend.Day(d);
        const bool first = d == 0, last = d == n - 1;
        const TTrendDay::Rect& pr = day.PriceRect();
        const TTrendDay::Rect& vr = day.VolumeRect();
        const int32_t plotLeft = pr.left + day.LeftMargin();
        const int32_t plotRight = pr.right - day.RightMargin();
        // The plot starts two top margins down, below the title row and the caption row.
        const int32_t plotTop = pr.top + 2 * day.TopMargin();
        if (day.history) {
            // Past days get their own background in both panes, which tells them apart from today.
            p.fillRect(plotLeft, plotTop, plotRight - plotLeft, pr.bottom - plotTop, m_pens.Fill(61));
            if (day.HasVolumePane()) {
                const auto span = day.VolumeSpan();
                p.fillRect(plotLeft, span.first, plotRight - plotLeft, span.second - span.first, m_pens.Fill(61));
            }
        }
        // Price rows and their labels.
        UseFont(p, kAxisText);
        const TTrendDay::ValueLine* rows = day.PriceLines();
        const int rowCount = day.PriceLineCount();
        // The colour carries over from row to row: a row of kind 1, 2 or 3 sets it, and the rows
        // after it keep it until the next such row. The rows therefore have to be walked in order.
        int textColour = 21;
        char format[16];
        std::snprintf(format, sizeof format, "%%6.%df", day.Decimals());
        // Row values count price steps. With a step of 5 and a divisor of 100, a row value of 210
        // is labelled 210 * 0.05 = 10.50.
        const double unit = double(day.Step()) / day.Divisor();
        for (int i = 0; i < rowCount; ++i) {
            const TTrendDay::ValueLine& r = rows[i];
            p.setPen(grid1);
            p.drawLine(r.x0, r.y, r.x1 + 1, r.y);
            if (r.kind == 1)
                textColour = 21;
            else if (r.kind == 2) {
                textColour = 20;
                // A second line one pixel higher makes this row twice as thick as the others.
                p.drawLine(r.x0, r.y - 1, r.x1 + 1, r.y - 1);
            } else if (r.kind == 3)
                textColour = 19;
            // A row that is not shown keeps its line and loses only its labels.
            if (!r.shown)
                continue;
            if (first) {
                std::snprintf(text, sizeof text, format, r.value * unit);
                const char* label = text;
                // The format pads to six characters; the blanks are skipped so that the measured
                // width is that of the digits and the label ends 2 pixels left of the plot.
                while (*label == ' ')
                    ++label;
                DrawText(p, kAxisText, r.x0 - 2 - m_texts.Width(kAxisText, label), r.y - 5 + axisAscent / 2, label,
                         textColour);
            }
            if (last) {
                std::snprintf(text, sizeof text, "%+-.2f%%", r.percent);
                DrawText(p, kAxisText, r.x1 + 3, r.y - 5 + axisAscent / 2, text, textColour);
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
            p.setPen(solid || edge ? grid1 : m_pens.GridDotted());
            // Flips only for lines that are shown, so the pattern stays regular when some are left
            // out. The first and last line are solid in any case: five shown lines come out solid,
            // dotted, solid, dotted, solid.
            solid = !solid;
            p.drawLine(tl[i].x, tl[i].top, tl[i].x, tl[i].bottom);
            if (span.first >= 0)
                p.drawLine(tl[i].x, span.first, tl[i].x, span.second);
        }
        p.setPen(grid1);
        // The day's edges run down through the gap between the panes to the bottom of the volume
        // pane, where there is one. Style 1 draws both edges, 2 the left one and 3 the right one.
        const int32_t edgeBottom = span.first >= 0 ? span.second : (tlc ? tl[0].bottom : pr.bottom);
        if (tlc && (day.DayStyle() == 1 || day.DayStyle() == 2))
            p.drawLine(tl[0].x, tl[0].top, tl[0].x, edgeBottom);
        if (tlc && (day.DayStyle() == 1 || day.DayStyle() == 3))
            p.drawLine(tl[tlc - 1].x, tl[tlc - 1].top, tl[tlc - 1].x, edgeBottom);
        // Average and price lines.
        if (day.AverageCount() >= 2) {
            // Drawn before the price line, which therefore stays on top where the two meet.
            p.setPen(m_pens.Colour(45));
            p.drawPolyline(day.AveragePoints(), day.AverageCount());
        }
        p.setPen(m_pens.Colour(44));
        PaintPolyline(p, day.PricePoints(), day.PointCount());
        if (day.HasVolumePane()) {
            // Volume rows.
            const TTrendDay::ValueLine* vl = day.VolumeLines();
            const int vc = day.VolumeLineCount();
            for (int i = 0; i < vc; ++i) {
                const TTrendDay::ValueLine& r = vl[i];
                // The last row is the base line of the pane: it uses the wide pen, starts a pixel
                // further left and carries no label.
                p.setPen(i == vc - 1 ? grid2 : grid1);
                if (i == vc - 1)
                    p.drawLine(r.x0 - 1, r.y, r.x1 + 1, r.y);
                else
                    p.drawLine(r.x0, r.y, r.x1, r.y);
                if (!r.shown || i == vc - 1)
                    continue;
                if (first) {
                    // For market kinds 1 and 4 and for indices the label is in hundreds: a row
                    // value of 250000 reads 2500.
                    const double v = r.value / (m_marketKind == 1 || m_marketKind == 4 || m_indexClass ? 100.0 : 1.0);
                    std::snprintf(text, sizeof text, "%-.0f", v);
                    DrawText(p, kAxisText, r.x0 - 2 - m_texts.Width(kAxisText, text), r.y - 5 + axisAscent / 2, text,
                             13);
                }
                if (last) {
                    if (day.Futures()) {
                        // For futures the right side shows the row's second value, and only for
                        // the first half of the rows: with 5 rows, rows 0 to 2.
                        if (i <= vc / 2) {
                            std::snprintf(text, sizeof text, "%-.0f", r.second);
                            DrawText(p, kAxisText, r.x1 + 2, r.y - 5 + axisAscent / 2, text, 13);
                        }
                    } else {
                        std::snprintf(text, sizeof text, "%+-d%%", int(r.percent));
                        DrawText(p, kAxisText, r.x1 + 3, r.y - 5 + axisAscent / 2, text, 13);
                    }
                }
            }
            // Volume bars.
            p.setPen(m_pens.Colour(33));
            // Bars rise from just above the lower margin. One whose top is not above this base is
            // skipped, so a minute without volume leaves no mark.
            const int32_t base = vr.bottom - day.BottomMargin() - 2;
            const QPoint* bars = day.VolumeBars();
            for (int j = 0; j < day.PointCount(); ++j)
                if (bars[j].y() < base)
                    p.drawLine(bars[j].x(), base, bars[j].x(), bars[j].y());
        }
        if (day.HasVolumePane() && day.InterestCount() > 0) {
            // Comes after the volume bars so that they do not hide the line.
            p.setPen(m_pens.Colour(51));
            PaintPolyline(p, day.InterestPoints(), day.InterestCount());
        }
    }
    // Time labels (one day) or each day's date (several), under the plots: one font for all days.
    UseFont(p, kTimeText);
    const int timeAscent = m_texts.Ascent(kTimeText);
    for (int d = 0; d < n; ++d) {
        const TTrendDay& day = *m_trend.Day(d);
        const TTrendDay::TimeLabel* labels = day.TimeLabels();
        if (n == 1) {
            for (int i = 0; i < day.TimeLabelCount(); ++i)
                if (labels[i].shown)
                    DrawText(p, kTimeText, labels[i].x, labels[i].y + timeAscent, labels[i].text, 30);
        } else if (day.TimeLabelCount() > 0) {
            // With several days there is room for one label each: the date, half a label's width
            // to the right of where the first time label would start.
            DrawText(p, kTimeText, labels[0].x + m_timeLabelWidth / 2, labels[0].y + timeAscent, day.DateLabel(), 30);
        }
    }
    // Title, captions and the quote summary.
    if (n > 0) {
        const TTrendDay& day = *m_trend.Day(0);
        const bool pastAlone = n == 1 && day.history;
        // TitleText reads a date of 0 as no past day, so a past day passes at least 1 to keep the
        // dated form of the title.
        TitleText(n, pastAlone ? std::max(day.date, 1u) : 0);
        int32_t summaryX = pastAlone ? 195 : n == 1 ? 106 : 160;
        UseFont(p, kTitleText);
        p.setPen(m_pens.Colour(30));
        if (day.PriceCaptionShown())
            p.drawStaticText(day.ClientRect().left + 2, day.ClientRect().top + 3, m_titleText);
        // The summary starts at a fixed column unless the title reaches further. For one live day
        // at left edge 0 with a title 180 wide, it moves from 106 to 2 + 180 + 8 = 190.
        summaryX = std::max(summaryX, day.ClientRect().left + 2 + m_titleWidth + 8);
        UseFont(p, kCaptionText);
        const int captionAscent = m_texts.Ascent(kCaptionText);
        const TTrendDay::Rect& pr = day.PriceRect();
        if (day.PriceCaptionShown())
            DrawText(p, kCaptionText, pr.left + day.LeftMargin() + 2, pr.top + day.TopMargin() + 4 + captionAscent,
                     "分时走势图", 13);
        if (day.HasVolumePane() && day.VolumeCaptionShown())
            DrawText(p, kCaptionText, day.VolumeRect().left + day.LeftMargin() + 2,
                     day.VolumeRect().top + 4 + captionAscent, "成交/持仓量", 13);
        PaintQuoteLine(summaryX);
    }
    // Comes last, because the bar lies over the title row. PaintQuoteLine draws nothing during a
    // load, so the two never compete for that row.
    if (m_loadPercent != 100)
        PaintProgress();
    m_surface.End();
}

// Writes the quote summary from x to the right edge of the title row. It draws with the painter of
// the pass in progress, so it may be called only between Begin and End of the back buffer.
void TRendForm::PaintQuoteLine(int32_t x)
{
    if (m_loadPercent != 100)
        return;
    QPainter& p = m_surface.Painter();
    const report::InstrumentFacts f = report::FactsOf(m_attr.Key());
    p.fillRect(x, 3, m_chart[2] - 1 - x, 15, m_pens.Fill(1));
    UseFont(p, kTitleText);
    const int y = 3 + m_texts.Ascent(kTitleText);
    // Negative figures become 0, which stands for no value below; converting a negative double to
    // an unsigned type is undefined.
    const uint32_t ref = uint32_t(std::max(f.reference, 0.0));
    char text[64];
    char format[24];
    // Each piece moves x on by its own width, so the order of the calls is the order on screen.
    auto draw = [&](const char* s, int colour) {
        DrawText(p, kTitleText, x, y, s, colour);
        x += m_texts.Width(kTitleText, s);
    };
    uint32_t time = 0;
    if (const TMarketData* store = m_attr.keyMarket != 255 ? report::StoreOf(m_attr.keyMarket) : nullptr)
        time = store->MarketTime();
    std::snprintf(text, sizeof text, "[%02u:%02u] 最新:", PackedHour(time), PackedMinute(time));
    draw(text, 30);
    const uint32_t last = uint32_t(std::max(f.last, 0.0));
    // Without a last price or a reference there is no change to compute, and the division by ref
    // is avoided.
    if (last == 0 || ref == 0) {
        draw("---", 20);
    } else {
        // The doubled signs survive into the second format: with 2 decimals it becomes "%.2f
        // %+.2f%%". A last price of 1050 against 1000 with a divisor of 100 then reads "10.50
        // +5.00%".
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
    // The bar grows with the percentage: at 25 percent of an 800 pixel chart it is 200 wide.
    p.fillRect(m_chart[0], m_chart[1], w * int32_t(m_loadPercent) / 100, kTitleHeight, m_pens.Fill(33));
    UseFont(p, kTitleText);
    char text[16];
    std::snprintf(text, sizeof text, "%u%%", m_loadPercent);
    DrawText(p, kTitleText, m_chart[0] + 2, m_chart[1] + 3 + m_texts.Ascent(kTitleText), text, 1);
}

// Paints the trades of the visible window at even spacing, not by time. The panes are worked out
// first and handed to m_ticks.Layout, which has to run before the points, bars and price range are
// read.
void TRendForm::PaintTick()
{
    if (m_surface.IsNull())
        return;
    QPainter& p = m_surface.Begin();
    m_painterFont = -1;
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], m_chart[3] - m_chart[1], m_pens.Fill(1));
    const int32_t left = m_leftMargin;
    const int32_t right = m_rightMargin;
    const bool volumePane = m_ticks.priceShare <= 0.9f;
    const int32_t top = m_chart[1] + 2 * kTitleHeight;
    const int32_t bottom = m_chart[3] - kTimeAxisHeight;
    const int32_t h = std::max(bottom - top, 0);
    // In a chart 500 high, top is 36, bottom 484 and h 448; a share of 0.75 puts the price pane's
    // lower edge at 36 + 336 = 372. The volume pane starts one title height below that, at 390.
    const int32_t priceBottom = volumePane ? top + int32_t(h * double(m_ticks.priceShare)) : bottom;
    const TTickSeries::Rect price {m_chart[0] + left, top, m_chart[2] - right, priceBottom};
    const TTickSeries::Rect volume {price.left, priceBottom + kTitleHeight, price.right, bottom};
    const report::InstrumentFacts f = report::FactsOf(m_attr.Key());
    const uint32_t ref = uint32_t(std::max(f.reference, 0.0));
    m_ticks.Layout(price, volume, volumePane, ref);

    const QPen& grid1 = m_pens.Colour(12);
    const QPen& grid2 = m_pens.GridWide();
    const int axisAscent = m_texts.Ascent(kAxisText);
    // Frame and value rows: 8 bands, the middle one the reference.
    p.setPen(grid1);
    p.drawLine(m_chart[0], m_chart[1] + kTitleHeight, m_chart[2], m_chart[1] + kTitleHeight);
    p.drawRect(price.left, price.top, price.right - price.left, price.bottom - price.top);
    UseFont(p, kAxisText);
    char text[48], format[16];
    std::snprintf(format, sizeof format, "%%.%df", m_decimals);
    const int bands = 8;
    for (int i = 0; i <= bands; ++i) {
        const int32_t y = price.top + (price.bottom - price.top) * i / bands;
        p.setPen(grid1);
        p.drawLine(price.left, y, price.right, y);
        // Steps from the highest price down in eighths. With a range of 920 to 1080, row 4 is 1080
        // - 160 * 4 / 8 = 1000.
        const double v = m_ticks.PriceMax() - (double(m_ticks.PriceMax()) - m_ticks.PriceMin()) * i / bands;
        // Row values may be fractional, so anything within half a price unit of the reference
        // counts as equal to it.
        const int colour = std::fabs(v - ref) < 0.5 ? 20 : v > ref ? 21 : 19;
        std::snprintf(text, sizeof text, format, v / m_divisor);
        DrawText(p, kAxisText, price.left - 2 - m_texts.Width(kAxisText, text), y + axisAscent / 2 - 1, text, colour);
        // Without a reference price the rows keep their prices but get no percentages.
        if (ref) {
            std::snprintf(text, sizeof text, "%+.2f%%", (v - ref) * 100.0 / ref);
            DrawText(p, kAxisText, price.right + 3, y + axisAscent / 2 - 1, text, colour);
        }
    }
    if (volumePane) {
        p.setPen(grid2);
        p.drawLine(m_chart[0], priceBottom, m_chart[2], priceBottom);
        p.setPen(grid1);
        p.drawRect(volume.left, volume.top, volume.right - volume.left, volume.bottom - volume.top);
        std::snprintf(text, sizeof text, "%-.0f", m_ticks.VolumeMax());
        DrawText(p, kAxisText, volume.left - 2 - m_texts.Width(kAxisText, text), volume.top + axisAscent, text, 13);
        p.setPen(m_pens.Colour(33));
        const QPoint* tops = m_ticks.VolumeTops();
        // Trades whose bar has no height above the pane's lower edge are skipped.
        for (int k = 0; k < m_ticks.PointCount(); ++k)
            if (tops[k].y() < volume.bottom)
                p.drawLine(tops[k].x(), volume.bottom, tops[k].x(), tops[k].y());
    }
    // Time marks under the plot: the first visible trade's time and every ~100 px.
    UseFont(p, kTimeText);
    const int timeAscent = m_texts.Ascent(kTimeText);
    // The number of trades between two time marks: at 8 pixels a trade it is 12, or 96 pixels. The
    // inner limit avoids a division by zero, the outer one keeps the loop moving when ticks are
    // wider than 100 pixels.
    const int every = std::max(100 / std::max(m_ticks.TickWidth(), 1), 1);
    for (int k = 0; k < m_ticks.PointCount(); k += every) {
        const uint32_t t = m_ticks.Trade(m_ticks.First() + k).time;
        // Wraps the shifted hour into 0 to 23, also when the offset makes it negative: 2 - 5 = -3
        // becomes 21.
        const int hour = ((int(PackedHour(t)) + m_sessions.hourOffset) % 24 + 24) % 24;
        std::snprintf(text, sizeof text, "%02d:%02u", hour, PackedMinute(t));
        DrawText(p, kTimeText, price.left + k * m_ticks.TickWidth(), bottom + 2 + timeAscent, text, 30);
    }
    if (m_ticks.showAverage && m_ticks.PointCount() >= 2) {
        p.setPen(m_pens.Colour(45));
        p.drawPolyline(m_ticks.AveragePoints(), m_ticks.PointCount());
    }
    p.setPen(m_pens.Colour(44));
    PaintPolyline(p, m_ticks.PricePoints(), m_ticks.PointCount());
    // Title.
    TitleText(1, 0);
    UseFont(p, kTitleText);
    p.setPen(m_pens.Colour(30));
    p.drawStaticText(m_chart[0] + 2, m_chart[1] + 3, m_titleText);
    UseFont(p, kCaptionText);
    DrawText(p, kCaptionText, price.left + 2, m_chart[1] + kTitleHeight + 4 + m_texts.Ascent(kCaptionText), "闪电走势图",
             13);
    PaintQuoteLine(std::max(160, m_chart[0] + 2 + m_titleWidth + 8));
    if (m_loadPercent != 100)
        PaintProgress();
    m_surface.End();
}

void TRendForm::PaintListCaption(const char* caption, int32_t top)
{
    QPainter& p = m_surface.Painter();
    UseFont(p, kTitleText);
    const int x = m_chart[0] + 4;
    DrawText(p, kTitleText, x, top + m_texts.Ascent(kTitleText), caption, 22);
    TitleText(1, 0);
    // Static text is placed by its top edge, whereas DrawText wants a baseline; hence top here and
    // top plus the ascent above, which puts both on one line.
    p.drawStaticText(x + m_texts.Width(kTitleText, caption), top, m_titleText);
}

// Lays the trades out in groups of three 90 pixel columns, filled downwards and then to the right.
// The caption takes 24 pixels and the column headings one row.
void TRendForm::PaintDetailList()
{
    QPainter& p = m_surface.Painter();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], m_chart[3] - m_chart[1], m_pens.Fill(1));
    const STKPTR key = m_attr.Key();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], 24, m_pens.Fill(34));
    PaintListCaption(" 成交明细－", m_chart[1] + 4);
    UseFont(p, kAxisText);
    const QFontMetrics am(m_axisFont);
    const int rowH = am.height() + 4;
    const int top = m_chart[1] + 24 + rowH;
    const int rows = std::max((m_chart[3] - top) / rowH, 0);
    const int colW = 90;
    // A group is 270 wide, so a chart of 800 holds two; a narrower one still gets one group.
    const int columns = std::max((m_chart[2] - m_chart[0]) / (colW * 3), 1);
    const int perPage = rows * columns;
    // The trades the list shows: those of at least the big-order threshold.
    m_detailRows.clear();
    // Collects positions in the tick series, not copies of the trades. The row numbers below count
    // within this list, so they differ from trade numbers once a threshold leaves trades out.
    for (int i = 0; i < m_ticks.Count(); ++i)
        if (m_ticks.Trade(i).volume >= float(m_bigOrder))
            m_detailRows.push_back(i);
    const int n = int(m_detailRows.size());
    // A negative start shows the last page: 500 rows with 80 to a page begin at 420. A start set
    // by paging was limited by the number of trades, so it is limited again here by the rows that
    // passed the threshold.
    const int first = m_detailFirst < 0 ? std::max(n - perPage, 0) : std::clamp(m_detailFirst, 0, std::max(n - 1, 0));
    const report::InstrumentFacts f = report::FactsOf(key);
    const uint32_t ref = uint32_t(std::max(f.reference, 0.0));
    char text[32], format[16];
    std::snprintf(format, sizeof format, "%%.%df", m_decimals);
    for (int c = 0; c < columns; ++c) {
        const int x = m_chart[0] + c * colW * 3 + 4;
        DrawText(p, kAxisText, x, m_chart[1] + 24 + 2 + am.ascent(), "时间", 30);
        DrawText(p, kAxisText, x + colW, m_chart[1] + 24 + 2 + am.ascent(), "价格", 30);
        DrawText(p, kAxisText, x + 2 * colW, m_chart[1] + 24 + 2 + am.ascent(), "现手", 30);
    }
    for (int k = 0; k < perPage && first + k < n; ++k) {
        const TickTrade& t = m_ticks.Trade(m_detailRows[size_t(first + k)]);
        // With 40 rows to a group, entry 45 goes to group 1, row 5.
        const int c = k / std::max(rows, 1), r = k % std::max(rows, 1);
        const int x = m_chart[0] + c * colW * 3 + 4;
        const int y = top + r * rowH + am.ascent();
        const int hour = ((int(PackedHour(t.time)) + m_sessions.hourOffset) % 24 + 24) % 24;
        std::snprintf(text, sizeof text, "%02d:%02u", hour, PackedMinute(t.time));
        DrawText(p, kAxisText, x, y, text, 30);
        std::snprintf(text, sizeof text, format, t.price / double(m_divisor));
        DrawText(p, kAxisText, x + colW, y, text, CompareColour(t.price, ref));
        std::snprintf(text, sizeof text, "%.0f", double(t.volume));
        DrawText(p, kAxisText, x + 2 * colW, y, text, 22);
    }
}

// Draws one line per price: the price, its volume and a bar. Entries that do not fit the height
// are left out at the end.
void TRendForm::PaintDistribution()
{
    QPainter& p = m_surface.Painter();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], m_chart[3] - m_chart[1], m_pens.Fill(1));
    const STKPTR key = m_attr.Key();
    p.fillRect(m_chart[0], m_chart[1], m_chart[2] - m_chart[0], kTitleHeight, m_pens.Fill(34));
    PaintListCaption(" 价量分布－", m_chart[1] + 2);
    UseFont(p, kAxisText);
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
        DrawText(p, kAxisText, m_chart[0] + 4, y + am.ascent(), text, CompareColour(rows[size_t(i)].price, ref));
        std::snprintf(text, sizeof text, "%.0f", rows[size_t(i)].volume);
        DrawText(p, kAxisText, x0, y + am.ascent(), text, 22);
        // Bars are scaled to the largest volume: with 600 pixels available, 300 out of 1200 gives
        // 150. A maximum of 0 gives no bar instead of a division by zero.
        const int w = m_distribution.MaxVolume() > 0 ? int(barW * rows[size_t(i)].volume / m_distribution.MaxVolume()) : 0;
        p.fillRect(x1, y + 2, w, rowH - 3, m_pens.Fill(33));
    }
}

// Drawn over the back buffer's copy: moving the crosshair repaints no chart.
void TRendForm::PaintCrosshair(QPainter& p)
{
    // Both coordinates at or below 0 mean that the crosshair has no position yet.
    if (!m_crosshair || (m_labelX <= 0 && m_labelY <= 0))
        return;
    p.setPen(m_pens.CrosshairDashed());
    if (m_labelX > 0)
        p.drawLine(m_labelX, m_chart[1] + 2 * kTitleHeight, m_labelX, m_chart[3] - kTimeAxisHeight);
    if (m_labelY > 0)
        p.drawLine(m_chart[0], m_labelY, m_chart[2], m_labelY);
    if (!m_readOut.isEmpty()) {
        // Set directly and not through UseFont, since this painter belongs to the window while
        // m_painterFont describes the back buffer's.
        p.setFont(m_timeFont);
        const QFontMetrics tm(m_timeFont);
        int w = 0, count = 0;
        // The text is walked twice: the first pass finds the widest line and the line count, since
        // the box must be filled before the text goes on top of it.
        for (QStringView l : QStringView(m_readOut).tokenize(u'\n')) {
            // Wraps the characters without copying them, which holds because m_readOut is not
            // changed while painting.
            w = std::max(w, tm.horizontalAdvance(QString::fromRawData(l.data(), l.size())));
            ++count;
        }
        const QRect box(m_chart[0] + 2, m_chart[1] + 2 * kTitleHeight + 2, w + 8, count * tm.height() + 6);
        p.fillRect(box, m_pens.Fill(1));
        p.setPen(m_pens.Colour(12));
        p.drawRect(box);
        p.setPen(m_pens.Colour(31));
        int i = 0;
        for (QStringView l : QStringView(m_readOut).tokenize(u'\n'))
            p.drawText(box.left() + 4, box.top() + 3 + i++ * tm.height() + tm.ascent(),
                       QString::fromRawData(l.data(), l.size()));
    }
}

// Only schedules the copy to the window; Qt merges several requests into one paint event.
void TRendForm::Present() { update(); }

// Passes false, so the tick series is not rebound.
void TRendForm::RepaintChartArea() { Refresh(false); }

void TRendForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Before the first layout there is no buffer, so the window just gets the background colour.
    if (m_surface.IsNull()) {
        p.fillRect(rect(), m_pens.Fill(1));
        return;
    }
    p.drawImage(0, 0, m_surface.Image());
    PaintCrosshair(p);
}
