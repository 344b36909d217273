/*
 * Prints a list of lines, measuring them first, having PlaceLines assign pages and positions, and
 * then drawing them in order. PrintLines chooses the target, a printer or a PDF file, and
 * PrintLinesTo does the same work for either.
 */
#include "info/text_printer.h"

#include <QDate>
#include <QFileDialog>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#ifdef VEMO_HAVE_PRINT_SUPPORT
#include <QPrintDialog>
#include <QPrinter>
#endif

#include "info/print_pager.h"

namespace info {

int PrintLinesTo(QPagedPaintDevice* device, const QStringList& lines)
{
    QPainter p;
    // A device that cannot be painted on gives 0 pages.
    if (!p.begin(device))
        return 0;
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    p.setFont(font);
    p.setPen(Qt::black);
    // Measuring against the device gives widths and heights in its own resolution, the units in
    // which the lines are drawn.
    const QFontMetrics fm(font, device);
    // The margin is a third of an inch at any resolution: 200 dots at 600 dpi, 400 at 1200.
    const int margin = 200 * device->logicalDpiX() / 600;
    const int pageWidth = device->width();
    const int pageHeight = device->height();
    QStringList all;
    all << QStringLiteral("Vemo 行情分析系统  %1").arg(QDate::currentDate().year()) << QString(41, QLatin1Char('-'));
    all << lines;
    std::vector<LineExtent> extents;
    extents.reserve(size_t(all.size()));
    for (const QString& line : all)
        extents.push_back(LineExtent{fm.horizontalAdvance(line), fm.height()});
    const std::vector<PrintedLine> placed = PlaceLines(extents, pageWidth, pageHeight, margin, margin);
    int page = 0;
    // Entry i of placed belongs to line i of all, so both must keep the same order and the two
    // heading lines count as well.
    for (size_t i = 0; i < placed.size(); ++i) {
        while (page < placed[i].page) {
            device->newPage();
            ++page;
        }
        if (placed[i].height <= 0)
            continue;
        p.save();
        // The text rectangle is a full page high, so the clip is what holds a line to its assigned
        // height. Saving and restoring the painter keeps it from affecting the next line.
        p.setClipRect(QRect(margin, placed[i].y, pageWidth - 2 * margin, placed[i].height));
        p.drawText(QRect(margin, placed[i].y, pageWidth - 2 * margin, pageHeight), Qt::TextWordWrap,
                   all[qsizetype(i)]);
        p.restore();
    }
    p.end();
    return page + 1;
}

void PrintLines(QWidget* owner, const QStringList& lines)
{
#ifdef VEMO_HAVE_PRINT_SUPPORT
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, owner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintLinesTo(&printer, lines);
#else
    const QString path =
        QFileDialog::getSaveFileName(owner, QStringLiteral("打印"), QString(), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QPdfWriter writer(path);
    PrintLinesTo(&writer, lines);
#endif
}

}  // namespace info
