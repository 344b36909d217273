#include <algorithm>
#include <cstring>

#include <QFontMetrics>

#include "platform/text.h"
#include "platform/ui/device_context.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_objects.h"

namespace {

QString FromGbk(const char* gbk, int length)
{
    if (!gbk)
        return {};
    const size_t n = length < 0 ? std::strlen(gbk) : size_t(length);
    return GbkToQString(std::string_view(gbk, n));
}

const QFont& FontOf(HDC dc) { return dc->Attr().font->Font(); }

// One line of text in the cell of its extent at (left, top): the background when opaque, then the
// text; within clip, combined with the painter's clip by op, when given.
void PaintTextCell(QPainter* p, const DeviceContext::State& s, const QFont& font, const QFontMetrics& fm,
                   int left, int top, int width, const QString& text, const QRect* clip, Qt::ClipOperation op)
{
    if (clip) {
        p->save();
        p->setClipRect(*clip, op);
    }
    if (s.bkMode == OPAQUE)
        p->fillRect(QRect(left, top, width, fm.height()), ToQColor(s.bkColor));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setFont(font);
    p->setPen(ToQColor(s.textColor));
    p->drawText(QPoint(left, top + fm.ascent()), text);
    if (clip)
        p->restore();
}

// Writes one line with its reference point placed by the text alignment; returns its width.
int WriteLine(HDC dc, int x, int y, const QString& text, const QRect* clip)
{
    DeviceContext::State& s = dc->Attr();
    const QFontMetrics fm(FontOf(dc));
    const int width = fm.horizontalAdvance(text);
    const int height = fm.height();
    if ((s.textAlign & TA_UPDATECP) != 0) {
        x = s.position.x;
        y = s.position.y;
    }
    x = ClampCoord(x);
    y = ClampCoord(y);
    int left = x;
    if ((s.textAlign & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if ((s.textAlign & TA_RIGHT) != 0)
        left = x - width;
    int top = y;
    if ((s.textAlign & TA_BASELINE) == TA_BASELINE)
        top = y - fm.ascent();
    else if ((s.textAlign & TA_BOTTOM) != 0)
        top = y - height;
    // The current position moves past the text, except for centred text.
    if ((s.textAlign & TA_UPDATECP) != 0 && (s.textAlign & TA_CENTER) != TA_CENTER)
        s.position.x = (s.textAlign & TA_RIGHT) != 0 ? left : left + width;
    QPainter* p = dc->CopyPainter();
    if (p)
        PaintTextCell(p, s, FontOf(dc), fm, left, top, width, text, clip, Qt::IntersectClip);
    return width;
}

int QtFlags(UINT format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical placement needs a single line, as on Windows.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    return flags;
}

// "&&" is one '&'; any other '&' marks the next character and is not drawn.
QString StripPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out += text[i];
    }
    return out;
}

}  // namespace

BOOL TextOut(HDC dc, int x, int y, const QString& text)
{
    if (!dc)
        return FALSE;
    WriteLine(dc, x, y, text, nullptr);
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, const char* gbk, int length)
{
    if (!dc || (!gbk && length > 0))
        return FALSE;
    return TextOut(dc, x, y, FromGbk(gbk, std::max(length, 0)));
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* gbk, UINT length,
                const int*)
{
    if (!dc)
        return FALSE;
    QRect box;
    if (rect)
        box = RectOf(*rect);
    if (rect && (options & ETO_OPAQUE))
        if (QPainter* p = dc->CopyPainter())
            p->fillRect(box, ToQColor(dc->Attr().bkColor));
    if (gbk && length > 0)
        WriteLine(dc, x, y, FromGbk(gbk, int(std::min<UINT>(length, 1u << 20))),
                  rect && (options & ETO_CLIPPED) ? &box : nullptr);
    return TRUE;
}

int DrawText(HDC dc, const QString& source, RECT* rect, UINT format)
{
    if (!dc || !rect)
        return 0;
    const QFont& font = FontOf(dc);
    const QFontMetrics fm(font);
    const QRect box = RectOf(*rect);
    const bool wrapped = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    const bool oneLine = (format & DT_SINGLELINE) || (!wrapped && !source.contains(QLatin1Char('\n')));
    if (!oneLine) {
        // Several lines: Qt lays them out; vertical placement is top, as on Windows.
        const int flags = QtFlags(format);
        if (format & DT_CALCRECT) {
            const int wrapWidth = wrapped ? std::max(box.width(), 1) : 1 << 20;
            const QRect need = fm.boundingRect(QRect(box.left(), box.top(), wrapWidth, 1 << 20),
                                               flags & ~(Qt::AlignHCenter | Qt::AlignRight), source);
            if (!wrapped)
                rect->right = rect->left + need.width();
            rect->bottom = rect->top + need.height();
            return need.height();
        }
        QPainter* p = dc->CopyPainter();
        if (!p)
            return 0;
        const QRect used = fm.boundingRect(box, flags, source);
        if (dc->Attr().bkMode == OPAQUE)
            p->fillRect((format & DT_NOCLIP) ? used : used & box, ToQColor(dc->Attr().bkColor));
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->setFont(font);
        p->setPen(ToQColor(dc->Attr().textColor));
        p->drawText(box, flags, source);
        return used.height();
    }
    // One line, placed by the flags as on Windows: the cell is the text's extent.
    QString text = (format & DT_NOPREFIX) ? source : StripPrefixes(source);
    text.remove(QLatin1Char('\n'));
    if (format & DT_END_ELLIPSIS)
        text = fm.elidedText(text, Qt::ElideRight, box.width());
    const int width = fm.horizontalAdvance(text);
    const int height = fm.height();
    if (format & DT_CALCRECT) {
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    int left = box.left();
    if (format & DT_CENTER)
        left += (box.width() - width) / 2;
    else if (format & DT_RIGHT)
        left = box.left() + box.width() - width;
    int top = box.top();
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        top += (box.height() - height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        top = box.top() + box.height() - height;
    QPainter* p = dc->CopyPainter();
    if (!p)
        return 0;
    PaintTextCell(p, dc->Attr(), font, fm, left, top, width, text, (format & DT_NOCLIP) ? nullptr : &box,
                  dc->Attr().clipped ? Qt::IntersectClip : Qt::ReplaceClip);
    // Placed vertically, the answer is the offset from the rectangle's top to the text's bottom.
    const bool placed = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
    return placed ? top + height - box.top() : height;
}

int DrawText(HDC dc, const char* gbk, int length, RECT* rect, UINT format)
{
    if (!dc || !rect || (!gbk && length != 0))
        return 0;
    return DrawText(dc, FromGbk(gbk, length), rect, format);
}

BOOL GetTextExtentPoint32(HDC dc, const QString& text, SIZE* size)
{
    if (!dc || !size)
        return FALSE;
    const QFontMetrics fm(FontOf(dc));
    size->cx = fm.horizontalAdvance(text);
    size->cy = fm.height();
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, const char* gbk, int length, SIZE* size)
{
    if (!dc || !size || length < 0 || (!gbk && length > 0))
        return FALSE;
    return GetTextExtentPoint32(dc, FromGbk(gbk, length), size);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRICA* metrics)
{
    if (!dc || !metrics)
        return FALSE;
    const QFont& font = FontOf(dc);
    const QFontMetrics fm(font);
    metrics->tmHeight = fm.height();
    metrics->tmAscent = fm.ascent();
    metrics->tmDescent = fm.descent();
    metrics->tmInternalLeading = std::max(0, fm.height() - font.pixelSize());
    metrics->tmExternalLeading = std::max(0, fm.leading());
    metrics->tmAveCharWidth = fm.averageCharWidth();
    metrics->tmMaxCharWidth = fm.maxWidth();
    metrics->tmWeight = dc->Attr().font->LogFont().lfWeight == 0 ? FW_NORMAL : dc->Attr().font->LogFont().lfWeight;
    return TRUE;
}
