/*
 * Computes and draws a table of dates lying fixed spans after a start date. DrawCycleMarks asks
 * CycleDate for each cell's number and carry, then hands both to FormatCycleDate, which turns the
 * overlong day count into a real date. The two values belong together: without the carry, whole
 * hundreds of days are lost.
 */
#include "views/cycle_date.h"

#include <cmath>
#include <cstdio>

#include <QFont>
#include <QPainter>

#include "core/packed_time.h"
#include "views/view_colors.h"

namespace views {
namespace {
constexpr double kFib[9] = {1, 2, 3, 5, 8, 13, 21, 34, 55};
constexpr double kPeriods[4] = {25.2, 29.53, 87.97, 58.6};
constexpr const char* kColumnNames[4] = {"Sun", "Moon", "Mer2", "Mer1"};
}  // namespace

double CycleDate(double start, int row, int column, int* carry)
{
    if (row < 0 || row > 8)
        row = 0;
    if (column < 0 || column > 3)
        column = 0;
    // From 20240115, row 8 and column 2 add about 652.4 days. Day 15 makes 667.4, so the carry is
    // 6 and the result about 20240167.4; the month digits stay untouched.
    const double a = std::sqrt(kFib[row]) * kPeriods[column];
    const long day = long(std::trunc(start)) % 100;
    const int c = int(std::trunc((double(day) + a) * 0.01));
    if (carry)
        *carry = c;
    return start + a - 100.0 * c;
}

std::string FormatCycleDate(long n, int carry)
{
    if (n < 0)
        n = 0;
    int m = int((n % 10000) / 100);
    // Month 12 first counts as a year and leaves month 0, which the next step turns back into 12
    // of the same year.
    long y = (n / 10000) % 100 + m / 12;
    m %= 12;
    if (m == 0) {
        m = 12;
        y -= 1;
    }
    // Two-digit years: 99 + 1 is 00 (and a leap year as 2000 was), not 100.
    y = (y + 100) % 100;
    // With 20240158 and carry 0, 58 days from January less 31 gives 24-02-27.
    long d = n % 100 + 100L * (carry < 0 ? 0 : carry);
    while (d > MonthLength(uint32_t(y), uint32_t(m))) {
        d -= MonthLength(uint32_t(y), uint32_t(m));
        if (++m > 12) {
            m = 1;
            y = (y + 1) % 100;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02ld-%02d-%02ld", y, m, d);
    return text;
}

QRect DrawCycleMarks(QPainter& p, int left, int top, double start, int h, bool bold)
{
    if (h < 1)
        h = 12;
    // Eleven lines of height l hold the start date, the headings and nine rows.
    const int w = 4 * h + 5, l = h + 1;
    const QRect box(QPoint(left, top), QPoint(left + 4 * w - 2, top + 11 * l));
    p.save();
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(h);
    f.setBold(bold);
    p.setFont(f);
    p.setBrush(ToQColor(ThemeColor(kColorBackground)));
    p.setPen(ToQColor(ThemeColor(kColorFrameInactive)));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(ToQColor(ThemeColor(kColorText)));
    const int ascent = p.fontMetrics().ascent();
    auto text = [&](int x, int y, const QString& s) { p.drawText(x, y + ascent, s); };
    text(left + int(1.5 * w), top + 1, QString::fromStdString(FormatCycleDate(long(start), 0)));
    for (int j = 0; j < 4; ++j)
        text(left + h + j * w, top + l, QString::fromLatin1(kColumnNames[j]));
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 4; ++j) {
            int carry = 0;
            const double date = CycleDate(start, i, j, &carry);
            text(left + 2 + j * w, top + (2 + i) * l, QString::fromStdString(FormatCycleDate(long(date), carry)));
        }
    p.restore();
    return box;
}

}  // namespace views
