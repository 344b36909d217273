// The back buffer writes texts in the font it was given: glyph runs for printable ASCII, laid-out
// texts for the rest, each as a painter given the same font would write it.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPainter>

#include "chart/chart_surface.h"
#include "platform/test_app.h"

namespace {

// The inked columns' span of an image drawn on black.
std::pair<int, int> InkedSpan(const QImage& image)
{
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

QImage SurfaceText(const QFont& font, const QString& text)
{
    TChartSurface s;
    s.Resize(400, 40);
    s.Begin();
    s.FillRect(0, 0, 400, 40, 0);
    s.SetFont(font);
    s.DrawText(4, 4, text, 0xFFFFFF);
    s.End();
    return s.Image().copy();
}

QImage PainterText(const QFont& font, const QString& text)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QPoint(4, 4 + QFontMetrics(font).ascent()), text);
    return image;
}

TEST(ChartSurface, TextsComeOutInTheChosenFace)
{
    TestAppEnvironment::Get();
    // A face other than the application's, so that falling back to the default shows.
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPixelSize(13);
    chosen.setBold(true);
    QFont fallback = QFont();
    fallback.setPixelSize(13);
    ASSERT_NE(QFontInfo(chosen).family(), QFontInfo(fallback).family()) << "needs two installed faces";
    // Laid out (not ASCII) and a glyph run (ASCII) of the same Latin letters.
    for (const QString& text : {QStringLiteral("成交量 WWW Mammoth quay"), QStringLiteral("WWW Mammoth quay 123")}) {
        SCOPED_TRACE(text.toStdString());
        const auto surface = InkedSpan(SurfaceText(chosen, text));
        const auto painter = InkedSpan(PainterText(chosen, text));
        const auto other = InkedSpan(PainterText(fallback, text));
        ASSERT_NE(painter.second - painter.first, other.second - other.first);
        EXPECT_LE(std::abs(surface.first - painter.first), 1);
        EXPECT_LE(std::abs(surface.second - painter.second), 1);
    }
}

}  // namespace
