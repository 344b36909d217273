#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QStaticText>

class QPainter;

// The pens and the label font every drawn line paints with, made once and shared: a paint of many
// lines sets pens it already has and allocates none. GUI thread only.
class LineStyle final {
public:
    // One-pixel cosmetic pens of the colour, solid or dotted.
    static const QPen& Solid(const QColor& colour);
    static const QPen& Dotted(const QColor& colour);
    // Level labels and cycle numbers: Tahoma, 13 pixels, normal weight.
    static const QFont& LabelFont();
    // Sets the painter's font unless it is that font already (setting one allocates).
    static void UseFont(QPainter& p, const QFont& font);
    // A label laid out once in the label font (plain text, drawn at its top-left corner).
    static QStaticText StaticLabel(const char* latin1);
};
