// The saved window position: what "WndPos" means, and a position off every screen brought back.
#include "shell/window_placement.h"

#include <vector>

#include <gtest/gtest.h>

TEST(WindowPlacement, ParsesFiveIntegers)
{
    // The text holds five comma-separated numbers: a show state, then x, y, width and height. A
    // case with `parsed` false leaves `rect` empty, since there is nothing to compare.
    struct Case {
        const char* text;
        bool parsed;
        QRect rect;
    };
    const std::vector<Case> cases = {
        {"0,10,20,800,600", true, QRect(10, 20, 800, 600)},
        {"3,-1900,5,1024,768", true, QRect(-1900, 5, 1024, 768)},
        {"0, 1, 2, 3, 4", true, QRect(1, 2, 3, 4)},
        {"1,10,20,800,600", false, {}},   // maximised: stays so
        {"2", false, {}},
        {"", false, {}},
        {"0,10,20,800", false, {}},
        {"0,10,20,800,x", false, {}},
        {"0;10;20;800;600", false, {}},
        {"0,99999999999,0,10,10", true, QRect(1000000, 0, 10, 10)},  // clamped, never overflows
    };
    for (const Case& c : cases) {
        const auto p = placement::ParseWndPos(c.text);
        ASSERT_EQ(p.has_value(), c.parsed) << c.text;
        // Dereferencing an empty optional is undefined, so refused texts stop here.
        if (p) {
            EXPECT_EQ(p->rect, c.rect) << c.text;
        }
    }
    // Written without spaces, the same form as the first case above, so what is saved can be read
    // back.
    EXPECT_EQ(placement::FormatWndPos(0, QRect(10, 20, 800, 600)), "0,10,20,800,600");
}

TEST(WindowPlacement, BroughtBackOntoAScreen)
{
    const std::vector<QRect> one = {QRect(0, 0, 1600, 1000)};
    const std::vector<QRect> two = {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    struct Case {
        const char* name;
        QRect saved;
        std::vector<QRect> screens;
        QRect placed;
    };
    // A window showing too little is moved by the least that fits it whole: x 2000 with width 800
    // on a 1600-wide screen becomes 1600 - 800 = 800. The second screen spans 1600 to 2880, so x
    // 3200 becomes 2880 - 800 = 2080. A window at -700 still shows 100 pixels and stays. The 250
    // and 275 passed below are the least width and height, which the 5 x 5 case grows to.
    const std::vector<Case> cases = {
        {"on screen stays", QRect(100, 100, 800, 600), one, QRect(100, 100, 800, 600)},
        {"partly on screen stays", QRect(-700, 100, 800, 600), one, QRect(-700, 100, 800, 600)},
        {"on the second screen stays", QRect(2000, 100, 800, 600), two, QRect(2000, 100, 800, 600)},
        {"a screen that is gone", QRect(2000, 100, 800, 600), one, QRect(800, 100, 800, 600)},
        {"far left", QRect(-5000, 100, 800, 600), one, QRect(0, 100, 800, 600)},
        {"below", QRect(100, 3000, 800, 600), one, QRect(100, 400, 800, 600)},
        {"only a sliver shows", QRect(1590, 100, 800, 600), one, QRect(800, 100, 800, 600)},
        {"larger than the screen", QRect(-10, -10, 4000, 3000), one, QRect(0, 0, 1600, 1000)},
        {"too small", QRect(10, 10, 5, 5), one, QRect(10, 10, 250, 275)},
        {"nearest of two", QRect(3200, 100, 800, 600), two, QRect(2080, 100, 800, 600)},
        {"no screens known", QRect(-5000, 0, 800, 600), {}, QRect(-5000, 0, 800, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placement::BringOnScreen(c.saved, c.screens, 250, 275), c.placed) << c.name;
}
