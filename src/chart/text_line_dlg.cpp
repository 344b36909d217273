/*
 * Starts the line with a default font and a colour that contrasts with the chart background, then
 * lets the user type the caption and change the font. Both buttons write straight into the
 * caller's TLine, which must outlive the dialog. CaptionFont turns the stored font fields into a
 * QFont for both the font picker and the measuring done on OK.
 */
#include "chart/text_line_dlg.h"

#include <cstdlib>

#include <QFontDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include "chart/lines/line_store.h"
#include "chart/lines/tline.h"
#include "platform/gbk.h"
#include "platform/text.h"
#include "platform/ui/gbk_edit_limit.h"

namespace {

QFont CaptionFont(const TLine& line)
{
    QFont f(GbkToQString(line.fontName));
    // The sign of fontHeight is ignored, and zero becomes 1 because Qt rejects a pixel size that
    // is not positive.
    f.setPixelSize(std::max(1, std::abs(line.fontHeight)));
    f.setBold(line.fontStyle & 1);
    f.setItalic(line.fontStyle & 2);
    f.setUnderline(line.fontStyle & 4);
    f.setStrikeOut(line.fontStyle & 8);
    return f;
}

}  // namespace

TTextLineDlg::TTextLineDlg(TLine& line, COLORREF background, QWidget* parent) : QDialog(parent), m_line(line)
{
    setObjectName(QStringLiteral("TextLineDlg"));
    setWindowTitle(QStringLiteral("请输入文字"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(293, 82);
    m_line.fontHeight = 15;
    m_line.fontStyle = 0;
    CopyField(m_line.fontName, sizeof m_line.fontName, "Tahoma");
    // The weights add up to 1000, so grey 128 gives 128000 and black text, while grey 127 gives
    // 127000 and white.
    const uint32_t luminance = 299u * GetRValue(background) + 587u * GetGValue(background) + 114u * GetBValue(background);
    m_line.color = luminance > 127999 ? RGB(0, 0, 0) : RGB(255, 255, 255);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setGeometry(8, 10, 277, 22);
    LimitGbkLength(m_edit, 255);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    ok->setGeometry(50, 46, 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setGeometry(130, 46, 75, 25);
    auto* fontButton = new QPushButton(QStringLiteral("字体(&F)"), this);
    fontButton->setObjectName(QStringLiteral("Button3"));
    fontButton->setGeometry(210, 46, 75, 25);
    connect(ok, &QPushButton::clicked, this, &TTextLineDlg::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fontButton, &QPushButton::clicked, this, &TTextLineDlg::Button3Click);
}

void TTextLineDlg::Button1Click()
{
    const std::string text = QStringToGbk(m_edit->text());
    // The cut leaves one byte of the field for the terminating zero.
    CopyField(m_line.text, sizeof m_line.text, GbkCut(text, sizeof m_line.text - 1).c_str());
    if (m_line.text[0] == 0) {
        reject();
        return;
    }
    const QFontMetrics fm(CaptionFont(m_line));
    int width = fm.horizontalAdvance(GbkToQString(m_line.text));
    // Slanted glyphs lean past their advance, so italic text gets half the font height more: 7
    // pixels at height 15.
    if (m_line.fontStyle & 2)
        width += std::abs(m_line.fontHeight) / 2;
    m_line.textWidth = width;
    m_line.textHeight = fm.height();
    accept();
}

void TTextLineDlg::Button3Click()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, CaptionFont(m_line), this);
    if (!ok)
        return;
    // pixelSize() is -1 for a font set in points, which is then converted at 96 dpi: 12 pt gives
    // 16 pixels.
    m_line.fontHeight = chosen.pixelSize() > 0 ? chosen.pixelSize() : int(chosen.pointSizeF() * 96 / 72);
    m_line.fontStyle = (chosen.bold() ? 1u : 0u) | (chosen.italic() ? 2u : 0u) | (chosen.underline() ? 4u : 0u) |
                       (chosen.strikeOut() ? 8u : 0u);
    CopyField(m_line.fontName, sizeof m_line.fontName, GbkCut(QStringToGbk(chosen.family()), 31).c_str());
}
