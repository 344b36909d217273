// The four themes of the shipped SETTING.INI (显示 > 显示风格), as a first start leaves them in the
// user's copy: each looks like its name and every text stays readable on the background it is
// drawn on.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/util_data.h"
#include "platform/gbk.h"
#include "platform/profile.h"
#include "shell/program_folder.h"
#include "views/view_colors.h"

namespace {

struct Rgb {
    double r, g, b;  // 0-255
};

Rgb Channels(COLORREF c) { return {double(c & 0xFF), double((c >> 8) & 0xFF), double((c >> 16) & 0xFF)}; }

// Relative luminance (sRGB, 0 black .. 1 white).
double Luminance(COLORREF c)
{
    auto linear = [](double v) {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const Rgb x = Channels(c);
    return 0.2126 * linear(x.r) + 0.7152 * linear(x.g) + 0.0722 * linear(x.b);
}

// Luminance contrast, 1 (same) .. 21 (black on white).
double Contrast(COLORREF a, COLORREF b)
{
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// What is drawn on what (COLORnn numbers), and the contrast it needs at least.
struct Pairing {
    const char* what;
    std::vector<int> fronts;
    std::vector<int> backs;
    double minimum;
};

const Pairing kPairings[] = {
    // Quote table rows (odd, even, cursor): numbers, down/flat/up, flashing bid/ask and volume,
    // codes and names, volumes, amounts, current hand. The ranking and the quote strip draw on 17.
    {"table text", {18, 19, 20, 21, 36, 37, 38, 39, 47, 48, 49, 50}, {17, 63, 64}, 3.0},
    {"table titles", {22, 23}, {34}, 3.0},
    {"flashing cell", {19, 20, 21, 48, 50}, {25}, 3.0},
    {"ranking selection, active pane frame", {23}, {17}, 3.0},
    // Charts: indicator titles, values, panel and caption texts, volumes, line labels, list header.
    {"chart text", {13, 19, 20, 21, 24, 30, 31, 33, 43, 55}, {1}, 3.0},
    {"chart lines", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 29, 33, 44, 45, 51}, {1}, 1.5},
    {"lines of a past day", {33, 44, 45, 51}, {61}, 1.5},
    {"pane frame, grid pen", {14, 26}, {17}, 1.3},
    {"cursor row", {64}, {17, 63}, 1.2},
};

class ShippedThemes : public ::testing::Test {
protected:
    static std::string ShippedSetting()
    {
        std::ifstream in("CFG/SETTING.INI", std::ios::binary);  // the build root's program folder
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ShippedThemes() : shipped(ShippedSetting()), folder(shipped) {}

    // The theme as the program reads it after its first start.
    std::vector<COLORREF> Theme(TUtilData& data, int theme)
    {
        data.ReadColors(theme);
        return std::vector<COLORREF>(data.Colors(), data.Colors() + TUtilData::kColorCount);
    }
    std::string Name(const TUtilData& data, int theme)
    {
        char section[16];
        std::snprintf(section, sizeof section, "Color%d", theme);
        return ReadProfileString(section, "Name", "", data.SettingFile(), 63);
    }

    std::string shipped;
    ProgramFolder folder;
};

}  // namespace

TEST_F(ShippedThemes, EachThemeLooksLikeItsNameAndKeepsItsTextReadable)
{
    ASSERT_FALSE(shipped.empty());
    TUtilData data;  // first start: copies SETTING.INI and writes the theme defaults
    const char* const names[] = {"经典黑", "明亮", "蓝色", "灰色"};
    std::vector<std::vector<COLORREF>> themes;
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(Name(data, t), Utf8ToGbk(names[t])) << t;
        themes.push_back(Theme(data, t));
        const std::vector<COLORREF>& c = themes.back();
        // The shipped file already holds the theme defaults of the first start: what it shows is
        // what was designed.
        char section[16];
        std::snprintf(section, sizeof section, "Color%d", t);
        for (int n = 1; n <= 64; ++n) {
            char key[16];
            std::snprintf(key, sizeof key, "COLOR%02d", n);
            EXPECT_EQ(GetPrivateProfileInt(section, key, 0, folder.Path("CFG/SETTING.INI")), c[size_t(n - 1)])
                << names[t] << " " << key;
        }
        auto colour = [&](int n) { return c[size_t(n - 1)]; };
        for (const Pairing& p : kPairings)
            for (int front : p.fronts)
                for (int back : p.backs)
                    EXPECT_GE(Contrast(colour(front), colour(back)), p.minimum)
                        << names[t] << ", " << p.what << ": COLOR" << front << " on COLOR" << back;
    }
    EXPECT_EQ(Name(data, 4), "");  // four themes on the menu

    auto at = [&](int theme, int n) { return themes[size_t(theme)][size_t(n - 1)]; };
    // The page background (17) and the chart background (1) tell the themes apart.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(at(a, 17), at(b, 17)) << names[a] << " / " << names[b];
    for (int n : {1, 17, 63}) {
        EXPECT_LT(Luminance(at(0, n)), 0.02) << "经典黑 COLOR" << n;
        EXPECT_GT(Luminance(at(1, n)), 0.8) << "明亮 COLOR" << n;
        const Rgb blue = Channels(at(2, n));
        EXPECT_GT(blue.b, blue.r + 40) << "蓝色 COLOR" << n;
        EXPECT_GT(blue.b, blue.g + 20) << "蓝色 COLOR" << n;
        const Rgb grey = Channels(at(3, n));
        EXPECT_LT(std::fabs(grey.r - grey.g) + std::fabs(grey.g - grey.b), 12) << "灰色 COLOR" << n;
        EXPECT_GT(Luminance(at(3, n)), Luminance(at(0, n)) + 0.015) << "灰色 COLOR" << n;
    }
    EXPECT_LT(Luminance(at(1, 20)), 0.05) << "明亮: dark text";

    // Without the program's settings (tools, tests) the views draw with theme 0 as shipped.
    SetUtilData(nullptr);
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(views::ThemeColor(n), at(0, n)) << "COLOR" << n;
}
