#pragma once

#include "chart/lines/tline.h"

// The regression band (13) and channel (14): the least-squares line through the closes of the bars
// from anchor 0 to anchor 1 (in pixel heights above the pane's bottom), with its parallels through
// the highest high and the lowest low of the stretch. Points 0-1 the upper line, 2-3 the lower, 4-5
// the middle one; the channel's points 6, 7, 8 continue the upper, middle and lower lines to the
// right edge.
class RegressionLines final : public TLine {
public:
    explicit RegressionLines(bool channel) : TLine(channel ? 14 : 13, 2, channel ? 9 : 6) {}

    // The fit of the last computation: height above the bottom c + k × (bar − first bar).
    struct Fit {
        bool valid = false;
        int64_t firstBar = 0;
        int64_t lastBar = 0;
        double slope = 0;      // k
        double intercept = 0;  // c
        double upper = 0;      // the upper line's intercept
        double lower = 0;      // the lower line's intercept
    };
    const Fit& LastFit() const { return m_fit; }

protected:
    void ComputePoints() override;
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;

private:
    bool Fitted();
    Fit m_fit;
};
