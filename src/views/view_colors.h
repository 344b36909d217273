#pragma once

#include <QColor>

#include "platform/win_types.h"

// The theme colours the page framework draws with, by their COLORnn number in the theme table.
namespace views {

constexpr int kColorBackground = 17;     // page, empty panes, command boxes (the quote grid's colour)
constexpr int kColorFrameInactive = 14;  // frame of an inactive pane
constexpr int kColorFrameActive = 23;    // frame of the active pane
constexpr int kColorDown = 19;
constexpr int kColorFlat = 20;
constexpr int kColorUp = 21;
constexpr int kColorSeparator = 18;      // " / " of DrawPairText
constexpr int kColorText = 20;

// COLORnn (1-64) of the current theme: UtilData's table, or the shipped theme 0 when the
// program's settings are not loaded (tests, tools).
COLORREF ThemeColor(int colorNumber);
QColor ToQColor(COLORREF c);

}  // namespace views
