#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <QComboBox>

#include "core/util_data.h"
#include "platform/profile.h"
#include "platform/test_app.h"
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
