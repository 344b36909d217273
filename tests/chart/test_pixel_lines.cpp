// One-pixel segments written straight into the chart's image: the pixels of the true line, one a
// step of the major axis, nothing outside the clip, and the painter used where it cannot be done.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <QImage>
#include <QPainter>

#include "chart/lines/pixel_lines.h"
#include "platform/test_app.h"

namespace {

struct Segment {
    const char* what;
    int x0, y0, x1, y1;
};

bool Lit(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) != 0; }

}  // namespace

TEST(PixelLines, ThePixelsOfTheTrueLineInsideTheClip)
{
    TestAppEnvironment::Get();
    const QRect clip(20, 10, 160, 80);  // columns 20-179, rows 10-89
    const Segment cases[] = {
        {"level", 0, 50, 199, 50},
        {"upright", 100, -1000, 100, 1000},
        {"diagonal", 20, 10, 179, 169},
        {"shallow, right to left", 190, 30, 5, 70},
        {"steep", 60, 95, 75, 5},
        {"ends far outside", -10000000, -9999950, 10000000, 10000050},
        {"a point", 50, 50, 50, 50},
    };
    for (const Segment& s : cases) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            p.setPen(QPen(QColor(255, 255, 0), 1));
            p.setClipRect(clip);
            ASSERT_TRUE(PixelLines::Draw(p, s.x0, s.y0, s.x1, s.y1, false)) << s.what;
        }
        const bool xMajor = std::abs(double(s.x1) - s.x0) >= std::abs(double(s.y1) - s.y0);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                if (!Lit(image, x, y))
                    continue;
                EXPECT_TRUE(clip.contains(x, y)) << s.what << " outside at " << x << "," << y;
                EXPECT_EQ(image.pixel(x, y), 0xFFFFFF00u) << s.what;
                // On the true line: within half a pixel along the minor axis.
                if (s.x0 == s.x1 && s.y0 == s.y1)
                    continue;
                const double off = xMajor ? std::abs(s.y0 + (double(s.y1) - s.y0) * (x - s.x0) / (double(s.x1) - s.x0) - y)
                                          : std::abs(s.x0 + (double(s.x1) - s.x0) * (y - s.y0) / (double(s.y1) - s.y0) - x);
                EXPECT_LE(off, 0.5 + 1e-9) << s.what << " at " << x << "," << y;
            }
        // One pixel a column (or a row) wherever the line is inside the clip: no gaps.
        const int lo = xMajor ? clip.left() : clip.top();
        const int hi = xMajor ? clip.right() : clip.bottom();
        for (int a = lo; a <= hi; ++a) {
            const double along = xMajor ? (a - s.x0) / (double(s.x1) - s.x0) : (a - s.y0) / (double(s.y1) - s.y0);
            if (s.x0 == s.x1 && s.y0 == s.y1)
                break;
            if (!(along >= 0 && along <= 1))
                continue;
            const double b = xMajor ? s.y0 + along * (double(s.y1) - s.y0) : s.x0 + along * (double(s.x1) - s.x0);
            const int mb = int(std::floor(b + 0.5));
            if (mb < (xMajor ? clip.top() : clip.left()) + 1 || mb > (xMajor ? clip.bottom() : clip.right()) - 1)
                continue;
            int count = 0;
            for (int m = 0; m < (xMajor ? 100 : 200); ++m)
                count += xMajor ? Lit(image, a, m) : Lit(image, m, a);
            EXPECT_EQ(count, 1) << s.what << " at " << a;
        }
    }
}

TEST(PixelLines, DotsTranslationAndPaintersItCannotServe)
{
    TestAppEnvironment::Get();
    QImage image(100, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::white, 1));
        p.translate(10, 5);
        ASSERT_TRUE(PixelLines::Draw(p, 0, 0, 30, 0, true));
    }
    // One pixel on, two off, from the start, moved by the translation.
    for (int x = 10; x <= 40; ++x)
        EXPECT_EQ(Lit(image, x, 5), (x - 10) % 3 == 0) << x;
    EXPECT_FALSE(Lit(image, 0, 0));
    // Smoothing, a scale, a translucent pen or another kind of device: left to the painter.
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 1));
    p.setRenderHint(QPainter::Antialiasing, true);
    EXPECT_FALSE(PixelLines::Draw(p, 0, 0, 10, 10, false));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(2, 2);
    EXPECT_FALSE(PixelLines::Draw(p, 0, 0, 10, 10, false));
    p.resetTransform();
    p.setPen(QPen(QColor(255, 255, 255, 128), 1));
    EXPECT_FALSE(PixelLines::Draw(p, 0, 0, 10, 10, false));
    // A copy taken while the image is painted keeps its pixels; the painted image gets the line.
    p.setPen(QPen(Qt::white, 1));
    const QImage copy = image;
    EXPECT_TRUE(PixelLines::Draw(p, 50, 15, 60, 15, false));
    EXPECT_FALSE(Lit(copy, 55, 15));
    EXPECT_TRUE(Lit(image, 55, 15));
    p.end();
    QImage mono(16, 16, QImage::Format_RGB16);
    QPainter q(&mono);
    q.setPen(QPen(Qt::white, 1));
    EXPECT_FALSE(PixelLines::Draw(q, 0, 0, 10, 10, false));
}
