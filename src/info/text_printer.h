#pragma once

#include <QStringList>

class QPagedPaintDevice;
class QWidget;

// Prints the lines of an information view: the maker's notice and a rule of 41 '-', then every line in
// 9-point "宋体", new pages as the lines fill them (a line taller than a page is cut).
namespace info {

// After the print dialog (a PDF file where the platform has no printing).
void PrintLines(QWidget* owner, const QStringList& lines);
// Onto a device; the number of pages.
int PrintLinesTo(QPagedPaintDevice* device, const QStringList& lines);

}  // namespace info
