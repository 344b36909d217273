/*
 * Draws a caption from a cached layout. ComputePoints compares the text and font fields with the
 * m_made copies and, when they differ, rebuilds the font, the string, the measured size and the
 * static text. DrawFigure and HitsFigure rely on what it left, so it must run after an edit of
 * those fields.
 */
#include "chart/lines/text_line.h"

#include <cstdlib>
#include <cstring>

#include <QFontMetrics>
#include <QPainter>

#include "chart/lines/line_style.h"
#include "platform/text.h"

namespace {

// Shared by all captions; while it is null, AnchorsPlaced answers false.
DrawTEXT::CaptionPrompt g_prompt = nullptr;

}  // namespace

void DrawTEXT::SetCaptionPrompt(CaptionPrompt prompt) { g_prompt = prompt; }

QFont DrawTEXT::FontOf(const char* face, int32_t height, uint32_t style)
{
    QFont font(GbkToQString(std::string_view(face, ::strnlen(face, sizeof fontName))));
    // Only the size of the height counts: −20 and 20 both give 20 pixels, and 0 gives 15.
    font.setPixelSize(height ? std::abs(height) : 15);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    return font;
}

bool DrawTEXT::AnchorsPlaced()
{
    if (!g_prompt || !g_prompt(*this))
        return false;
    // The prompt edits fixed arrays, so their last bytes are forced to NUL before they are read as
    // strings.
    text[sizeof text - 1] = 0;
    fontName[sizeof fontName - 1] = 0;
    return true;
}

void DrawTEXT::ComputePoints()
{
    text[sizeof text - 1] = 0;
    fontName[sizeof fontName - 1] = 0;
    if (m_made && m_madeHeight == fontHeight && m_madeStyle == fontStyle && std::strcmp(m_madeText, text) == 0 &&
        std::strcmp(m_madeFace, fontName) == 0)
        return;
    m_font = FontOf(fontName, fontHeight, fontStyle);
    m_caption = GbkToQString(std::string_view(text, std::strlen(text)));
    const QFontMetrics metrics(m_font);
    textWidth = metrics.horizontalAdvance(m_caption) + ((fontStyle & 2) ? std::abs(fontHeight) / 2 : 0);
    textHeight = metrics.height();
    m_laidOut.setText(m_caption);
    m_laidOut.setTextFormat(Qt::PlainText);
    // Laid out with the font DrawFigure sets, so painting can reuse the layout.
    m_laidOut.prepare(QTransform(), m_font);
    std::memcpy(m_madeText, text, sizeof text);
    std::memcpy(m_madeFace, fontName, sizeof fontName);
    m_madeHeight = fontHeight;
    m_madeStyle = fontStyle;
    m_made = true;
}

void DrawTEXT::DrawFigure(QPainter& p, const QColor&, const COLORREF*) const
{
    if (m_caption.isEmpty())
        return;
    LineStyle::UseFont(p, m_font);
    p.drawStaticText(anchors[0].x, anchors[0].y, m_laidOut);
}

bool DrawTEXT::HitsFigure(int32_t px, int32_t py) const
{
    const int32_t x = anchors[0].x;
    const int32_t y = anchors[0].y;
    return px >= x && px < x + textWidth && py >= y && py < y + textHeight;
}
