#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>

#include "chart/lines/tline.h"

// The caption (15): text in the line's font with its top-left corner at the anchor. Placing it asks
// for the text through the caption prompt the chart's windows install (the caption dialog); without
// one, or when it is cancelled, the line is dropped.
class DrawTEXT final : public TLine {
public:
    DrawTEXT() : TLine(15, 1, 0) {}

    // Edits the line's text and font fields; false when cancelled.
    using CaptionPrompt = bool (*)(TLine& line);
    static void SetCaptionPrompt(CaptionPrompt prompt);

    // The font of the line's face, height and style (1 bold, 2 italic, 4 underline, 8 strike-out).
    static QFont FontOf(const char* face, int32_t height, uint32_t style);

protected:
    // Measures the caption (textWidth, textHeight, the italics widened by half the height) when its
    // text or font changed.
    void ComputePoints() override;
    void DrawFigure(QPainter& p, const QColor& colour, const COLORREF* scheme) const override;
    bool HitsFigure(int32_t px, int32_t py) const override;
    bool ShowsHandles() const override { return false; }
    bool AnchorsPlaced() override;

private:
    // What the font and text were made from, so a repaint rebuilds nothing.
    char m_madeText[sizeof text] = {};
    char m_madeFace[sizeof fontName] = {};
    int32_t m_madeHeight = 0;
    uint32_t m_madeStyle = 0;
    bool m_made = false;
    QFont m_font;
    QString m_caption;
    QStaticText m_laidOut;
};
