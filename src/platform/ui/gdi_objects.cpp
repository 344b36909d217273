/*
 * Builds the pens, brushes, fonts, bitmaps and regions that device contexts select, and turns
 * their Win32 descriptions into Qt ones. The Create calls return new objects that the caller gives
 * back through DeleteObject. Stock objects are built together at first use, shared by all callers
 * and refused by DeleteObject, as is anything still selected. GetObject goes the other way and
 * fills in a Win32 record from an object.
 */
#include "platform/ui/gdi_objects.h"

#include <algorithm>
#include <cstring>

#include <QFontMetrics>

#include "platform/text.h"
#include "platform/ui/device_context.h"
#include "platform/ui/gdi.h"

namespace {

constexpr const char* kCjkFace = "WenQuanYi Micro Hei";
constexpr const char* kLatinFace = "DejaVu Sans";

// Dash patterns in units of the pen width: cosmetic pens repeat them in pixels.
QList<qreal> DashPattern(int style, bool geometric)
{
    // The lists alternate painted and empty lengths. An empty list means a solid line, which is
    // also what a style not named here gets.
    switch (style) {
    case PS_DASH:
        return geometric ? QList<qreal> {3, 1} : QList<qreal> {18, 6};
    case PS_DOT:
        return geometric ? QList<qreal> {1, 1} : QList<qreal> {3, 3};
    case PS_DASHDOT:
        return geometric ? QList<qreal> {3, 1, 1, 1} : QList<qreal> {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return geometric ? QList<qreal> {3, 1, 1, 1, 1, 1} : QList<qreal> {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE:
        return {1, 1};
    default:
        return {};
    }
}

QFont MakeFont(const LOGFONTA& lf)
{
    // One byte longer than the field and zeroed, so that a name filling all of lfFaceName still
    // ends in a NUL.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    QStringList families;
    const QString name = GbkToQString(face).trimmed();
    if (!name.isEmpty())
        families << name;
    // Placed after the asked face, these two serve only when it is missing or lacks a character.
    families << QString::fromLatin1(kCjkFace) << QString::fromLatin1(kLatinFace);
    QFont font;
    font.setFamilies(families);
    // Weight 0 means normal; the rest is held to 1 .. 1000, the range QFont accepts.
    font.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? FW_NORMAL : int(lf.lfWeight), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    font.setKerning(false);
    if (lf.lfHeight < 0) {
        font.setPixelSize(std::min(-lf.lfHeight, 2000));
    } else {
        // A cell height: the character size that gives ascent + descent of that height.
        const int cell = lf.lfHeight == 0 ? 16 : std::min(int(lf.lfHeight), 2000);
        font.setPixelSize(cell);
        const int got = QFontMetrics(font).height();
        // Scales the size by wanted over measured height, rounded to nearest: if 16 pixels measure
        // 19 high, (256 + 9) / 19 gives 13. The lower bound keeps the pixel size above zero, which
        // Qt requires.
        if (got > 0 && got != cell)
            font.setPixelSize(std::max(1, (cell * cell + got / 2) / got));
    }
    return font;
}

LOGFONTA LogFont(int height, int weight, const char* face)
{
    LOGFONTA lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = BYTE(DEFAULT_CHARSET);
    // The record starts zeroed and the last byte is never written, so the name stays terminated
    // even when it is cut.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The shared objects are members of one block and cannot be freed singly; the stock mark set in
// the constructor is what makes DeleteObject leave them alone. A member added here must join the
// list there.
struct StockObjects {
    GdiBrush white {false, 0xFFFFFF};
    GdiBrush ltgray {false, 0xC0C0C0};
    GdiBrush gray {false, 0x808080};
    GdiBrush dkgray {false, 0x404040};
    GdiBrush black {false, 0x000000};
    GdiBrush hollow {true, 0};
    GdiPen whitePen {PS_SOLID, 1, 0xFFFFFF};
    GdiPen blackPen {PS_SOLID, 1, 0x000000};
    GdiPen nullPen {PS_NULL, 1, 0};
    GdiFont systemFont {LogFont(16, FW_NORMAL, kCjkFace)};
    GdiFont guiFont {LogFont(-12, FW_NORMAL, kCjkFace)};
    GdiBitmap bitmap {1, 1};

    StockObjects()
    {
        for (GdiObject* o : std::initializer_list<GdiObject*> {&white, &ltgray, &gray, &dkgray, &black, &hollow,
                                                              &whitePen, &blackPen, &nullPen, &systemFont,
                                                              &guiFont, &bitmap})
            o->MarkStock();
    }
};

// The first call builds all of them, and systemFont is measured with QFontMetrics on the way, so
// the Qt application must exist by then.
StockObjects& Stock()
{
    static StockObjects* stock = new StockObjects;  // kept to the end: contexts may hold them at exit
    return *stock;
}

}  // namespace

GdiObject::~GdiObject() = default;

GdiPen::GdiPen(int style, int width, COLORREF color)
    : GdiObject(Kind::Pen), m_style(style), m_width(std::max(width, 1)), m_color(color)
{
    // A width above 1 counts as geometric even if the type bits say cosmetic, since cosmetic pens
    // are one pixel wide here.
    const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC || width > 1;
    const int kind = style & PS_STYLE_MASK;
    if (kind == PS_NULL) {
        m_pen = QPen(Qt::NoPen);
        return;
    }
    m_pen.setWidth(geometric ? m_width : 1);
    // A geometric pen of width 1 is made cosmetic too, but keeps the geometric dash pattern chosen
    // below.
    m_pen.setCosmetic(!geometric || m_width == 1);
    m_pen.setJoinStyle(Qt::RoundJoin);
    // Cosmetic lines leave out their end point only with flat caps.
    if (!geometric || m_width == 1) {
        m_pen.setCapStyle(Qt::FlatCap);
    } else {
        switch (style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE:
            m_pen.setCapStyle(Qt::SquareCap);
            break;
        case PS_ENDCAP_FLAT:
            m_pen.setCapStyle(Qt::FlatCap);
            break;
        default:
            m_pen.setCapStyle(Qt::RoundCap);
            break;
        }
    }
    const QList<qreal> dashes = DashPattern(kind, geometric);
    if (!dashes.isEmpty())
        m_pen.setDashPattern(dashes);
    // Thin pens: the pattern in pixels (a geometric pen's units are its width, here 1).
    m_runCount = int(std::min<qsizetype>(dashes.size(), 6));
    // ThinFigure hands these runs to PixelLine. A cosmetic PS_DOT pen gets 3, 3 and a geometric
    // one 1, 1; a solid pen has a count of 0.
    for (int i = 0; i < m_runCount; ++i)
        m_runs[i] = int(dashes[i]);
    m_pen.setColor(ToQColor(color));
}

GdiFont::GdiFont(const LOGFONTA& lf) : GdiObject(Kind::Font), m_lf(lf), m_font(MakeFont(lf))
{
    // m_font is already made from the caller's record; this ends the kept copy's name, so that
    // GetObject returns a terminated string.
    m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
}

GdiBitmap::GdiBitmap(int width, int height)
    : GdiObject(Kind::Bitmap), m_image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32)
{
    // QImage leaves new pixels undefined, so they have to be filled before anyone reads them.
    m_image.fill(Qt::black);
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    // A wide pen of a broken style is solid, as on Windows.
    const int kind = style & PS_STYLE_MASK;
    if (width > 1 && kind != PS_NULL && kind != PS_INSIDEFRAME)
        style = (style & ~PS_STYLE_MASK) | PS_SOLID;
    // Without the type bits the width alone decides: PS_DASH at width 1 keeps its 18 on, 6 off
    // pattern, at width 3 it is solid.
    return new GdiPen(style & ~PS_TYPE_MASK, width, color);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*)
{
    if (!brush)
        return nullptr;
    if (brush->lbStyle == BS_NULL)
        return new GdiPen(PS_NULL, 1, 0);
    const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    // The width is capped while still unsigned, so that a huge value cannot turn negative in the
    // cast. The caller's own dash lengths are not used.
    return new GdiPen(int(style), geometric ? int(std::min<DWORD>(width, 1000)) : 1, brush->lbColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return new GdiBrush(false, color & 0xFFFFFF); }

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    // Any style other than BS_NULL becomes a solid brush of the given colour; a hatch is not kept.
    return new GdiBrush(brush->lbStyle == BS_NULL, brush->lbColor & 0xFFFFFF);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, const char* faceGbk)
{
    LOGFONTA lf {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Compared with 0 before narrowing, because a plain cast to BYTE would turn a true value such
    // as 256 into 0.
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strikeOut != 0);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // A null face leaves the name empty, and MakeFont then uses the fallback faces alone.
    if (faceGbk)
        std::strncpy(lf.lfFaceName, faceGbk, LF_FACESIZE - 1);
    return new GdiFont(lf);
}

HFONT CreateFontIndirect(const LOGFONTA* lf) { return lf ? new GdiFont(*lf) : nullptr; }

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // Bounded so that a bad size cannot ask for gigabytes; null when the memory is not there.
    constexpr int kMaxSide = 8192;
    // Only the upper bound is set here; GdiBitmap raises sides below 1 to 1.
    auto* bitmap = new GdiBitmap(std::min(width, kMaxSide), std::min(height, kMaxSide));
    if (bitmap->Image().isNull()) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return new GdiRegion(RectOf(left, top, right, bottom));
}

HGDIOBJ GetStockObject(int id)
{
    // The same pointer comes back for an id each time, so callers may compare it; an unknown id
    // gives null.
    StockObjects& s = Stock();
    switch (id) {
    case WHITE_BRUSH:
        return &s.white;
    case LTGRAY_BRUSH:
        return &s.ltgray;
    case GRAY_BRUSH:
        return &s.gray;
    case DKGRAY_BRUSH:
        return &s.dkgray;
    case BLACK_BRUSH:
        return &s.black;
    case NULL_BRUSH:
        return &s.hollow;
    case WHITE_PEN:
        return &s.whitePen;
    case BLACK_PEN:
        return &s.blackPen;
    case NULL_PEN:
        return &s.nullPen;
    case SYSTEM_FONT:
        return &s.systemFont;
    case DEFAULT_GUI_FONT:
        return &s.guiFont;
    default:
        return nullptr;
    }
}

HBITMAP StockBitmap() { return &Stock().bitmap; }

BOOL DeleteObject(HGDIOBJ object)
{
    // Deleting a selected object would leave its context with a dangling pointer, so the caller
    // has to select another one first.
    if (!object || object->IsStock() || object->Selections() > 0)
        return FALSE;
    delete object;
    return TRUE;
}

// The pointer leads into the bitmap itself and is valid only until the bitmap is deleted.
QImage* BitmapImage(HBITMAP bitmap) { return bitmap ? &bitmap->Image() : nullptr; }

int GetObject(HGDIOBJ object, int size, void* out)
{
    if (!object)
        return 0;
    auto put = [&](const auto& record) {
        const int need = int(sizeof(record));
        if (!out)
            return need;
        // A buffer that is too small is left untouched; there are no partial records.
        if (size < need)
            return 0;
        std::memcpy(out, &record, sizeof(record));
        return need;
    };
    switch (object->GetKind()) {
    case GdiObject::Kind::Bitmap: {
        QImage& img = static_cast<HBITMAP>(object)->Image();
        // bits() detaches the image from any shared copy first, so that writing through bmBits
        // changes this bitmap alone.
        BITMAP bm {0, img.width(), img.height(), LONG(img.bytesPerLine()), 1, 32, img.bits()};
        return put(bm);
    }
    case GdiObject::Kind::Font:
        return put(static_cast<HFONT>(object)->LogFont());
    case GdiObject::Kind::Brush: {
        const auto* b = static_cast<HBRUSH>(object);
        LOGBRUSH lb {b->IsNull() ? BS_NULL : BS_SOLID, b->Color(), 0};
        return put(lb);
    }
    // Pens and regions end up here.
    default:
        return 0;
    }
}
