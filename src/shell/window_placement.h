#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QRect>

// The saved window position: "WndPos" of [Parameter] in the user's SETTING.INI, "state,left,top,width,height".
namespace placement {

struct SavedPlacement {
    int state = 0;  // read and not used
    QRect rect;
};

// Nothing when the text is empty, begins with "1" or "2" (the window stays maximised), or is not five
// integers separated by commas.
std::optional<SavedPlacement> ParseWndPos(std::string_view text);

// "state,left,top,width,height" of a placement, as it is saved.
std::string FormatWndPos(int state, const QRect& rect);

// Where the window goes: the saved rectangle when enough of its top strip (100 x 30 pixels, or all of a
// smaller window) lies on one of the screens' available areas; else the rectangle moved onto the screen it
// comes nearest (the first one when it is nowhere near), its size cut to that screen. Sizes below
// minWidth x minHeight are raised to it (as far as the screen allows).
QRect BringOnScreen(const QRect& saved, const std::vector<QRect>& screens, int minWidth, int minHeight);

}  // namespace placement
