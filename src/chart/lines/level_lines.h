#pragma once

#include <array>

#include <QStaticText>

#include "chart/lines/tline.h"

// Horizontal levels across the pane between and beyond two anchors: the golden section (5: 0, 100,
// 38.2, 50, 61.8, 161.8 and 261.8 %), the percentages (6: quarters) and the complex percentages
// (29: eighths and thirds). Each level is a point pair (L, y) - (R, y) holding the price at y; the
// dotted levels carry their label at the left and their price at the right.
class LevelLines final : public TLine {
public:
    explicit LevelLines(uint16_t kind);

    int LevelCount() const { return pointCount / 2; }
    // A level is drawn when its row lies inside the pane (kind 5 on the edges too).
    bool LevelShown(int level) const;

protected:
    void ComputePoints() override;
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
    // The golden section is measured from the second press back toward the first.
    bool AnchorsPlaced() override;

private:
    bool SolidLevel(int level) const;
    void SetLevel(int level, double y);

    struct PriceLabel {
        char made[32] = {};
        QStaticText text;
    };
    mutable std::array<PriceLabel, 11> m_prices;
};
