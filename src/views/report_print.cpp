#include <algorithm>
#include <ctime>

#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>

#ifdef VEMO_HAVE_PRINT_SUPPORT
#include <QPrintDialog>
#include <QPrinter>
#endif

#include "controls/msg_draw_grid.h"
#include "platform/message_box.h"
#include "views/report.h"
#include "views/report_fields.h"

namespace report {

QImage PrintPicture(const QImage& window, const QColor* backgrounds, int backgroundCount, bool pageLandscape)
{
    if (window.isNull())
        return QImage();
    QImage src = window.convertToFormat(QImage::Format_RGB32);
    const bool windowLandscape = src.width() > src.height();
    const bool turn = pageLandscape != windowLandscape && src.width() != src.height();
    QImage out(src.size(), QImage::Format_Mono);
    if (out.isNull())
        return QImage();
    out.setColor(0, qRgb(255, 255, 255));
    out.setColor(1, qRgb(0, 0, 0));
    QRgb back[8];
    const int n = std::clamp(backgroundCount, 0, 7);
    for (int i = 0; i < n; ++i)
        back[i] = backgrounds[i].rgb() | 0xFF000000u;
    int count = n;
    if (turn)
        back[count++] = QColor(Qt::lightGray).rgb();  // the button face prints white on a turned page
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb px = line[x] | 0xFF000000u;
            bool white = false;
            for (int i = 0; i < count && !white; ++i)
                white = px == back[i];
            out.setPixel(x, y, white ? 0 : 1);
        }
    }
    if (turn)
        out = out.transformed(QTransform().rotate(90));
    return out;
}

}  // namespace report

namespace {

// The part of the grid's client area that cells cover: the fixed and the visible scrollable
// columns, the title and the rows up to the last one with content.
QSize CellsExtent(const TMsgDrawGrid& grid, int contentRows)
{
    int width = 0;
    for (int c = 0; c < grid.FixedCols(); ++c)
        width += grid.ColWidth(c);
    for (int c = grid.LeftCol(); c < grid.ColCount() && width < grid.ClientWidth(); ++c)
        width += grid.ColWidth(c);
    const int rows = std::min(grid.RowCount(), contentRows);
    const int lines = grid.FixedRows() + std::max(0, rows - grid.TopRow());
    return QSize(std::min(width, grid.ClientWidth()),
                 std::min(lines * grid.DefaultRowHeight(), grid.ClientHeight()));
}

}  // namespace

QImage TReport::PrintImage()
{
    // The paper gets the cells alone (the tab strip, the scroll bars and the empty area past the
    // last column and row mean nothing there), drawn without flash, as a flashing cell would
    // print as a black box, and in plain glyphs, as grey glyph edges would print black and
    // thicken every stroke.
    QFont* fonts[3] = {&m_nameFont, &m_dataFont, &m_titleFont};
    QFont::StyleStrategy screen[3];
    for (int i = 0; i < 3; ++i) {
        screen[i] = fonts[i]->styleStrategy();
        fonts[i]->setStyleStrategy(QFont::StyleStrategy(screen[i] | QFont::NoAntialias));
    }
    m_printing = true;
    m_grid->InvalidateGrid();
    m_grid->FlushPaint();
    const QSize extent = CellsExtent(*m_grid, 1 + m_rows.Count());
    const QImage image = extent.isEmpty() ? QImage() : m_grid->BackBuffer().copy(QRect(QPoint(0, 0), extent));
    m_printing = false;
    for (int i = 0; i < 3; ++i)
        fonts[i]->setStyleStrategy(screen[i]);
    m_grid->InvalidateGrid();
    m_grid->viewport()->update();
    return image;
}

bool TReport::PrintTo(QPagedPaintDevice* device)
{
    if (!device || !m_grid)
        return false;
    const QImage window = PrintImage();
    if (window.isNull())
        return false;
    // The page takes the table's orientation, so that the table prints upright.
    if (window.width() != window.height())
        device->setPageOrientation(window.width() > window.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    const int pageW = device->width();
    const int pageH = device->height();
    if (pageW <= 0 || pageH <= 0)
        return false;
    const QColor backs[4] = {m_colors[17], m_colors[34], m_colors[63], m_colors[64]};
    const QImage picture = report::PrintPicture(window, backs, 4, pageW > pageH);
    if (picture.isNull())
        return false;
    const int mx = pageW / 20;
    const int my = pageH / 20;
    const int innerW = pageW - 2 * mx;
    const int innerH = pageH - 2 * my;
    const double ratio = std::min(double(innerW) / picture.width(), double(innerH) / picture.height());
    const int w = std::max(1, int(picture.width() * ratio) - 1);
    const int h = std::max(1, int(picture.height() * ratio) - 1);
    // Scaled here, pixel by pixel, and drawn 1:1 in device units: a device or viewer that
    // stretches the bitmap itself smooths it and smears the strokes.
    const QImage page = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (page.isNull())
        return false;
    QPainter p;
    if (!p.begin(device))
        return false;
    // The header's 48 units and its place 56 units above the margin are a 600-dpi printer's; a
    // finer device (a PDF file is 1200 dpi) scales them so that the line keeps its size.
    const double unit = std::max(1.0, device->logicalDpiY() / 600.0);
    QFont header(QStringLiteral("宋体"));
    header.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    header.setPixelSize(std::max(1, int(48 * unit)));
    p.setFont(header);
    p.setPen(Qt::black);
    const QString block = report::TabTitle(CurBlock());
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const QString line = block.isEmpty() ? QStringLiteral("行情报价表    %1").arg(when)
                                         : QStringLiteral("行情报价表  %1    %2").arg(block, when);
    const int headerTop = std::max(0, my - int(56 * unit));
    p.drawText(mx, headerTop + QFontMetrics(header, device).ascent(), line);
    p.drawImage(QPoint(mx, my), page);
    return p.end();
}

void TReport::Print()
{
    bool ok = false;
#ifdef VEMO_HAVE_PRINT_SUPPORT
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ok = PrintTo(&printer);
#else
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("打印"), QString(),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QPdfWriter writer(path);
    ok = PrintTo(&writer);
#endif
    if (!ok)
        MessageBox(0, "资源不足，无法打印。  ", "提示", MB_ICONERROR | MB_TOPMOST);
}
