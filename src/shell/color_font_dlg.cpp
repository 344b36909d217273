/*
 * Edits one theme's colours and fonts as copies held by the dialog. ShowTheme loads a theme into
 * m_colors and m_fonts and rebuilds both lists; a double-click goes through ChooseColor or
 * ChooseFont to SetColor or SetFont, which change one copy and its row. Apply writes the copies to
 * the file, reloads the settings and notifies the main window. List rows serve as array indices,
 * so both must keep the same order. Switching themes drops edits that were not applied.
 */
#include "shell/color_font_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/ui/gdi_objects.h"
#include "shell/frame_messages.h"

namespace {

// Bounds the scan for theme names to the sections Color0 to Color63.
constexpr int kMaxThemes = 64;
constexpr int kUnnamedThemes = 4;  // the themes the settings defaults write

// What COLOR01..COLOR64 paint, by the views and charts that read them.
constexpr const char* kColorNames[] = {
    "图形背景",                 // 01
    "K 线阴线、下跌柱",         // 02
    "K 线阳线、上涨柱",         // 03
    "指标线 1",                 // 04
    "指标线 2、叠加品种 1",     // 05
    "指标线 3、叠加品种 2",     // 06
    "指标线 4、叠加品种 3",     // 07
    "指标线 5、叠加品种 4",     // 08
    "指标线 6、叠加品种 5",     // 09
    "指标线 7、叠加品种 6",     // 10
    "指标线 8、叠加品种 7",     // 11
    "坐标网格线",               // 12
    "指标标题、坐标文字",       // 13
    "边框线",                   // 14
    "选中窗格的坐标框",         // 15
    "十字光标",                 // 16
    "报价表背景（奇数行）",     // 17
    "序号、时间",               // 18
    "下跌",                     // 19
    "平盘、一般文字",           // 20
    "上涨",                     // 21
    "栏目标题",                 // 22
    "排序栏目标题、活动窗格框", // 23
    "信息窗口文字",             // 24
    "闪烁反显背景",             // 25
    "表格线",                   // 26
    "（未使用）",               // 27
    "（未使用）",               // 28
    "零轴、参考线",             // 29
    "图形标题、时间坐标",       // 30
    "明细、列表文字",           // 31
    "（未使用）",               // 32
    "成交量（图形）",           // 33
    "栏目标题背景",             // 34
    "画线（与背景异或）",       // 35
    "闪烁价格（下跌）",         // 36
    "闪烁价格（平盘）",         // 37
    "闪烁价格（上涨）",         // 38
    "闪烁成交量",               // 39
    "（未使用）",               // 40
    "（未使用）",               // 41
    "闪烁反显文字",             // 42
    "K 线最高最低价标注",       // 43
    "分时价格线",               // 44
    "均价线",                   // 45
    "（未使用）",               // 46
    "代码、名称",               // 47
    "成交量（报价表）",         // 48
    "金额、仓差",               // 49
    "现手",                     // 50
    "持仓量线",                 // 51
    "（未使用）",               // 52
    "（未使用）",               // 53
    "（未使用）",               // 54
    "明细表头",                 // 55
    "（未使用）",               // 56
    "（未使用）",               // 57
    "（未使用）",               // 58
    "（未使用）",               // 59
    "（未使用）",               // 60
    "历史分时背景",             // 61
    "（未使用）",               // 62
    "报价表背景（偶数行）",     // 63
    "报价表当前行背景",         // 64
};
// ColorItemText indexes the table for each settings colour, so a missing row would be read past
// the end.
static_assert(std::size(kColorNames) == TUtilData::kColorCount);

QString ColorItemText(int index)
{
    // Items are numbered from 1 with two digits, like the COLORnn keys: index 0 shows as "01
    // 图形背景".
    return QStringLiteral("%1 %2").arg(index + 1, 2, 10, QChar('0')).arg(QString::fromUtf8(kColorNames[index]));
}

// A framed swatch, so that a colour equal to the list's background still shows.
QIcon Swatch(COLORREF c, const QColor& frame)
{
    QPixmap p(24, 12);
    p.fill(ToQColor(c));
    QPainter painter(&p);
    painter.setPen(frame);
    // A one-pixel pen paints an outline one pixel wider and higher than the rectangle, so 23 by 11
    // exactly covers the 24 by 12 pixmap and keeps the right and bottom edges visible.
    painter.drawRect(p.rect().adjusted(0, 0, -1, -1));
    return QIcon(p);
}

QString FontText(const TFontInfo& f)
{
    // strnlen stops at the end of the field, so a face that fills it without a terminator is still
    // read within bounds. Bit 0 of style means bold: style 1 and height 16 give the face followed
    // by " 16px 粗体".
    return QStringLiteral("%1 %2px%3")
        .arg(GbkToQString(std::string_view(f.face, ::strnlen(f.face, sizeof f.face))))
        .arg(f.height)
        .arg(f.style & 1 ? QStringLiteral(" 粗体") : QString());
}

}  // namespace

std::vector<std::string> ReadThemeNames(const std::string& settingFile)
{
    std::vector<std::string> names;
    for (int t = 0; t < kMaxThemes; ++t) {
        char section[16];
        std::snprintf(section, sizeof section, "Color%d", t);
        std::string name = ReadProfileString(section, "Name", "", settingFile, 63);
        // Stopping at the first gap keeps each position equal to its theme number. With names in
        // Color0, Color1 and Color3, only the first two are returned.
        if (name.empty())
            break;
        names.push_back(std::move(name));
    }
    return names;
}

void SaveLastTheme(TUtilData& settings, int theme)
{
    settings.SetLastTheme(theme);
    WritePrivateProfileString("Parameter", "LastTheme", std::to_string(theme).c_str(), settings.SettingFile());
}

TColorFontDlg::TColorFontDlg(TUtilData& settings, HWND mainWindow, QWidget* owner)
    : QDialog(owner), m_settings(settings), m_mainWindow(mainWindow)
{
    setWindowTitle(QStringLiteral("颜色和字体"));
    setFixedSize(520, 420);
    (new QLabel(QStringLiteral("方案:"), this))->move(12, 14);
    ThemeBox = new QComboBox(this);
    ThemeBox->setGeometry(56, 10, 120, 24);
    // The themes by [Color<n>] Name, as the theme menu lists them; a file without names has four.
    m_themeNames = ReadThemeNames(m_settings.SettingFile());
    // The list must never be empty: the clamps against ThemeCount() - 1 need an upper bound of at
    // least 0, and Apply indexes the list with m_theme.
    if (m_themeNames.empty())
        m_themeNames.assign(kUnnamedThemes, std::string());
    for (size_t t = 0; t < m_themeNames.size(); ++t)
        ThemeBox->addItem(m_themeNames[t].empty() ? QStringLiteral("方案%1").arg(t + 1) : GbkToQString(m_themeNames[t]));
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

    // The stored number may lie beyond the listed themes: 5 with four themes selects 3.
    m_theme = std::clamp(m_settings.LastTheme(), 0, ThemeCount() - 1);
    ThemeBox->setCurrentIndex(m_theme);
    ShowTheme();

    // Connected only after the initial setCurrentIndex, so that opening the dialog does not load
    // the theme a second time.
    connect(ThemeBox, &QComboBox::currentIndexChanged, this, [this] { ThemeChange(); });
    connect(ColorList, &QListWidget::itemDoubleClicked, this, [this] { ChooseColor(ColorList->currentRow()); });
    connect(FontList, &QListWidget::itemDoubleClicked, this, [this] { ChooseFont(FontList->currentRow()); });
    // When a write fails the dialog stays open and the edits are kept.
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
    // These calls load into the settings object itself, so the theme shown passes through it for a
    // moment. Its values must be copied out before the active theme is read back, or the copies
    // would hold the wrong theme.
    m_settings.ReadColors(m_theme);
    m_settings.ReadFonts(m_theme);
    std::memcpy(m_colors, m_settings.Colors(), sizeof m_colors);
    for (int i = 0; i < TUtilData::kFontCount; ++i)
        m_fonts[i] = m_settings.GetFont(i);
    // Without this second read, merely looking at a theme would put it into use before OK.
    m_settings.ReadColors(active);
    m_settings.ReadFonts(active);

    // The list owns its items: clear deletes the old ones, and each new item appends itself
    // through its parent argument.
    ColorList->clear();
    for (int i = 0; i < TUtilData::kColorCount; ++i)
        new QListWidgetItem(Swatch(m_colors[i], SwatchFrame()), ColorItemText(i), ColorList);
    FontList->clear();
    for (int i = 0; i < TUtilData::kFontCount; ++i)
        new QListWidgetItem(QStringLiteral("字体%1: %2").arg(i + 1, 2, 10, QChar('0')).arg(FontText(m_fonts[i])),
                            FontList);
}

QColor TColorFontDlg::SwatchFrame() const { return ColorList->palette().color(QPalette::Mid); }

void TColorFontDlg::ThemeChange()
{
    // A combo box without a selection reports -1, which becomes theme 0 here.
    m_theme = std::clamp(ThemeBox->currentIndex(), 0, ThemeCount() - 1);
    ShowTheme();
}

// Changes only the dialog's copy and the row's icon; the settings see the colour after Apply. An
// index out of range is ignored.
void TColorFontDlg::SetColor(int index, COLORREF color)
{
    if (index < 0 || index >= TUtilData::kColorCount)
        return;
    // Drops the unused high byte, so that 0xFF0000FF is kept as 0x000000FF, pure red.
    m_colors[index] = color & 0xFFFFFF;
    ColorList->item(index)->setIcon(Swatch(m_colors[index], SwatchFrame()));
}

void TColorFontDlg::SetFont(int index, const TFontInfo& font)
{
    if (index < 0 || index >= TUtilData::kFontCount)
        return;
    m_fonts[index] = font;
    // Apply prints the face with %s and ChooseFont reads it as a C string, so a terminator is
    // forced whatever the caller passed.
    m_fonts[index].face[sizeof font.face - 1] = '\0';
    FontList->item(index)->setText(
        QStringLiteral("字体%1: %2").arg(index + 1, 2, 10, QChar('0')).arg(FontText(m_fonts[index])));
}

void TColorFontDlg::ChooseColor(int index)
{
    if (index < 0 || index >= TUtilData::kColorCount)
        return;
    const QColor chosen = QColorDialog::getColor(ToQColor(m_colors[index]), this, QStringLiteral("颜色"));
    // Cancelling the colour dialog returns an invalid colour, which leaves the item as it was.
    if (chosen.isValid())
        SetColor(index, FromQRgb(chosen.rgb()));
}

void TColorFontDlg::ChooseFont(int index)
{
    if (index < 0 || index >= TUtilData::kFontCount)
        return;
    QFont start(GbkToQString(m_fonts[index].face));
    // Qt accepts only pixel sizes above zero, so a stored height of 0 or less starts at 1.
    start.setPixelSize(std::max(m_fonts[index].height, 1));
    start.setBold(m_fonts[index].style & 1);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, this, QStringLiteral("字体"));
    if (!ok)
        return;
    TFontInfo f{};
    f.style = chosen.bold() ? 1 : 0;
    // A font chosen in points reports a pixel size of -1. Its height is then worked out at 96 dots
    // per inch and rounded: 9 points give 12 pixels, 10 points give 13.
    f.height = chosen.pixelSize() > 0 ? chosen.pixelSize() : int(chosen.pointSizeF() * 96 / 72 + 0.5);
    // The name may take one byte less than the field, so the zero left by the initialisation of f
    // ends it.
    const std::string face = GbkCut(QStringToGbk(chosen.family()), sizeof f.face - 1);
    std::memcpy(f.face, face.data(), face.size());
    SetFont(index, f);
}

// Returns false at the first section that cannot be written, before LastTheme, the settings in
// memory or the main window are touched. The colours are written first, so they are already in the
// file if the fonts fail.
bool TColorFontDlg::Apply()
{
    const std::string& file = m_settings.SettingFile();
    std::string colors, fonts;
    // The section is replaced whole: its name goes back in, or the theme would drop out of the lists.
    if (!m_themeNames[m_theme].empty()) {
        colors = "Name=" + m_themeNames[m_theme];
        // Each entry ends in a zero byte, added as a character because appending a string literal
        // would stop at the zero.
        colors += '\0';
    }
    char line[96];
    for (int i = 0; i < TUtilData::kColorCount; ++i) {
        // Keys count from 1 and values are decimal: pure red at index 1 is written as COLOR02=255.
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
    // An extra zero after the last entry marks the end of the whole list.
    colors += '\0';
    fonts += '\0';
    char section[16];
    std::snprintf(section, sizeof section, "Color%d", m_theme);
    if (!WritePrivateProfileSection(section, colors.data(), file))
        return false;
    std::snprintf(section, sizeof section, "Font%d", m_theme);
    if (!WritePrivateProfileSection(section, fonts.data(), file))
        return false;
    SaveLastTheme(m_settings, m_theme);
    // The reload must follow the writes, since it takes the values from the sections just
    // replaced.
    m_settings.ReadColors(m_theme);
    m_settings.ReadFonts(m_theme);
    // Posted last, so that the main window finds the new colours and fonts already in the
    // settings.
    PostMessage(m_mainWindow, frame::kMsgOptionsChanged, 0, frame::kOptionsTheme);
    return true;
}
