#include "shell/color_font_dlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {

constexpr UINT kMsgOptionsChanged = 2128;
constexpr int kThemes = 4;

QColor ToQColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
COLORREF FromQColor(const QColor& c) { return COLORREF(c.red() | c.green() << 8 | c.blue() << 16); }

QIcon Swatch(COLORREF c)
{
    QPixmap p(24, 12);
    p.fill(ToQColor(c));
    return QIcon(p);
}

QString FontText(const TFontInfo& f)
{
    return QStringLiteral("%1 %2px%3")
        .arg(GbkToQString(std::string_view(f.face, ::strnlen(f.face, sizeof f.face))))
        .arg(f.height)
        .arg(f.style & 1 ? QStringLiteral(" 粗体") : QString());
}

}  // namespace

TColorFontDlg::TColorFontDlg(TUtilData& settings, HWND mainWindow, QWidget* owner)
    : QDialog(owner), m_settings(settings), m_mainWindow(mainWindow)
{
    setWindowTitle(QStringLiteral("颜色和字体"));
    setFixedSize(520, 420);
    (new QLabel(QStringLiteral("方案:"), this))->move(12, 14);
    ThemeBox = new QComboBox(this);
    ThemeBox->setGeometry(56, 10, 120, 24);
    for (int t = 0; t < kThemes; ++t)
        ThemeBox->addItem(QStringLiteral("方案%1").arg(t + 1));
    (new QLabel(QStringLiteral("颜色（双击修改）:"), this))->move(12, 44);
    ColorList = new QListWidget(this);
    ColorList->setGeometry(12, 62, 240, 310);
    (new QLabel(QStringLiteral("字体（双击修改）:"), this))->move(268, 44);
    FontList = new QListWidget(this);
    FontList->setGeometry(268, 62, 240, 310);
    OkButton = new QPushButton(QStringLiteral("确定"), this);
    OkButton->setGeometry(340, 384, 80, 26);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    CancelButton->setGeometry(428, 384, 80, 26);

    m_theme = std::clamp(m_settings.LastTheme(), 0, kThemes - 1);
    ThemeBox->setCurrentIndex(m_theme);
    ShowTheme();

    connect(ThemeBox, &QComboBox::currentIndexChanged, this, [this] { ThemeChange(); });
    connect(ColorList, &QListWidget::itemDoubleClicked, this, [this] { ChooseColor(ColorList->currentRow()); });
    connect(FontList, &QListWidget::itemDoubleClicked, this, [this] { ChooseFont(FontList->currentRow()); });
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TColorFontDlg::ShowTheme()
{
    // Read the theme without disturbing the settings in use: a copy of the colours and fonts.
    const int active = m_settings.LastTheme();
    m_settings.ReadColors(m_theme);
    m_settings.ReadFonts(m_theme);
    std::memcpy(m_colors, m_settings.Colors(), sizeof m_colors);
    for (int i = 0; i < TUtilData::kFontCount; ++i)
        m_fonts[i] = m_settings.GetFont(i);
    m_settings.ReadColors(active);
    m_settings.ReadFonts(active);

    ColorList->clear();
    for (int i = 0; i < TUtilData::kColorCount; ++i)
        new QListWidgetItem(Swatch(m_colors[i]), QStringLiteral("颜色%1").arg(i + 1, 2, 10, QChar('0')), ColorList);
    FontList->clear();
    for (int i = 0; i < TUtilData::kFontCount; ++i)
        new QListWidgetItem(QStringLiteral("字体%1: %2").arg(i + 1, 2, 10, QChar('0')).arg(FontText(m_fonts[i])),
                            FontList);
}

void TColorFontDlg::ThemeChange()
{
    m_theme = std::clamp(ThemeBox->currentIndex(), 0, kThemes - 1);
    ShowTheme();
}

void TColorFontDlg::SetColor(int index, COLORREF color)
{
    if (index < 0 || index >= TUtilData::kColorCount)
        return;
    m_colors[index] = color & 0xFFFFFF;
    ColorList->item(index)->setIcon(Swatch(m_colors[index]));
}

void TColorFontDlg::SetFont(int index, const TFontInfo& font)
{
    if (index < 0 || index >= TUtilData::kFontCount)
        return;
    m_fonts[index] = font;
    m_fonts[index].face[sizeof font.face - 1] = '\0';
    FontList->item(index)->setText(
        QStringLiteral("字体%1: %2").arg(index + 1, 2, 10, QChar('0')).arg(FontText(m_fonts[index])));
}

void TColorFontDlg::ChooseColor(int index)
{
    if (index < 0 || index >= TUtilData::kColorCount)
        return;
    const QColor chosen = QColorDialog::getColor(ToQColor(m_colors[index]), this, QStringLiteral("颜色"));
    if (chosen.isValid())
        SetColor(index, FromQColor(chosen));
}

void TColorFontDlg::ChooseFont(int index)
{
    if (index < 0 || index >= TUtilData::kFontCount)
        return;
    QFont start(GbkToQString(m_fonts[index].face));
    start.setPixelSize(std::max(m_fonts[index].height, 1));
    start.setBold(m_fonts[index].style & 1);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, this, QStringLiteral("字体"));
    if (!ok)
        return;
    TFontInfo f{};
    f.style = chosen.bold() ? 1 : 0;
    f.height = chosen.pixelSize() > 0 ? chosen.pixelSize() : int(chosen.pointSizeF() * 96 / 72 + 0.5);
    const std::string face = GbkCut(QStringToGbk(chosen.family()), sizeof f.face - 1);
    std::memcpy(f.face, face.data(), face.size());
    SetFont(index, f);
}

bool TColorFontDlg::Apply()
{
    const std::string& file = m_settings.SettingFile();
    std::string colors, fonts;
    char line[96];
    for (int i = 0; i < TUtilData::kColorCount; ++i) {
        std::snprintf(line, sizeof line, "COLOR%02d=%u", i + 1, unsigned(m_colors[i]));
        colors += line;
        colors += '\0';
    }
    for (int i = 0; i < TUtilData::kFontCount; ++i) {
        std::snprintf(line, sizeof line, "FONT%02d=%d,%d,%s", i + 1, m_fonts[i].style & 1, m_fonts[i].height,
                      m_fonts[i].face);
        fonts += line;
        fonts += '\0';
    }
    colors += '\0';
    fonts += '\0';
    char section[16];
    std::snprintf(section, sizeof section, "Color%d", m_theme);
    if (!WritePrivateProfileSection(section, colors.data(), file))
        return false;
    std::snprintf(section, sizeof section, "Font%d", m_theme);
    if (!WritePrivateProfileSection(section, fonts.data(), file))
        return false;
    WritePrivateProfileString("Parameter", "LastTheme", std::to_string(m_theme).c_str(), file);
    m_settings.SetLastTheme(m_theme);
    m_settings.ReadColors(m_theme);
    m_settings.ReadFonts(m_theme);
    PostMessage(m_mainWindow, kMsgOptionsChanged, 0, 0);
    return true;
}
