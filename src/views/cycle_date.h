#pragma once

#include <string>

#include <QRect>

class QPainter;

// The time-cycle table of the K-line chart: for a start date (yyyymmdd as a number) the dates
// that lie sqrt(F[i]) times one of four periods later, F = 1, 2, 3, 5, 8, 13, 21, 34, 55 (rows
// 0..8) and the periods 25.2, 29.53, 87.97, 58.6 days ("Sun", "Moon", "Mer2", "Mer1").
namespace views {

// The start plus the row's and column's span. The day digits may pass 99: the whole hundreds
// of days taken out of the day digits come back in *carry (for FormatCycleDate). A row outside
// 0..8 counts as row 0; a column outside 0..3 as column 0.
double CycleDate(double start, int row, int column, int* carry);
// "yy-mm-dd" of a yyyymmdd number whose day digits may run past the month's end, plus carry
// hundreds of days.
std::string FormatCycleDate(long number, int carry);
// Draws the table at (left, top) with a font of that pixel height; returns its rectangle
// (left, top, left + 4w - 2, top + 11l) with w = 4h + 5, l = h + 1.
QRect DrawCycleMarks(QPainter& p, int left, int top, double start, int fontHeight, bool bold);

}  // namespace views
