#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QListWidget>

#include "core/util_data.h"
#include "platform/profile.h"
#include "platform/test_app.h"
#include "platform/text.h"
#include "shell/color_font_dlg.h"
#include "shell/program_folder.h"

TEST(ColorFontDlg, EditsOneThemeAndWritesItOnOkOnly)
{
    TestAppEnvironment::Get();
    ProgramFolder folder("[Parameter]\r\nLastTheme=0\r\n[Color1]\r\nCOLOR05=255\r\n");
    auto settings = std::make_unique<TUtilData>();
    const COLORREF before = settings->GetColor(4);
    {
        TColorFontDlg dlg(*settings, 0);
        dlg.SetColor(4, 0x123456);
        // Cancel: the dialog goes away, nothing is written.
    }
    EXPECT_NE(ReadProfileString("Color0", "COLOR05", "<none>", settings->SettingFile(), 32),
              std::to_string(0x123456));

    TColorFontDlg dlg(*settings, 0);
    dlg.ThemeBox->setCurrentIndex(1);  // another theme: its own colours, the active theme untouched
    EXPECT_EQ(settings->GetColor(4), before);
    dlg.SetColor(4, 0xABCDEF);
    TFontInfo font{};
    font.style = 1;
    font.height = 21;
    std::strcpy(font.face, "Tahoma");
    dlg.SetFont(2, font);
    ASSERT_TRUE(dlg.Apply());
    EXPECT_EQ(settings->LastTheme(), 1);
    EXPECT_EQ(settings->GetColor(4), COLORREF(0xABCDEF));
    EXPECT_EQ(settings->GetFont(2).height, 21);
    EXPECT_STREQ(settings->GetFont(2).face, "Tahoma");
    EXPECT_EQ(ReadProfileString("Parameter", "LastTheme", "", settings->SettingFile(), 8), "1");
    EXPECT_EQ(ReadProfileString("Font1", "FONT03", "", settings->SettingFile(), 64), "1,21,Tahoma");
}

namespace {

std::string Gbk(const char* utf8) { return QStringToGbk(QString::fromUtf8(utf8)); }

std::string ShippedSetting()
{
    std::ifstream in("CFG/SETTING.INI", std::ios::binary);  // the build root's program folder
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ThemeItems(const TColorFontDlg& dlg)
{
    std::vector<std::string> out;
    for (int i = 0; i < dlg.ThemeBox->count(); ++i)
        out.push_back(dlg.ThemeBox->itemText(i).toStdString());
    return out;
}

}  // namespace

TEST(ColorFontDlg, ShippedThemesByNameAndColoursByWhatTheyPaint)
{
    TestAppEnvironment::Get();
    const std::string shipped = ShippedSetting();
    ASSERT_FALSE(shipped.empty());
    ProgramFolder folder(shipped);
    auto settings = std::make_unique<TUtilData>();
    TColorFontDlg dlg(*settings, 0);
    EXPECT_EQ(ThemeItems(dlg), (std::vector<std::string>{"经典黑", "明亮", "蓝色", "灰色"}));

    // Entries whose use is fixed by the views; an index off by one shows here.
    const struct {
        int number;  // COLORnn
        const char* text;
    } anchors[] = {
        {1, "01 图形背景"},      {2, "02 K 线阴线、下跌柱"}, {3, "03 K 线阳线、上涨柱"},
        {4, "04 指标线 1"},      {16, "16 十字光标"},        {17, "17 报价表背景（奇数行）"},
        {19, "19 下跌"},         {20, "20 平盘、一般文字"},  {21, "21 上涨"},
        {22, "22 栏目标题"},     {34, "34 栏目标题背景"},    {44, "44 分时价格线"},
        {45, "45 均价线"},       {63, "63 报价表背景（偶数行）"}, {64, "64 报价表当前行背景"},
    };
    ASSERT_EQ(dlg.ColorList->count(), TUtilData::kColorCount);
    for (const auto& a : anchors)
        EXPECT_EQ(dlg.ColorList->item(a.number - 1)->text().toStdString(), a.text);
    for (int i = 0; i < dlg.ColorList->count(); ++i) {
        const QString text = dlg.ColorList->item(i)->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("%1 ").arg(i + 1, 2, 10, QChar('0')))) << text.toStdString();
        EXPECT_GT(text.size(), 3) << "COLOR" << i + 1 << " has no name";
    }

    // OK rewrites the theme's colour section whole; its name stays, so the theme stays listed.
    dlg.ThemeBox->setCurrentIndex(2);
    dlg.SetColor(0, 0x102030);
    ASSERT_TRUE(dlg.Apply());
    EXPECT_EQ(ReadProfileString("Color2", "Name", "", settings->SettingFile(), 63), Gbk("蓝色"));
    EXPECT_EQ(ReadProfileString("Color2", "COLOR01", "", settings->SettingFile(), 16), std::to_string(0x102030));
    TColorFontDlg again(*settings, 0);
    EXPECT_EQ(ThemeItems(again), ThemeItems(dlg));
    EXPECT_EQ(again.ThemeBox->currentIndex(), 2);
}

TEST(ColorFontDlg, ThemeListFollowsTheNamesInTheFile)
{
    TestAppEnvironment::Get();
    const struct {
        std::string setting;
        int lastTheme;  // as the settings read it
        std::vector<std::string> themes;
        int shown;
    } cases[] = {
        // No names at all: the four themes the settings defaults write, by number.
        {"[Parameter]\r\nLastTheme=2\r\n", 2, {"方案1", "方案2", "方案3", "方案4"}, 2},
        {"[Parameter]\r\nLastTheme=1\r\n[Color0]\r\nName=" + Gbk("甲") + "\r\n[Color1]\r\nName=" + Gbk("乙") + "\r\n",
         1, {"甲", "乙"}, 1},
        // The list ends at the first theme without a name, as the theme menu's does.
        {"[Parameter]\r\nLastTheme=2\r\n[Color0]\r\nName=" + Gbk("甲") + "\r\n[Color2]\r\nName=" + Gbk("丙") + "\r\n",
         2, {"甲"}, 0},
    };
    for (const auto& c : cases) {
        ProgramFolder folder(c.setting);
        auto settings = std::make_unique<TUtilData>();
        ASSERT_EQ(settings->LastTheme(), c.lastTheme);
        TColorFontDlg dlg(*settings, 0);
        EXPECT_EQ(ThemeItems(dlg), c.themes) << c.setting;
        EXPECT_EQ(dlg.ThemeBox->currentIndex(), c.shown) << c.setting;
    }
}
