#include "chart/lines/line_style.h"

#include <array>

#include <QPainter>

namespace {

// A few colours are in use at a time (the lines' own and the glyphs' scheme colours); the oldest
// entry makes room for a new one.
struct PenPair {
    QRgb rgb = 0;
    bool used = false;
    QPen solid;
    QPen dotted;
};

PenPair& PairOf(const QColor& colour)
{
    static std::array<PenPair, 8> pairs;
    static size_t next = 0;
    const QRgb rgb = colour.rgba();
    for (PenPair& p : pairs)
        if (p.used && p.rgb == rgb)
            return p;
    PenPair& p = pairs[next];
    next = (next + 1) % pairs.size();
    p.rgb = rgb;
    p.used = true;
    p.solid = QPen(colour, 1);
    p.solid.setCosmetic(true);  // one pixel wide whatever the transform: the raster engine's fast lines
    p.dotted = p.solid;
    p.dotted.setStyle(Qt::DotLine);
    return p;
}

}  // namespace

const QPen& LineStyle::Solid(const QColor& colour) { return PairOf(colour).solid; }

const QPen& LineStyle::Dotted(const QColor& colour) { return PairOf(colour).dotted; }

const QFont& LineStyle::LabelFont()
{
    // Kept to the end of the program: no font outlives the application's font database.
    static const QFont* font = [] {
        auto* f = new QFont(QStringLiteral("Tahoma"));
        f->setPixelSize(13);
        f->setWeight(QFont::Normal);
        return f;
    }();
    return *font;
}

void LineStyle::UseFont(QPainter& p, const QFont& font)
{
    if (p.font() != font)
        p.setFont(font);
}

QStaticText LineStyle::StaticLabel(const char* latin1)
{
    QStaticText text(QString::fromLatin1(latin1));
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), LabelFont());
    return text;
}
