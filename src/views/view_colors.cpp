/*
 * Turns a colour number that counts from 1 into a slot that counts from 0, in the loaded settings'
 * table if there is one and in the built-in table otherwise.
 */
#include "views/view_colors.h"

#include "core/util_data.h"
#include "platform/ui/gdi_objects.h"

namespace views {
namespace {
// Theme 0 of the shipped SETTING.INI.
constexpr COLORREF kShippedTheme[64] = {
    0,        58880,    3947775,  16777215, 65535,    16711935, 65280,    16776960, 16752720, 33023,
    12632256, 128,      12632256, 8421504,  0,        16777215, 0,        12632256, 58880,    16777215,
    3947775,  12632256, 65535,    14474460, 5908480,  33023,    16777215, 8421504,  128,      12632256,
    16777215, 15198183, 65535,    1579032,  8388608,  58880,    16777215, 3947775,  16776960, 5263440,
    16711935, 16777215, 65535,    65280,    3947775,  16744448, 10526880, 65535,    51455,    13158400,
    13107400, 8454016,  8421631,  16744576, 12632256, 8404992,  16777215, 6316128,  40960,    2631880,
    2631720,  12615680, 1315860,  3684408,
};
}  // namespace

COLORREF ThemeColor(int colorNumber)
{
    // Number 17 reads slot 16; 0 and 65 lie outside the table and give 0, which is black.
    if (colorNumber < 1 || colorNumber > 64)
        return 0;
    if (const TUtilData* u = UtilData())
        return u->GetColor(colorNumber - 1);
    return kShippedTheme[colorNumber - 1];
}

// The leading :: is needed: without it the name would resolve to this very function and recurse.
QColor ToQColor(COLORREF c) { return ::ToQColor(c); }

}  // namespace views
